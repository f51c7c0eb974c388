/*
 * Converts between a list of templates and its "/"-joined text; a "/" inside a template is not
 * escaped, so it splits that template when the text is read back.
 */
#include <chat/screens/templates_text.h>

#include <algorithm>

void split_templates(std::u16string_view text, std::vector<std::u16string>& out)
{
    // "a//b/" gives "a", "" and "b": after the last "/" nothing is left and the loop ends.
    while (!text.empty()) {
        std::size_t const slash = text.find(u'/');
        out.emplace_back(text.substr(0, slash));
        if (slash == std::u16string_view::npos)
            break;
        text.remove_prefix(slash + 1);
    }
}

std::u16string join_templates(std::vector<std::u16string> const& templates, std::size_t count)
{
    std::u16string joined;
    count = std::min(count, templates.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            joined += u'/';
        joined += templates[i];
    }
    return joined;
}
