#include "attributes.h"

#include "clock.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace device::detail {

DWORD attributes_of(const struct stat& info, bool card)
{
    if (S_ISDIR(info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | (card ? FILE_ATTRIBUTE_TEMPORARY : 0);
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

bool fill_find_data(const std::string& host_path, std::u16string_view name, bool card, WIN32_FIND_DATAW& data)
{
    struct statx info {};
    if (name.size() >= MAX_PATH
        || ::statx(AT_FDCWD, host_path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return false;
    struct stat basic {};
    basic.st_mode = info.stx_mode;
    data = {};
    data.dwFileAttributes = attributes_of(basic, card);
    auto time = [](statx_timestamp const& t) { return ticks_filetime(unix_to_ticks(t.tv_sec, static_cast<long>(t.tv_nsec))); };
    data.ftLastWriteTime = time(info.stx_mtime);
    data.ftLastAccessTime = time(info.stx_atime);
    data.ftCreationTime = (info.stx_mask & STATX_BTIME) ? time(info.stx_btime) : data.ftLastWriteTime;
    if (!S_ISDIR(info.stx_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(info.stx_size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(info.stx_size & 0xFFFFFFFFu);
    }
    name.copy(data.cFileName, name.size());
    data.cFileName[name.size()] = 0;
    return true;
}

} // namespace device::detail
