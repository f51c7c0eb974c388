/*
 * Zeroes the chat's count, then flags each message in the SMS store and in its loaded contents.
 */
#include "chat_read.h"

#include <chat/chats/chat_store.h>

void mark_chat_read(ChatStore& store, Chat& chat)
{
    chat.unread = 0;
    for (ChatMessage& message : chat.messages) {
        store.sms_store().set_sms_read(message.entry_id, true);
        // Messages not loaded have no contents to edit here.
        if (is_loaded(message))
            message.edit_contents().flags |= message_flag_read;
    }
}
