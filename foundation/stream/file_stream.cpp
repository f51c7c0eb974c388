#include <foundation/path/path_macros.h>
#include <foundation/stream/file_stream.h>

#include <device/files.h>

#include <climits>

namespace {

struct OpenMode {
    DWORD access;
    DWORD disposition;
};

OpenMode open_mode(FileMode mode)
{
    switch (mode) {
    case FileMode::Read:
        return { GENERIC_READ, OPEN_EXISTING };
    case FileMode::Write:
        return { GENERIC_WRITE, CREATE_ALWAYS };
    case FileMode::Append:
        return { GENERIC_WRITE, OPEN_ALWAYS };
    default:
        return { GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS };
    }
}

} // namespace

FileStream::FileStream(std::u16string const& path, FileMode mode)
{
    OpenMode const how = open_mode(mode);
    std::u16string const device_path = expand_path(path);
    m_handle = CreateFileW(device_path.c_str(), how.access, FILE_SHARE_READ, nullptr, how.disposition,
        FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (is_open() && mode == FileMode::Append) {
        // The position of a file's end can look like the failure value; the last error tells.
        SetLastError(NO_ERROR);
        SetFilePointer(m_handle, 0, nullptr, FILE_END);
        if (GetLastError() != NO_ERROR) {
            CloseHandle(m_handle);
            m_handle = INVALID_HANDLE_VALUE;
        }
    }
}

FileStream::~FileStream()
{
    if (is_open())
        CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}

int FileStream::read(void* buffer, int n)
{
    if (n <= 0 || !is_open())
        return 0;
    DWORD got = 0;
    if (!ReadFile(m_handle, buffer, static_cast<DWORD>(n), &got, nullptr))
        return 0;
    return static_cast<int>(got);
}

int FileStream::write(void const* buffer, int n)
{
    if (n <= 0 || !is_open())
        return 0;
    DWORD written = 0;
    if (!WriteFile(m_handle, buffer, static_cast<DWORD>(n), &written, nullptr))
        return 0;
    return static_cast<int>(written);
}

int FileStream::skip(int n)
{
    if (n == 0 || !is_open())
        return 0;
    DWORD const before = SetFilePointer(m_handle, 0, nullptr, FILE_CURRENT);
    if (before == INVALID_SET_FILE_POINTER)
        return 0;
    DWORD const after = SetFilePointer(m_handle, n, nullptr, FILE_CURRENT);
    if (after == INVALID_SET_FILE_POINTER)
        return 0;
    return static_cast<int>(after - before);
}

int FileStream::size() const
{
    if (!is_open())
        return 0;
    DWORD high = 0;
    DWORD const low = GetFileSize(m_handle, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return 0;
    // Sizes are ints here: a file of 2 GiB or more reads as the largest, so that every reader's
    // size check refuses it instead of seeing a small or negative size.
    std::uint64_t const size = std::uint64_t(high) << 32 | low;
    return size > std::uint64_t(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

bool FileStream::seek(int position)
{
    return is_open() && SetFilePointer(m_handle, position, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

int FileStream::tell() const
{
    if (!is_open())
        return 0;
    DWORD const position = SetFilePointer(m_handle, 0, nullptr, FILE_CURRENT);
    if (position == INVALID_SET_FILE_POINTER)
        return 0;
    return static_cast<int>(position);
}

bool FileStream::flush()
{
    return is_open() && FlushFileBuffers(m_handle);
}
