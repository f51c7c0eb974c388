// CreateFileW and the calls on an open file.
#include "clock.h"
#include "file_object.h"
#include "host_errors.h"
#include "host_io.h"
#include "paths.h"
#include "share_modes.h"
#include "shared_counters.h"
#include "state.h"

#include <device/files.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device::detail {

FileObject::~FileObject() { ::close(m_fd); }

namespace {

std::shared_ptr<FileObject> file_of(HANDLE handle)
{
    auto file = find_handle_as<FileObject>(handle);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// The open file of a handle that was opened for writing; null with the last error set otherwise.
std::shared_ptr<FileObject> writable_file_of(HANDLE handle)
{
    auto file = file_of(handle);
    if (file && !file->can_write()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

int open_flags(DWORD access) { return (access & GENERIC_WRITE ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW; }

HANDLE fail_open(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

std::int64_t btime_or_mtime(int fd)
{
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &info) == 0) {
        auto const& t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
        return unix_to_ticks(t.tv_sec, static_cast<long>(t.tv_nsec));
    }
    return 0;
}

timespec to_timespec(const FILETIME* time)
{
    if (!time)
        return { 0, UTIME_OMIT };
    auto since_unix = filetime_ticks(*time) - k_unix_epoch_ticks;
    auto seconds = since_unix / k_ticks_per_second;
    auto rest = since_unix % k_ticks_per_second;
    if (rest < 0) {
        rest += k_ticks_per_second;
        --seconds;
    }
    return { static_cast<time_t>(seconds), static_cast<long>(rest * 100) };
}

} // namespace
} // namespace device::detail

using namespace device::detail;

std::shared_ptr<FileObject> device::detail::open_file(const ResolvedPath& resolved, DWORD access, DWORD share,
    DWORD disposition)
{
    auto fail = [](DWORD error) {
        SetLastError(error);
        return std::shared_ptr<FileObject>();
    };
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return fail(ERROR_INVALID_PARAMETER);
    if (resolved.components.empty() || resolved.is_directory || resolved.is_link)
        return fail(ERROR_ACCESS_DENIED);
    if (!resolved.parent_exists)
        return fail(ERROR_PATH_NOT_FOUND);
    if (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))
        return fail(ERROR_INVALID_PARAMETER);

    int host_flags = open_flags(access);
    bool existed = resolved.exists;
    int fd = -1;
    if (disposition == CREATE_NEW) {
        fd = existed ? (errno = EEXIST, -1) : ::open(resolved.host.c_str(), host_flags | O_CREAT | O_EXCL, 0644);
    } else if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
        // Made with O_EXCL, so a file another process made in between counts as existing.
        if (!existed) {
            fd = ::open(resolved.host.c_str(), host_flags | O_CREAT | O_EXCL, 0644);
            existed = fd < 0 && errno == EEXIST;
        }
        if (existed)
            fd = ::open(resolved.host.c_str(), host_flags);
    } else {
        fd = ::open(resolved.host.c_str(), host_flags);
    }
    if (fd < 0)
        return fail(errno == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(errno));
    // A file made here takes its place in the folder's order, after those made before it.
    if (!existed && disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING)
        record_creation(fd);
    auto file = std::make_shared<FileObject>(fd, access);
    struct stat info {};
    // Read-only is the file's attribute, whoever runs the device.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ((access & GENERIC_WRITE) && !(info.st_mode & S_IWUSR)))
        return fail(ERROR_ACCESS_DENIED);
    if (!claim_share(fd, access, share))
        return nullptr; // the descriptor closes with `file`, dropping its marks
    // Emptying waits until the share check has passed: a refused open must not destroy data.
    if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && existed && ::ftruncate(fd, 0) != 0)
        return fail(error_from_errno(errno));
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : 0);
    return file;
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, SECURITY_ATTRIBUTES*, DWORD disposition, DWORD,
    HANDLE)
{
    if (enter("CreateFileW"))
        return fail_open(ERROR_ACCESS_DENIED);
    ResolvedPath resolved;
    if (!resolve_or_fail(path, resolved))
        return INVALID_HANDLE_VALUE;
    auto file = open_file(resolved, access, share, disposition);
    if (!file)
        return INVALID_HANDLE_VALUE;
    DWORD error = GetLastError();
    HANDLE handle = add_handle(std::move(file));
    SetLastError(error);
    return handle;
}

namespace {

// ReadFile and WriteFile: one transfer at the handle's position, which moves by what was moved.
BOOL transfer(HANDLE handle, void* buffer, DWORD count, DWORD* done, bool write)
{
    if (done)
        *done = 0;
    if (enter(write ? "WriteFile" : "ReadFile"))
        return fail_with(write ? ERROR_WRITE_FAULT : ERROR_READ_FAULT);
    auto file = file_of(handle);
    if (!file)
        return FALSE;
    if (!(write ? file->can_write() : file->can_read()))
        return fail_with(ERROR_ACCESS_DENIED);
    if (!buffer && count > 0)
        return fail_with(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(file->lock());
    auto offset = static_cast<off_t>(file->position);
    auto moved = write ? write_at(file->fd(), buffer, count, offset) : read_at(file->fd(), buffer, count, offset);
    if (moved < 0)
        return fail_with_errno();
    file->position += static_cast<std::uint64_t>(moved);
    if (done)
        *done = static_cast<DWORD>(moved);
    return TRUE;
}

} // namespace

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD to_read, DWORD* read, void*)
{
    return transfer(handle, buffer, to_read, read, false);
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD to_write, DWORD* written, void*)
{
    return transfer(handle, const_cast<void*>(buffer), to_write, written, true);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distance_high, DWORD method)
{
    if (enter("SetFilePointer")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    auto file = file_of(handle);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    // With a high part the move is the 64-bit value of both halves, else the signed low part.
    std::int64_t move = distance_high
        ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distance_high)) << 32)
              | static_cast<std::uint32_t>(distance))
        : distance;
    std::lock_guard guard(file->lock());
    std::int64_t from = 0;
    if (method == FILE_CURRENT) {
        from = static_cast<std::int64_t>(file->position);
    } else if (method == FILE_END) {
        struct stat info {};
        if (::fstat(file->fd(), &info) != 0) {
            fail_with_errno();
            return INVALID_SET_FILE_POINTER;
        }
        from = info.st_size;
    } else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = from + move;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (!distance_high && target > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    file->position = static_cast<std::uint64_t>(target);
    if (distance_high)
        *distance_high = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
    auto low = static_cast<DWORD>(static_cast<std::uint64_t>(target) & 0xFFFFFFFFu);
    // A low part equal to the failure value is told apart by a clear last error.
    if (low == INVALID_SET_FILE_POINTER)
        SetLastError(NO_ERROR);
    return low;
}

DWORD GetFileSize(HANDLE handle, DWORD* size_high)
{
    if (enter("GetFileSize")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_SIZE;
    }
    auto file = file_of(handle);
    struct stat info {};
    if (!file)
        return INVALID_FILE_SIZE;
    if (::fstat(file->fd(), &info) != 0) {
        fail_with_errno();
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size_high)
        *size_high = static_cast<DWORD>(size >> 32);
    auto low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    if (low == INVALID_FILE_SIZE)
        SetLastError(NO_ERROR);
    return low;
}

BOOL SetEndOfFile(HANDLE handle)
{
    if (enter("SetEndOfFile"))
        return fail_with(ERROR_WRITE_FAULT);
    auto file = writable_file_of(handle);
    if (!file)
        return FALSE;
    std::lock_guard guard(file->lock());
    if (::ftruncate(file->fd(), static_cast<off_t>(file->position)) != 0)
        return fail_with_errno();
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    if (enter("FlushFileBuffers"))
        return fail_with(ERROR_WRITE_FAULT);
    auto file = writable_file_of(handle);
    if (!file)
        return FALSE;
    if (::fsync(file->fd()) != 0)
        return fail_with_errno();
    return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* access, FILETIME* write)
{
    if (enter("GetFileTime"))
        return fail_with(ERROR_INVALID_PARAMETER);
    auto file = file_of(handle);
    if (!file)
        return FALSE;
    struct stat info {};
    if (::fstat(file->fd(), &info) != 0)
        return fail_with_errno();
    if (creation)
        *creation = ticks_filetime(btime_or_mtime(file->fd()));
    if (access)
        *access = ticks_filetime(unix_to_ticks(info.st_atim.tv_sec, info.st_atim.tv_nsec));
    if (write)
        *write = ticks_filetime(unix_to_ticks(info.st_mtim.tv_sec, info.st_mtim.tv_nsec));
    return TRUE;
}

// The host keeps no settable creation time: a new creation time is accepted and not stored.
BOOL SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME* access, const FILETIME* write)
{
    if (enter("SetFileTime"))
        return fail_with(ERROR_INVALID_PARAMETER);
    auto file = writable_file_of(handle);
    if (!file)
        return FALSE;
    timespec times[2] = { to_timespec(access), to_timespec(write) };
    if (::futimens(file->fd(), times) != 0)
        return fail_with_errno();
    return TRUE;
}
