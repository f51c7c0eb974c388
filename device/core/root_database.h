// The one open connection of a process to one of the phone's databases (system/NAME), made on
// first use, dropped when the root changes; objects still using an old one keep it alive.
// Db is made from a sql::Connection; prepare(db) readies its tables and says whether it could.
#pragma once

#include "sql.h"
#include "state.h"

#include <memory>
#include <mutex>
#include <string>

namespace device::detail {

template<typename Db, typename Prepare>
std::shared_ptr<Db> root_database(char const* file_name, Prepare prepare)
{
    struct Cache {
        std::mutex lock;
        bool hooked { false };
        std::string root;
        std::shared_ptr<Db> db;
    };
    static Cache state;
    std::lock_guard guard(state.lock);
    if (!state.hooked) {
        state.hooked = true;
        on_root_change([] {
            std::lock_guard guard(state.lock);
            state.db.reset();
            state.root.clear();
        });
    }
    auto root = current_root();
    if (root.empty())
        return nullptr;
    if (state.db && state.root == root && !state.db->connection().stand_in())
        return state.db;
    state.db.reset();
    auto connection = sql::Connection::open(system_dir() + "/" + file_name);
    if (!connection)
        return nullptr;
    auto db = std::make_shared<Db>(std::move(connection));
    if (!prepare(*db))
        return nullptr;
    state.db = db;
    state.root = root;
    return db;
}

} // namespace device::detail
