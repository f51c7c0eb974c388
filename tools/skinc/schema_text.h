// The schema as text: `skinc --schema`, and the lists of what is allowed that errors name.
#pragma once

#include "schema.h"

#include <string>

namespace skinc {

// Every node type with its keys and their kinds, the keyword tables and the limits.
std::string schema_text();

// "a, b, c": the registered node types; the keys of a type; the names of a keyword's table.
std::string allowed_types();
std::string allowed_keys(std::string const& type);
std::string allowed_keywords(Keyword keyword);

} // namespace skinc
