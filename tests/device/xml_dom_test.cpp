// The device's DOMDocument: loading outside text safely, the phone's node names and results,
// saving as the phone saves, and object lifetimes.
#include "support/test_device.h"

#include <device/com.h>
#include <device/com_control.h>
#include <device/control.h>
#include <device/files.h>
#include <device/msxml.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template<typename T>
using Ref = std::unique_ptr<T, Releaser>;

// A BSTR for one call.
class Text {
public:
    explicit Text(std::u16string const& text) : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) { }
    ~Text() { SysFreeString(m_text); }
    Text(Text const&) = delete;
    Text& operator=(Text const&) = delete;
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

std::u16string take(BSTR text)
{
    std::u16string result(text ? text : u"", SysStringLen(text));
    SysFreeString(text);
    return result;
}

class XmlDomTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        m_objects = device::com_live_objects();
        m_strings = device::com_live_strings();
    }
    void TearDown() override
    {
        EXPECT_EQ(device::com_live_objects(), m_objects);
        EXPECT_EQ(device::com_live_strings(), m_strings);
        CoUninitialize();
    }

    Ref<IXMLDOMDocument> make()
    {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument, &object), S_OK);
        return Ref<IXMLDOMDocument>(static_cast<IXMLDOMDocument*>(object));
    }

    Ref<IXMLDOMDocument> parse(std::u16string const& text, HRESULT expected = S_OK)
    {
        auto document = make();
        VARIANT_BOOL loaded = 7;
        EXPECT_EQ(document->loadXML(Text(text), &loaded), expected) << std::string(text.begin(), text.end());
        EXPECT_EQ(loaded, expected == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
        return document;
    }

    HRESULT load_file(IXMLDOMDocument* document, std::u16string const& path, VARIANT_BOOL& loaded)
    {
        VARIANT source;
        VariantInit(&source);
        source.vt = VT_BSTR;
        source.bstrVal = SysAllocString(path.c_str());
        HRESULT result = document->load(source, &loaded);
        VariantClear(&source);
        return result;
    }

    HRESULT save_file(IXMLDOMDocument* document, std::u16string const& path)
    {
        VARIANT target;
        VariantInit(&target);
        target.vt = VT_BSTR;
        target.bstrVal = SysAllocString(path.c_str());
        HRESULT result = document->save(target);
        VariantClear(&target);
        return result;
    }

    void write_host(std::u16string const& path, std::string const& bytes)
    {
        std::ofstream(device.host(path), std::ios::binary) << bytes;
    }
    std::string read_host(std::u16string const& path)
    {
        std::ifstream in(device.host(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static Ref<IXMLDOMNode> first_child(IXMLDOMNode* node)
    {
        IXMLDOMNode* child = nullptr;
        node->get_firstChild(&child);
        return Ref<IXMLDOMNode>(child);
    }
    static std::u16string name_of(IXMLDOMNode* node)
    {
        BSTR name = nullptr;
        EXPECT_EQ(node->get_nodeName(&name), S_OK);
        return take(name);
    }
    // The names of the children, one after the other.
    static std::u16string child_names(IXMLDOMNode* node)
    {
        std::u16string names;
        for (auto child = first_child(node); child;) {
            names += name_of(child.get()) + u" ";
            IXMLDOMNode* next = nullptr;
            child->get_nextSibling(&next);
            child.reset(next);
        }
        return names;
    }
    static std::u16string attribute(IXMLDOMNode* node, std::u16string const& name, HRESULT expected = S_OK)
    {
        IXMLDOMNamedNodeMap* map = nullptr;
        EXPECT_EQ(node->get_attributes(&map), S_OK);
        Ref<IXMLDOMNamedNodeMap> attributes(map);
        IXMLDOMNode* item = reinterpret_cast<IXMLDOMNode*>(1);
        EXPECT_EQ(attributes->getNamedItem(Text(name), &item), expected);
        if (!item)
            return u"(none)";
        Ref<IXMLDOMNode> found(item);
        VARIANT value;
        EXPECT_EQ(found->get_nodeValue(&value), S_OK);
        EXPECT_EQ(value.vt, VT_BSTR);
        std::u16string text(value.bstrVal, SysStringLen(value.bstrVal));
        VariantClear(&value);
        return text;
    }
    static Ref<IXMLDOMElement> create(IXMLDOMDocument* document, std::u16string const& name, HRESULT expected = S_OK)
    {
        IXMLDOMElement* element = nullptr;
        EXPECT_EQ(document->createElement(Text(name), &element), expected);
        return Ref<IXMLDOMElement>(element);
    }

private:
    std::uint64_t m_objects { 0 };
    std::uint64_t m_strings { 0 };
};

TEST_F(XmlDomTest, TextsThatAreNoDocumentFailAsThePhoneReportsIt)
{
    struct Case {
        char const* what;
        std::u16string text;
    };
    Case const cases[] = {
        { "not XML", u"hello" },
        { "empty", u"" },
        { "unclosed", u"<a><b></a>" },
        { "two roots", u"<a/><b/>" },
        { "declared UTF-8", u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>" },
        { "declared ISO-8859-1", u"<?xml version='1.0' encoding='iso-8859-1'?><a/>" },
        { "internal entity used", u"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>" },
        { "entity in an attribute", u"<!DOCTYPE a [<!ENTITY e \"x\">]><a b=\"&e;\"/>" },
        { "undeclared entity", u"<a>&nbsp;</a>" },
        { "lone surrogate", std::u16string(u"<a>") + char16_t(0xD800) + u"</a>" },
        { "control character", u"<a>\x01</a>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = parse(c.text, S_FALSE);
        IXMLDOMNode* child = reinterpret_cast<IXMLDOMNode*>(1);
        EXPECT_EQ(document->get_firstChild(&child), S_FALSE);
        EXPECT_EQ(child, nullptr);
    }
    // UTF-16 in the declaration, predefined entities and character references are fine.
    auto good = parse(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"&lt;&#65;\">&amp;&#x42;</a>");
    auto a = first_child(good.get());
    EXPECT_EQ(attribute(a.get(), u"b"), u"<A");
    VARIANT text;
    EXPECT_EQ(first_child(a.get())->get_nodeValue(&text), S_OK);
    EXPECT_EQ(std::u16string(text.bstrVal), u"&B");
    VariantClear(&text);
}

TEST_F(XmlDomTest, FilesLoadInTheirOwnEncodingAndNeverReadWhatTheyPointAt)
{
    VARIANT_BOOL loaded = VARIANT_TRUE;
    auto document = make();
    EXPECT_EQ(load_file(document.get(), u"\\missing.xml", loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);

    write_host(u"\\utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"\xC3\xA4\"/>");
    EXPECT_EQ(load_file(document.get(), u"\\utf8.xml", loaded), S_OK);
    EXPECT_EQ(attribute(first_child(document.get()).get(), u"b"), u"\u00E4");

    write_host(u"\\be.xml", std::string("\xFE\xFF\0<\0a\0/\0>", 10));
    EXPECT_EQ(load_file(document.get(), u"\\be.xml", loaded), S_OK);
    EXPECT_EQ(child_names(document.get()), u"a ");

    // The secret is on the phone, but neither an external entity nor an external DTD reads it.
    write_host(u"\\secret.txt", "SECRET");
    // Malformed: a document that read it would fail to load.
    write_host(u"\\secret.dtd", "<!ENTITY s \"SECRET");
    write_host(u"\\external.xml", "<!DOCTYPE a [<!ENTITY s SYSTEM \"file://" + device.host(u"\\secret.txt") + "\">]><a>&s;</a>");
    EXPECT_EQ(load_file(document.get(), u"\\external.xml", loaded), S_FALSE);
    write_host(u"\\dtd.xml", "<!DOCTYPE a SYSTEM \"file://" + device.host(u"\\secret.dtd") + "\"><a>x</a>");
    EXPECT_EQ(load_file(document.get(), u"\\dtd.xml", loaded), S_OK);
    EXPECT_EQ(child_names(document.get()), u"a ");

    // A billion laughs fails at its first reference.
    write_host(u"\\laughs.xml", "<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><a>&c;</a>");
    EXPECT_EQ(load_file(document.get(), u"\\laughs.xml", loaded), S_FALSE);

    device::fail("IXMLDOMDocument::load", 1);
    EXPECT_EQ(load_file(document.get(), u"\\utf8.xml", loaded), E_FAIL);
    device::fail("ReadFile", 1);
    EXPECT_EQ(load_file(document.get(), u"\\utf8.xml", loaded), S_FALSE);
}

TEST_F(XmlDomTest, TreeShowsThePhonesNamesWithoutWhiteSpaceText)
{
    auto document = parse(u"<html>\r\n  <!--c-->\n  <body>\t<p>x y</p> <![CDATA[ ]]><?pi data?></body>\n</html>");
    EXPECT_EQ(name_of(document.get()), u"#document");
    auto html = first_child(document.get());
    EXPECT_EQ(child_names(html.get()), u"#comment body ");
    IXMLDOMNodeList* list = nullptr;
    ASSERT_EQ(html->get_childNodes(&list), S_OK);
    Ref<IXMLDOMNodeList> children(list);
    LONG length = 0;
    EXPECT_EQ(children->get_length(&length), S_OK);
    EXPECT_EQ(length, 2);
    IXMLDOMNode* item = reinterpret_cast<IXMLDOMNode*>(1);
    EXPECT_EQ(children->get_item(2, &item), S_FALSE);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(children->get_item(-1, &item), S_FALSE);
    ASSERT_EQ(children->get_item(1, &item), S_OK);
    Ref<IXMLDOMNode> body(item);
    EXPECT_EQ(child_names(body.get()), u"p #cdata-section pi ");
    EXPECT_EQ(name_of(first_child(first_child(body.get()).get()).get()), u"#text");
    // Back to a lower index after a higher one.
    ASSERT_EQ(children->get_item(0, &item), S_OK);
    EXPECT_EQ(name_of(Ref<IXMLDOMNode>(item).get()), u"#comment");

    EXPECT_EQ(attribute(body.get(), u"none", S_FALSE), u"(none)");
    IXMLDOMNamedNodeMap* map = reinterpret_cast<IXMLDOMNamedNodeMap*>(1);
    EXPECT_EQ(first_child(html.get())->get_attributes(&map), S_FALSE);
    EXPECT_EQ(map, nullptr);
    IXMLDOMDocument* owner = reinterpret_cast<IXMLDOMDocument*>(1);
    EXPECT_EQ(document->get_ownerDocument(&owner), S_FALSE);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(XmlDomTest, NamespaceDeclarationsAreAttributesAndPrefixesPartOfNames)
{
    auto document = parse(u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:a=\"urn:a\"><a:b a:c=\"1\" xml:lang=\"de\"/></html>");
    auto html = first_child(document.get());
    EXPECT_EQ(name_of(html.get()), u"html");
    EXPECT_EQ(attribute(html.get(), u"xmlns"), u"http://www.w3.org/1999/xhtml");
    EXPECT_EQ(attribute(html.get(), u"xmlns:a"), u"urn:a");
    auto b = first_child(html.get());
    EXPECT_EQ(name_of(b.get()), u"a:b");
    EXPECT_EQ(attribute(b.get(), u"a:c"), u"1");
    EXPECT_EQ(attribute(b.get(), u"xml:lang"), u"de");
    EXPECT_EQ(attribute(b.get(), u"c", S_FALSE), u"(none)");
}

TEST_F(XmlDomTest, BuildingRefusesWhatADocumentCannotHold)
{
    auto document = make();
    create(document.get(), u"1a", E_FAIL);
    create(document.get(), u"", E_FAIL);
    create(document.get(), u"a b", E_FAIL);
    auto html = create(document.get(), u"html");
    auto second = create(document.get(), u"second");
    EXPECT_EQ(document->appendChild(html.get(), nullptr), S_OK);
    IXMLDOMNode* appended = reinterpret_cast<IXMLDOMNode*>(1);
    EXPECT_EQ(document->appendChild(second.get(), &appended), E_FAIL);
    EXPECT_EQ(appended, nullptr);
    // Not into itself or below itself.
    EXPECT_EQ(second->appendChild(second.get(), nullptr), E_FAIL);
    EXPECT_EQ(html->appendChild(second.get(), &appended), S_OK);
    Ref<IXMLDOMNode> kept(appended);
    EXPECT_EQ(second->appendChild(html.get(), nullptr), E_FAIL);

    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    EXPECT_EQ(html->setAttribute(Text(u"a"), value), E_INVALIDARG);
    value.vt = VT_I4;
    value.lVal = -12;
    EXPECT_EQ(html->setAttribute(Text(u"bad name"), value), E_FAIL);
    EXPECT_EQ(html->setAttribute(Text(u"n"), value), S_OK);
    EXPECT_EQ(attribute(html.get(), u"n"), u"-12");

    // put_text replaces every child by one text node; the old children stay usable.
    EXPECT_EQ(html->put_text(Text(u"a&b")), S_OK);
    EXPECT_EQ(child_names(html.get()), u"#text ");
    EXPECT_EQ(child_names(second.get()), u"");
    EXPECT_EQ(html->put_text(Text(u"")), S_OK);
    EXPECT_EQ(child_names(html.get()), u"");

    auto other = make();
    auto stranger = create(other.get(), u"x");
    EXPECT_EQ(html->appendChild(stranger.get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(html->appendChild(nullptr, nullptr), E_INVALIDARG);
    IXMLDOMDocument* owner = nullptr;
    ASSERT_EQ(second->get_ownerDocument(&owner), S_OK);
    EXPECT_EQ(owner, document.get());
    owner->Release();
}

TEST_F(XmlDomTest, SaveWritesUtf16WithTheMarkAndReferencesInAttributes)
{
    auto document = make();
    auto html = create(document.get(), u"html");
    document->appendChild(html.get(), nullptr);
    auto p = create(document.get(), u"p");
    html->appendChild(p.get(), nullptr);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"a\nb\r\tc\"<&>\u00E4");
    EXPECT_EQ(p->setAttribute(Text(u"body"), value), S_OK);
    VariantClear(&value);
    p->put_text(Text(u"x<y & \U0001F600"));
    html->appendChild(create(document.get(), u"empty").get(), nullptr);
    ASSERT_EQ(save_file(document.get(), u"\\out.xml"), S_OK);

    std::string const bytes = read_host(u"\\out.xml");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::u16string saved;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        saved.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    EXPECT_EQ(saved, u"<html><p body=\"a&#xA;b&#xD;&#x9;c&quot;&lt;&amp;&gt;\u00E4\">x&lt;y &amp; \U0001F600</p><empty/></html>\r\n");

    // What was saved loads back the same.
    auto again = make();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(load_file(again.get(), u"\\out.xml", loaded), S_OK);
    EXPECT_EQ(attribute(first_child(first_child(again.get()).get()).get(), u"body"), u"a\nb\r\tc\"<&>\u00E4");
}

TEST_F(XmlDomTest, SaveFailsOnCharactersXmlCannotHoldAndOnFileFailures)
{
    std::u16string const bad[] = { u"\x01", u"\xFFFE", u"\xFFFF", std::u16string(1, char16_t(0xDC00)),
        std::u16string(1, char16_t(0)) };
    for (auto const& text : bad) {
        auto document = make();
        auto a = create(document.get(), u"a");
        document->appendChild(a.get(), nullptr);
        EXPECT_EQ(a->put_text(Text(u"ok" + text)), S_OK);
        EXPECT_EQ(save_file(document.get(), u"\\bad.xml"), E_FAIL);
        EXPECT_FALSE(std::ifstream(device.host(u"\\bad.xml")).good()) << "the file is never touched";
    }

    auto document = parse(u"<a>" + std::u16string(100000, u'x') + u"</a>");
    device::fail("CreateFileW", 1);
    EXPECT_EQ(save_file(document.get(), u"\\big.xml"), E_FAIL);
    device::fail("WriteFile", 1, 1);
    EXPECT_EQ(save_file(document.get(), u"\\big.xml"), E_FAIL);
    EXPECT_LT(read_host(u"\\big.xml").size(), 200000u) << "part of the file";
    device::reset_call_counts();
    EXPECT_EQ(save_file(document.get(), u"\\big.xml"), S_OK);
    EXPECT_EQ(device::call_count("IXMLDOMDocument::save"), 1u);
}

TEST_F(XmlDomTest, NodesKeepTheirDocumentAlive)
{
    Ref<IXMLDOMNode> body;
    Ref<IXMLDOMNodeList> list;
    {
        auto document = parse(u"<html><body a=\"1\"><p/><p/><p/></body></html>");
        body = first_child(first_child(document.get()).get());
        IXMLDOMNodeList* children = nullptr;
        body->get_childNodes(&children);
        list.reset(children);
        // A reload leaves the old nodes on their old tree.
        parse(u"<x/>");
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_EQ(document->loadXML(Text(u"<other/>"), &loaded), S_OK);
    }
    EXPECT_EQ(attribute(body.get(), u"a"), u"1");
    LONG length = 0;
    EXPECT_EQ(list->get_length(&length), S_OK);
    EXPECT_EQ(length, 3);
    IXMLDOMDocument* owner = nullptr;
    ASSERT_EQ(body->get_ownerDocument(&owner), S_OK);
    EXPECT_EQ(child_names(Ref<IXMLDOMDocument>(owner).get()), u"other ");
}

TEST_F(XmlDomTest, QueryInterfaceGoesBetweenTheThreeInterfaces)
{
    auto document = parse(u"<a>t</a>");
    void* object = nullptr;
    ASSERT_EQ(document->QueryInterface(IID_IXMLDOMNode, &object), S_OK);
    Ref<IXMLDOMNode> node(static_cast<IXMLDOMNode*>(object));
    EXPECT_EQ(node->QueryInterface(IID_IXMLDOMElement, &object), E_NOINTERFACE);
    auto a = first_child(document.get());
    ASSERT_EQ(a->QueryInterface(IID_IXMLDOMElement, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(a->QueryInterface(IID_IXMLDOMDocument, &object), E_NOINTERFACE);
    EXPECT_EQ(first_child(a.get())->QueryInterface(IID_IXMLDOMElement, &object), E_NOINTERFACE);

    device::fail("IXMLDOMNode::get_firstChild", 1);
    IXMLDOMNode* child = nullptr;
    EXPECT_EQ(a->get_firstChild(&child), E_FAIL);
    device::fail("CoCreateInstance", 1);
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument, &object), REGDB_E_CLASSNOTREG);
}

} // namespace
