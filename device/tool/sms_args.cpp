#include "sms_args.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace device::tool {

bool is_blank(std::string const& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string number_problem(std::string const& option, std::string const& text)
{
    if (is_blank(text))
        return option + " is empty: give a phone number";
    bool digit = std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    bool dialable = std::all_of(text.begin(), text.end(),
        [](unsigned char c) { return std::isdigit(c) || std::strchr("+*#()-. ", c) != nullptr; });
    if (!digit || !dialable)
        return option + " '" + text + "' is no phone number: it takes digits, with + * # ( ) - . and blanks"
            + (option == "--from" ? "; a sender without a number is given by --name alone" : "");
    return {};
}

std::optional<std::string> read_text_file(std::string const& path)
{
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    bool failed = std::ferror(file) != 0;
    if (file != stdin)
        std::fclose(file);
    if (failed)
        return std::nullopt;
    return text;
}

} // namespace device::tool
