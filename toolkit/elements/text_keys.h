// The attributes of a "text" node (TextElement::load), besides those of every element.
#pragma once

#include <toolkit/skin/skin_key.h>

namespace text_keys {

using skin_format::AttributeTable;

// Looked up in the language table.
constexpr SkinKey text { u"text", AttributeTable::Strings };
constexpr SkinKey font { u"font", AttributeTable::Fonts };
// Non-zero is true.
constexpr SkinKey grow { u"grow", AttributeTable::Integers };
constexpr SkinKey grow_min { u"grow_min", AttributeTable::Integers };
constexpr SkinKey wrap { u"wrap", AttributeTable::Integers };
constexpr SkinKey ellipsis { u"ellipsis", AttributeTable::Integers };
constexpr SkinKey color { u"color", AttributeTable::Colours };
// Alignment names (alignment.h); another name gives CENTER and VCENTER.
constexpr SkinKey halign { u"halign", AttributeTable::Strings };
constexpr SkinKey valign { u"valign", AttributeTable::Strings };

constexpr SkinKey all[] = { text, font, grow, grow_min, wrap, ellipsis, color, halign, valign };

} // namespace text_keys
