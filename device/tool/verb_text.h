// What the verbs share: their "--name value" options and the escaping of texts they print.
#pragma once

#include "verb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace device::tool {

using Options = std::map<std::string, std::string>;

// "--name value" pairs, and "--name" alone for the switches listed; none for anything else.
std::optional<Options> parse_options(Args const& args, std::vector<std::string> const& valued,
    std::vector<std::string> const& switches = {});

// UTF-8 for the terminal with every control character, line separator, backslash and unpaired
// surrogate escaped, so that one text stays one line and one field.
std::string escaped(std::u16string const& text);

} // namespace device::tool
