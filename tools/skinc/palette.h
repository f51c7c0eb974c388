// Palettes: the colours of a skin by name, so one source compiles into skins of other colours.
// A file holds one "NAME=#RRGGBB" a line; blank lines and lines whose first non-blank character
// is '#' are comments.
//
// In a source a colour is "#RRGGBB" or "#RRGGBB NAME": the value, and the name a palette may
// replace it by. Compiled with a palette, a named colour takes the palette's value of its name
// (a name the palette lacks is an error), and an unnamed colour whose value the source gives one
// name elsewhere is taken as that name; the other unnamed colours stay as written.
#pragma once

#include "skin_source.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace skinc {

struct Palette {
    std::string file;
    std::map<std::string, std::uint32_t> colours; // 0xRRGGBB by name
};

// False with the error at the line of the first fault (a line without "=", a bad name or value,
// a name given twice) or about the file when it cannot be read.
bool read_palette(std::string const& file, Palette& out, SourceError& error);

// "#RRGGBB" exactly.
bool parse_rgb(std::string const& text, std::uint32_t& rgb);
// A colour value of a source: "#RRGGBB" or "#RRGGBB NAME" (name empty for none).
bool parse_colour_value(std::string const& text, std::uint32_t& rgb, std::string& name);
// A palette name: letters, digits and '_', not beginning with a digit.
bool is_colour_name(std::string const& name);

// The names the source gives each colour value ("#RRGGBB NAME" anywhere in its nodes and templates).
std::map<std::uint32_t, std::set<std::string>> named_colours(SkinSource const& source);

} // namespace skinc
