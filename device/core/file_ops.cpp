// Whole-file operations: delete, move, copy, folders and attributes.
#include "attributes.h"
#include "file_object.h"
#include "host_errors.h"
#include "host_io.h"
#include "paths.h"
#include "share_modes.h"
#include "shared_counters.h"
#include "state.h"
#include "utf.h"
#include "volumes.h"

#include <device/files.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace device::detail;

namespace {

// The error for a path whose last component is missing.
DWORD missing_error(const ResolvedPath& path) { return path.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND; }

bool is_card(const ResolvedPath& path) { return path.components.size() == 1 && is_card_folder(path.components[0]); }

bool read_only(const ResolvedPath& path)
{
    struct stat info {};
    return !path.is_link && ::lstat(path.host.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
}

// Renames without ever replacing an existing entry.
int rename_no_replace(const std::string& from, const std::string& to)
{
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

} // namespace

BOOL DeleteFileW(LPCWSTR path)
{
    if (enter("DeleteFileW"))
        return fail_with(ERROR_ACCESS_DENIED);
    ResolvedPath resolved;
    if (!resolve_or_fail(path, resolved))
        return FALSE;
    if (!resolved.exists)
        return fail_with(missing_error(resolved));
    if (resolved.is_directory || read_only(resolved))
        return fail_with(ERROR_ACCESS_DENIED);
    // A link is removed itself, never what it points to.
    if (!resolved.is_link && file_in_use(resolved.host.c_str()))
        return fail_with(ERROR_SHARING_VIOLATION);
    if (::unlink(resolved.host.c_str()) != 0)
        return fail_with_errno();
    return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to)
{
    if (enter("MoveFileW"))
        return fail_with(ERROR_ACCESS_DENIED);
    ResolvedPath source, target;
    if (!resolve_or_fail(from, source) || !resolve_or_fail(to, target))
        return FALSE;
    if (!source.exists || source.components.empty())
        return fail_with(source.components.empty() ? ERROR_ACCESS_DENIED : missing_error(source));
    if (!target.parent_exists)
        return fail_with(ERROR_PATH_NOT_FOUND);
    if (target.components.empty())
        return fail_with(ERROR_ALREADY_EXISTS);
    if (!source.is_directory && !source.is_link && file_in_use(source.host.c_str()))
        return fail_with(ERROR_SHARING_VIOLATION);
    if (target.exists && target.host == source.host) {
        // The same entry in another letter case: a rename of its spelling.
        auto respelled = target.parent_host + "/" + to_utf8(target.last_given);
        if (respelled == source.host)
            return TRUE;
        if (::rename(source.host.c_str(), respelled.c_str()) != 0)
            return fail_with_errno();
        return TRUE;
    }
    if (target.exists)
        return fail_with(ERROR_ALREADY_EXISTS);
    if (rename_no_replace(source.host, target.host) != 0)
        return fail_with(errno == EEXIST ? ERROR_ALREADY_EXISTS : error_from_errno(errno));
    // A new name in the same folder keeps the entry's place; in another folder it is a new entry
    // there, after those made before.
    if (target.parent_host != source.parent_host)
        record_creation(target.host);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists)
{
    if (enter("CopyFileW"))
        return fail_with(ERROR_ACCESS_DENIED);
    ResolvedPath source, target;
    if (!resolve_or_fail(from, source) || !resolve_or_fail(to, target))
        return FALSE;
    if (!source.exists)
        return fail_with(missing_error(source));
    if (target.exists && fail_if_exists)
        return fail_with(ERROR_FILE_EXISTS);
    if (target.exists && read_only(target))
        return fail_with(ERROR_ACCESS_DENIED);
    DWORD error_before = GetLastError();
    // The source may be open elsewhere, even for writing; only an open that refuses readers stops the copy.
    auto in = open_file(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (!in)
        return FALSE;
    auto out = open_file(target, GENERIC_WRITE, 0, fail_if_exists ? CREATE_NEW : CREATE_ALWAYS);
    if (!out)
        return FALSE;
    char buffer[65536];
    for (off_t offset = 0;;) {
        auto got = read_at(in->fd(), buffer, sizeof buffer, offset);
        if (got < 0 || (got > 0 && write_at(out->fd(), buffer, static_cast<std::size_t>(got), offset) < 0))
            return fail_with_errno();
        if (got == 0)
            break;
        offset += got;
    }
    struct stat info {};
    if (::fstat(in->fd(), &info) == 0) {
        timespec times[2] = { info.st_atim, info.st_mtim };
        ::futimens(out->fd(), times);
    }
    SetLastError(error_before); // success leaves the last error alone
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES*)
{
    if (enter("CreateDirectoryW"))
        return fail_with(ERROR_ACCESS_DENIED);
    ResolvedPath resolved;
    if (!resolve_or_fail(path, resolved))
        return FALSE;
    if (resolved.exists)
        return fail_with(ERROR_ALREADY_EXISTS);
    if (!resolved.parent_exists)
        return fail_with(ERROR_PATH_NOT_FOUND);
    if (::mkdir(resolved.host.c_str(), 0755) != 0)
        return fail_with_errno();
    record_creation(resolved.host);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    if (enter("RemoveDirectoryW"))
        return fail_with(ERROR_ACCESS_DENIED);
    ResolvedPath resolved;
    if (!resolve_or_fail(path, resolved))
        return FALSE;
    if (resolved.components.empty())
        return fail_with(ERROR_ACCESS_DENIED);
    if (!resolved.exists)
        return fail_with(missing_error(resolved));
    if (!resolved.is_directory)
        return fail_with(ERROR_DIRECTORY);
    if (::rmdir(resolved.host.c_str()) != 0)
        return fail_with(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : error_from_errno(errno));
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    if (enter("GetFileAttributesW")) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    ResolvedPath resolved;
    if (!resolve_or_fail(path, resolved))
        return INVALID_FILE_ATTRIBUTES;
    struct stat info {};
    if (!resolved.exists || ::lstat(resolved.host.c_str(), &info) != 0) {
        SetLastError(missing_error(resolved));
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes_of(info, is_card(resolved));
}
