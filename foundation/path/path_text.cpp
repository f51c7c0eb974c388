#include <foundation/path/path_text.h>

#include <foundation/path/path_macros.h>
#include <foundation/text/string_utils.h>

namespace {

bool is_separator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// Position of the last separator, or npos.
std::size_t last_separator(std::u16string const& path)
{
    return path.find_last_of(u"\\/");
}

}

std::u16string strip_trailing_separator(std::u16string const& path)
{
    if (!path.empty() && is_separator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::u16string directory_part(std::u16string const& path)
{
    auto separator = last_separator(path);
    if (separator == std::u16string::npos)
        return {};
    return path.substr(0, separator + 1);
}

std::u16string file_name_part(std::u16string const& path)
{
    auto separator = last_separator(path);
    if (separator == std::u16string::npos)
        return path;
    return path.substr(separator + 1);
}

int extension_pos(std::u16string const& path)
{
    auto dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos)
        return -1;
    auto separator = last_separator(path);
    if (separator != std::u16string::npos && separator > dot)
        return -1;
    return static_cast<int>(dot);
}

std::u16string strip_extension(std::u16string const& path)
{
    int dot = extension_pos(path);
    if (dot < 0)
        return path;
    return path.substr(0, static_cast<std::size_t>(dot));
}

std::u16string base_name(std::u16string const& path)
{
    return strip_extension(file_name_part(path));
}

std::u16string parent_directory(std::u16string const& path)
{
    return directory_part(strip_trailing_separator(path));
}

std::u16string join_path(std::u16string const& folder, std::u16string const& name)
{
    if (folder.empty())
        return name;
    return strip_trailing_separator(folder) + u'\\' + name;
}

std::u16string path_root(std::u16string const& path)
{
    auto expanded = expand_path(path);
    auto separator = expanded.find_first_of(u"\\/");
    if (separator == std::u16string::npos)
        return {};
    return expanded.substr(0, separator + 1);
}

std::u16string to_forward_slashes(std::u16string const& path)
{
    std::u16string result = path;
    for (auto& c : result) {
        if (c == u'\\')
            c = u'/';
    }
    return result;
}

std::u16string normalize_path(std::u16string const& path)
{
    return to_lower(strip_trailing_separator(expand_path_macros(path)));
}

bool same_path(std::u16string const& a, std::u16string const& b)
{
    return normalize_path(a) == normalize_path(b);
}

bool path_starts_with(std::u16string const& prefix, std::u16string const& path)
{
    if (path.size() < prefix.size())
        return false;
    return same_path(path.substr(0, prefix.size()), prefix);
}

bool path_lies_in(std::u16string const& folder, std::u16string const& path)
{
    auto outer = normalize_path(folder);
    auto inner = normalize_path(path);
    if (inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0)
        return false;
    // Only whole components: "\storage card" holds "\storage card\x", not "\storage cardx".
    return inner.size() == outer.size() || is_separator(inner[outer.size()]);
}
