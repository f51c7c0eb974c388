// The device's MAPI objects, made by each other: the session opens stores, a store opens its
// folders and messages, a folder creates messages.
#pragma once

#include "message_db.h"

#include <device/mapi.h>

#include <memory>

namespace device::mapi {

IMsgStore* make_store(std::shared_ptr<MessageDb> db, StoreRecord store);
IMAPIFolder* make_folder(std::shared_ptr<MessageDb> db, FolderRecord folder);
IMessage* make_message(std::shared_ptr<MessageDb> db, MessageRecord message);
// The interface ids a message answers besides IID_IUnknown.
bool message_implements(REFIID iid);

// Sets "Count" under HKEY_CURRENT_USER\System\State\Messages\SMS\Unread to the number of unread
// messages in the SMS store's inbox, when it differs. Called after every change of that inbox.
// S_OK, or MAPI_E_CALL_FAILED with Count untouched when the inbox cannot be counted or the
// registry cannot be written. The store's change stands either way: the count is the shell's,
// and the next opening of the store counts again.
HRESULT publish_unread_count(MessageDb& db);

// The recount when a process opens the store: a change whose count was never published (the
// process was killed between the two) leaves no stale Count. A phone that has no Count yet and
// nothing unread is left without one.
void recount_unread_on_open(MessageDb& db);

} // namespace device::mapi
