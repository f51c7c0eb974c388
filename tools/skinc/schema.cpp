#include "schema.h"

#include <toolkit/graphics/screen_transition.h>

#include <map>

namespace skinc {
namespace {

// The keys every element reads.
std::vector<KeySpec> element_keys()
{
    return {
        { "id", Kind::String },
        { "type", Kind::String },
        { "anchor_x", Kind::String, Keyword::Anchor },
        { "anchor_y", Kind::String, Keyword::Anchor },
        { "border_min", Kind::Point },
        { "design_size", Kind::Point },
        { "border_max", Kind::Point },
        { "cache", Kind::Integer },
        { "cache_alpha", Kind::Integer },
        { "visibility_animation", Kind::String, Keyword::Transition },
    };
}

std::vector<KeySpec> with(std::vector<KeySpec> keys, std::vector<KeySpec> const& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

std::map<std::string, std::vector<KeySpec>> const& schema()
{
    static std::map<std::string, std::vector<KeySpec>> const types {
        { "node", element_keys() },
        { "text",
            with(element_keys(),
                {
                    { "text", Kind::String },
                    { "font", Kind::Font },
                    { "grow", Kind::Integer },
                    { "grow_min", Kind::Integer },
                    { "wrap", Kind::Integer },
                    { "ellipsis", Kind::Integer },
                    { "color", Kind::Colour },
                    { "halign", Kind::String, Keyword::HorizontalAlignment },
                    { "valign", Kind::String, Keyword::VerticalAlignment },
                }) },
    };
    return types;
}

bool in(std::u16string const& text, std::initializer_list<char16_t const*> names)
{
    for (char16_t const* name : names) {
        if (text == name)
            return true;
    }
    return false;
}

} // namespace

std::vector<KeySpec> const* keys_of(std::string const& type)
{
    auto it = schema().find(type);
    return it == schema().end() ? nullptr : &it->second;
}

std::vector<std::string> node_types()
{
    std::vector<std::string> types;
    for (auto const& [type, keys] : schema())
        types.push_back(type);
    return types;
}

bool is_keyword(Keyword keyword, std::u16string const& text)
{
    switch (keyword) {
    case Keyword::None:
        return true;
    case Keyword::Anchor:
        return in(text, { u"MIN_SIDE", u"BOTH_SIDE", u"MAX_SIDE", u"RATIO", u"CENTER", u"MIN_SIDE_NO_SIZE",
                            u"MAX_SIDE_NO_SIZE", u"BOTH_SIDE_NO_SIZE", u"CENTER_NO_SIZE" });
    case Keyword::HorizontalAlignment:
        return in(text, { u"LEFT", u"CENTER", u"RIGHT", u"JUSTIFY" });
    case Keyword::VerticalAlignment:
        return in(text, { u"TOP", u"VCENTER", u"BOTTOM" });
    case Keyword::Transition:
        // The toolkit's own factory decides.
        return create_transition(text) != nullptr;
    }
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
    }
    return "";
}

} // namespace skinc
