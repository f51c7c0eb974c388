// An open file of the handle table.
#pragma once

#include "handles.h"
#include "paths.h"

#include <mutex>

namespace device::detail {

class FileObject final : public HandleObject {
public:
    FileObject(int fd, DWORD access)
        : m_fd(fd)
        , m_access(access)
    {
    }
    ~FileObject() override;
    FileObject(FileObject const&) = delete;
    FileObject& operator=(FileObject const&) = delete;

    int fd() const { return m_fd; }
    bool can_read() const { return m_access & 0x80000000u; }
    bool can_write() const { return m_access & 0x40000000u; }

    // The position is the handle's own: reads and writes go through pread/pwrite at it.
    std::mutex& lock() { return m_lock; }
    std::uint64_t position = 0;

private:
    int m_fd;
    DWORD m_access;
    std::mutex m_lock;
};

// Opens or creates the file as CreateFileW does (the last error as CreateFileW leaves it);
// null with the last error set on failure.
std::shared_ptr<FileObject> open_file(const ResolvedPath& path, DWORD access, DWORD share, DWORD disposition);

} // namespace device::detail
