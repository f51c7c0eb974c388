// The attributes every element reads (Element::load), node type "node" and every type built on it.
#pragma once

#include <toolkit/skin/skin_key.h>

namespace element_keys {

using skin_format::AttributeTable;

constexpr SkinKey type { u"type", AttributeTable::Strings };
constexpr SkinKey id { u"id", AttributeTable::Strings };
// Layout keywords (layout_kind.h).
constexpr SkinKey anchor_x { u"anchor_x", AttributeTable::Strings };
constexpr SkinKey anchor_y { u"anchor_y", AttributeTable::Strings };
constexpr SkinKey border_min { u"border_min", AttributeTable::Points };
constexpr SkinKey design_size { u"design_size", AttributeTable::Points };
constexpr SkinKey border_max { u"border_max", AttributeTable::Points };
constexpr SkinKey cache { u"cache", AttributeTable::Integers };
constexpr SkinKey cache_alpha { u"cache_alpha", AttributeTable::Integers };
// Transition names (screen_transition.h).
constexpr SkinKey visibility_animation { u"visibility_animation", AttributeTable::Strings };

constexpr SkinKey all[] = {
    type, id, anchor_x, anchor_y, border_min, design_size, border_max, cache, cache_alpha, visibility_animation,
};

} // namespace element_keys
