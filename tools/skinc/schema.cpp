/*
 * Builds a description of the node types and their keys from the toolkit's constants, and answers
 * questions about it. Each type's key list is joined from the toolkit's key arrays, each key
 * getting a kind from the table it is read from and, for some strings, a keyword that limits its
 * value. keys_of and node_types read that one map, which is built on first use and then stays
 * constant. is_keyword checks a value with the toolkit's parsers and name tables, while
 * keyword_names lists the accepted names for messages.
 */
#include "schema.h"

#include <toolkit/controls/control_keys.h>
#include <toolkit/controls/key_binding.h>
#include <toolkit/elements/alignment.h>
#include <toolkit/elements/text_keys.h>
#include <toolkit/graphics/screen_transition.h>
#include <toolkit/rich/rich_text_keys.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/skin/element_keys.h>
#include <toolkit/skin/layout_kind.h>
#include <toolkit/skin/node_types.h>

#include <foundation/text/number.h>

#include <map>

namespace skinc {
namespace {

using skin_format::AttributeTable;

// Each UTF-16 unit is cut down to one char, which keeps the text intact only for ASCII, so this
// suits names and keywords and not text in general.
std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

Kind kind_of(AttributeTable table)
{
    switch (table) {
    case AttributeTable::Integers:
        return Kind::Integer;
    case AttributeTable::Fonts:
        return Kind::Font;
    case AttributeTable::Points:
        return Kind::Point;
    case AttributeTable::Strings:
        return Kind::String;
    case AttributeTable::Pictures:
        return Kind::Picture;
    // Colours leaves the switch for the return below, which also gives the function a result on
    // every path.
    case AttributeTable::Colours:
        break;
    }
    return Kind::Colour;
}

// The string keys whose values are names of a table.
Keyword keyword_of(SkinKey const& key)
{
    // Keys are told apart by name alone, so a key with one of these names gets the same keyword in
    // whichever list it appears.
    if (key.name == element_keys::anchor_x.name || key.name == element_keys::anchor_y.name)
        return Keyword::Anchor;
    if (key.name == element_keys::visibility_animation.name)
        return Keyword::Transition;
    if (key.name == text_keys::halign.name)
        return Keyword::HorizontalAlignment;
    if (key.name == text_keys::valign.name)
        return Keyword::VerticalAlignment;
    if (key.name == control_keys::bind_key.name)
        return Keyword::KeyName;
    if (key.name == control_keys::delay.name)
        return Keyword::Number;
    return Keyword::None;
}

// Takes the key arrays by reference so that their lengths are deduced at compile time. The lists
// are added in argument order and nothing removes duplicates: a name present in two lists would
// appear twice.
template<std::size_t... N>
std::vector<KeySpec> keys(SkinKey const (&... lists)[N])
{
    std::vector<KeySpec> out;
    auto add = [&out](SkinKey const* first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({ narrow(first[i].name), kind_of(first[i].table), keyword_of(first[i]) });
    };
    (add(lists, N), ...);
    return out;
}

std::map<std::string, std::vector<KeySpec>> const& schema()
{
    // Built once, on the first call, and never changed after, so pointers into it stay valid. A
    // new node type needs a row here before keys_of or node_types can know it.
    static std::map<std::string, std::vector<KeySpec>> const types {
        { narrow(node_type_node), keys(element_keys::all, control_keys::child_keys) },
        { narrow(node_type_text), keys(element_keys::all, control_keys::child_keys, text_keys::all) },
        { narrow(node_type_color), keys(element_keys::all, control_keys::child_keys, control_keys::color_all) },
        { narrow(node_type_image), keys(element_keys::all, control_keys::child_keys, control_keys::image_all) },
        { narrow(node_type_htable), keys(element_keys::all, control_keys::child_keys) },
        { narrow(node_type_vtable), keys(element_keys::all, control_keys::child_keys) },
        { narrow(node_type_button), keys(element_keys::all, control_keys::child_keys, control_keys::button_all) },
        { narrow(node_type_vlist), keys(element_keys::all, control_keys::child_keys, control_keys::vlist_all) },
        { narrow(node_type_multinode), keys(element_keys::all, control_keys::child_keys, control_keys::multinode_all) },
        { narrow(node_type_progress), keys(element_keys::all, control_keys::child_keys) },
        { narrow(node_type_clip), keys(element_keys::all, control_keys::child_keys) },
        { narrow(node_type_richtext), keys(element_keys::all, control_keys::child_keys, rich_text_keys::all) },
    };
    return types;
}

bool is_transition_name(std::u16string const& text)
{
    for (std::u16string_view name : transition_names) {
        if (name == text)
            return true;
    }
    return false;
}

} // namespace

// The returned list belongs to the schema and must not be freed. A type with no row gives null,
// which callers need to test for unless the type came from node_types.
std::vector<KeySpec> const* keys_of(std::string const& type)
{
    auto it = schema().find(type);
    return it == schema().end() ? nullptr : &it->second;
}

std::vector<std::string> node_types()
{
    // The map is ordered by key, so the types come out sorted by name and not in the order of the
    // rows above.
    std::vector<std::string> types;
    for (auto const& [type, keys] : schema())
        types.push_back(type);
    return types;
}

bool is_keyword(Keyword keyword, std::u16string const& text)
{
    switch (keyword) {
    case Keyword::None:
        // A key without a keyword accepts any text, the empty one included.
        return true;
    case Keyword::Anchor: {
        // The parsers write their result through a reference. Only whether they succeed matters
        // here, so the value is dropped.
        LayoutKind kind = layout_both_side;
        return parse_layout_kind(text, kind);
    }
    case Keyword::HorizontalAlignment: {
        int value = 0;
        return parse_halign(text, value);
    }
    case Keyword::VerticalAlignment: {
        int value = 0;
        return parse_valign(text, value);
    }
    case Keyword::Transition:
        return is_transition_name(text);
    case Keyword::KeyName:
        // The parsed binding itself is not kept; zero counts as a text that names no key.
        return parse_key_binding(text) != 0;
    case Keyword::Number: {
        double value = 0.0;
        char16_t const* end = text.data() + text.size();
        // The parse must end exactly at the end of the text, so "0.25" passes while "0.25x" stops
        // before the x and fails. Empty text is refused first, because its start and end are the
        // same pointer and the comparison could not show that a number was read.
        return !text.empty() && parse_into_double(value, text.data(), end) == end;
    }
    }
    // Reached only with a value outside the enumerators, since each of them returns above.
    return false;
}

char const* keyword_name(Keyword keyword)
{
    switch (keyword) {
    case Keyword::None:
        return "text";
    case Keyword::Anchor:
        return "anchor";
    case Keyword::HorizontalAlignment:
        return "horizontal alignment";
    case Keyword::VerticalAlignment:
        return "vertical alignment";
    case Keyword::Transition:
        return "transition";
    case Keyword::KeyName:
        return "key";
    case Keyword::Number:
        return "number";
    }
    return "";
}

std::vector<std::string> keyword_names(Keyword keyword)
{
    std::vector<std::string> names;
    switch (keyword) {
    // No table stands behind None, so the list stays empty, as it does for Number below.
    case Keyword::None:
        break;
    case Keyword::Anchor:
        for (auto const& entry : layout_keywords)
            names.push_back(narrow(entry.keyword));
        break;
    case Keyword::HorizontalAlignment:
        for (auto const& entry : horizontal_alignments)
            names.push_back(narrow(entry.name));
        break;
    case Keyword::VerticalAlignment:
        for (auto const& entry : vertical_alignments)
            names.push_back(narrow(entry.name));
        break;
    case Keyword::Transition:
        for (std::u16string_view name : transition_names)
            names.push_back(narrow(name));
        break;
    case Keyword::KeyName:
        for (KeyName const& row : key_name_table) {
            // Rows without a name are skipped, as a string cannot be made from a null pointer.
            if (row.name)
                names.push_back(row.name);
        }
        break;
    case Keyword::Number:
        // Any decimal number: no table.
        break;
    }
    return names;
}

} // namespace skinc
