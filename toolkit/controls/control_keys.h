// The attributes of the control node types, besides those of every element (element_keys.h).
#pragma once

#include <toolkit/skin/skin_key.h>

namespace control_keys {

using skin_format::AttributeTable;

// Read from every child of a table or a multi-node element, so any node may carry them.
constexpr SkinKey table_ratio { u"table_ratio", AttributeTable::Integers };
// Seconds, as a number's text.
constexpr SkinKey delay { u"delay", AttributeTable::Strings };
constexpr SkinKey child_keys[] = { table_ratio, delay };

// "color"
constexpr SkinKey color { u"color", AttributeTable::Colours };
constexpr SkinKey color_all[] = { color };

// "image"
constexpr SkinKey src { u"src", AttributeTable::Pictures };
constexpr SkinKey mask { u"mask", AttributeTable::Pictures };
// -1: a plain copy; otherwise the translucent operators' alpha (0..255).
constexpr SkinKey alpha { u"alpha", AttributeTable::Integers };
constexpr SkinKey grow { u"grow", AttributeTable::Integers };
constexpr SkinKey save_aspect_ratio { u"save_aspect_ratio", AttributeTable::Integers };
constexpr SkinKey image_all[] = { src, mask, alpha, grow, save_aspect_ratio };

// "button"; bind_key is a name of the key-name table.
constexpr SkinKey bind_key { u"bind_key", AttributeTable::Strings };
constexpr SkinKey text { u"text", AttributeTable::Strings };
constexpr SkinKey button_all[] = { bind_key, text };

// "multinode"
constexpr SkinKey movie { u"movie", AttributeTable::Integers };
constexpr SkinKey multinode_all[] = { text, movie };

// "vlist"
constexpr SkinKey scroll_border_min { u"scroll_border_min", AttributeTable::Points };
constexpr SkinKey scroll_border_max { u"scroll_border_max", AttributeTable::Points };
constexpr SkinKey highlight { u"highlight", AttributeTable::Pictures };
constexpr SkinKey highlight_alpha { u"highlight_alpha", AttributeTable::Integers };
constexpr SkinKey vlist_all[] = { scroll_border_min, scroll_border_max, grow, highlight, highlight_alpha };

} // namespace control_keys
