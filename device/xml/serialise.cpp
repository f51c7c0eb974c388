// The document as MSXML saves it: UTF-16LE after the mark FF FE, no declaration, every
// character checked against XML 1.0.
#include "tree.h"

namespace device::xml {
namespace {

enum class Escape { none, text, attribute };

bool xml_char(unsigned point)
{
    return point == 0x9 || point == 0xA || point == 0xD || (point >= 0x20 && point < 0xD800)
        || (point >= 0xE000 && point < 0xFFFE) || (point >= 0x10000 && point < 0x110000);
}

class Writer {
public:
    explicit Writer(std::u16string& out) : m_out(out) { }

    void raw(char const* ascii)
    {
        while (*ascii)
            m_out.push_back(static_cast<char16_t>(*ascii++));
    }

    // Appends the tree text; false at a character XML cannot hold.
    bool text(xmlChar const* text, Escape escape)
    {
        if (!text)
            return true;
        std::u16string const units = from_tree_text(text);
        for (std::size_t i = 0; i < units.size(); ++i) {
            char16_t const unit = units[i];
            unsigned point = unit;
            bool const pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00
                && units[i + 1] < 0xE000;
            if (pair)
                point = 0x10000;
            if (!xml_char(point))
                return false;
            if (pair) {
                m_out.push_back(unit);
                m_out.push_back(units[++i]);
                continue;
            }
            if (escape != Escape::none && put_escaped(unit, escape))
                continue;
            m_out.push_back(unit);
        }
        return true;
    }

    bool qualified_name(xmlNsPtr ns, xmlChar const* name)
    {
        if (ns && ns->prefix) {
            if (!text(ns->prefix, Escape::none))
                return false;
            m_out.push_back(u':');
        }
        return text(name, Escape::none);
    }

private:
    bool put_escaped(char16_t unit, Escape escape)
    {
        switch (unit) {
        case u'&': raw("&amp;"); return true;
        case u'<': raw("&lt;"); return true;
        case u'>': raw("&gt;"); return true;
        case u'\r': raw("&#xD;"); return true;
        default: break;
        }
        if (escape != Escape::attribute)
            return false;
        switch (unit) {
        case u'"': raw("&quot;"); return true;
        case u'\n': raw("&#xA;"); return true;
        case u'\t': raw("&#x9;"); return true;
        default: return false;
        }
    }

    std::u16string& m_out;
};

bool write_start_tag(Writer& out, xmlNodePtr element)
{
    out.raw("<");
    if (!out.qualified_name(element->ns, element->name))
        return false;
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        out.raw(" xmlns");
        if (ns->prefix) {
            out.raw(":");
            if (!out.text(ns->prefix, Escape::none))
                return false;
        }
        out.raw("=\"");
        if (!out.text(ns->href, Escape::attribute))
            return false;
        out.raw("\"");
    }
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        out.raw(" ");
        if (!out.qualified_name(attribute->ns, attribute->name))
            return false;
        out.raw("=\"");
        for (xmlNodePtr part = attribute->children; part; part = part->next) {
            if (!out.text(part->content, Escape::attribute))
                return false;
        }
        out.raw("\"");
    }
    out.raw(element->children ? ">" : "/>");
    return true;
}

// Everything of a leaf node.
bool write_leaf(Writer& out, xmlNodePtr node)
{
    switch (node->type) {
    case XML_TEXT_NODE:
        return out.text(node->content, Escape::text);
    case XML_CDATA_SECTION_NODE:
        out.raw("<![CDATA[");
        if (!out.text(node->content, Escape::none))
            return false;
        out.raw("]]>");
        return true;
    case XML_COMMENT_NODE:
        out.raw("<!--");
        if (!out.text(node->content, Escape::none))
            return false;
        out.raw("-->");
        return true;
    case XML_PI_NODE:
        out.raw("<?");
        if (!out.text(node->name, Escape::none))
            return false;
        if (node->content && *node->content) {
            out.raw(" ");
            if (!out.text(node->content, Escape::none))
                return false;
        }
        out.raw("?>");
        return true;
    default:
        return true;
    }
}

} // namespace

bool serialise_document(Tree const& tree, std::u16string& result)
{
    std::u16string out(1, u'\xFEFF');
    Writer writer(out);
    xmlNodePtr const top = tree.doc_node();
    // Depth-first without recursion: a built tree may be deeper than any parsed one.
    xmlNodePtr node = top->children;
    while (node) {
        bool const element = node->type == XML_ELEMENT_NODE;
        if (element ? !write_start_tag(writer, node) : !write_leaf(writer, node))
            return false;
        if (element && node->children) {
            node = node->children;
            continue;
        }
        // Close every element this was the last child of.
        while (node && node != top) {
            if (node->parent == top)
                writer.raw("\r\n");
            if (node->next) {
                node = node->next;
                break;
            }
            node = node->parent;
            if (node == top) {
                node = nullptr;
                break;
            }
            writer.raw("</");
            if (!writer.qualified_name(node->ns, node->name))
                return false;
            writer.raw(">");
        }
    }
    result = std::move(out);
    return true;
}

} // namespace device::xml
