// Marking a whole chat read, as opening it or a message arriving in the open chat does.
#pragma once

class ChatStore;
struct Chat;

// Every message of the chat read in the SMS store, in list order (the store writes only those
// that change), its own copy of the flags with them, and its unread count 0.
void mark_chat_read(ChatStore& store, Chat& chat);
