// The XML wrapper over the device's DOM: null handles, the declaration rule of parse_xml, direct
// children by exact name, typed attributes, and failures that give false instead of an error.
#include "support/test_device.h"

#include <foundation/xml/xml.h>

#include <device/com.h>
#include <device/com_control.h>
#include <device/control.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class XmlTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        m_objects = device::com_live_objects();
    }
    void TearDown() override
    {
        EXPECT_EQ(device::com_live_objects(), m_objects);
        CoUninitialize();
    }

private:
    std::uint64_t m_objects { 0 };
};

TEST_F(XmlTest, NullHandlesGiveNullFalseAndZero)
{
    XmlNode const none;
    std::u16string text = u"kept";
    int number = 5;
    EXPECT_EQ(xml_child_count(none), 0);
    EXPECT_FALSE(xml_child_at(none, 0));
    EXPECT_FALSE(find_xml_child(none, u"a"));
    EXPECT_FALSE(append_xml_element(none, u"a"));
    EXPECT_FALSE(set_xml_text(none, u"a"));
    EXPECT_FALSE(set_attribute_text(none, u"a", u"b"));
    EXPECT_FALSE(get_attribute_text(none, u"a", text));
    EXPECT_FALSE(get_attribute(none, u"a", number));
    EXPECT_FALSE(save_xml(none, u"\\x.xml"));
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(number, 5);
}

TEST_F(XmlTest, ParseDropsALeadingDeclarationOnlyFromFiveCharacters)
{
    struct Case {
        std::u16string text;
        bool parses;
    };
    Case const cases[] = {
        { u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true }, // another encoding still parses
        { u"<?x?><a/>", true },
        { u"<?xml version=\"1.0\"<a/>", false }, // no "?>": nothing skipped
        { u"<?a?>", true },                      // a processing instruction alone is no document
        { u"<a/>", true },
        { u"", false },
    };
    for (auto const& c : cases) {
        XmlNode document = parse_xml(c.text);
        bool const has_a = static_cast<bool>(find_xml_child(document, u"a"));
        EXPECT_EQ(has_a, c.parses && c.text.find(u"<a/>") != std::u16string::npos)
            << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(XmlTest, FindLooksAtDirectChildrenByExactName)
{
    XmlNode document = parse_xml(u"<html><!--x--><head><body/></head><Body/><body id=\"2\"/><body id=\"3\"/></html>");
    XmlNode html = find_xml_child(document, u"html");
    ASSERT_TRUE(html);
    EXPECT_EQ(xml_child_count(html), 5);
    XmlNode body = find_xml_child(html, u"body");
    std::u16string id;
    ASSERT_TRUE(get_attribute_text(body, u"id", id));
    EXPECT_EQ(id, u"2");
    EXPECT_FALSE(find_xml_child(document, u"body"));
    EXPECT_FALSE(find_xml_child(html, u"BODY"));
    EXPECT_TRUE(xml_child_at(html, 4));
    EXPECT_FALSE(xml_child_at(html, 5));
    EXPECT_FALSE(xml_child_at(html, -1));
}

TEST_F(XmlTest, TypedAttributesReadTheNumberAtTheStart)
{
    XmlNode document = new_xml();
    XmlNode p = append_xml_element(document, u"p");
    ASSERT_TRUE(p);
    EXPECT_TRUE(set_attribute(p, u"narrow", "ab"));
    EXPECT_TRUE(set_attribute(p, u"int", -42));
    EXPECT_TRUE(set_attribute(p, u"big", std::int64_t { -1234567890123 }));
    EXPECT_TRUE(set_attribute(p, u"wide", std::u16string(u"\u00E4")));
    std::u16string text;
    ASSERT_TRUE(get_attribute(p, u"big", text));
    EXPECT_EQ(text, u"-1234567890123");
    ASSERT_TRUE(get_attribute(p, u"narrow", text));
    EXPECT_EQ(text, u"ab");

    struct Case {
        std::u16string value;
        bool read;
        int number;
    };
    Case const cases[] = {
        { u"12abc", true, 12 }, { u"  -7", true, -7 }, { u"+3", true, 3 }, { u"abc", false, 99 }, { u"-", false, 99 },
        { u"", false, 99 },
    };
    for (auto const& c : cases) {
        ASSERT_TRUE(set_attribute_text(p, u"n", c.value));
        int number = 99;
        EXPECT_EQ(get_attribute(p, u"n", number), c.read) << std::string(c.value.begin(), c.value.end());
        if (c.read) {
            EXPECT_EQ(number, c.number);
        }
    }
    std::uint64_t wide = 0;
    ASSERT_TRUE(set_attribute_text(p, u"t", u"1700000000000x"));
    ASSERT_TRUE(get_attribute(p, u"t", wide));
    EXPECT_EQ(wide, 1700000000000u);
    EXPECT_FALSE(get_attribute(p, u"missing", wide));
    // Not an element: the document itself.
    EXPECT_FALSE(set_attribute_text(document, u"a", u"b"));
    EXPECT_FALSE(set_attribute_text(p, u"bad name", u"b"));
}

TEST_F(XmlTest, SaveAndLoadGoThroughTheDocument)
{
    XmlNode document = new_xml();
    XmlNode html = append_xml_element(document, u"html");
    XmlNode p = append_xml_element(html, u"p");
    EXPECT_TRUE(set_xml_text(p, u"one"));
    EXPECT_TRUE(set_xml_text(p, u"two"));
    EXPECT_EQ(xml_child_count(p), 1);
    EXPECT_FALSE(append_xml_element(html, u"not a name"));
    EXPECT_FALSE(save_xml(html, u"%my_documents%/x.xml")) << "an element is not a document";
    ASSERT_TRUE(save_xml(document, u"%my_documents%/x.xml"));

    XmlNode loaded = load_xml(u"%my_documents%/x.xml");
    XmlNode text = xml_child_at(find_xml_child(find_xml_child(loaded, u"html"), u"p"), 0);
    ASSERT_TRUE(text);
    EXPECT_FALSE(load_xml(u"%my_documents%/missing.xml"));

    // The failures of the calls underneath give null and false.
    device::fail("CoCreateInstance", 1);
    EXPECT_FALSE(new_xml());
    device::fail("IXMLDOMDocument::put_resolveExternals", 1);
    EXPECT_FALSE(load_xml(u"%my_documents%/x.xml"));
    device::fail("IXMLDOMDocument::put_validateOnParse", 1);
    EXPECT_FALSE(parse_xml(u"<a/>"));
    device::fail("IXMLDOMElement::setAttribute", 1);
    EXPECT_FALSE(set_attribute(p, u"a", 1));
    device::fail("IXMLDOMNode::get_ownerDocument", 1);
    EXPECT_FALSE(set_xml_text(p, u"x"));
    device::fail("IXMLDOMNode::appendChild", 1);
    EXPECT_FALSE(append_xml_element(html, u"q"));
    XmlNode twins = find_xml_child(parse_xml(u"<r><p id=\"1\"/><p id=\"2\"/></r>"), u"r");
    device::fail("IXMLDOMNode::get_nodeName", 1);
    std::u16string id;
    EXPECT_TRUE(get_attribute_text(find_xml_child(twins, u"p"), u"id", id));
    EXPECT_EQ(id, u"2") << "a child whose name cannot be read is passed over";
    device::fail("IXMLDOMDocument::save", 1);
    EXPECT_FALSE(save_xml(document, u"%my_documents%/x.xml"));
}

} // namespace
