#include "share_modes.h"

#include "state.h"

#include <device/files.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace device::detail {
namespace {

constexpr off_t k_mark_base = static_cast<off_t>(0x7FFFFFFF00000000LL);
enum Mark : off_t { Reads = 0, Writes = 1, RefusesReaders = 2, RefusesWriters = 3 };

// Another open description holds a lock on one of the `count` bytes from `mark`.
bool marked(int fd, off_t mark, off_t count = 1)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = k_mark_base + mark;
    probe.l_len = count;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

void set_mark(int fd, off_t mark)
{
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = k_mark_base + mark;
    lock.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

// Serialises the test-and-mark of all processes on this device root.
class DeviceShareLock {
public:
    DeviceShareLock()
    {
        auto dir = system_dir();
        if (dir.empty())
            return;
        m_fd = ::open((dir + "/run/share.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~DeviceShareLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DeviceShareLock(DeviceShareLock const&) = delete;
    DeviceShareLock& operator=(DeviceShareLock const&) = delete;

private:
    int m_fd = -1;
};

} // namespace

bool claim_share(int fd, DWORD access, DWORD share)
{
    DeviceShareLock serialised;
    bool reads = access & GENERIC_READ;
    bool writes = access & GENERIC_WRITE;
    bool conflict = (reads && marked(fd, RefusesReaders)) || (writes && marked(fd, RefusesWriters))
        || (!(share & FILE_SHARE_READ) && marked(fd, Reads)) || (!(share & FILE_SHARE_WRITE) && marked(fd, Writes));
    if (conflict) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    // Marks are shared locks and never conflict with one another; a host file system without
    // OFD locks leaves the file unmarked rather than unopenable.
    if (reads)
        set_mark(fd, Reads);
    if (writes)
        set_mark(fd, Writes);
    if (!(share & FILE_SHARE_READ))
        set_mark(fd, RefusesReaders);
    if (!(share & FILE_SHARE_WRITE))
        set_mark(fd, RefusesWriters);
    return true;
}

bool file_in_use(const char* host_path)
{
    int fd = ::open(host_path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool used = marked(fd, Reads, 4);
    ::close(fd);
    return used;
}

} // namespace device::detail
