// The shared document: detached nodes kept until the end, linking without text merges, and the
// text form libxml2 holds.
#include "tree.h"

#include <algorithm>
#include <cstring>

namespace device::xml {

Tree::Tree() : m_doc(xmlNewDoc(reinterpret_cast<xmlChar const*>("1.0"))) { }

Tree::~Tree()
{
    // Detached nodes first: freeing one reads its document's dictionary.
    std::sort(m_detached.begin(), m_detached.end());
    m_detached.erase(std::unique(m_detached.begin(), m_detached.end()), m_detached.end());
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr node : m_detached) {
        if (!node->parent)
            roots.push_back(node);
    }
    for (xmlNodePtr node : roots)
        xmlFreeNode(node);
    if (m_doc)
        xmlFreeDoc(m_doc);
}

void Tree::keep_detached(xmlNodePtr node) { m_detached.push_back(node); }

void Tree::detach(xmlNodePtr node)
{
    xmlUnlinkNode(node);
    keep_detached(node);
    forget_positions();
}

void Tree::link_last(xmlNodePtr parent, xmlNodePtr child)
{
    if (child->parent)
        xmlUnlinkNode(child);
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
    forget_positions();
}

void Tree::forget_positions() { m_cursors.fill(Cursor {}); }

xmlNodePtr Tree::child_at(xmlNodePtr parent, long index)
{
    if (index < 0)
        return nullptr;
    Cursor* cursor = nullptr;
    for (Cursor& candidate : m_cursors) {
        if (candidate.parent == parent && candidate.child && candidate.index <= index)
            cursor = &candidate;
    }
    if (!cursor) {
        cursor = &*std::min_element(m_cursors.begin(), m_cursors.end(),
            [](Cursor const& a, Cursor const& b) { return a.used < b.used; });
        *cursor = Cursor { parent, 0, parent->children, 0 };
    }
    cursor->used = ++m_uses;
    while (cursor->child && cursor->index < index) {
        cursor->child = cursor->child->next;
        ++cursor->index;
    }
    return cursor->child;
}

std::string to_tree_text(char16_t const* text, std::size_t count)
{
    std::string out;
    out.reserve(count + count / 2);
    auto put = [&](unsigned value) { out.push_back(static_cast<char>(value)); };
    for (std::size_t i = 0; i < count; ++i) {
        unsigned unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            unsigned point = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
            put(0xF0 | point >> 18);
            put(0x80 | ((point >> 12) & 0x3F));
            put(0x80 | ((point >> 6) & 0x3F));
            put(0x80 | (point & 0x3F));
        } else if (unit == 0) {
            put(0xC0);
            put(0x80);
        } else if (unit < 0x80) {
            put(unit);
        } else if (unit < 0x800) {
            put(0xC0 | unit >> 6);
            put(0x80 | (unit & 0x3F));
        } else {
            // A lone surrogate keeps its own three bytes.
            put(0xE0 | unit >> 12);
            put(0x80 | ((unit >> 6) & 0x3F));
            put(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

std::u16string from_tree_text(xmlChar const* text)
{
    std::u16string out;
    if (!text)
        return out;
    out.reserve(std::strlen(reinterpret_cast<char const*>(text)));
    std::size_t i = 0;
    while (text[i]) {
        unsigned lead = text[i];
        auto continuation = [&](std::size_t at) { return (text[at] & 0xC0) == 0x80; };
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            i += 1;
        } else if (lead >= 0xC0 && lead < 0xE0 && continuation(i + 1)) {
            out.push_back(static_cast<char16_t>((lead & 0x1F) << 6 | (text[i + 1] & 0x3F)));
            i += 2;
        } else if (lead >= 0xE0 && lead < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
            out.push_back(static_cast<char16_t>((lead & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F)));
            i += 3;
        } else if (lead >= 0xF0 && lead < 0xF8 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            unsigned point = (lead & 0x07) << 18 | (text[i + 1] & 0x3Fu) << 12 | (text[i + 2] & 0x3Fu) << 6 | (text[i + 3] & 0x3Fu);
            if (point >= 0x10000 && point < 0x110000) {
                point -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
            } else {
                out.push_back(u'\xFFFD');
            }
            i += 4;
        } else {
            out.push_back(u'\xFFFD');
            i += 1;
        }
    }
    return out;
}

} // namespace device::xml
