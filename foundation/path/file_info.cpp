#include <foundation/path/file_info.h>

#include <foundation/path/find.h>
#include <foundation/path/path_macros.h>
#include <foundation/path/path_text.h>

namespace {

FileTime local_time(FILETIME const& utc)
{
    FILETIME local {};
    if (!FileTimeToLocalFileTime(&utc, &local))
        return {};
    return FileTime(local);
}

}

FileInfo::FileInfo(std::u16string const& path)
    : m_path(path)
{
    WIN32_FIND_DATAW data {};
    ScopedFind find(FindFirstFileW(expand_path_macros(strip_trailing_separator(path)).c_str(), &data));
    if (find.is_valid()) {
        m_attributes = data.dwFileAttributes;
        m_size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        m_creation_time = local_time(data.ftCreationTime);
        m_last_write_time = local_time(data.ftLastWriteTime);
    }
    m_last_error = GetLastError();
}
