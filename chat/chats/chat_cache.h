// The chat cache file: the chat list kept between runs, so that the list shows at start-up
// without reading every message from the store.
//
// Little-endian, no padding: the version (int32, 1), then one record per chat that has messages,
// in list order, up to the end of the file:
//   name, number        length-prefixed UTF-16 strings (write_wstring)
//   unread, count       int32 each; count >= 1 message records follow
//   per message         folder (int16, 0 to 3), id length (int16, 1 to 32767), the entry id's bytes
// Keys are recomputed from the numbers; labels, contact ids, drafts and contents are not kept.
#pragma once

#include <chat/chats/chat.h>

#include <foundation/memory/blob.h>

#include <cstdint>

// "%app_path%/cache".
extern char16_t const cache_file_path[];

// The largest cache file the reader accepts.
constexpr int32_t max_cache_file_size = 64 * 1024 * 1024;

// Rewrites the file from the chat list, or deletes it when the list is empty. The new file is
// written beside the old one and replaces it only once every byte is on the device; a save that
// fails leaves the previous file as it was. (The old file is moved aside to "cache.old" for the
// moment of the replacement, and back when the new one cannot be moved in.)
void save_cache(ChatList const& chats);

// Appends the chats of the file to the list. False, with a log line saying why, when the file is
// missing or any part of it is invalid; the chats appended before the fault stay in the list.
bool load_cache(ChatList& chats);

// The same over a file image already in memory; logs the failures but no success line.
bool load_cache(Blob const& image, ChatList& chats);
