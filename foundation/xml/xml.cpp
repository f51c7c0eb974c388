// Documents: creation, loading, parsing, saving, and walking and building the tree.
#include <foundation/xml/xml.h>

#include <foundation/xml/bstr.h>

#include <foundation/path/path_macros.h>

#include <device/com.h>

namespace {

XmlDocument create_document()
{
    XmlDocument document;
    if (CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
            reinterpret_cast<void**>(document.out()))
        != S_OK)
        return XmlDocument();
    return document;
}

// A document for outside input: synchronous, no externals resolved, no validation.
XmlDocument create_quiet_document()
{
    XmlDocument document = create_document();
    if (!document || document->put_async(VARIANT_FALSE) != S_OK || document->put_resolveExternals(VARIANT_FALSE) != S_OK
        || document->put_validateOnParse(VARIANT_FALSE) != S_OK)
        return XmlDocument();
    return document;
}

} // namespace

XmlNode new_xml() { return XmlNode(create_document()); }

XmlNode load_xml(std::u16string const& path)
{
    XmlDocument document = create_quiet_document();
    if (!document)
        return XmlNode();
    BstrVariant source(expand_path_macros(path));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (document->load(source.get(), &loaded) != S_OK || loaded != VARIANT_TRUE)
        return XmlNode();
    return XmlNode(document);
}

XmlNode parse_xml(std::u16string const& text)
{
    std::size_t start = 0;
    if (text.size() >= 5 && text.compare(0, 2, u"<?") == 0) {
        std::size_t const end = text.find(u"?>");
        if (end != std::u16string::npos)
            start = end + 2;
    }
    XmlDocument document = create_quiet_document();
    if (!document)
        return XmlNode();
    Bstr rest(text.substr(start));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (document->loadXML(rest.get(), &loaded) != S_OK || loaded != VARIANT_TRUE)
        return XmlNode();
    return XmlNode(document);
}

bool save_xml(XmlNode const& node, std::u16string const& path)
{
    XmlDocument document(node);
    if (!document)
        return false;
    BstrVariant target(expand_path_macros(path));
    return document->save(target.get()) == S_OK;
}

namespace {

XmlHandle<IXMLDOMNodeList> child_list(XmlNode const& node)
{
    IXMLDOMNodeList* list = nullptr;
    if (!node || node->get_childNodes(&list) != S_OK)
        return {};
    return XmlHandle<IXMLDOMNodeList>::adopt(list);
}

} // namespace

int xml_child_count(XmlNode const& node)
{
    auto list = child_list(node);
    LONG length = 0;
    if (!list || list->get_length(&length) != S_OK)
        return 0;
    return static_cast<int>(length);
}

XmlNode xml_child_at(XmlNode const& node, int index)
{
    auto list = child_list(node);
    XmlNode child;
    if (!list || list->get_item(index, child.out()) != S_OK)
        return XmlNode();
    return child;
}

XmlNode find_xml_child(XmlNode const& node, std::u16string const& name)
{
    if (!node)
        return XmlNode();
    XmlNode child;
    if (node->get_firstChild(child.out()) != S_OK)
        return XmlNode();
    while (child) {
        Bstr child_name;
        if (child->get_nodeName(child_name.out()) == S_OK && child_name.text() == name)
            return child;
        XmlNode next;
        if (child->get_nextSibling(next.out()) != S_OK)
            return XmlNode();
        child = std::move(next);
    }
    return XmlNode();
}

XmlNode append_xml_element(XmlNode const& parent, std::u16string const& name)
{
    if (!parent)
        return XmlNode();
    XmlDocument document(parent);
    if (!document && parent->get_ownerDocument(document.out()) != S_OK)
        return XmlNode();
    if (!document)
        return XmlNode();
    XmlElement element;
    Bstr tag(name);
    if (document->createElement(tag.get(), element.out()) != S_OK || !element)
        return XmlNode();
    XmlNode appended;
    if (parent->appendChild(element.get(), appended.out()) != S_OK)
        return XmlNode();
    return appended;
}

bool set_xml_text(XmlNode const& node, std::u16string const& text)
{
    if (!node)
        return false;
    XmlDocument document;
    if (node->get_ownerDocument(document.out()) != S_OK || !document)
        return false;
    Bstr content(text);
    return node->put_text(content.get()) == S_OK;
}
