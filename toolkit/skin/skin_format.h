// The compiled skin file's layout: a 92-byte header, a search tree of named nodes, node records
// with six sorted attribute tables and their children, and a string area. Everything is
// little-endian; offsets are from the file's first byte unless said otherwise.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace skin_format {

constexpr std::int32_t header_size = 92;
// The kind tag: the first four UTF-16LE units.
constexpr char16_t kind_tag[4] = { u'\u0421', u'\u043A', u'\u0438', u'\u043D' };
// Header words (32-bit) read by the loader.
constexpr int word_tree_root = 18;
constexpr int word_picture_count = 19;
constexpr int word_font_count = 20;
constexpr int word_string_area = 21;
constexpr int word_string_count = 22;

// A tree entry: before, after, name offset, then the node's record.
constexpr std::int32_t tree_entry_size = 12;
// A record: seven table bounds and the child count (16-bit each), then the child offsets.
constexpr std::int32_t record_fixed_size = 16;

// The six tables of a record, in file order.
enum class AttributeTable { Integers = 0, Fonts, Points, Strings, Pictures, Colours };
constexpr int table_count = 6;
constexpr std::int32_t entry_size[table_count] = { 8, 8, 8, 4, 20, 8 };

inline std::uint16_t read_u16(std::uint8_t const* bytes)
{
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        std::uint16_t value;
        std::memcpy(&value, bytes, 2);
        return value;
    }
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}
inline std::int16_t read_i16(std::uint8_t const* bytes) { return static_cast<std::int16_t>(read_u16(bytes)); }
inline std::int32_t read_i32(std::uint8_t const* bytes)
{
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        std::int32_t value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8
        | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

// The name order: UTF-16 units compared as unsigned 16-bit values; a prefix sorts first.
// Compares name with the NUL-terminated name stored at bytes (checked when the skin loaded).
inline int compare_stored_name(std::u16string_view name, std::uint8_t const* bytes)
{
    for (char16_t unit : name) {
        std::uint16_t const stored = read_u16(bytes);
        if (stored == 0)
            return 1;
        if (std::uint16_t(unit) != stored)
            return std::uint16_t(unit) < stored ? -1 : 1;
        bytes += 2;
    }
    return read_u16(bytes) == 0 ? 0 : -1;
}

} // namespace skin_format
