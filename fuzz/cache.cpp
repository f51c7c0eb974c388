// Arbitrary bytes as a chat cache file image: never a crash or an allocation beyond what the
// bytes can describe, false for a damaged image, and only valid chats from a good one.
#include <chat/chats/chat_cache.h>

#include "fuzz_device.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The log reads its switch from the registry: give it an emulated phone of its own.
    fuzz::make_device("cache");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > static_cast<size_t>(max_cache_file_size))
        return 0;
    ChatList chats;
    if (!load_cache(Blob(static_cast<int32_t>(size), data), chats))
        return 0;
    for (auto const& chat : chats) {
        if (chat->key.empty() || chat->messages.empty() || chat->unread < 0
            || static_cast<size_t>(chat->unread) > chat->messages.size())
            std::abort();
        for (auto const& message : chat->messages) {
            if (message.entry_id.is_empty() || message.folder < folder_inbox || message.folder >= folder_count)
                std::abort();
        }
    }
    return 0;
}
