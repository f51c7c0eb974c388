#include "element_test_support.h"
#include "test_skin.h"

#include <toolkit/elements/text_element.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/list_row.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace skin_test;

class Forms : public SkinTreeTest {
protected:
    void SetUp() override
    {
        SkinTreeTest::SetUp();
        TestNode form(u"node", u"form");
        form.child(TestNode(u"node", u"box").child(TestNode(u"text", u"title")));
        form.child(TestNode(u"text", u"label"));
        properties = load({ { u"FormTest", form } });
        ASSERT_TRUE(root.bind_to_node(*properties, u"FormTest"));
    }

    std::unique_ptr<PropertiesImpl> properties;
    Form root;
};

TEST_F(Forms, RequiredChildrenAreFoundAtAnyDepth)
{
    ResizeCounter listener;
    TextElement* title = nullptr;
    bind_required_child(title, root, u"title", &listener);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->resize_listener(), &listener);
    EXPECT_EQ(title->parent()->id(), u"box");
    bind_required_child(title, root, u"title", nullptr);
    EXPECT_EQ(title->resize_listener(), nullptr);
    // A plain element is any element.
    Element* box = nullptr;
    bind_required_child(box, root, u"box", nullptr);
    EXPECT_EQ(box, root.find_child(u"box"));
}

TEST_F(Forms, AMissingOrWrongClassRequiredChildThrows)
{
    struct Case {
        char16_t const* id;
        bool as_text;
    } const cases[] = {
        { u"absent", true },
        { u"box", true }, // a plain element under an id a text is asked for
        { u"absent", false },
    };
    for (auto const& c : cases) {
        try {
            if (c.as_text) {
                TextElement* out = static_cast<TextElement*>(root.find_child(u"label"));
                bind_required_child(out, root, c.id, nullptr);
                ADD_FAILURE() << "no exception";
            } else {
                RecordingElement* out = nullptr;
                bind_required_child(out, root, c.id, nullptr);
                ADD_FAILURE() << "no exception";
            }
        } catch (tolvar::NodeNotFound const& e) {
            EXPECT_EQ(e.parent_id, u"form");
            EXPECT_EQ(e.child_id, c.id);
        }
    }
    // The wrong class is never handed out, not even by the optional lookup.
    EXPECT_EQ(find_child_as<TextElement>(root, u"box"), nullptr);
    EXPECT_EQ(find_child_as<RecordingElement>(root, u"title"), nullptr);
    EXPECT_NE(find_child_as<TextElement>(root, u"title"), nullptr);
}

TEST_F(Forms, APointerIsClearedWhenItsChildCannotBeBound)
{
    TextElement* title = static_cast<TextElement*>(root.find_child(u"title"));
    EXPECT_THROW(bind_required_child(title, root, u"gone", nullptr), tolvar::NodeNotFound);
    EXPECT_EQ(title, nullptr) << "never left naming a child of an older tree";
}

TEST_F(Forms, AMissingFormNodeIsReported)
{
    try {
        if (!root.bind_to_node(*properties, u"FormChat"))
            raise_node_not_found_in_skin(u"FormChat");
        ADD_FAILURE() << "no exception";
    } catch (tolvar::NodeNotFoundInSkin const& e) {
        EXPECT_EQ(e.name, u"FormChat");
    }
    EXPECT_NE(root.find_child(u"title"), nullptr) << "the old children stay";
}

TEST_F(SkinTreeTest, AFormBindsTheDeepestSharedChainTheReaderTakes)
{
    std::ofstream(device.host(u"\\Skins\\chain.skin"), std::ios::binary) << shared_chain_skin(64);
    PropertiesImpl properties(u"\\Skins\\chain.skin", ScreenMetrics {});
    ASSERT_TRUE(properties.has_skin());
    Form form;
    ASSERT_TRUE(form.bind_to_node(properties, u"N000064"));
    form.place_x(0, 240);
    form.place_y(0, 320);
    RenderSurface surface(Size(240, 320));
    form.draw(surface, {});
    int depth = 0;
    for (Element const* e = &form; e->child_count() > 0; e = e->child(0))
        ++depth;
    EXPECT_EQ(depth, 64);
}

TEST(ListRows, AnUnboundRow)
{
    ListRow row;
    EXPECT_EQ(row.row_index(), -1);
    EXPECT_TRUE(row.shown());
    EXPECT_FALSE(row.animating());
    EXPECT_EQ(row.animated_height(), 0.0);
    EXPECT_EQ(row.child_count(), 0u);
}

} // namespace
