// The controls test program's edit screen (CONTROLS_TEST_SCREEN=edit): a title bar over a label
// edit ("FormEdit" of its skin) at the foot of the screen, its edit with "capitalize" on. A tap on
// the field opens the phone's edit box over it; a tap on the title bar closes the box. Lines it
// says:
//   "field L T R B" the edit's rectangle on the screen, each time it changes (the input panel
//   moves it);
//   "frames gdi" / "frames direct" when the frames start coming through WM_PAINT, or through the
//   direct display again;
//   "text TEXT" each change of the edit's text (non-ASCII characters as "?");
//   "hint shown" / "hint hidden" when the hint's visibility changes;
//   "edit closed" after the tap on the title bar took the box away.
#pragma once

#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/label_edit_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <device/window.h>

#include <functional>
#include <string>

namespace controls_edit {

using Say = std::function<void(std::string const&)>;

class EditScreen : public Form, public EditListener {
public:
    EditScreen(Application& application, PropertiesImpl const& properties, Say say)
        : m_application(application)
        , m_say(std::move(say))
    {
        if (!bind_to_node(properties, u"FormEdit"))
            raise_node_not_found_in_skin(u"FormEdit");
        bind_required_child(m_field, *this, u"field", nullptr);
        m_field->set_listener(this);
    }

    void on_text_changed(EditElement& edit) override
    {
        std::string text;
        for (char16_t c : edit.text())
            text += c < 128 ? char(c) : '?';
        m_say("text " + text);
    }

    void paint(RenderSurface& surface, Point origin) override
    {
        Form::paint(surface, origin);
        tell_field();
        std::string const frames = m_application.window().display() ? "direct" : "gdi";
        if (frames != m_frames)
            m_say("frames " + frames);
        m_frames = frames;
        bool const hint = m_field->hint()->visible();
        if (hint != m_hint)
            m_say(hint ? "hint shown" : "hint hidden");
        m_hint = hint;
    }

    bool on_pointer(PenEvent const& event) override
    {
        EditElement const& edit = *m_field->edit();
        bool const on_field = event.y >= edit.y() && event.y < edit.y() + edit.height();
        if (event.down && !on_field && m_application.get_focused_edit()) {
            m_application.set_edit_focus(nullptr, true);
            m_say("edit closed");
            return true;
        }
        return Form::on_pointer(event);
    }

private:
    void tell_field()
    {
        EditElement const& edit = *m_field->edit();
        // The client area's origin on the screen: the screen's origin in client coordinates, negated.
        POINT origin { 0, 0 };
        ScreenToClient(m_application.window().main_window(), &origin);
        POINT const corner { edit.x() - origin.x, edit.y() - origin.y };
        std::string const rect = std::to_string(corner.x) + " " + std::to_string(corner.y) + " "
            + std::to_string(corner.x + edit.width()) + " " + std::to_string(corner.y + edit.height());
        if (rect != m_rect)
            m_say("field " + rect);
        m_rect = rect;
    }

    Application& m_application;
    Say m_say;
    LabelEditElement* m_field = nullptr;
    std::string m_rect;
    std::string m_frames;
    bool m_hint = false;
};

} // namespace controls_edit
