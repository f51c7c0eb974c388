// The escaping of the texts the verbs print.
#pragma once

#include "verb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace device::tool {

// UTF-8 for the terminal with every control character, line separator, backslash and unpaired
// surrogate escaped, so that one text stays one line and one field.
std::string escaped(std::u16string const& text);

} // namespace device::tool
