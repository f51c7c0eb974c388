#include "phone_checks.h"

#include "../core/sql.h"

#include <device/control.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace device::tool {
namespace {

// SQLite's own verdict on the file, read without writing anything: empty when it is sound.
std::string integrity(std::string const& path)
{
    sqlite3* db = nullptr;
    std::string problem;
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(sql::file_uri(path, "immutable=1").c_str(), &db, flags, nullptr) != SQLITE_OK) {
        problem = sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
            problem = sqlite3_errmsg(db);
        } else if (sqlite3_step(check) != SQLITE_ROW) {
            problem = sqlite3_errmsg(db);
        } else {
            auto const* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (!verdict || std::strcmp(verdict, "ok") != 0)
                problem = verdict ? verdict : "no verdict";
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return problem;
}

std::string system_dir() { return device::root() + "/system"; }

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
    return otherwise;
}

int failure(std::string const& message)
{
    std::fprintf(stderr, "device: %s\n", message.c_str());
    return 1;
}

} // namespace device::tool
