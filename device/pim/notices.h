// Change notices: a change of a contact is posted to every logged-on window, of any process, whose
// folder asked for it (PIMPR_FOLDERNOTIFICATIONS). Internal to device/.
#pragma once

#include "contacts_db.h"

#include <functional>

namespace device::pim {

// The message of a change: this process's (LOCAL) or another's (REMOTE) notice.
UINT notice_message(Change change, bool local);

// Posts the notice of a change made by this process to each window that asked for it.
void post_change_notices(ContactsDb& db, Change change, CEOID oid);

// The one place a notice leaves POOM: PostMessageW to the window (never a send).
void deliver_notice(HWND window, UINT message, WPARAM oid);

// Tests watch every delivery through this (before it is posted); an empty function stops watching.
using NoticeObserver = std::function<void(HWND window, UINT message, WPARAM oid)>;
void set_notice_observer(NoticeObserver observer);

} // namespace device::pim
