// The built-in node types that exist, registered in the order of the type table, each creating
// its own class.
#include <toolkit/controls/button_element.h>
#include <toolkit/controls/clip_element.h>
#include <toolkit/controls/color_element.h>
#include <toolkit/controls/image_element.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/controls/progress_element.h>
#include <toolkit/controls/table_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/skin/node_registry.h>
#include <toolkit/skin/skin_exceptions.h>

#include "support/test_device.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using BuiltinTypes = test::DeviceTest;

// dynamic_cast also accepts a class derived from T, so this tells that an element can be used as a
// T, not that T is its exact class.
template<typename T>
bool is(Element const& element)
{
    return dynamic_cast<T const*>(&element) != nullptr;
}

TEST_F(BuiltinTypes, EachNameCreatesItsClass)
{
    // It stays in scope through both loops; create_node takes just a name, so nothing below refers
    // to this object.
    BuiltinNodeTypes const types;
    // is<Element> would hold for every element, so the row of the plain node compares typeid and
    // fails if a subclass comes back.
    struct Case {
        char16_t const* name;
        std::function<bool(Element const&)> check;
    } const cases[] = {
        { u"node", [](Element const& e) { return typeid(e) == typeid(Element); } },
        { u"text", is<TextElement> },
        { u"color", is<ColorElement> },
        { u"image", is<ImageElement> },
        { u"htable", is<HTableElement> },
        { u"vtable", is<VTableElement> },
        { u"button", is<ButtonElement> },
        { u"vlist", is<VListElement> },
        { u"multinode", is<MultiNodeElement> },
        { u"progress", is<ProgressElement> },
        { u"clip", is<ClipElement> },
        { u"richtext", is<RichTextElement> },
    };
    for (Case const& c : cases) {
        std::unique_ptr<Element> element = create_node(c.name);
        ASSERT_NE(element, nullptr);
        // The message gives the name's length, which narrows the row down but may not single it
        // out: 5 fits color, image and vlist.
        EXPECT_TRUE(c.check(*element)) << std::u16string(c.name).size();
    }
    // An unregistered name has to throw; a null return would fail here.
    for (char16_t const* missing : { u"edit", u"label_edit" })
        EXPECT_THROW(create_node(missing), tolvar::NodeNotRegistered);
}

} // namespace
