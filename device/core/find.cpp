// FindFirstFileW / FindNextFileW over a snapshot of one folder, in the folder's own order: the
// order its entries were made, as the phone's FAT file system keeps them. Nothing is sorted by
// name.
#include "find.h"

#include "attributes.h"
#include "host_errors.h"
#include "letter_case.h"
#include "paths.h"
#include "shared_counters.h"
#include "state.h"
#include "utf.h"
#include "volumes.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace device::detail {
namespace {

// '*' any run, '?' one unit; both sides already folded.
bool wildcard_match(std::u16string_view pattern, std::u16string_view name)
{
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// An entry of a host folder with where it stands in the order the entries were made: the stamp
// the device recorded when it made the entry, else the host's birth time (in the same unit), and
// then the inode number, which the host hands out in rising order.
struct FolderEntry {
    std::u16string name;
    std::string host;
    std::uint64_t made { 0 };
    std::uint64_t inode { 0 };

    bool operator<(FolderEntry const& other) const
    {
        return std::tie(made, inode) < std::tie(other.made, other.inode);
    }
};

// The phone's files and folders only: links, sockets, pipes and devices are not.
bool read_entry(std::u16string name, std::string host, FolderEntry& entry)
{
    struct statx info {};
    if (::statx(AT_FDCWD, host.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0
        || !(S_ISREG(info.stx_mode) || S_ISDIR(info.stx_mode)))
        return false;
    if (auto stamp = creation_stamp_of(host))
        entry.made = *stamp;
    else if (info.stx_mask & STATX_BTIME)
        entry.made = static_cast<std::uint64_t>(info.stx_btime.tv_sec) * 1000000000u + info.stx_btime.tv_nsec;
    entry.name = std::move(name);
    entry.host = std::move(host);
    entry.inode = info.stx_ino;
    return true;
}

} // namespace

bool name_matches(std::u16string_view pattern, std::u16string_view name)
{
    auto p = fold(pattern);
    auto n = fold(name);
    if (wildcard_match(p, n))
        return true;
    // As on the platform, a pattern ending in ".*" also takes names without an extension
    // ("*.*" is every name).
    return p.size() >= 2 && p.compare(p.size() - 2, 2, u".*") == 0 && n.find(u'.') == std::u16string::npos
        && wildcard_match(p, n + u".");
}

HANDLE start_find(std::vector<WIN32_FIND_DATAW> entries, WIN32_FIND_DATAW* data)
{
    if (entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = entries.front();
    auto find = std::make_shared<FindObject>();
    find->entries = std::move(entries);
    find->next = 1;
    return add_handle(std::move(find));
}

BOOL find_next(HANDLE handle, WIN32_FIND_DATAW* data)
{
    auto find = find_handle_as<FindObject>(handle);
    if (!find)
        return fail_with(ERROR_INVALID_HANDLE);
    if (!data)
        return fail_with(ERROR_INVALID_PARAMETER);
    if (find->next >= find->entries.size())
        return fail_with(ERROR_NO_MORE_FILES);
    *data = find->entries[find->next++];
    return TRUE;
}

} // namespace device::detail

using namespace device::detail;

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    auto fail = [](DWORD error) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    };
    if (enter("FindFirstFileW"))
        return fail(ERROR_FILE_NOT_FOUND);
    if (!pattern || !data)
        return fail(ERROR_INVALID_PARAMETER);
    ResolvedPath resolved;
    if (auto error = resolve_path(pattern, resolved, true))
        return fail(error);
    if (resolved.components.empty())
        return fail(ERROR_FILE_NOT_FOUND);
    if (!resolved.parent_exists)
        return fail(ERROR_PATH_NOT_FOUND);
    bool at_root = resolved.components.size() == 1;
    std::vector<WIN32_FIND_DATAW> entries;
    auto add = [&](std::string const& host, std::u16string const& name) {
        WIN32_FIND_DATAW entry;
        if (fill_find_data(host, name, at_root && is_card_folder(name), entry))
            entries.push_back(entry);
    };
    std::u16string_view wanted = resolved.last_given;
    if (wanted.find_first_of(u"*?") == std::u16string_view::npos) {
        if (resolved.exists && !resolved.is_link)
            add(resolved.host, resolved.components.back());
        return start_find(std::move(entries), data);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(resolved.parent_host.c_str()), ::closedir);
    if (!dir)
        return fail(ERROR_PATH_NOT_FOUND);
    std::vector<FolderEntry> found;
    while (auto* entry = ::readdir(dir.get())) {
        std::string host_name = entry->d_name;
        if (host_name == "." || host_name == "..")
            continue;
        auto name = to_utf16(host_name);
        if (!name_matches(wanted, name))
            continue;
        FolderEntry read;
        if (read_entry(std::move(name), resolved.parent_host + "/" + host_name, read))
            found.push_back(std::move(read));
    }
    std::sort(found.begin(), found.end());
    for (auto const& entry : found)
        add(entry.host, entry.name);
    return start_find(std::move(entries), data);
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data)
{
    if (enter("FindNextFileW"))
        return fail_with(ERROR_NO_MORE_FILES);
    return find_next(handle, data);
}

BOOL FindClose(HANDLE handle)
{
    if (enter("FindClose"))
        return fail_with(ERROR_INVALID_HANDLE);
    if (!remove_handle_as<FindObject>(handle))
        return fail_with(ERROR_INVALID_HANDLE);
    return TRUE;
}
