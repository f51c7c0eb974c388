// The controls test program's edit screen (CONTROLS_TEST_SCREEN=edit): a title bar over a
// multi-line edit ("note", starting with a text of two lines) and a label edit ("FormEdit" of its
// skin) at the foot of the screen, its edit with "capitalize" on. A tap on either edit opens the
// phone's edit box over it; a tap on the title bar closes the box; the left soft key loads the
// skin again (the screen is made anew from it, the focused edit with it). Lines it says:
//   "field L T R B" / "note L T R B" an edit's rectangle on the screen, each time it changes
//   (the input panel moves the field);
//   "clear X Y" the middle of the label edit's clear button on the screen, each time it changes;
//   "frames gdi" / "frames direct" when the frames start coming through WM_PAINT, or through the
//   direct display again;
//   "text TEXT" / "note TEXT" each change of an edit's text (non-ASCII characters as "?", a line
//   feed as "\n", a carriage return as "\r");
//   "hint shown" / "hint hidden" when the hint's visibility changes;
//   "edit closed" after the tap on the title bar took the box away;
//   "skin reloaded" after the soft key's reload.
#pragma once

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/label_edit_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <device/window.h>

#include <functional>
#include <string>

namespace controls_edit {

using Say = std::function<void(std::string const&)>;

class EditScreen : public Form, public EditListener, public SkinListener {
public:
    EditScreen(Application& application, PropertiesImpl& properties, std::u16string skin_file, Say say)
        : SkinListener(properties)
        , m_application(application)
        , m_skin_file(std::move(skin_file))
        , m_say(std::move(say))
    {
        bind(properties);
        m_note->set_text(u"first\nsecond");
    }

    void reload_skin(PropertiesImpl& properties) override
    {
        std::u16string const note = m_note->text(), field = m_field->edit()->text();
        bind(properties);
        m_note->set_text(note);
        m_field->edit()->set_text(field);
        m_rect.clear();
        m_note_rect.clear();
        m_clear.clear();
        m_say("skin reloaded");
    }

    void on_text_changed(EditElement& edit) override
    {
        std::string text;
        for (char16_t c : edit.text())
            text += c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : c < 128 ? std::string(1, char(c)) : "?";
        m_say((&edit == m_note ? "note " : "text ") + text);
    }

    void paint(RenderSurface& surface, Point origin) override
    {
        Form::paint(surface, origin);
        tell_place("field", *m_field->edit(), m_rect);
        tell_place("note", *m_note, m_note_rect);
        if (ButtonElement const* clear = m_field->clear_button()) {
            POINT const at = on_screen(clear->x() + clear->width() / 2, clear->y() + clear->height() / 2);
            std::string const place = std::to_string(at.x) + " " + std::to_string(at.y);
            if (clear->visible() && place != m_clear)
                m_say("clear " + place);
            m_clear = clear->visible() ? place : std::string();
        }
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
        auto inside = [&](Element const& element) { return event.y >= element.y() && event.y < element.y() + element.height(); };
        if (event.down && !inside(*m_field->edit()) && !inside(*m_note) && m_application.get_focused_edit()) {
            m_application.set_edit_focus(nullptr, true);
            m_say("edit closed");
            return true;
        }
        return Form::on_pointer(event);
    }

    bool on_key(KeyEvent const& event) override
    {
        if (event.key != key_soft_left)
            return Form::on_key(event);
        if (event.down) {
            Properties::load_skin(properties(), m_skin_file, get_screen_metrics());
            properties().send_reload_skin();
        }
        return true;
    }

private:
    void bind(PropertiesImpl const& properties)
    {
        if (!bind_to_node(properties, u"FormEdit"))
            raise_node_not_found_in_skin(u"FormEdit");
        bind_required_child(m_field, *this, u"field", nullptr);
        bind_required_child(m_note, *this, u"note", nullptr);
        m_field->set_listener(this);
        m_note->set_listener(this);
    }

    // A point of the client area on the screen: the screen's origin in client coordinates, negated.
    POINT on_screen(int x, int y) const
    {
        POINT origin { 0, 0 };
        ScreenToClient(m_application.window().main_window(), &origin);
        return POINT { x - origin.x, y - origin.y };
    }

    void tell_place(std::string const& name, Element const& edit, std::string& told)
    {
        POINT const corner = on_screen(edit.x(), edit.y());
        std::string const rect = std::to_string(corner.x) + " " + std::to_string(corner.y) + " "
            + std::to_string(corner.x + edit.width()) + " " + std::to_string(corner.y + edit.height());
        if (rect != told)
            m_say(name + " " + rect);
        told = rect;
    }

    Application& m_application;
    std::u16string m_skin_file;
    Say m_say;
    LabelEditElement* m_field = nullptr;
    EditElement* m_note = nullptr;
    std::string m_rect;
    std::string m_note_rect;
    std::string m_clear;
    std::string m_frames;
    bool m_hint = false;
};

} // namespace controls_edit
