#include "phone_checks.h"

#include "../core/sql.h"

#include <device/control.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/statvfs.h>
#include <unistd.h>

namespace device::tool {
namespace {

// SQLite's own verdict on the file, read without writing anything: empty when it is sound, or
// when it cannot be opened to look (a full or read-only file system that cannot take the WAL's
// -shm file): that is no damage. The file alone is looked at only when no -wal holds part of it.
std::string integrity(std::string const& path)
{
    auto check = [&](const char* parameters, bool& opened) {
        sqlite3* db = nullptr;
        std::string problem;
        opened = false;
        int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        if (sqlite3_open_v2(sql::file_uri(path, parameters).c_str(), &db, flags, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            int result = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
            if (result == SQLITE_OK)
                result = sqlite3_step(statement);
            int primary = sqlite3_errcode(db) & 0xFF;
            if (result == SQLITE_ROW) {
                opened = true;
                auto const* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                if (!verdict || std::strcmp(verdict, "ok") != 0)
                    problem = verdict ? verdict : "no verdict";
            } else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
                opened = true;
                problem = sqlite3_errmsg(db);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return problem;
    };
    bool opened = false;
    auto problem = check("mode=ro", opened);
    if (!opened && sql::wal_is_empty(path))
        problem = check("immutable=1", opened);
    return problem;
}

std::string system_dir() { return device::root() + "/system"; }

// Below this much free space a write that failed is taken to have failed for the want of room:
// SQLite's WAL and its -shm file, and the installer's copies, need more than a few pages.
constexpr unsigned long long k_nearly_full = 1024 * 1024;

} // namespace

std::string missing_phone()
{
    auto root = device::root();
    if (root.empty())
        return "no device root: set DEVICE_ROOT";
    std::error_code error;
    namespace fs = std::filesystem;
    if (!fs::is_directory(root + "/fs", error) || !fs::is_regular_file(system_dir() + "/registry.db", error)
        || !fs::is_regular_file(system_dir() + "/device.conf", error))
        return "no phone at " + root + ": run `device init`";
    return {};
}

std::string database_problem(std::string const& name, bool writing, std::string const& otherwise)
{
    auto missing = missing_phone();
    if (!missing.empty())
        return missing;
    auto const folder = system_dir();
    auto const path = folder + "/" + name;
    if (::access(path.c_str(), F_OK) != 0) {
        // messages.db is made on first use, in system/.
        if (::access(folder.c_str(), W_OK) != 0)
            return name + " cannot be made: " + folder + ": " + std::strerror(errno);
        return otherwise;
    }
    if (::access(path.c_str(), R_OK) != 0)
        return name + " cannot be read: " + std::strerror(errno);
    auto damage = integrity(path);
    if (!damage.empty())
        return name + " is damaged: " + damage;
    if (writing) {
        if (::access(path.c_str(), W_OK) != 0)
            return name + " cannot be written: " + std::strerror(errno);
        if (::access(folder.c_str(), W_OK) != 0)
            return name + " cannot be written: " + folder + ": " + std::strerror(errno);
    }
    if (auto full = storage_full(); !full.empty())
        return full + ": " + name + " cannot be " + (writing ? "written" : "read");
    return otherwise;
}

std::string write_refused(std::string const& name)
{
    auto missing = missing_phone();
    if (!missing.empty())
        return missing;
    auto const folder = system_dir();
    auto const path = folder + "/" + name;
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return name + " cannot be written: " + std::strerror(errno);
    if (::access(folder.c_str(), W_OK) != 0)
        return name + " cannot be written: " + folder + ": " + std::strerror(errno);
    return {};
}

std::string storage_full()
{
    struct statvfs info {};
    if (::statvfs(system_dir().c_str(), &info) != 0)
        return {};
    auto free_bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    if (free_bytes >= k_nearly_full)
        return {};
    return "the phone's storage is full (" + std::to_string(free_bytes / 1024) + " KiB free)";
}

int failure(std::string const& message)
{
    std::fprintf(stderr, "device: %s\n", message.c_str());
    return 1;
}

} // namespace device::tool
