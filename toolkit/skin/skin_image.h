// A skin file's bytes, checked once when loaded: every offset, count and index it holds points
// inside the data and the arrays, the named-node tree has no loops, children nest at most 64
// deep (records shared by several parents too), and no node expands to more than 100,000
// elements (skin_limits.h). Only a checked image is ever read.
#pragma once

#include <toolkit/skin/skin_format.h>
#include <toolkit/skin/skin_limits.h>

#include <foundation/memory/blob.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The record of one node, inside a checked image.
struct SkinNodeRecord;

class SkinImage {
public:
    // Checks the data; on failure why says what was wrong and the image reads as empty.
    explicit SkinImage(Blob data);

    bool is_valid() const { return m_valid; }
    std::string const& why() const { return m_why; }
    Blob const& data() const { return m_data; }

    std::vector<std::u16string> const& picture_names() const { return m_picture_names; }
    std::vector<std::u16string> const& font_texts() const { return m_font_texts; }
    std::vector<std::u16string> const& strings() const { return m_strings; }

    // The named node, or null.
    SkinNodeRecord const* find_node(std::u16string_view name) const;
    // The address of a file offset inside the data; null outside it.
    std::uint8_t const* data_address(std::int32_t offset) const
    {
        return offset >= 0 && offset < m_data.length() ? m_bytes + offset : nullptr;
    }

    // The entry of the table with that name, or null.
    std::uint8_t const* find_attribute(SkinNodeRecord const* record, skin_format::AttributeTable table, std::u16string_view name) const;
    // The number of entries in one of the record's tables.
    int attribute_count(SkinNodeRecord const* record, skin_format::AttributeTable table) const;
    int child_count(SkinNodeRecord const* record) const;
    SkinNodeRecord const* child(SkinNodeRecord const* record, int index) const;

private:
    bool fail(std::string why);
    bool read_header();
    bool read_strings();
    bool check_tree();
    struct Expansion {
        std::int64_t elements; // the record and everything below it
        int height;            // levels of children below it; 0 for a leaf
    };
    // Checks a record at the depth and everything below it.
    bool check_record(std::int32_t offset, int depth, Expansion& expansion);
    // Whether a NUL-terminated name starts at the offset: O(1), whatever the name's length.
    bool is_name_at(std::int64_t offset) const;
    bool in_data(std::int64_t offset, std::int64_t size) const;

    Blob m_data;
    // The data's first byte, kept at hand for the lookups.
    std::uint8_t const* m_bytes { nullptr };
    bool m_valid { false };
    std::string m_why;
    std::int32_t m_tree_root { -1 };
    std::int32_t m_picture_count { 0 };
    std::int32_t m_font_count { 0 };
    std::int32_t m_string_count { 0 };
    std::vector<std::u16string> m_picture_names;
    std::vector<std::u16string> m_font_texts;
    std::vector<std::u16string> m_strings;
    // The last NUL unit of the data at an even and at an odd offset (-1 for none): a name ends
    // within the data when one of its parity lies at or after its start.
    std::int64_t m_last_nul[2] { -1, -1 };
    // The records checked so far, by offset: one shared by several parents is checked once, and
    // its height is kept so that each later use is checked against the depth limit.
    std::unordered_map<std::int32_t, Expansion> m_checked;
};
