#include <foundation/text/string_utils.h>

#include <device/text.h>

std::u16string to_lower(std::u16string const& text)
{
    std::u16string result = text;
    if (!result.empty())
        CharLowerBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

std::u16string to_upper(std::u16string const& text)
{
    std::u16string result = text;
    if (!result.empty())
        CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

bool starts_with(std::u16string const& text, std::u16string const& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool strip_prefix(std::u16string const& text, std::u16string const& prefix, std::u16string& out)
{
    if (!starts_with(text, prefix))
        return false;
    out = text.substr(prefix.size());
    return true;
}

std::u16string replace_all(std::u16string const& text, std::u16string const& what, std::u16string const& with)
{
    if (what.empty())
        return text;
    std::u16string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t found; (found = text.find(what, from)) != std::u16string::npos; from = found + what.size()) {
        result.append(text, from, found - from);
        result += with;
    }
    result.append(text, from, std::u16string::npos);
    return result;
}

std::u16string remove_chars(std::u16string_view text, std::u16string_view set)
{
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        if (set.find(c) == std::u16string::npos)
            result += c;
    }
    return result;
}

bool split_once(std::u16string const& text, std::u16string const& separator, std::u16string& before, std::u16string& after)
{
    if (text.empty())
        return false;
    std::size_t found = text.find(separator);
    if (found == std::u16string::npos) {
        before = text;
        after.clear();
        return true;
    }
    before = text.substr(0, found);
    after = text.substr(found + separator.size());
    return true;
}

std::vector<std::u16string> split(std::u16string const& text, std::u16string const& separator)
{
    std::vector<std::u16string> pieces;
    if (separator.empty())
        return pieces;
    std::size_t from = 0;
    for (std::size_t found; (found = text.find(separator, from)) != std::u16string::npos; from = found + separator.size())
        pieces.push_back(text.substr(from, found - from));
    pieces.push_back(text.substr(from));
    return pieces;
}
