/*
 * Turns colour text into 0xRRGGBB numbers and gathers the names that go with them, from two sides.
 * read_palette maps each name in a palette file to one value, while named_colours walks a parsed
 * source and maps each named value to the set of names given to it. Both rest on the same strict
 * parsers, which signal a bad text by returning false and keep no state between calls.
 */
#include "palette.h"

#include <cctype>
#include <fstream>

namespace skinc {
namespace {

std::string trimmed(std::string const& text)
{
    auto const first = text.find_first_not_of(" \t\r");
    // Blank text has no first character to keep, and substr would throw if npos were its start.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

void add_names(SourceNode const& node, std::map<std::uint32_t, std::set<std::string>>& out)
{
    for (auto const& attribute : node.attributes) {
        std::uint32_t rgb = 0;
        std::string name;
        // Attributes are tried whatever their key: text that does not parse as a colour is passed
        // over, not reported.
        if (parse_colour_value(attribute.value, rgb, name) && !name.empty())
            out[rgb].insert(name);
    }
    for (auto const& child : node.children)
        add_names(child, out);
}

} // namespace

bool parse_rgb(std::string const& text, std::uint32_t& rgb)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    std::uint32_t value = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        char const c = text[i];
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        // Each digit moves the earlier ones up four bits: after "7f" the value is 7 << 4 | 15 =
        // 127. rgb is written only once all six digits have passed.
        value = value << 4 | std::uint32_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    rgb = value;
    return true;
}

bool is_colour_name(std::string const& name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

bool parse_colour_value(std::string const& text, std::uint32_t& rgb, std::string& name)
{
    std::string const value = trimmed(text);
    auto const blank = value.find(' ');
    // "#FF8000 accent" splits at the first space into the value and "accent". Without a space
    // blank is npos, so the substr below takes the whole text. name is overwritten even when the
    // result is false.
    name = blank == std::string::npos ? std::string() : trimmed(value.substr(blank + 1));
    if (blank != std::string::npos && !is_colour_name(name))
        return false;
    return parse_rgb(value.substr(0, blank), rgb);
}

bool read_palette(std::string const& file, Palette& out, SourceError& error)
{
    out = Palette { file, {} };
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = { file, 0, "cannot read the palette" };
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::string const text = trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        auto const equals = text.find('=');
        std::string const name = equals == std::string::npos ? text : trimmed(text.substr(0, equals));
        std::uint32_t rgb = 0;
        if (equals == std::string::npos || !is_colour_name(name) || !parse_rgb(trimmed(text.substr(equals + 1)), rgb)) {
            error = { file, number, "a palette line is NAME=#RRGGBB (NAME of letters, digits and _), not \"" + text + "\"" };
            return false;
        }
        // emplace keeps an existing entry and reports it, so a repeated name is caught even when
        // its value is the same.
        if (!out.colours.emplace(name, rgb).second) {
            error = { file, number, "the colour " + name + " is named twice" };
            return false;
        }
    }
    return true;
}

std::map<std::uint32_t, std::set<std::string>> named_colours(SkinSource const& source)
{
    std::map<std::uint32_t, std::set<std::string>> names;
    for (auto const& named : source.nodes)
        add_names(named.node, names);
    for (auto const& [name, body] : source.templates)
        add_names(body, names);
    return names;
}

} // namespace skinc
