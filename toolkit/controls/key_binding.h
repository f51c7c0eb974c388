// The key a skin binds to a button, by its name in the key-name table.
#pragma once

#include <string_view>

// The first code of the key-name table whose name equals the text exactly; 0 (no key) when none.
int parse_key_binding(std::u16string_view text);
