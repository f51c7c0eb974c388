// LabelEditElement: the element of node type "label_edit": an edit ("#edit") with a hint
// ("#text") shown exactly while the edit is empty, and an optional clear button ("clear") shown
// exactly while it is not. The children belong to the element tree.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/skin/element.h>

#include <memory>

class ButtonElement;

class LabelEditElement : public Element, public EditListener, public ButtonListener {
public:
    LabelEditElement() = default;
    ~LabelEditElement() override;

    static std::unique_ptr<Element> create();

    // Element::load, then the hint text ("text", translated) and the children; a missing "#edit"
    // or "#text" raises NodeNotFound.
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    // From its edit: the hint and the clear button follow, then the label edit's own listener.
    void on_text_changed(EditElement& edit) override;
    // The clear button empties the edit.
    void on_click(ButtonElement& button, ButtonEvent const& event) override;

    EditElement* edit() const { return m_edit; }
    Element* hint() const { return m_hint; }
    ButtonElement* clear_button() const { return m_clear; }
    // Told of each change of the edit's text after the children are updated; none by default.
    EditListener* listener() const { return m_listener; }
    void set_listener(EditListener* listener) { m_listener = listener; }

private:
    void show_hint_or_clear();

    EditElement* m_edit { nullptr };
    Element* m_hint { nullptr };
    ButtonElement* m_clear { nullptr };
    EditListener* m_listener { nullptr };
};
