// The "/"-joined form of a list of templates, as the registry's Templates value and the
// language's DefaultTemplates hold it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Appends the pieces of the text, split at "/" from the left: the text before each "/" (empty
// between two "/" or before a leading one); a trailing "/" adds nothing, nor does an empty text.
void split_templates(std::u16string_view text, std::vector<std::u16string>& out);

// The first count templates with "/" between them.
std::u16string join_templates(std::vector<std::u16string> const& templates, std::size_t count);
