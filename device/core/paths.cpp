#include "paths.h"

#include "letter_case.h"
#include "state.h"
#include "utf.h"

#include <device/control.h>

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace device::detail {
namespace {

bool valid_component(std::u16string_view name, bool wildcards)
{
    if (name == u"..")
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|')
            return false;
        if ((c == u'*' || c == u'?') && !wildcards)
            return false;
        // Host names are UTF-8: an unpaired surrogate has no spelling there.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::vector<std::u16string_view> split(std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
            auto part = path.substr(start, i - start);
            if (!part.empty() && part != u".")
                parts.push_back(part);
            start = i + 1;
        }
    }
    return parts;
}

// The entry spelled another way than `name` (the exact spelling is tried first by the callers).
std::string find_other_spelling(const std::string& host_dir, std::u16string_view name)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host_dir.c_str()), ::closedir);
    if (!dir)
        return {};
    auto wanted = fold(name);
    std::string best;
    while (auto* entry = ::readdir(dir.get())) {
        std::string entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..")
            continue;
        if (fold(to_utf16(entry_name)) == wanted && (best.empty() || entry_name < best))
            best = entry_name;
    }
    return best;
}

} // namespace

std::string find_entry(const std::string& host_dir, std::u16string_view name)
{
    auto exact = to_utf8(name);
    struct stat info {};
    if (::lstat((host_dir + "/" + exact).c_str(), &info) == 0)
        return exact;
    return find_other_spelling(host_dir, name);
}

DWORD resolve_path(std::u16string_view device_path, ResolvedPath& out, bool wildcards)
{
    out = {};
    auto base = fs_dir();
    if (base.empty())
        return ERROR_PATH_NOT_FOUND;
    auto parts = split(device_path);
    out.host = base;
    out.parent_exists = true;
    out.exists = true;
    out.is_directory = true;
    bool folder = true; // out.host is, so far, an existing real folder
    for (std::size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        auto part = parts[i];
        if (!valid_component(part, wildcards && last))
            return ERROR_INVALID_NAME;
        bool has_wildcard = part.find_first_of(u"*?") != std::u16string_view::npos;
        std::string name = to_utf8(part);
        out.components.emplace_back(part);
        struct stat info {};
        bool present = false;
        if (folder && !has_wildcard) {
            // The exact spelling costs one lstat; only a miss reads the folder for another one.
            present = ::lstat((out.host + "/" + name).c_str(), &info) == 0;
            if (!present) {
                std::string other = find_other_spelling(out.host, part);
                if (!other.empty()) {
                    name = other;
                    out.components.back() = to_utf16(name);
                    present = ::lstat((out.host + "/" + name).c_str(), &info) == 0;
                }
            }
        }
        out.parent_host = out.host;
        out.host += "/" + name;
        if (last) {
            out.last_given = std::u16string(part);
            out.parent_exists = folder;
            out.exists = present;
            out.is_directory = present && S_ISDIR(info.st_mode);
            out.is_link = present && S_ISLNK(info.st_mode);
        } else {
            // A folder reached through a host link is not a folder of the phone.
            folder = present && S_ISDIR(info.st_mode);
        }
    }
    return 0;
}

bool resolve_or_fail(LPCWSTR device_path, ResolvedPath& out)
{
    if (!device_path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (auto error = resolve_path(device_path, out)) {
        SetLastError(error);
        return false;
    }
    return true;
}

std::u16string device_path_of(const std::vector<std::u16string>& components)
{
    std::u16string path;
    for (auto const& c : components)
        path += u"\\" + c;
    return path.empty() ? u"\\" : path;
}

} // namespace device::detail

std::string device::host_path(const std::u16string& device_path)
{
    detail::ResolvedPath resolved;
    if (detail::resolve_path(device_path, resolved) != 0)
        return {};
    return resolved.host;
}
