// Nodes other than the document, their child lists and attribute maps. Each holds its document,
// so that the document lives as long as any of them.
#include "dom.h"

#include "../core/state.h"

#include <libxml/tree.h>

#include <cstring>

namespace device::xml {

Node::Node(Document& document, std::shared_ptr<Tree> tree, xmlNodePtr node)
    : m_document(document)
    , m_tree(std::move(tree))
    , m_node(node)
{
    m_document.AddRef();
}

Node::~Node() { m_document.Release(); }

void* Node::find_interface(REFIID iid)
{
    if (iid == IID_IXMLDOMNode)
        return static_cast<IXMLDOMNode*>(this);
    if (iid == IID_IXMLDOMElement && m_node->type == XML_ELEMENT_NODE)
        return static_cast<IXMLDOMElement*>(this);
    return nullptr;
}

HRESULT Node::setAttribute(BSTR name, VARIANT value)
{
    if (detail::enter("IXMLDOMElement::setAttribute"))
        return E_FAIL;
    std::string text;
    if (value.vt == VT_BSTR)
        text = to_tree_text(value.bstrVal, SysStringLen(value.bstrVal));
    else if (value.vt == VT_I4)
        text = std::to_string(value.lVal);
    else
        return E_INVALIDARG;
    std::string const attribute = to_tree_text(name, SysStringLen(name));
    auto const* attribute_name = reinterpret_cast<xmlChar const*>(attribute.c_str());
    if (attribute.empty() || xmlValidateName(attribute_name, 0) != 0)
        return E_FAIL;
    // The value is taken as it is, never parsed for entities.
    if (!xmlSetProp(m_node, attribute_name, reinterpret_cast<xmlChar const*>(text.c_str())))
        return E_OUTOFMEMORY;
    return S_OK;
}

NodeList::NodeList(Document& document, std::shared_ptr<Tree> tree, xmlNodePtr parent)
    : m_document(document)
    , m_tree(std::move(tree))
    , m_parent(parent)
{
    m_document.AddRef();
}

NodeList::~NodeList() { m_document.Release(); }

void* NodeList::find_interface(REFIID iid)
{
    return iid == IID_IXMLDOMNodeList ? static_cast<IXMLDOMNodeList*>(this) : nullptr;
}

HRESULT NodeList::get_item(LONG index, IXMLDOMNode** item)
{
    if (detail::enter("IXMLDOMNodeList::get_item"))
        return E_FAIL;
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    if (index < 0)
        return S_FALSE;
    xmlNodePtr const child = m_tree->child_at(m_parent, index);
    if (!child)
        return S_FALSE;
    *item = wrap_node(m_document, m_tree, child);
    return S_OK;
}

HRESULT NodeList::get_length(LONG* length)
{
    if (detail::enter("IXMLDOMNodeList::get_length"))
        return E_FAIL;
    if (!length)
        return E_INVALIDARG;
    LONG count = 0;
    for (xmlNodePtr child = m_parent->children; child; child = child->next)
        ++count;
    *length = count;
    return S_OK;
}

AttributeMap::AttributeMap(Document& document, std::shared_ptr<Tree> tree, xmlNodePtr element)
    : m_document(document)
    , m_tree(std::move(tree))
    , m_element(element)
{
    m_document.AddRef();
}

AttributeMap::~AttributeMap() { m_document.Release(); }

void* AttributeMap::find_interface(REFIID iid)
{
    return iid == IID_IXMLDOMNamedNodeMap ? static_cast<IXMLDOMNamedNodeMap*>(this) : nullptr;
}

HRESULT AttributeMap::getNamedItem(BSTR name, IXMLDOMNode** item)
{
    if (detail::enter("IXMLDOMNamedNodeMap::getNamedItem"))
        return E_FAIL;
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    std::string const wanted = to_tree_text(name, SysStringLen(name));
    for (xmlAttrPtr attribute = m_element->properties; attribute; attribute = attribute->next) {
        auto* node = reinterpret_cast<xmlNodePtr>(attribute);
        bool const plain = !node->ns || !node->ns->prefix;
        if (plain ? wanted == reinterpret_cast<char const*>(node->name) : qualified_name(node) == wanted) {
            *item = new Node(m_document, m_tree, node);
            return S_OK;
        }
    }
    return S_FALSE;
}

} // namespace device::xml
