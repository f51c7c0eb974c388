// The chat cache against the plain cost of its bytes (writing the same file image by the same
// replace-the-file protocol, and reading it, with the host's own file calls), and its load
// against the same records decoded by plain code.
#include "bench_device.h"
#include "compare.h"

#include <chat/chats/chat_cache.h>
#include <chat/contacts/phone_number.h>

#include <foundation/path/path_macros.h>

#include <device/control.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr int chat_count = 200;
constexpr int messages_per_chat = 50;

// The run's own phone with the program installed and a chat list of the usual size.
class CacheFixture {
public:
    CacheFixture()
    {
        m_cache = device::host_path(expand_path(cache_file_path));
        std::filesystem::create_directories(std::filesystem::path(m_cache).parent_path());
        m_reference = m_cache + ".reference";

        for (int c = 0; c < chat_count; ++c) {
            auto chat = std::make_unique<Chat>();
            chat->name = u"Contact " + std::u16string(1, static_cast<char16_t>(u'A' + c % 26));
            chat->number = u"+7912" + std::u16string(6, static_cast<char16_t>(u'0' + c % 10));
            chat->unread = c % 3;
            for (int m = 0; m < messages_per_chat; ++m) {
                std::string id = "sms-entry-" + std::to_string(1000000000 + c * messages_per_chat + m);
                ChatMessage message;
                message.folder = m % 2;
                message.entry_id = Blob(static_cast<int32_t>(id.size()), id.data());
                chat->messages.push_back(message);
            }
            m_chats.push_back(std::move(chat));
        }
        save_cache(m_chats);
        std::error_code error;
        auto const size = std::filesystem::file_size(m_cache, error);
        if (error || size == 0)
            std::abort();
        m_image.resize(size);
        int fd = ::open(m_cache.c_str(), O_RDONLY);
        if (fd < 0 || ::read(fd, m_image.data(), m_image.size()) != static_cast<ssize_t>(m_image.size()))
            std::abort();
        ::close(fd);
    }

    ChatList const& chats() const { return m_chats; }
    std::string const& image() const { return m_image; }
    std::string const& reference_path() const { return m_reference; }

private:
    bench::BenchPhone m_phone;
    std::string m_cache;
    std::string m_reference;
    std::string m_image;
    ChatList m_chats;
};

void save_ours(benchmark::State& state)
{
    CacheFixture const f;
    for (auto _ : state)
        save_cache(f.chats());
}

// The same safe protocol as save_cache, as a plain program writes it: the image into a new file
// beside the old one, closed (no fsync on either side: save_cache flushes its buffer to the file
// and does not sync), then moved over the old file in one rename.
void save_reference(benchmark::State& state)
{
    CacheFixture const f;
    std::string const aside = f.reference_path() + ".new";
    for (auto _ : state) {
        int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool written = fd >= 0 && ::write(fd, f.image().data(), f.image().size()) == static_cast<ssize_t>(f.image().size());
        if (fd >= 0)
            written = ::close(fd) == 0 && written;
        if (!written || ::rename(aside.c_str(), f.reference_path().c_str()) != 0) {
            ::unlink(aside.c_str());
            state.SkipWithError("cannot save the reference file");
        }
    }
}

// Freeing the loaded list is not part of a load: both sides drop it with the timer stopped.
void drop_untimed(benchmark::State& state, ChatList& chats)
{
    state.PauseTiming();
    chats.clear();
    state.ResumeTiming();
}

void load_ours(benchmark::State& state)
{
    CacheFixture const f;
    save_cache(f.chats());
    for (auto _ : state) {
        ChatList chats;
        if (!load_cache(chats))
            state.SkipWithError("load_cache failed");
        benchmark::DoNotOptimize(chats.data());
        drop_untimed(state, chats);
    }
}

void write_reference_file(CacheFixture const& f)
{
    int fd = ::open(f.reference_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, f.image().data(), f.image().size()) != static_cast<ssize_t>(f.image().size()))
        std::abort();
    ::close(fd);
}

void load_reference(benchmark::State& state)
{
    CacheFixture const f;
    write_reference_file(f);
    for (auto _ : state) {
        int fd = ::open(f.reference_path().c_str(), O_RDONLY);
        struct stat info {};
        ::fstat(fd, &info);
        std::string bytes(static_cast<size_t>(info.st_size), '\0');
        benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
        ::close(fd);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The cache file decoded by hand, the way a careful reader with no streams, no device and no
// log would: the same checks, the same chats and the same shared entry ids as load_cache.
class PlainDecoder {
public:
    explicit PlainDecoder(Blob const& image)
        : m_image(image)
        , m_bytes(image.data())
        , m_end(image.length())
    {
    }

    bool decode(ChatList& chats)
    {
        int version = 0;
        if (!take(4, version) || version != 1)
            return false;
        while (m_position < m_end) {
            auto chat = std::make_unique<Chat>();
            std::u16string stored_number;
            int unread = 0;
            int count = 0;
            if (!take_string(chat->name) || !take_string(stored_number))
                return false;
            chat->number = normalize_number(stored_number);
            chat->key = number_key(chat->number, chat->name);
            if (chat->key.empty() || !take(4, unread) || !take(4, count) || count < 1
                || count > (m_end - m_position) / 5)
                return false;
            chat->unread = unread;
            chat->messages.reserve(static_cast<size_t>(std::min(count, 4096)));
            for (int i = 0; i < count; ++i) {
                int folder = 0;
                int length = 0;
                if (!take(2, folder) || folder < 0 || folder > 3 || !take(2, length) || length < 1
                    || m_end - m_position < length)
                    return false;
                chat->messages.emplace_back(Blob::slice(m_image, m_position, length), folder);
                m_position += length;
            }
            chats.push_back(std::move(chat));
        }
        return true;
    }

private:
    // A little-endian integer of n bytes, sign-extended.
    bool take(int n, int& out)
    {
        if (m_end - m_position < n)
            return false;
        uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value |= static_cast<uint32_t>(m_bytes[m_position + i]) << (8 * i);
        if (n < 4 && (value >> (8 * n - 1)) & 1)
            value |= ~uint32_t(0) << (8 * n);
        out = static_cast<int>(value);
        m_position += n;
        return true;
    }

    // A length (one byte, or a marker -k and k bytes) and that many UTF-16LE units.
    bool take_string(std::u16string& out)
    {
        int marker = 0;
        if (!take(1, marker))
            return false;
        int length = marker;
        if (marker < 0 && (marker < -4 || !take(-marker, length)))
            return false;
        if (length < 0 || (m_end - m_position) / 2 < length)
            return false;
        out.resize(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            out[i] = static_cast<char16_t>(m_bytes[m_position + 2 * i] | m_bytes[m_position + 2 * i + 1] << 8);
        m_position += 2 * length;
        return true;
    }

    Blob const& m_image;
    uint8_t const* m_bytes;
    int m_end;
    int m_position { 0 };
};

bool same_chats(ChatList const& a, ChatList const& b)
{
    auto same_message = [](ChatMessage const& x, ChatMessage const& y) {
        return x.folder == y.folder && x.entry_id == y.entry_id;
    };
    auto same_chat = [&](std::unique_ptr<Chat> const& x, std::unique_ptr<Chat> const& y) {
        return x->name == y->name && x->number == y->number && x->key == y->key && x->unread == y->unread
            && std::equal(x->messages.begin(), x->messages.end(), y->messages.begin(), y->messages.end(), same_message);
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_chat);
}

// The file read and decoded by plain code into `chats`.
bool plain_load(std::string const& path, ChatList& chats)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat info {};
    bool read_all = ::fstat(fd, &info) == 0;
    Blob image(static_cast<int32_t>(info.st_size));
    read_all = read_all && ::read(fd, image.writable_data(), image.length()) == image.length();
    ::close(fd);
    return read_all && PlainDecoder(image).decode(chats);
}

void load_decode_reference(benchmark::State& state)
{
    CacheFixture const f;
    write_reference_file(f);
    {
        // The comparison means something only when both sides build the same list.
        ChatList plain;
        ChatList loaded;
        save_cache(f.chats());
        if (!plain_load(f.reference_path(), plain) || !load_cache(loaded) || !same_chats(plain, loaded)
            || plain.size() != f.chats().size())
            std::abort();
    }
    for (auto _ : state) {
        ChatList chats;
        if (!plain_load(f.reference_path(), chats))
            state.SkipWithError("plain load failed");
        benchmark::DoNotOptimize(chats.data());
        drop_untimed(state, chats);
    }
}

static bench::Comparison save_comparison("cache_save", save_ours, save_reference);
// Against the bare cost of the bytes, and against the same whole job done by plain code.
static bench::Comparison load_comparison("cache_load", load_ours, load_reference);
static bench::Comparison load_decode_comparison("cache_load_decode", load_ours, load_decode_reference);

} // namespace
