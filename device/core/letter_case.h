// Simple one-to-one letter case of the Basic Multilingual Plane, shared by CharLowerBuffW/
// CharUpperBuffW and the case-insensitive names of files and registry keys.
#pragma once

#include <string>

namespace device::detail {

char16_t to_lower(char16_t c);
char16_t to_upper(char16_t c);
// The form two names are compared in: each unit lower-cased.
std::u16string fold(std::u16string_view text);

} // namespace device::detail
