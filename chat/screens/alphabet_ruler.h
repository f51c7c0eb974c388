// The strip of first letters beside the contact picker's list. It shows as many of the letters as
// fit, spread evenly over the whole list, in letter elements it makes from a named text node
// inside the skin's "ruler_table"; presses and drags on "ruler_button" (and "ruler_button2") are
// tested against the table over the whole letter list and reported to its listener.
#pragma once

#include <toolkit/controls/button_listener.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AlphabetRuler;
class Element;
class PropertiesImpl;
class TextElement;

// A letter under the stylus. A press that ended cancelled (a popup shown, the pen lost) has no
// letter: index -1, an empty letter, pressed false.
struct RulerEvent {
    std::int32_t index { -1 };
    std::u16string letter;
    bool pressed { false };
};

class RulerListener {
public:
    virtual void on_letter(AlphabetRuler& ruler, RulerEvent const& event) = 0;
    virtual ~RulerListener();
};

class AlphabetRuler : public ButtonListener {
public:
    struct Hit {
        std::int32_t index;
        std::u16string letter;
    };

    AlphabetRuler(RulerListener& listener, std::u16string letter_node);
    ~AlphabetRuler() override;

    // Binds the buttons and the table under the parent (tolvar::NodeNotFound without
    // "ruler_button" or "ruler_table") and measures the letter node.
    void load(Element& parent, PropertiesImpl const& properties);
    void set_letters(std::vector<std::u16string> letters);
    // Appends the letter unless it equals the list's last one.
    static void add_letter(std::vector<std::u16string>& list, std::u16string const& letter);
    // The letter at the pen's y over the whole letter list, clamped to it; none without letter
    // elements, letters or a table height.
    std::optional<Hit> letter_at(std::int32_t y) const;
    // Makes, keeps or deletes letter elements for the room there is, and lays the table out.
    void rebuild();
    // Runs the rebuild a resize of the ruler button asked for during the layout pass now ending:
    // the pass may be walking the children a rebuild changes. The screen calls it after its own
    // layout.
    void finish_layout();

    void on_click(ButtonElement& button, ButtonEvent const& event) override;
    void on_state_changed(ButtonElement& button, ButtonEvent const& event) override;
    void on_drag(ButtonElement& button, ButtonDrag& drag) override;
    void on_resized_y(Element& element, std::int32_t height) override;

    std::vector<std::u16string> const& letters() const { return m_letters; }
    std::vector<TextElement*> const& letter_elements() const { return m_letter_elements; }
    std::int32_t letter_height() const { return m_letter_height; }
    ButtonElement* ruler_button() const { return m_button; }
    ButtonElement* second_button() const { return m_second_button; }
    Element* table() const { return m_table; }

private:
    bool is_ruler_button(ButtonElement const& button) const { return &button == m_button || &button == m_second_button; }
    void report(std::int32_t y, bool pressed);

    std::u16string m_letter_node;
    std::int32_t m_letter_height { 0 };
    RulerListener& m_listener;
    PropertiesImpl const* m_properties { nullptr };
    ButtonElement* m_button { nullptr };
    ButtonElement* m_second_button { nullptr };
    Element* m_table { nullptr };
    std::vector<TextElement*> m_letter_elements;
    std::vector<std::u16string> m_letters;
    std::int32_t m_button_height { -1 };
    bool m_rebuild_pending { false };
};
