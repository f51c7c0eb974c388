#include <toolkit/skin/skin_image.h>

#include <algorithm>
#include <unordered_set>

using namespace skin_format;
using skin_limits::max_child_depth;
using skin_limits::max_expanded_elements;

namespace {

struct RecordView {
    std::uint8_t const* bytes;

    std::uint16_t bound(int i) const { return read_u16(bytes + 2 * i); }
    std::uint16_t table_start(AttributeTable table) const { return bound(int(table)); }
    std::uint16_t table_end(AttributeTable table) const { return bound(int(table) + 1); }
    int child_count() const { return read_u16(bytes + 14); }
    std::int32_t child_offset(int index) const { return read_i32(bytes + record_fixed_size + 4 * index); }
};

RecordView view(SkinNodeRecord const* record) { return { reinterpret_cast<std::uint8_t const*>(record) }; }

} // namespace

SkinImage::SkinImage(Blob data)
    : m_data(std::move(data))
    , m_bytes(m_data.data())
{
    for (std::int64_t at = std::int64_t(m_data.length()) - 2; at >= 0 && (m_last_nul[0] < 0 || m_last_nul[1] < 0); --at) {
        if (m_last_nul[at % 2] < 0 && read_u16(m_bytes + at) == 0)
            m_last_nul[at % 2] = at;
    }
    m_valid = read_header() && read_strings() && check_tree();
    if (!m_valid) {
        m_picture_names.clear();
        m_font_texts.clear();
        m_strings.clear();
        m_tree_root = -1;
    }
    m_checked.clear();
}

bool SkinImage::fail(std::string why)
{
    m_why = std::move(why);
    return false;
}

bool SkinImage::in_data(std::int64_t offset, std::int64_t size) const
{
    return offset >= 0 && size >= 0 && offset <= m_data.length() && size <= m_data.length() - offset;
}

bool SkinImage::is_name_at(std::int64_t offset) const
{
    return in_data(offset, 2) && offset <= m_last_nul[offset % 2];
}

bool SkinImage::read_header()
{
    if (m_data.length() < header_size)
        return fail("shorter than its header");
    for (int i = 0; i < 4; ++i) {
        if (read_u16(m_data.data() + 2 * i) != kind_tag[i])
            return fail("not a skin file");
    }
    auto word = [this](int index) { return read_i32(m_data.data() + 4 * index); };
    m_tree_root = word(word_tree_root);
    m_picture_count = word(word_picture_count);
    m_font_count = word(word_font_count);
    m_string_count = word(word_string_count);
    if (m_picture_count < 0 || m_font_count < 0 || m_string_count < 0)
        return fail("a negative count");
    return true;
}

bool SkinImage::read_strings()
{
    std::int64_t at = read_i32(m_data.data() + 4 * word_string_area);
    // Each string is at least its terminator: a count the data cannot hold is refused before
    // anything is kept.
    std::int64_t const total = std::int64_t(m_picture_count) + m_font_count + m_string_count;
    if (!in_data(at, 0) || total > (m_data.length() - at) / 2)
        return fail("string counts larger than the data");
    auto take = [&](std::vector<std::u16string>& into, std::int32_t count) {
        into.reserve(std::size_t(count));
        for (std::int32_t i = 0; i < count; ++i) {
            std::u16string text;
            for (;;) {
                if (!in_data(at, 2))
                    return false;
                std::uint16_t const unit = read_u16(m_data.data() + at);
                at += 2;
                if (unit == 0)
                    break;
                text += char16_t(unit);
            }
            into.push_back(std::move(text));
        }
        return true;
    };
    if (!take(m_picture_names, m_picture_count) || !take(m_font_texts, m_font_count) || !take(m_strings, m_string_count))
        return fail("a string runs past the end");
    return true;
}

bool SkinImage::check_tree()
{
    std::unordered_set<std::int32_t> seen;
    std::vector<std::int32_t> pending;
    if (m_tree_root != -1)
        pending.push_back(m_tree_root);
    while (!pending.empty()) {
        std::int32_t const entry = pending.back();
        pending.pop_back();
        if (!seen.insert(entry).second)
            return fail("the node tree meets an entry twice");
        if (!in_data(entry, tree_entry_size + record_fixed_size))
            return fail("a tree entry outside the data");
        std::uint8_t const* bytes = m_data.data() + entry;
        if (!is_name_at(read_i32(bytes + 8)))
            return fail("a node name outside the data");
        Expansion expansion {};
        if (!check_record(entry + tree_entry_size, 0, expansion))
            return false;
        for (int side = 0; side < 2; ++side) {
            std::int32_t const next = read_i32(bytes + 4 * side);
            if (next != -1)
                pending.push_back(next);
        }
    }
    return true;
}

bool SkinImage::check_record(std::int32_t offset, int depth, Expansion& expansion)
{
    if (depth > max_child_depth)
        return fail("children nested more than 64 deep");
    if (auto it = m_checked.find(offset); it != m_checked.end()) {
        expansion = it->second;
        if (depth + expansion.height > max_child_depth)
            return fail("children nested more than 64 deep");
        return true;
    }
    if (!in_data(offset, record_fixed_size))
        return fail("a node record outside the data");
    RecordView const record { m_data.data() + offset };
    std::int64_t const children_end = record_fixed_size + 4 * std::int64_t(record.child_count());
    if (record.bound(0) < children_end)
        return fail("a node's tables overlap its children");
    for (int i = 0; i < table_count; ++i) {
        if (record.bound(i + 1) < record.bound(i) || (record.bound(i + 1) - record.bound(i)) % entry_size[i] != 0)
            return fail("a node's table bounds are out of order");
    }
    if (!in_data(offset, record.bound(table_count)))
        return fail("a node record runs past the end");

    for (int i = 0; i < table_count; ++i) {
        auto const table = AttributeTable(i);
        for (std::int32_t at = record.table_start(table); at < record.table_end(table); at += entry_size[i]) {
            std::uint8_t const* entry = record.bytes + at;
            if (!is_name_at(read_u16(entry)))
                return fail("an attribute name outside the data");
            bool index_ok = true;
            switch (table) {
            case AttributeTable::Fonts: {
                std::int32_t const index = read_i32(entry + 4);
                index_ok = index >= 0 && index < m_font_count;
                break;
            }
            case AttributeTable::Strings:
                index_ok = read_u16(entry + 2) < m_string_count;
                break;
            case AttributeTable::Pictures:
                index_ok = entry[18] < m_picture_count;
                break;
            default:
                break;
            }
            if (!index_ok)
                return fail("an attribute index outside its array");
        }
    }

    expansion = { 1, 0 };
    for (int i = 0; i < record.child_count(); ++i) {
        Expansion below {};
        if (!check_record(record.child_offset(i), depth + 1, below))
            return false;
        expansion.elements += below.elements;
        expansion.height = std::max(expansion.height, below.height + 1);
        if (expansion.elements > max_expanded_elements)
            return fail("a node expands to more than 100,000 elements");
    }
    m_checked[offset] = expansion;
    return true;
}

SkinNodeRecord const* SkinImage::find_node(std::u16string_view name) const
{
    std::int32_t entry = m_valid ? m_tree_root : -1;
    while (entry != -1) {
        std::uint8_t const* bytes = m_bytes + entry;
        int const order = compare_stored_name(name, m_bytes + read_i32(bytes + 8));
        if (order == 0)
            return reinterpret_cast<SkinNodeRecord const*>(bytes + tree_entry_size);
        entry = read_i32(bytes + (order < 0 ? 0 : 4));
    }
    return nullptr;
}

std::uint8_t const* SkinImage::find_attribute(SkinNodeRecord const* record, AttributeTable table, std::u16string_view name) const
{
    if (!record)
        return nullptr;
    RecordView const node = view(record);
    std::int32_t const size = entry_size[int(table)];
    std::uint8_t const* start = node.bytes + node.table_start(table);
    std::int32_t low = 0;
    std::int32_t high = (node.table_end(table) - node.table_start(table)) / size;
    while (low < high) {
        std::int32_t const mid = (low + high) / 2;
        std::uint8_t const* entry = start + mid * size;
        int const order = compare_stored_name(name, m_bytes + read_u16(entry));
        if (order == 0)
            return entry;
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return nullptr;
}

int SkinImage::attribute_count(SkinNodeRecord const* record, AttributeTable table) const
{
    if (!record)
        return 0;
    RecordView const node = view(record);
    return (node.table_end(table) - node.table_start(table)) / entry_size[int(table)];
}

int SkinImage::child_count(SkinNodeRecord const* record) const { return record ? view(record).child_count() : 0; }

SkinNodeRecord const* SkinImage::child(SkinNodeRecord const* record, int index) const
{
    if (!record || index < 0 || index >= view(record).child_count())
        return nullptr;
    return reinterpret_cast<SkinNodeRecord const*>(data_address(view(record).child_offset(index)));
}
