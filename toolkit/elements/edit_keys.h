// The attributes of an "edit" node (EditElement::load) besides the text element's, and of a
// "label_edit" node (LabelEditElement::load) besides every element's.
#pragma once

#include <toolkit/skin/skin_key.h>

namespace edit_keys {

using skin_format::AttributeTable;

constexpr SkinKey background_color { u"background_color", AttributeTable::Colours };
// Non-zero: a sentence's first letter is typed in capitals.
constexpr SkinKey capitalize { u"capitalize", AttributeTable::Integers };

constexpr SkinKey all[] = { background_color, capitalize };

} // namespace edit_keys

namespace label_edit_keys {

using skin_format::AttributeTable;

// The hint shown while the edit is empty, looked up in the language table.
constexpr SkinKey text { u"text", AttributeTable::Strings };

constexpr SkinKey all[] = { text };

} // namespace label_edit_keys
