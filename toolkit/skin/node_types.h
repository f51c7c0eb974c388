// The names by which skin nodes choose their element class (the "type" attribute), matched
// exactly. The skin compiler accepts the types of this list that the program registers.
#pragma once

#include <string_view>

constexpr std::u16string_view node_type_node = u"node";
constexpr std::u16string_view node_type_text = u"text";
constexpr std::u16string_view node_type_color = u"color";
constexpr std::u16string_view node_type_image = u"image";
constexpr std::u16string_view node_type_edit = u"edit";
constexpr std::u16string_view node_type_htable = u"htable";
constexpr std::u16string_view node_type_vtable = u"vtable";
constexpr std::u16string_view node_type_button = u"button";
constexpr std::u16string_view node_type_vlist = u"vlist";
constexpr std::u16string_view node_type_multinode = u"multinode";
constexpr std::u16string_view node_type_progress = u"progress";
constexpr std::u16string_view node_type_label_edit = u"label_edit";
constexpr std::u16string_view node_type_clip = u"clip";
constexpr std::u16string_view node_type_richtext = u"richtext";

// The fourteen built-in types in registration order. Those whose element classes exist so far
// are registered by BuiltinNodeTypes (toolkit/elements/builtin_node_types.h).
constexpr std::u16string_view builtin_node_type_names[] = {
    node_type_node, node_type_text, node_type_color, node_type_image, node_type_edit,
    node_type_htable, node_type_vtable, node_type_button, node_type_vlist, node_type_multinode,
    node_type_progress, node_type_label_edit, node_type_clip, node_type_richtext,
};
