// The streamed XML writer against the DOM: the same tree written element by element gives the
// bytes the DOM's save gives, escapes and surrogate pairs included, and fails where the save fails.
#include "support/test_device.h"

#include <foundation/xml/xml.h>
#include <foundation/xml/xml_file_writer.h>

#include <device/com.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Element {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
    std::optional<std::u16string> text;
    std::vector<Element> children;
};

bool build(XmlNode const& parent, Element const& element)
{
    XmlNode const node = append_xml_element(parent, element.name);
    if (!node || (element.text && !set_xml_text(node, *element.text)))
        return false;
    for (auto const& [name, value] : element.attributes) {
        if (!set_attribute_text(node, name, value))
            return false;
    }
    for (auto const& child : element.children) {
        if (!build(node, child))
            return false;
    }
    return true;
}

void write(XmlFileWriter& out, Element const& element)
{
    out.open_element(element.name);
    for (auto const& [name, value] : element.attributes)
        out.attribute(name, value);
    if (element.text)
        out.text(*element.text);
    for (auto const& child : element.children)
        write(out, child);
    out.close_element();
}

class XmlFileWriterTest : public test::DeviceTest {
protected:
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
    void TearDown() override { CoUninitialize(); }

    std::optional<std::string> read(std::u16string const& path)
    {
        std::ifstream in(device.host(path), std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(XmlFileWriterTest, WritesTheBytesTheDomSaves)
{
    std::u16string const awkward = u"a&b<c>d\"e'f\tg\nh\ri \U0001F600 \x0416\x0438\x0437\x043D\x044C";
    struct Case {
        char const* what;
        Element top;
    };
    Case const cases[] = {
        { "an empty element", { u"html", {}, std::nullopt, {} } },
        { "a namespace and nested elements",
            { u"html", { { u"xmlns", u"http://www.w3.org/1999/xhtml" } }, std::nullopt,
                { { u"head", {}, std::nullopt, { { u"meta", { { u"content", u"text/html;charset=utf-16" } }, std::nullopt, {} } } },
                    { u"body", {}, std::nullopt, {} } } } },
        { "escapes in attributes and text",
            { u"p", { { u"body", awkward }, { u"title", u"" } }, awkward, { { u"b", {}, u"  ", {} } } } },
        { "empty text", { u"p", {}, u"", { { u"p", {}, u"", {} } } } },
        { "text before elements", { u"p", { { u"n", u"1" } }, u"x", { { u"b", {}, u"y", {} }, { u"i", {}, std::nullopt, {} } } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        XmlNode const document = new_xml();
        ASSERT_TRUE(build(document, c.top));
        ASSERT_TRUE(save_xml(document, u"\\dom.xml"));
        {
            XmlFileWriter out(u"\\streamed.xml");
            ASSERT_TRUE(out.is_open());
            write(out, c.top);
            EXPECT_TRUE(out.finish());
        }
        std::optional<std::string> const dom = read(u"\\dom.xml");
        ASSERT_TRUE(dom.has_value());
        EXPECT_EQ(read(u"\\streamed.xml"), dom);
    }
}

TEST_F(XmlFileWriterTest, FailsOnWhatTheSaveRefuses)
{
    std::u16string lone = u"a";
    lone.push_back(static_cast<char16_t>(0xDC00));
    for (std::u16string const& bad : { std::u16string(u"a\x01"), std::u16string(u"\xFFFE"), lone }) {
        XmlNode const document = new_xml();
        EXPECT_FALSE(build(document, { u"p", { { u"a", bad } }, std::nullopt, {} }) && save_xml(document, u"\\dom.xml"));
        for (bool in_attribute : { true, false }) {
            XmlFileWriter out(u"\\streamed.xml");
            out.open_element(u"p");
            if (in_attribute)
                out.attribute(u"a", bad);
            else
                out.text(bad);
            EXPECT_FALSE(out.finish()) << in_attribute;
        }
    }
}

TEST_F(XmlFileWriterTest, AFileThatCannotBeMadeFails)
{
    XmlFileWriter out(u"\\no such folder\\x.xml");
    EXPECT_FALSE(out.is_open());
    out.open_element(u"p");
    EXPECT_FALSE(out.finish());
}

} // namespace
