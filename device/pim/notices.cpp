#include "notices.h"

#include <mutex>
#include <unistd.h>

// The window core provides PostMessageW; until it is part of the build, notices reach only the
// observer.
#if __has_include(<device/window.h>)
#include <device/window.h>
#define PARVELA_DEVICE_HAS_WINDOWS 1
#endif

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
#ifdef PARVELA_DEVICE_HAS_WINDOWS
    PostMessageW(window, message, oid, 0);
#endif
}

void set_notice_observer(NoticeObserver function)
{
    auto& state = observer();
    std::lock_guard guard(state.lock);
    state.function = std::move(function);
}

} // namespace device::pim
