// An attribute an element reads from its skin node: the name and the table (the getter) it is
// read from. Each element class lists its keys beside its load, and the skin compiler's schema
// takes the same lists, so the two cannot drift apart.
#pragma once

#include <toolkit/skin/skin_format.h>

#include <string_view>

struct SkinKey {
    std::u16string_view name;
    skin_format::AttributeTable table;
};
