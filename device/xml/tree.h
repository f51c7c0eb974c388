// One parsed or built libxml2 document and what the DOM objects share of it. Internal to
// device/xml.
#pragma once

#include <libxml/tree.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace device::xml {

// A libxml2 document owned by every DOM object made from it. Nodes the DOM takes out of the tree
// (created and not appended, or replaced by put_text) are kept until the document goes, because
// a DOM object may still point at them.
class Tree {
public:
    // A new empty document.
    Tree();
    explicit Tree(xmlDocPtr doc) : m_doc(doc) { }
    ~Tree();
    Tree(Tree const&) = delete;
    Tree& operator=(Tree const&) = delete;

    xmlDocPtr doc() const { return m_doc; }
    xmlNodePtr doc_node() const { return reinterpret_cast<xmlNodePtr>(m_doc); }

    // Keeps a node that is not in the tree, to be freed with the document unless by then it is.
    void keep_detached(xmlNodePtr node);
    // Unlinks node and keeps it.
    void detach(xmlNodePtr node);
    // Appends child (detached first when it sits elsewhere) as parent's last child, never merging
    // text nodes.
    void link_last(xmlNodePtr parent, xmlNodePtr child);

    // The child at index of parent, or null. A few cursors remember the last positions read, so
    // that rising indices of the same parent cost one step each, also through new child lists
    // and while a walk alternates between a parent and its children.
    xmlNodePtr child_at(xmlNodePtr parent, long index);

private:
    struct Cursor {
        xmlNodePtr parent { nullptr };
        long index { 0 };
        xmlNodePtr child { nullptr };
        std::uint64_t used { 0 };
    };

    // Drops every cursor: the tree's shape changed.
    void forget_positions();

    xmlDocPtr m_doc;
    std::vector<xmlNodePtr> m_detached;
    std::array<Cursor, 4> m_cursors {};
    std::uint64_t m_uses { 0 };
};

// UTF-16 as libxml2 holds it: UTF-8, where a lone surrogate keeps its three-byte form and U+0000
// is written C0 80, so that every code unit comes back and the save can refuse what XML cannot
// hold.
std::string to_tree_text(char16_t const* text, std::size_t count);
std::u16string from_tree_text(xmlChar const* text);

// The document of these bytes (encoding from the mark or the declaration; with
// `utf8_text` the bytes are UTF-8 and any declared encoding is passed over), or null when they
// are not a well-formed document, refer to an entity that is not predefined, or exceed libxml2's
// limits. Text nodes of white space only are removed and the document type node is not kept.
std::unique_ptr<Tree> parse_document(std::string const& bytes, bool utf8_text);

// The document as UTF-16LE with the mark FF FE and no declaration; false when a text holds a
// character that XML 1.0 cannot hold.
bool serialise_document(Tree const& tree, std::u16string& out);

} // namespace device::xml
