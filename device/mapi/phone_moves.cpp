// The phone's Messages program moving a message between the SMS store's folders.
#include "entry_id.h"
#include "message_db.h"
#include "objects.h"

#include <device/mapi_control.h>

namespace device {

bool move_sms(EntryIdBytes const& entry_id, std::string const& folder)
{
    using namespace device::mapi;
    auto role = folder_role_from_name(folder);
    auto ref = parse_entry_id(entry_id.data(), entry_id.size());
    if (!role || *role == FolderRole::root || !ref || ref->kind != EntryKind::message)
        return false;
    auto db = MessageDb::current();
    if (!db)
        return false;
    auto store = db->sms_store();
    auto message = db->message(ref->id);
    if (!store || !message || db->folder_store(message->folder) != store->id)
        return false;
    auto target = db->folder_id(store->id, *role);
    if (!target)
        return false;
    if (*target == message->folder)
        return true;
    if (!db->move_message(ref->id, *target, {}))
        return false;
    // The move is made; a count that cannot be published is counted again later.
    auto inbox = db->sms_inbox();
    if (inbox && (*inbox == message->folder || *inbox == *target))
        publish_unread_count(*db);
    return true;
}

} // namespace device
