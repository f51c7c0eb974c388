// Everything on an emulated phone as lines, for comparing the phone before and after: each file
// and folder of fs/ (a file with its size), each registry key and value (with its type and data
// in hex) and each persistent notification.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace test {

inline std::set<std::string> phone_snapshot(std::string const& root)
{
    namespace fs = std::filesystem;
    std::set<std::string> lines;
    for (auto const& entry : fs::recursive_directory_iterator(root + "/fs")) {
        auto path = fs::relative(entry.path(), root + "/fs").string();
        std::error_code ignored;
        if (entry.is_regular_file(ignored))
            lines.insert("file " + path + " " + std::to_string(entry.file_size(ignored)));
        else
            lines.insert((entry.is_symlink(ignored) ? "link " : "folder ") + path);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((root + "/system/registry.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return lines;
    }
    auto text = [](sqlite3_stmt* statement, int column) {
        auto const* bytes = static_cast<char16_t const*>(sqlite3_column_blob(statement, column));
        std::string out;
        for (int i = 0; i < sqlite3_column_bytes(statement, column) / 2; ++i)
            out += bytes[i] < 0x80 ? static_cast<char>(bytes[i]) : '?';
        return out;
    };
    std::map<sqlite3_int64, std::pair<sqlite3_int64, std::string>> keys;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, parent, name FROM reg_keys", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        keys[sqlite3_column_int64(statement, 0)] = { sqlite3_column_int64(statement, 1), text(statement, 2) };
    sqlite3_finalize(statement);
    auto key_path = [&keys](sqlite3_int64 id) {
        std::string path;
        for (auto it = keys.find(id); it != keys.end(); it = keys.find(it->second.first))
            path = path.empty() ? it->second.second : it->second.second + "\\" + path;
        return path;
    };
    for (auto const& [id, key] : keys)
        lines.insert("key " + key_path(id));
    sqlite3_prepare_v2(db, "SELECT key, name, type, data FROM reg_values", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string data;
        auto const* bytes = static_cast<unsigned char const*>(sqlite3_column_blob(statement, 3));
        for (int i = 0; i < sqlite3_column_bytes(statement, 3); ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
            data += hex;
        }
        lines.insert("value " + key_path(sqlite3_column_int64(statement, 0)) + "\\" + text(statement, 1) + " "
            + std::to_string(sqlite3_column_int64(statement, 2)) + ":" + data);
    }
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "SELECT name FROM reg_notifications", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        lines.insert("notification " + text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return lines;
}

// The lines of `after` that `before` lacks, then with "-" those that went.
inline std::set<std::string> snapshot_changes(std::set<std::string> const& before, std::set<std::string> const& after)
{
    std::set<std::string> changes;
    for (auto const& line : after) {
        if (!before.count(line))
            changes.insert(line);
    }
    for (auto const& line : before) {
        if (!after.count(line))
            changes.insert("-" + line);
    }
    return changes;
}

} // namespace test
