// Elements for tree tests: one that records what reaches it, and a listener that counts resizes.
#pragma once

#include <toolkit/skin/element.h>
#include <toolkit/skin/element_listener.h>
#include <toolkit/skin/node_registry.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skin_test {

// Takes presses inside it (so it holds the pen) and records every pen event and key.
class RecordingElement : public Element {
public:
    bool on_pointer(PenEvent const& event) override
    {
        pen.push_back(event);
        if (on_pen)
            on_pen(event);
        return true;
    }
    bool on_key(KeyEvent const& event) override
    {
        keys.push_back(event);
        return take_keys;
    }
    void tick(double seconds) override
    {
        ticks.push_back(seconds);
        Element::tick(seconds);
    }

    std::vector<PenEvent> pen;
    std::vector<KeyEvent> keys;
    std::vector<double> ticks;
    bool take_keys = false;
    std::function<void(PenEvent const&)> on_pen;
};

struct ResizeCounter : ElementListener {
    void on_resized_x(Element&, std::int32_t width) override { widths.push_back(width); }
    void on_resized_y(Element&, std::int32_t height) override { heights.push_back(height); }

    std::vector<std::int32_t> widths;
    std::vector<std::int32_t> heights;
};

// A test's own node type, registered for the test's lifetime.
class ScopedNodeType {
public:
    ScopedNodeType(std::u16string name, CreateElement create)
        : m_name(std::move(name))
    {
        register_node_type(m_name, create);
    }
    ~ScopedNodeType() { unregister_node_type(m_name); }

private:
    std::u16string m_name;
};

inline std::unique_ptr<Element> create_recorder() { return std::make_unique<RecordingElement>(); }

inline PenEvent press(int x, int y)
{
    PenEvent event;
    event.x = x;
    event.y = y;
    event.down = true;
    return event;
}

inline PenEvent release(int x, int y)
{
    PenEvent event = press(x, y);
    event.down = false;
    return event;
}

} // namespace skin_test
