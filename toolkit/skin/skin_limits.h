// What the skin reader accepts beyond the file's layout. The skin compiler refuses the same, so a
// skin it writes is never one the reader turns away.
#pragma once

#include <cstdint>
#include <string_view>

namespace skin_limits {

// The largest skin file read.
constexpr std::int32_t max_file_size = 64 * 1024 * 1024;
// Children below a named node's record: 64 levels (depth 0 is the named node itself).
constexpr int max_child_depth = 64;
// Elements one node expands to, itself and every record below it counted once per use.
constexpr std::int64_t max_expanded_elements = 100000;

// A picture name stays inside the skin's folder: not empty, not absolute, no drive or ':' and no
// ".." component (either slash separates components).
bool is_safe_picture_name(std::u16string_view name);

} // namespace skin_limits
