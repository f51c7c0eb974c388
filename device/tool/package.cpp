#include "package.h"

#include "../core/utf.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace device::tool {

std::string shortcut_text(std::u16string const& target)
{
    std::u16string command = u"\"" + target + u"\"";
    return std::to_string(command.size()) + "#" + detail::to_utf8(command);
}

bool parse_shortcut(std::string const& text, std::u16string& target)
{
    auto hash = text.find('#');
    if (hash == 0 || hash == std::string::npos || hash > 5)
        return false;
    for (std::size_t i = 0; i < hash; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    auto command = detail::to_utf16(text.substr(hash + 1));
    // A line end after the command line is not counted.
    while (!command.empty() && (command.back() == u'\n' || command.back() == u'\r'))
        command.pop_back();
    if (command.size() != std::stoul(text.substr(0, hash)))
        return false;
    if (command.size() >= 2 && command.front() == u'"') {
        auto close = command.find(u'"', 1);
        if (close == std::u16string::npos)
            return false;
        target = command.substr(1, close - 1);
    } else {
        target = command.substr(0, command.find(u' '));
    }
    return !target.empty();
}

bool read_package(std::string const& folder, Package& out, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) {
        error = "no install folder at " + folder;
        return false;
    }
    auto library = fs::path(folder) / k_setup_library_file;
    if (!fs::is_regular_file(library, ignored)) {
        error = folder + " is no install folder: " + k_setup_library_file + " is missing";
        return false;
    }
    std::ifstream in(fs::path(folder) / k_shortcut_file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::u16string target;
    if (!in || !parse_shortcut(text.str(), target)) {
        error = folder + " is no install folder: " + k_shortcut_file + " is missing or not a shortcut";
        return false;
    }
    auto slash = target.find_last_of(u"\\/");
    out.folder = folder;
    out.setup_library = library.string();
    out.program = slash == std::u16string::npos ? target : target.substr(slash + 1);
    return true;
}

} // namespace device::tool
