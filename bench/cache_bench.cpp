// The chat cache against the plain cost of its bytes: writing and reading the same file image
// with the host's own file calls.
#include "compare.h"

#include <chat/store/chat_cache.h>

#include <foundation/path/path_macros.h>

#include <device/control.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr int chat_count = 200;
constexpr int messages_per_chat = 50;

// An emulated phone with the program installed and a chat list of the usual size.
class CacheFixture {
public:
    CacheFixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "parvela-bench-cache-XXXXXX").string();
        if (!mkdtemp(pattern.data()) || !device::init_root(pattern))
            std::abort();
        m_root = pattern;
        device::set_root(m_root);
        device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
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

    ~CacheFixture()
    {
        device::set_root({});
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    ChatList const& chats() const { return m_chats; }
    std::string const& image() const { return m_image; }
    std::string const& reference_path() const { return m_reference; }

private:
    std::string m_root;
    std::string m_cache;
    std::string m_reference;
    std::string m_image;
    ChatList m_chats;
};

CacheFixture& fixture()
{
    static CacheFixture instance;
    return instance;
}

void save_ours(benchmark::State& state)
{
    CacheFixture& f = fixture();
    for (auto _ : state)
        save_cache(f.chats());
}

void save_reference(benchmark::State& state)
{
    CacheFixture& f = fixture();
    for (auto _ : state) {
        int fd = ::open(f.reference_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, f.image().data(), f.image().size()));
        ::close(fd);
    }
}

void load_ours(benchmark::State& state)
{
    CacheFixture& f = fixture();
    save_cache(f.chats());
    for (auto _ : state) {
        ChatList chats;
        if (!load_cache(chats))
            state.SkipWithError("load_cache failed");
        benchmark::DoNotOptimize(chats.data());
    }
}

void load_reference(benchmark::State& state)
{
    CacheFixture& f = fixture();
    {
        int fd = ::open(f.reference_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, f.image().data(), f.image().size()));
        ::close(fd);
    }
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

static bench::Comparison save_comparison("cache_save", save_ours, save_reference);
static bench::Comparison load_comparison("cache_load", load_ours, load_reference);

} // namespace
