// The IXMLDOMNode calls of every node, the document's included.
#include "dom.h"

#include "../core/state.h"

namespace device::xml {
namespace {

HRESULT give_text(std::u16string const& text, BSTR* out)
{
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT give_node(Document& document, std::shared_ptr<Tree> const& tree, xmlNodePtr node, IXMLDOMNode** out)
{
    *out = node ? wrap_node(document, tree, node) : nullptr;
    return *out ? S_OK : S_FALSE;
}

bool holds_children(xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE;
}

bool can_be_child(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    default:
        return false;
    }
}

bool lies_in(xmlNodePtr node, xmlNodePtr ancestor)
{
    for (; node; node = node->parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

bool has_element_child(xmlNodePtr parent, xmlNodePtr except)
{
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && child != except)
            return true;
    }
    return false;
}

} // namespace

std::string qualified_name(xmlNodePtr node)
{
    std::string name;
    if (node->ns && node->ns->prefix) {
        name = reinterpret_cast<char const*>(node->ns->prefix);
        name += ':';
    }
    if (node->name)
        name += reinterpret_cast<char const*>(node->name);
    return name;
}

IXMLDOMNode* wrap_node(Document& document, std::shared_ptr<Tree> const& tree, xmlNodePtr node)
{
    if (node->type == XML_DOCUMENT_NODE) {
        document.AddRef();
        return &document;
    }
    return new Node(document, tree, node);
}

template<typename Interface>
HRESULT NodeMethods<Interface>::get_nodeName(BSTR* name)
{
    if (detail::enter("IXMLDOMNode::get_nodeName"))
        return E_FAIL;
    if (!name)
        return E_INVALIDARG;
    xmlNodePtr const node = dom_node();
    switch (node->type) {
    case XML_DOCUMENT_NODE: return give_text(u"#document", name);
    case XML_TEXT_NODE: return give_text(u"#text", name);
    case XML_CDATA_SECTION_NODE: return give_text(u"#cdata-section", name);
    case XML_COMMENT_NODE: return give_text(u"#comment", name);
    default: return give_text(from_tree_text(reinterpret_cast<xmlChar const*>(qualified_name(node).c_str())), name);
    }
}

template<typename Interface>
HRESULT NodeMethods<Interface>::get_nodeValue(VARIANT* value)
{
    if (detail::enter("IXMLDOMNode::get_nodeValue"))
        return E_FAIL;
    if (!value)
        return E_INVALIDARG;
    VariantInit(value);
    xmlNodePtr const node = dom_node();
    std::u16string text;
    switch (node->type) {
    case XML_ATTRIBUTE_NODE: {
        // Most values are one text node, read in place.
        xmlNodePtr const only = node->children;
        if (only && !only->next && only->type == XML_TEXT_NODE) {
            text = from_tree_text(only->content);
        } else if (only) {
            xmlChar* content = xmlNodeGetContent(node);
            text = from_tree_text(content);
            xmlFree(content);
        }
        break;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        text = from_tree_text(node->content);
        break;
    default:
        value->vt = VT_NULL;
        return S_OK;
    }
    HRESULT result = give_text(text, &value->bstrVal);
    if (result == S_OK)
        value->vt = VT_BSTR;
    return result;
}

template<typename Interface>
HRESULT NodeMethods<Interface>::get_childNodes(IXMLDOMNodeList** children)
{
    if (detail::enter("IXMLDOMNode::get_childNodes"))
        return E_FAIL;
    if (!children)
        return E_INVALIDARG;
    *children = new NodeList(dom_document(), shared_tree(), dom_node());
    return S_OK;
}

template<typename Interface>
HRESULT NodeMethods<Interface>::get_firstChild(IXMLDOMNode** child)
{
    if (detail::enter("IXMLDOMNode::get_firstChild"))
        return E_FAIL;
    if (!child)
        return E_INVALIDARG;
    return give_node(dom_document(), shared_tree(), dom_node()->children, child);
}

template<typename Interface>
HRESULT NodeMethods<Interface>::get_nextSibling(IXMLDOMNode** sibling)
{
    if (detail::enter("IXMLDOMNode::get_nextSibling"))
        return E_FAIL;
    if (!sibling)
        return E_INVALIDARG;
    xmlNodePtr const node = dom_node();
    // Attributes are no one's siblings.
    xmlNodePtr const next = node->type == XML_ATTRIBUTE_NODE ? nullptr : node->next;
    return give_node(dom_document(), shared_tree(), next, sibling);
}

template<typename Interface>
HRESULT NodeMethods<Interface>::get_attributes(IXMLDOMNamedNodeMap** attributes)
{
    if (detail::enter("IXMLDOMNode::get_attributes"))
        return E_FAIL;
    if (!attributes)
        return E_INVALIDARG;
    *attributes = nullptr;
    if (dom_node()->type != XML_ELEMENT_NODE)
        return S_FALSE;
    *attributes = new AttributeMap(dom_document(), shared_tree(), dom_node());
    return S_OK;
}

template<typename Interface>
HRESULT NodeMethods<Interface>::appendChild(IXMLDOMNode* child, IXMLDOMNode** appended)
{
    if (appended)
        *appended = nullptr;
    if (detail::enter("IXMLDOMNode::appendChild"))
        return E_FAIL;
    auto* source = dynamic_cast<TreeNodeSource*>(child);
    if (!source || source->dom_tree() != dom_tree())
        return E_INVALIDARG;
    xmlNodePtr const parent = dom_node();
    xmlNodePtr const node = source->dom_node();
    if (!can_be_child(node))
        return E_INVALIDARG;
    if (!holds_children(parent) || lies_in(parent, node))
        return E_FAIL;
    if (parent->type == XML_DOCUMENT_NODE) {
        // One document element, and no text beside it.
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            return E_FAIL;
        if (node->type == XML_ELEMENT_NODE && has_element_child(parent, node))
            return E_FAIL;
    }
    dom_tree()->link_last(parent, node);
    if (appended) {
        child->AddRef();
        *appended = child;
    }
    return S_OK;
}

template<typename Interface>
HRESULT NodeMethods<Interface>::get_ownerDocument(IXMLDOMDocument** document)
{
    if (detail::enter("IXMLDOMNode::get_ownerDocument"))
        return E_FAIL;
    if (!document)
        return E_INVALIDARG;
    *document = nullptr;
    if (dom_node()->type == XML_DOCUMENT_NODE)
        return S_FALSE;
    dom_document().AddRef();
    *document = &dom_document();
    return S_OK;
}

template<typename Interface>
HRESULT NodeMethods<Interface>::put_text(BSTR text)
{
    if (detail::enter("IXMLDOMNode::put_text"))
        return E_FAIL;
    xmlNodePtr const node = dom_node();
    std::string const content = to_tree_text(text, SysStringLen(text));
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
        // Replaced children stay alive for whoever still holds them.
        while (node->children)
            dom_tree()->detach(node->children);
        if (content.empty())
            return S_OK;
        xmlNodePtr made = xmlNewDocTextLen(dom_tree()->doc(), reinterpret_cast<xmlChar const*>(content.data()),
            static_cast<int>(content.size()));
        if (!made)
            return E_OUTOFMEMORY;
        dom_tree()->link_last(node, made);
        return S_OK;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        xmlNodeSetContentLen(node, reinterpret_cast<xmlChar const*>(content.data()), static_cast<int>(content.size()));
        return S_OK;
    default:
        return E_FAIL;
    }
}

template class NodeMethods<IXMLDOMElement>;
template class NodeMethods<IXMLDOMDocument>;

} // namespace device::xml
