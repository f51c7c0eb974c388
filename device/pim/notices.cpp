#include "notices.h"

#include <device/window.h>

#include <mutex>
#include <unistd.h>

namespace device::pim {
namespace {

struct Observer {
    std::mutex lock;
    NoticeObserver function;
};

Observer& observer()
{
    static Observer instance;
    return instance;
}

} // namespace

UINT notice_message(Change change, bool local)
{
    UINT base = local ? PIM_ITEM_CREATED_LOCAL : PIM_ITEM_CREATED_REMOTE;
    switch (change) {
    case Change::created:
        return base;
    case Change::deleted:
        return base + 1;
    case Change::changed:
        return base + 2;
    }
    return base;
}

void post_change_notices(ContactsDb& db, Change change, CEOID oid)
{
    auto self = static_cast<std::int64_t>(::getpid());
    for (auto const& window : db.notice_windows()) {
        bool local = window.pid == self;
        ULONG wanted = local ? PIMFOLDERNOTIFICATION_LOCAL : PIMFOLDERNOTIFICATION_REMOTE;
        if (!(window.flags & wanted) || window.window == 0)
            continue;
        deliver_notice(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window.window)), notice_message(change, local),
            oid);
    }
}

void deliver_notice(HWND window, UINT message, WPARAM oid)
{
    {
        auto& state = observer();
        std::lock_guard guard(state.lock);
        if (state.function)
            state.function(window, message, oid);
    }
    // A window that is gone, or whose process ended, loses its notice; the change stands.
    PostMessageW(window, message, oid, 0);
}

void set_notice_observer(NoticeObserver function)
{
    auto& state = observer();
    std::lock_guard guard(state.lock);
    state.function = std::move(function);
}

} // namespace device::pim
