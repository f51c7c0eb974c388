/*
 * Builds skin files in memory, byte by byte and little-endian, for tests to load. A writer object
 * lays out a 92-byte header, the names, a binary tree of entries with their node records, and a
 * closing string area, then patches the header once the offsets are known. Links between parts are
 * offsets from the start of the bytes, so blocks are appended first and their links filled in
 * afterwards. A second builder makes by hand a chain whose records are shared, which the writer
 * cannot express.
 */
#include "skin_bytes.h"

#include <map>
#include <stdexcept>

namespace skin_test {
namespace {

void append_u16(std::string& out, std::uint16_t value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void append_i32(std::string& out, std::int32_t value)
{
    // Shifting the unsigned form fills with zeros and keeps the bit pattern, so -1 becomes four
    // 0xFF bytes.
    auto const bits = std::uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out += char((bits >> shift) & 0xFF);
}

void append_name(std::string& out, std::u16string const& name)
{
    for (char16_t unit : name)
        append_u16(out, std::uint16_t(unit));
    // The zero unit ends the name, as no length is stored; an empty name still takes two bytes.
    append_u16(out, 0);
}

// Good for one write() per object: a second call would reset the bytes but keep the name offsets
// of the first. Holds the spec by reference, so the spec must outlive it.
class Writer {
public:
    explicit Writer(SkinSpec const& layout) : m_layout(layout) { }

    SkinBytes write()
    {
        SkinBytes result;
        m_out.assign(92, '\0');
        char16_t const tag[4] = { u'\u0421', u'\u043A', u'\u0438', u'\u043D' };
        for (int i = 0; i < 4; ++i)
            put_u16(m_out, std::size_t(2 * i), std::uint16_t(tag[i]));
        // The attribute and node names first, so that every name offset fits 16 bits.
        for (auto const& named : m_layout.nodes) {
            name_offset(named.name);
            collect_names(named.node);
        }
        // Tree entries, each followed at once by its record; then the children's records.
        result.entry_offsets.resize(m_layout.nodes.size());
        result.tree_root = write_subtree(0, std::int32_t(m_layout.nodes.size()), result);
        // Pictures, fonts and strings form one run in this order. The header stores just its start
        // and the three counts, so a string is reached by skipping the texts before it.
        result.string_area = std::int32_t(m_out.size());
        for (auto const* list : { &m_layout.pictures, &m_layout.fonts, &m_layout.strings }) {
            for (auto const& text : *list)
                append_name(m_out, text);
        }
        // The root is -1 when the spec has no nodes.
        put_i32(m_out, 72, result.tree_root);
        put_i32(m_out, 76, std::int32_t(m_layout.pictures.size()));
        put_i32(m_out, 80, std::int32_t(m_layout.fonts.size()));
        put_i32(m_out, 84, result.string_area);
        put_i32(m_out, 88, std::int32_t(m_layout.strings.size()));
        result.bytes = m_out;
        return result;
    }

private:
    // Stores each distinct name once and returns where it starts. The limit applies to the start
    // of a new name, so the last one may run past 64 KiB.
    std::uint16_t name_offset(std::u16string const& name)
    {
        auto it = m_names.find(name);
        if (it != m_names.end())
            return it->second;
        if (m_out.size() > 0xFFFF)
            throw std::runtime_error("names past 64 KiB");
        auto const offset = std::uint16_t(m_out.size());
        append_name(m_out, name);
        m_names[name] = offset;
        return offset;
    }

    // Must visit every attribute table that write_record writes. A name first met there would be
    // appended to the output after the record's start was taken, and the child offsets would be
    // patched in the wrong place.
    void collect_names(NodeSpec const& node)
    {
        for (auto const& a : node.integers)
            name_offset(a.name);
        for (auto const& a : node.fonts)
            name_offset(a.name);
        for (auto const& a : node.points)
            name_offset(a.name);
        for (auto const& a : node.strings)
            name_offset(a.name);
        for (auto const& a : node.pictures)
            name_offset(a.name);
        for (auto const& a : node.colours)
            name_offset(a.name);
        for (auto const& child : node.children)
            collect_names(child);
    }

    // A balanced tree over nodes [first, last): the middle one is the entry.
    std::int32_t write_subtree(std::int32_t first, std::int32_t last, SkinBytes& result)
    {
        if (first >= last)
            return -1;
        // With three nodes the root is node 1, with node 0 on its left and node 2 on its right.
        // The spec's order is kept, not sorted.
        std::int32_t const middle = (first + last) / 2;
        auto const entry = std::int32_t(m_out.size());
        result.entry_offsets[std::size_t(middle)] = entry;
        // Both links start as -1 and are patched below, since the subtrees are written after this
        // entry and its record.
        append_i32(m_out, -1);
        append_i32(m_out, -1);
        append_i32(m_out, name_offset(m_layout.nodes[std::size_t(middle)].name));
        write_record(m_layout.nodes[std::size_t(middle)].node);
        put_i32(m_out, std::size_t(entry), write_subtree(first, middle, result));
        put_i32(m_out, std::size_t(entry) + 4, write_subtree(middle + 1, last, result));
        return entry;
    }

    // Writes the record here and its children after it; returns the record's offset.
    std::int32_t write_record(NodeSpec const& node)
    {
        auto const start = m_out.size();
        // The fixed part is seven 16-bit bounds, the child count at 14, then four bytes per child.
        // The record is built apart from the output, so the bounds count from its own start.
        std::string record(16 + 4 * node.children.size(), '\0');
        std::uint16_t bounds[7];
        // Table k runs from bounds[k] to bounds[k + 1], so an empty table has two equal bounds.
        // With one child and one integer, bounds[0] is 20 and the other six are 28, as an integer
        // entry takes 8 bytes.
        auto add = [&](int table, auto const& entries, auto const& write_entry) {
            bounds[table] = std::uint16_t(record.size());
            for (auto const& entry : entries) {
                append_u16(record, name_offset(entry.name));
                write_entry(entry);
            }
        };
        add(0, node.integers, [&](IntAttribute const& a) { append_u16(record, 0); append_i32(record, a.value); });
        add(1, node.fonts, [&](IndexAttribute const& a) { append_u16(record, 0); append_i32(record, a.index); });
        add(2, node.points, [&](PointAttribute const& a) {
            append_u16(record, 0);
            append_u16(record, std::uint16_t(a.x));
            append_u16(record, std::uint16_t(a.y));
        });
        add(3, node.strings, [&](IndexAttribute const& a) { append_u16(record, std::uint16_t(a.index)); });
        add(4, node.pictures, [&](PictureAttribute const& a) {
            for (std::uint16_t p : a.points)
                append_u16(record, p);
            record += char(a.index);
            record += char(a.flag);
        });
        add(5, node.colours, [&](ColourAttribute const& a) {
            append_u16(record, 0);
            record += char(a.r);
            record += char(a.g);
            record += char(a.b);
            record += '\0';
        });
        bounds[6] = std::uint16_t(record.size());
        for (int i = 0; i < 7; ++i)
            put_u16(record, std::size_t(2 * i), bounds[i]);
        put_u16(record, 14, std::uint16_t(node.children.size()));
        m_out += record;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            std::int32_t const child = write_record(node.children[i]);
            // Child offsets count from the start of the file, unlike the bounds.
            put_i32(m_out, start + 16 + 4 * i, child);
        }
        return std::int32_t(start);
    }

    SkinSpec const& m_layout;
    std::string m_out;
    std::map<std::u16string, std::uint16_t> m_names;
};

} // namespace

// Overwrites four bytes that must already exist; it does not grow the string.
void put_i32(std::string& bytes, std::size_t at, std::int32_t value)
{
    auto const bits = std::uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char((bits >> (8 * i)) & 0xFF);
}

void put_u16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

std::int32_t get_i32(std::string const& bytes, std::size_t at)
{
    std::uint32_t bits = 0;
    // The cast to an unsigned byte matters where char is signed: 0xFF would otherwise widen to -1
    // and set all the higher bits.
    for (int i = 0; i < 4; ++i)
        bits |= std::uint32_t(std::uint8_t(bytes[at + std::size_t(i)])) << (8 * i);
    return std::int32_t(bits);
}

SkinBytes write_skin(SkinSpec const& layout) { return Writer(layout).write(); }

// Makes levels + 1 named nodes, where the record of each level is also the child of the next. The
// file grows linearly, but expanding every node apart grows quadratically: levels = 3 gives 4
// records and 1 + 2 + 3 + 4 = 10 elements.
std::string shared_chain_skin(int levels)
{
    std::string bytes = write_skin(SkinSpec {}).bytes.substr(0, 92);
    auto const type_name = std::uint16_t(bytes.size());
    append_name(bytes, u"type");
    std::vector<std::int32_t> names;
    for (int level = 0; level <= levels; ++level) {
        std::u16string name = u"N000000";
        // Fills the digits from the right, so level 42 gives N000042; the padding keeps the names
        // in ascending order up to 999999.
        for (int i = 6, n = level; i > 0; --i, n /= 10)
            name[std::size_t(i)] = char16_t(u'0' + n % 10);
        names.push_back(std::int32_t(bytes.size()));
        append_name(bytes, name);
    }
    std::int32_t previous_record = -1;
    std::size_t previous_entry = 0;
    for (int level = 0; level <= levels; ++level) {
        auto const entry = bytes.size();
        append_i32(bytes, -1);
        append_i32(bytes, -1);
        append_i32(bytes, names[std::size_t(level)]);
        // Each entry hangs from the right link of the one before, and the left links stay -1, so
        // the tree is as deep as the chain is long.
        if (level == 0)
            put_i32(bytes, 72, std::int32_t(entry));
        else
            put_i32(bytes, previous_entry + 4, std::int32_t(entry));
        // Fixed part, the child offsets, then one string entry: "type" = string 0.
        auto const children = std::uint16_t(level == 0 ? 0 : 1);
        auto const tables = std::uint16_t(16 + 4 * children);
        auto const record = std::int32_t(bytes.size());
        // Just the string table has an entry, of 4 bytes: at level 1 the bounds are 20 four times,
        // then 24 three times.
        std::uint16_t const bounds[7] = { tables, tables, tables, tables, std::uint16_t(tables + 4),
            std::uint16_t(tables + 4), std::uint16_t(tables + 4) };
        for (std::uint16_t bound : bounds)
            append_u16(bytes, bound);
        append_u16(bytes, children);
        // The child was written one round earlier, so its offset is known and links point
        // backwards, without a cycle.
        if (children)
            append_i32(bytes, previous_record);
        append_u16(bytes, type_name);
        append_u16(bytes, 0);
        previous_record = record;
        previous_entry = entry;
    }
    // The picture and font counts stay zero, so string 0 is the first text of the area, "node",
    // which gives every record its type.
    put_i32(bytes, 84, std::int32_t(bytes.size()));
    put_i32(bytes, 88, 1);
    append_name(bytes, u"node");
    return bytes;
}

} // namespace skin_test
