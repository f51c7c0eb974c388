/*
 * Serialises a compiled skin into one string of little-endian bytes: a 92-byte header, a pool of
 * zero-terminated UTF-16 names, a search tree of the named nodes with their records, then the
 * picture, font and string texts. Names go in first because tree entries and records refer to them
 * by offset, looked up in a map that the pooling pass fills. Links to parts not yet written start
 * as placeholders and are patched once the target's position is known. A passed limit ends the
 * work with an error and leaves the caller's output string unchanged.
 */
#include "skin_writer.h"

#include "compiler_limits.h"

#include <toolkit/skin/skin_limits.h>

#include <algorithm>
#include <map>

namespace skinc {
namespace {

void append_u16(std::string& out, std::uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void append_i32(std::string& out, std::int32_t value)
{
    // Going through unsigned keeps the shifts free of sign effects: -2 comes out as FE FF FF FF.
    auto const bits = std::uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out += char((bits >> shift) & 0xFF);
}

// Overwrites two bytes that are already there and never grows the string, so at + 1 must be below
// its size.
void put_u16(std::string& out, std::size_t at, std::uint16_t value)
{
    out[at] = char(value & 0xFF);
    out[at + 1] = char(value >> 8);
}

void put_i32(std::string& out, std::size_t at, std::int32_t value)
{
    auto const bits = std::uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = char((bits >> (8 * i)) & 0xFF);
}

void append_text(std::string& out, std::u16string const& text)
{
    for (char16_t unit : text)
        append_u16(out, std::uint16_t(unit));
    append_u16(out, 0);
}

template<typename Entry>
std::vector<Entry> sorted(std::vector<Entry> entries)
{
    // UTF-16 code units as unsigned values, a prefix first: what std::u16string's order is.
    std::sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) { return a.name < b.name; });
    return entries;
}

class Writer {
public:
    Writer(CompiledSkin const& skin, std::string const& file)
        : m_skin(skin)
        , m_file(file)
    {
    }

    bool write(std::string& result, SourceError& error)
    {
        // Reserving the header now puts the first name at offset 92. Bytes 8 to 71 are not set
        // later and stay zero.
        m_out.assign(92, '\0');
        char16_t const tag[4] = { u'\u0421', u'\u043A', u'\u0438', u'\u043D' };
        for (int i = 0; i < 4; ++i)
            put_u16(m_out, std::size_t(2 * i), std::uint16_t(tag[i]));

        std::vector<CompiledNamedNode const*> nodes;
        for (auto const& named : m_skin.nodes)
            nodes.push_back(&named);
        // write_tree halves this list by position, so only name order makes the result searchable
        // by name. Sorting pointers avoids copying whole node trees.
        std::sort(nodes.begin(), nodes.end(), [](auto* a, auto* b) { return a->name < b->name; });
        // One pool of names right after the header: every name offset must fit 16 bits.
        for (auto const* named : nodes) {
            if (!pool(named->name, named->node.line, error) || !pool_node(named->node, error))
                return false;
        }
        std::int32_t root = -1;
        if (!write_tree(nodes, 0, std::int32_t(nodes.size()), root, error))
            return false;
        // The three lists run on with nothing between them, so the counts in the header tell where
        // each ends: with 2 pictures and 1 font, the fourth text is the first string.
        std::int32_t const string_area = std::int32_t(m_out.size());
        for (auto const* list : { &m_skin.pictures, &m_skin.fonts, &m_skin.strings }) {
            for (auto const& text : *list)
                append_text(m_out, text);
        }
        put_i32(m_out, 72, root);
        put_i32(m_out, 76, std::int32_t(m_skin.pictures.size()));
        put_i32(m_out, 80, std::int32_t(m_skin.fonts.size()));
        put_i32(m_out, 84, string_area);
        put_i32(m_out, 88, std::int32_t(m_skin.strings.size()));
        if (m_out.size() > std::size_t(skin_limits::max_file_size)) {
            error = { m_file, 0, "the compiled skin is over 64 MiB, more than the reader takes" };
            return false;
        }
        // The move gives up the buffer, so a Writer serves one call.
        result = std::move(m_out);
        return true;
    }

private:
    // Node names and entry names share the pool. A name met before is found in the map and takes
    // no more space.
    bool pool(std::u16string const& name, int line, SourceError& error)
    {
        if (m_names.count(name))
            return true;
        // Tests where the name would end, terminator included: a name of 3 units needs 8 bytes.
        if (m_out.size() + 2 * (name.size() + 1) > names_end) {
            error = { m_file, line, "the names pass the first 65,536 bytes of the file" };
            return false;
        }
        m_names[name] = std::uint16_t(m_out.size());
        append_text(m_out, name);
        return true;
    }

    // Must visit the same six lists that write_record looks up, at every depth: a name not pooled
    // here would make m_names.at throw there.
    bool pool_node(CompiledNode const& node, SourceError& error)
    {
        auto each = [&](auto const& entries) {
            for (auto const& entry : entries) {
                if (!pool(entry.name, node.line, error))
                    return false;
            }
            return true;
        };
        if (!each(node.integers) || !each(node.fonts) || !each(node.points) || !each(node.strings)
            || !each(node.pictures) || !each(node.colours))
            return false;
        for (auto const& child : node.children) {
            if (!pool_node(child, error))
                return false;
        }
        return true;
    }

    // A balanced search tree over nodes [first, last): each entry followed at once by its record.
    bool write_tree(std::vector<CompiledNamedNode const*> const& nodes, std::int32_t first, std::int32_t last,
        std::int32_t& entry, SourceError& error)
    {
        entry = -1;
        if (first >= last)
            return true;
        // The upper middle is taken for an even count. Five nodes give root 2, with 1 before it
        // (and 0 before that) and 4 after it (with 3 before that).
        std::int32_t const middle = (first + last) / 2;
        // An entry is 12 bytes: the entry before, the entry after (-1 for none) and the name's
        // offset. The record starts at entry + 12, so its position needs no field.
        entry = std::int32_t(m_out.size());
        append_i32(m_out, -1);
        append_i32(m_out, -1);
        append_i32(m_out, m_names.at(nodes[std::size_t(middle)]->name));
        std::int32_t record = 0;
        if (!write_record(nodes[std::size_t(middle)]->node, record, error))
            return false;
        std::int32_t before = -1, after = -1;
        if (!write_tree(nodes, first, middle, before, error) || !write_tree(nodes, middle + 1, last, after, error))
            return false;
        // Patched by offset, not through a kept pointer, because writing the subtrees may have
        // reallocated m_out.
        put_i32(m_out, std::size_t(entry), before);
        put_i32(m_out, std::size_t(entry) + 4, after);
        return true;
    }

    // The record here, its children's records after it.
    bool write_record(CompiledNode const& node, std::int32_t& offset, SourceError& error)
    {
        offset = std::int32_t(m_out.size());
        // The fixed part is seven 16-bit bounds, the 16-bit child count at 14 and a 32-bit offset
        // per child from 16. With 2 children and 3 integers, the integers start at 24 and, at 8
        // bytes each, the fonts at 48.
        std::string record(16 + 4 * node.children.size(), '\0');
        std::size_t bounds[7];
        auto table = [&](int index, auto const& entries, auto const& write_fields) {
            // Bounds count from the start of the record. A table ends where the next begins, so an
            // empty one shows as two equal bounds.
            bounds[index] = record.size();
            for (auto const& entry : sorted(entries)) {
                append_u16(record, m_names.at(entry.name));
                write_fields(entry);
            }
        };
        table(0, node.integers, [&](CompiledNode::Integer const& e) { append_u16(record, 0); append_i32(record, e.value); });
        table(1, node.fonts, [&](CompiledNode::Index const& e) { append_u16(record, 0); append_i32(record, e.index); });
        table(2, node.points, [&](CompiledNode::Point const& e) {
            append_u16(record, 0);
            append_u16(record, std::uint16_t(e.x));
            append_u16(record, std::uint16_t(e.y));
        });
        // A string's index directly follows its name in 16 bits, making a 4-byte entry; integers,
        // fonts, points and colours are padded to 8.
        table(3, node.strings, [&](CompiledNode::Index const& e) { append_u16(record, std::uint16_t(e.index)); });
        table(4, node.pictures, [&](CompiledNode::Picture const& e) {
            for (std::uint16_t p : e.points)
                append_u16(record, p);
            record += char(e.index);
            record += char(e.flag);
        });
        table(5, node.colours, [&](CompiledNode::Colour const& e) {
            append_u16(record, 0);
            record += char(e.r);
            record += char(e.g);
            record += char(e.b);
            record += '\0';
        });
        bounds[6] = record.size();
        // Has to come before the bounds are narrowed to 16 bits, which would silently wrap in a
        // larger record.
        if (record.size() > max_record_size) {
            error = { m_file, node.line, "the node's record is over 64 KiB" };
            return false;
        }
        for (int i = 0; i < 7; ++i)
            put_u16(record, std::size_t(2 * i), std::uint16_t(bounds[i]));
        put_u16(record, 14, std::uint16_t(node.children.size()));
        m_out += record;
        // The parent is already in m_out, so its child slots are filled there. Unlike the bounds,
        // these offsets count from the start of the file.
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            std::int32_t child = 0;
            if (!write_record(node.children[i], child, error))
                return false;
            put_i32(m_out, std::size_t(offset) + 16 + 4 * i, child);
        }
        return true;
    }

    // Held by reference: the skin must outlive the Writer.
    CompiledSkin const& m_skin;
    std::string m_file;
    std::string m_out;
    std::map<std::u16string, std::uint16_t> m_names;
};

} // namespace

bool write_skin(CompiledSkin const& skin, std::string const& source_file, std::string& out, SourceError& error)
{
    return Writer(skin, source_file).write(out, error);
}

} // namespace skinc
