// A click or key that rebuilds the tree under the call (a skin chosen from a menu makes the
// screen bind again, deleting the element that handles the event and its parents). Run under the
// sanitizers: no element may touch itself or its old children after the call.
#include "element_test_support.h"
#include "test_skin.h"

#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

namespace {

using namespace skin_test;

// A screen: it binds to "Screen" in its reload_skin, as every screen does.
class Screen : public Form, public SkinListener {
public:
    explicit Screen(PropertiesImpl& properties)
        : SkinListener(properties)
    {
        reload_skin(properties);
    }

    void reload_skin(PropertiesImpl& properties) override
    {
        trigger = nullptr;
        if (!bind_to_node(properties, u"Screen"))
            raise_node_not_found_in_skin(u"Screen");
        bind_required_child(trigger, *this, u"trigger", nullptr);
        ++reloads;
    }

    RecordingElement* trigger = nullptr;
    int reloads = 0;
};

// Rebuilds the screen from inside its handlers; optionally says it did not handle the event.
class RebuildingElement : public Element {
public:
    static inline PropertiesImpl* properties = nullptr;
    static inline bool handled = true;

    bool on_pointer(PenEvent const&) override
    {
        properties->send_reload_skin();
        return handled;
    }
    bool on_key(KeyEvent const&) override
    {
        properties->send_reload_skin();
        return handled;
    }
    void tick(double) override { properties->send_reload_skin(); }
};

std::unique_ptr<Element> create_rebuilder() { return std::make_unique<RebuildingElement>(); }

class Rebuild : public SkinTreeTest {
protected:
    void SetUp() override
    {
        SkinTreeTest::SetUp();
        // The rebuilding child sits two levels down, over a recorder and under another one that
        // the pen does not reach; keys reach it first.
        TestNode panel(u"node", u"panel");
        panel.child(TestNode(u"recorder", u"under")).child(TestNode(u"rebuilder", u"rebuilder"));
        TestNode screen;
        screen.child(panel).child(TestNode(u"recorder", u"trigger").point(u"border_min", 50, 0));
        properties = load({ { u"Screen", screen } });
        RebuildingElement::properties = properties.get();
        RebuildingElement::handled = true;
    }

    void place(Screen& screen)
    {
        screen.place_x(0, 100);
        screen.place_y(0, 100);
    }

    ScopedNodeType recorders { u"recorder", &create_recorder };
    ScopedNodeType rebuilders { u"rebuilder", &create_rebuilder };
    std::unique_ptr<PropertiesImpl> properties;
};

TEST_F(Rebuild, APressThatRebuildsTheTree)
{
    for (bool handled : { true, false }) {
        RebuildingElement::handled = handled;
        Screen screen(*properties);
        place(screen);
        EXPECT_EQ(screen.on_pointer(press(10, 10)), handled);
        EXPECT_EQ(screen.reloads, 2);
        // The new tree holds no pen and works as before.
        EXPECT_EQ(screen.pointer_capture(), nullptr);
        ASSERT_NE(screen.trigger, nullptr);
        place(screen);
        EXPECT_TRUE(screen.on_pointer(press(60, 10)));
        EXPECT_EQ(screen.trigger->pen.size(), 1u);
        EXPECT_EQ(screen.pointer_capture(), screen.trigger);
    }
}

TEST_F(Rebuild, AReleaseThatRebuildsTheTree)
{
    Screen screen(*properties);
    place(screen);
    // The press goes to the recorder under the rebuilder when the rebuilder is hidden, so the
    // pen is held through the panel; the release then goes to the rebuilder once it is back.
    Element& panel = *screen.find_child(u"panel");
    Element& rebuilder = *screen.find_child(u"rebuilder");
    rebuilder.set_visible(false);
    ASSERT_TRUE(screen.on_pointer(press(10, 10)));
    auto& under = static_cast<RecordingElement&>(*screen.find_child(u"under"));
    under.on_pen = [](PenEvent const& event) {
        if (!event.down)
            RebuildingElement::properties->send_reload_skin();
    };
    EXPECT_EQ(screen.pointer_capture(), &panel);
    EXPECT_TRUE(screen.on_pointer(release(10, 10)));
    EXPECT_EQ(screen.reloads, 2);
    EXPECT_EQ(screen.pointer_capture(), nullptr);
}

TEST_F(Rebuild, HidingWhileTheHolderRebuilds)
{
    Screen screen(*properties);
    place(screen);
    screen.find_child(u"rebuilder")->set_visible(false);
    ASSERT_TRUE(screen.on_pointer(press(10, 10)));
    auto& under = static_cast<RecordingElement&>(*screen.find_child(u"under"));
    under.on_pen = [](PenEvent const& event) {
        if (event.cancelled)
            RebuildingElement::properties->send_reload_skin();
    };
    // Hiding the panel sends its holder the cancelled release, which deletes the panel.
    screen.find_child(u"panel")->set_visible(false);
    EXPECT_EQ(screen.reloads, 2);
    EXPECT_TRUE(screen.find_child(u"panel")->visible());
}

TEST_F(Rebuild, AKeyThatRebuildsTheTree)
{
    for (bool handled : { true, false }) {
        RebuildingElement::handled = handled;
        Screen screen(*properties);
        EXPECT_EQ(screen.on_key(KeyEvent {}), handled);
        EXPECT_EQ(screen.reloads, 2);
        // The walk stopped with the old list: the new recorder after it got nothing.
        EXPECT_TRUE(screen.trigger->keys.empty());
    }
}

TEST_F(Rebuild, ATickThatRebuildsTheTree)
{
    Screen screen(*properties);
    screen.tick(0.04);
    EXPECT_EQ(screen.reloads, 2);
    EXPECT_TRUE(screen.trigger->ticks.empty());
}

// Rebuilds the screen when told of a new size, once.
class RebuildingListener : public ElementListener {
public:
    void on_resized_x(Element&, std::int32_t) override { rebuild(); }
    void on_resized_y(Element&, std::int32_t) override { rebuild(); }
    void rebuild()
    {
        if (done)
            return;
        done = true;
        RebuildingElement::properties->send_reload_skin();
    }
    bool done = false;
};

TEST_F(Rebuild, AResizeListenerThatRebuildsTheTree)
{
    for (bool across : { true, false }) {
        Screen screen(*properties);
        RebuildingListener listener;
        // Told inside the layout, two levels down, of the width or of the height.
        Element& rebuilder = *screen.find_child(u"rebuilder");
        if (across) {
            rebuilder.set_resize_listener(&listener);
            screen.place_x(0, 100);
        } else {
            screen.place_x(0, 100);
            rebuilder.set_resize_listener(&listener);
            screen.place_y(0, 100);
        }
        EXPECT_EQ(screen.reloads, 2);
        ASSERT_NE(screen.trigger, nullptr);
        EXPECT_EQ(screen.find_child(u"rebuilder")->resize_listener(), nullptr) << "a new tree";
        place(screen);
    }
}

} // namespace
