// What a skin may hold: for each node type, each key and the kind of its value. The types, their
// keys with the tables they are read from, and the keyword values (anchors, alignments,
// transitions) are the toolkit's own constants, so the compiler and the reader cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skinc {

enum class Kind { Integer, Font, Point, String, Picture, Colour };

// A string whose value must be one of a table's names.
enum class Keyword { None, Anchor, HorizontalAlignment, VerticalAlignment, Transition, KeyName, Number };

struct KeySpec {
    std::string name;
    Kind kind;
    Keyword keyword = Keyword::None;
};

// The keys of a registered node type, or none for a type the toolkit does not register.
std::vector<KeySpec> const* keys_of(std::string const& type);
// Every registered node type.
std::vector<std::string> node_types();
// Whether the text is a name of the keyword's table.
bool is_keyword(Keyword keyword, std::u16string const& text);
char const* keyword_name(Keyword keyword);
// The names of the keyword's table, in its order (none for Keyword::None and Keyword::Number).
std::vector<std::string> keyword_names(Keyword keyword);

} // namespace skinc
