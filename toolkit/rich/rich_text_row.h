// One row of a rich text's last layout: the children [first, end), the height the tallest of them
// needs and the width they take side by side.
#pragma once

#include <cstddef>
#include <cstdint>

struct RichTextRow {
    std::size_t first = 0;
    std::size_t end = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
};
