// MultiNodeElement, node type "multinode": shows exactly one of its children (a frame) at a time,
// and steps through them on a timer (a movie, each frame for its own "delay" or the element's),
// on a click of the current button frame, or when told to. Only the first frame shows after
// loading. An index beyond the frames shows none: the movie then counts nothing and the frame
// buttons click nothing until a valid index is set.
#pragma once

#include <toolkit/controls/button_listener.h>
#include <toolkit/controls/multi_node_listener.h>
#include <toolkit/skin/element.h>

#include <memory>
#include <string>
#include <vector>

class ButtonElement;

class MultiNodeElement : public Element {
public:
    // The button of a frame that is a "button" node (else null), and the frame's time in seconds
    // (-1.0: the element's own).
    struct Frame {
        ButtonElement* button = nullptr;
        double delay = -1.0;
    };

    MultiNodeElement();
    ~MultiNodeElement() override;

    static std::unique_ptr<Element> create();

    // Hides every frame after the first, reads the child's "delay", and gives a button child the
    // element's own button listener.
    void insert_child(std::unique_ptr<Element> child, std::size_t index, PropertiesImpl const* properties,
        SkinNodeRecord const* node, std::u16string_view type) override;
    // Element::load (which builds the frames), then "text" (given to every button frame), "delay"
    // and "movie".
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    // Element::tick, then at most one movie step, only while the element shows.
    void tick(double seconds) override;

    // Nothing when index is current; else shows it and tells the listener.
    void set_current_frame(unsigned index, bool by_user);
    void next_frame(bool by_user);
    // Each child visible exactly when it is the current frame.
    void show_current_frame();
    void set_text(std::u16string const& text);
    // Appends a frame as a plain child: no attributes read, its visibility left as it is, and a
    // button child gets no listener.
    void add_frame(std::unique_ptr<Element> child, double delay);
    void set_listener(MultiNodeListener* listener) { m_listener = listener; }
    // Whether the frames step on their own while the element is ticked.
    void set_movie(bool movie) { m_movie = movie; }

    MultiNodeListener* listener() const { return m_listener; }
    std::vector<Frame> const& frames() const { return m_frames; }
    unsigned current() const { return m_current; }
    double default_delay() const { return m_default_delay; }
    bool movie() const { return m_movie; }
    double elapsed() const { return m_elapsed; }
    std::u16string const& text() const { return m_text; }

protected:
    // Unlinks the child first, then holds current to the frames left (a frame removed below it
    // lowers it by one, so the same frame stays shown) and shows it.
    void remove_child(Element& child, std::size_t index) override;

private:
    class FrameButtons final : public ButtonListener {
    public:
        explicit FrameButtons(MultiNodeElement& owner)
            : m_owner(owner)
        {
        }
        void on_click(ButtonElement& button, ButtonEvent const& event) override;
        void on_state_changed(ButtonElement& button, ButtonEvent const& event) override;

    private:
        MultiNodeElement& m_owner;
    };

    MultiNodeListener* m_listener { nullptr };
    FrameButtons m_frame_buttons;
    std::vector<Frame> m_frames;
    unsigned m_current { 0 };
    double m_default_delay { 1.0 };
    bool m_movie { false };
    std::u16string m_text;
    double m_elapsed { 0.0 };
};
