// The attributes of a "richtext" node (RichTextElement::load), besides those of every element:
// the text node's keys it shares (text_keys.h), and fit_height.
#pragma once

#include <toolkit/elements/text_keys.h>
#include <toolkit/skin/skin_key.h>

namespace rich_text_keys {

using skin_format::AttributeTable;

// The smallest font size the content may shrink to; -1 never shrinks.
constexpr SkinKey fit_height { u"fit_height", AttributeTable::Integers };

constexpr SkinKey all[] = { text_keys::grow, text_keys::wrap, text_keys::font, text_keys::color, text_keys::halign,
    text_keys::valign, text_keys::text, fit_height };

} // namespace rich_text_keys
