// What the file system knows of one file or folder, looked up once at construction.
#pragma once

#include <foundation/time/file_time.h>

#include <device/files.h>

#include <cstdint>
#include <string>

class FileInfo {
public:
    // Looks the path up (macros expanded; a folder may be given with a trailing separator). The
    // times are converted to local time. Nothing is logged when the file is missing.
    explicit FileInfo(std::u16string const& path);

    std::u16string const& path() const { return m_path; }
    // INVALID_FILE_ATTRIBUTES when nothing was found.
    DWORD attributes() const { return m_attributes; }
    // GetLastError at the end of the lookup, or as set by the last operation on this record.
    DWORD last_error() const { return m_last_error; }
    void set_last_error(DWORD error) { m_last_error = error; }
    std::uint64_t size() const { return m_size; }
    FileTime const& creation_time() const { return m_creation_time; }
    FileTime const& last_write_time() const { return m_last_write_time; }

    bool exists() const { return m_attributes != INVALID_FILE_ATTRIBUTES; }

private:
    std::u16string m_path;
    DWORD m_attributes { INVALID_FILE_ATTRIBUTES };
    DWORD m_last_error { 0 };
    std::uint64_t m_size { 0 };
    FileTime m_creation_time;
    FileTime m_last_write_time;
};
