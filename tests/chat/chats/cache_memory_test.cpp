// What a cache load costs in memory, counted by the allocations it makes: the file is outside
// input, and a file of small records must not cost many times its size.
#include <chat/chats/chat_cache.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<bool> g_counting { false };
std::atomic<std::size_t> g_allocated { 0 };

void* counted_allocation(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocated.fetch_add(size, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

} // namespace

// Every allocation of this test program goes through here; only a measured stretch counts.
void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    try {
        return counted_allocation(size);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::nothrow_t const& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::nothrow_t const&) noexcept { std::free(block); }
void operator delete[](void* block, std::nothrow_t const&) noexcept { std::free(block); }

namespace {

void put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// `chats` chats of `messages` sent messages each, with ids of `id_length` bytes (distinct within
// a chat; the same ids in every chat, as an outgoing message to all of them would be).
Blob cache_image(int chats, int messages, int id_length)
{
    std::string image;
    put(image, 1, 4);
    for (int c = 0; c < chats; ++c) {
        std::string const number = std::to_string(1000000 + c);
        put(image, 0, 1);
        put(image, static_cast<std::uint32_t>(number.size()), 1);
        for (char digit : number)
            put(image, static_cast<unsigned char>(digit), 2);
        put(image, 0, 4);
        put(image, static_cast<std::uint32_t>(messages), 4);
        for (int m = 0; m < messages; ++m) {
            put(image, folder_sent, 2);
            put(image, static_cast<std::uint32_t>(id_length), 2);
            std::string id(static_cast<std::size_t>(id_length), '\0');
            for (int i = 0; i < id_length && i < 4; ++i)
                id[static_cast<std::size_t>(id_length - 1 - i)] = static_cast<char>(m >> (8 * i));
            image += id;
        }
    }
    return Blob(static_cast<std::int32_t>(image.size()), image.data());
}

TEST(CacheMemory, ALoadCostsAFewTimesTheFile)
{
    struct Case {
        char const* what;
        int chats, messages, id_length;
        double most; // allocated bytes per byte of the file
    };
    Case const cases[] = {
        { "ids of the phone's size", 200, 50, 13, 4.0 },
        { "the smallest records there are", 300, 256, 1, 9.0 },
    };
    for (auto const& c : cases) {
        Blob const image = cache_image(c.chats, c.messages, c.id_length);
        ChatList chats;
        g_allocated = 0;
        g_counting = true;
        bool const loaded = load_cache(image, chats);
        g_counting = false;
        ASSERT_TRUE(loaded) << c.what;
        ASSERT_EQ(chats.size(), static_cast<std::size_t>(c.chats)) << c.what;
        double const ratio = static_cast<double>(g_allocated.load()) / image.length();
        EXPECT_LE(ratio, c.most) << c.what << ": " << g_allocated.load() << " bytes for a file of " << image.length();
    }
}

} // namespace
