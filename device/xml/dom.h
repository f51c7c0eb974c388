// The DOM objects over a Tree: the document, every other node, child lists and attribute maps.
// Internal to device/xml.
#pragma once

#include "tree.h"

#include "../core/com_object.h"

#include <device/msxml.h>

#include <memory>

namespace device::xml {

class Document;

// What appendChild needs of a node given as an interface pointer: its place in a tree.
class TreeNodeSource {
public:
    virtual xmlNodePtr dom_node() const = 0;
    virtual Tree* dom_tree() const = 0;

protected:
    ~TreeNodeSource() = default;
};

// The IXMLDOMNode calls, shared by the document and every other node.
template<typename Interface>
class NodeMethods : public detail::ComObject<Interface>, public TreeNodeSource {
public:
    HRESULT get_nodeName(BSTR* name) override;
    HRESULT get_nodeValue(VARIANT* value) override;
    HRESULT get_childNodes(IXMLDOMNodeList** children) override;
    HRESULT get_firstChild(IXMLDOMNode** child) override;
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override;
    HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** appended) override;
    HRESULT get_ownerDocument(IXMLDOMDocument** document) override;
    HRESULT put_text(BSTR text) override;

protected:
    virtual Document& dom_document() = 0;
    virtual std::shared_ptr<Tree> const& shared_tree() const = 0;
    Tree* dom_tree() const override { return shared_tree().get(); }
};

// The interface of `node` of `tree`, with a reference: the document itself for its own node.
IXMLDOMNode* wrap_node(Document& document, std::shared_ptr<Tree> const& tree, xmlNodePtr node);

class Document final : public NodeMethods<IXMLDOMDocument> {
public:
    Document() : m_tree(std::make_shared<Tree>()) { }

    HRESULT put_async(VARIANT_BOOL on) override;
    HRESULT put_resolveExternals(VARIANT_BOOL on) override;
    HRESULT put_validateOnParse(VARIANT_BOOL on) override;
    HRESULT load(VARIANT source, VARIANT_BOOL* loaded) override;
    HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) override;
    HRESULT save(VARIANT destination) override;
    HRESULT createElement(BSTR name, IXMLDOMElement** element) override;

    xmlNodePtr dom_node() const override { return m_tree->doc_node(); }

protected:
    void* find_interface(REFIID iid) override;
    Document& dom_document() override { return *this; }
    std::shared_ptr<Tree> const& shared_tree() const override { return m_tree; }

private:
    // The parsed tree replaces the content; a failed parse leaves the document empty.
    HRESULT take_parsed(std::unique_ptr<Tree> parsed, VARIANT_BOOL* loaded);

    std::shared_ptr<Tree> m_tree;
};

// Any node but the document; an element also answers IXMLDOMElement.
class Node final : public NodeMethods<IXMLDOMElement> {
public:
    Node(Document& document, std::shared_ptr<Tree> tree, xmlNodePtr node);
    ~Node() override;

    HRESULT setAttribute(BSTR name, VARIANT value) override;

    xmlNodePtr dom_node() const override { return m_node; }

protected:
    void* find_interface(REFIID iid) override;
    Document& dom_document() override { return m_document; }
    std::shared_ptr<Tree> const& shared_tree() const override { return m_tree; }

private:
    Document& m_document;
    std::shared_ptr<Tree> m_tree;
    xmlNodePtr m_node;
};

// The children of a node; rising indices cost one step each (Tree::child_at).
class NodeList final : public detail::ComObject<IXMLDOMNodeList> {
public:
    NodeList(Document& document, std::shared_ptr<Tree> tree, xmlNodePtr parent);
    ~NodeList() override;

    HRESULT get_item(LONG index, IXMLDOMNode** item) override;
    HRESULT get_length(LONG* length) override;

protected:
    void* find_interface(REFIID iid) override;

private:
    Document& m_document;
    std::shared_ptr<Tree> m_tree;
    xmlNodePtr m_parent;
};

class AttributeMap final : public detail::ComObject<IXMLDOMNamedNodeMap> {
public:
    AttributeMap(Document& document, std::shared_ptr<Tree> tree, xmlNodePtr element);
    ~AttributeMap() override;

    HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) override;

protected:
    void* find_interface(REFIID iid) override;

private:
    Document& m_document;
    std::shared_ptr<Tree> m_tree;
    xmlNodePtr m_element;
};

// A node's or an attribute's name with its prefix.
std::string qualified_name(xmlNodePtr node);

} // namespace device::xml
