#include <chat/chats/chat_cache.h>
#include <chat/contacts/phone_number.h>

#include "support/test_device.h"

#include <foundation/log/log.h>
#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Cache file images built byte by byte from the file format, independent of the writer.
class Image {
public:
    Image& i32(int32_t value) { return le(static_cast<uint32_t>(value), 4); }
    Image& i16(int32_t value) { return le(static_cast<uint32_t>(value), 2); }
    Image& byte(uint8_t value)
    {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    Image& raw(std::string const& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    // Length below 128 in one byte, else 0xFE and two bytes (enough for these tests).
    Image& text(std::u16string const& value)
    {
        if (value.size() < 128)
            byte(static_cast<uint8_t>(value.size()));
        else
            byte(0xFE).i16(static_cast<int32_t>(value.size()));
        for (char16_t unit : value)
            i16(unit);
        return *this;
    }
    Image& chat_head(std::u16string const& name, std::u16string const& number, int32_t unread, int32_t count)
    {
        return text(name).text(number).i32(unread).i32(count);
    }
    Image& message(int32_t folder, std::string const& id) { return i16(folder).i16(static_cast<int32_t>(id.size())).raw(id); }

    std::string const& bytes() const { return m_bytes; }

private:
    Image& le(uint32_t value, int n)
    {
        for (int i = 0; i < n; ++i)
            m_bytes.push_back(static_cast<char>(value >> (8 * i)));
        return *this;
    }

    std::string m_bytes;
};

Blob blob_of(std::string const& bytes) { return Blob(static_cast<int32_t>(bytes.size()), bytes.data()); }
std::string bytes_of(Blob const& blob) { return std::string(reinterpret_cast<char const*>(blob.data()), blob.length()); }

std::string read_host_file(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_host_file(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct MessageSpec {
    int32_t folder;
    std::string id;
};

std::unique_ptr<Chat> make_chat(std::u16string name, std::u16string number, int32_t unread, std::vector<MessageSpec> messages)
{
    auto chat = std::make_unique<Chat>();
    chat->name = std::move(name);
    chat->number = std::move(number);
    chat->unread = unread;
    chat->label = u"mobile";
    chat->contact_id = 7;
    chat->draft = u"not kept";
    for (auto const& wanted : messages) {
        ChatMessage message;
        message.folder = wanted.folder;
        message.entry_id = blob_of(wanted.id);
        message.edit_contents().body = u"not kept";
        chat->messages.push_back(message);
    }
    return chat;
}

std::string numbered_id(int i) { return "entry-id-" + std::to_string(1000000 + i) + "-xx"; }

class CacheFileTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
        std::filesystem::create_directories(device.host(expand_path(u"%app_path%")));
        // The log writer outlives every device root: let it see the switch off in this root
        // first, so that switching on opens a new file here.
        get_log();
        ASSERT_TRUE(reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 1));
        get_log();
    }

    std::string cache_path() const { return device.host(expand_path(cache_file_path)); }
    std::string new_cache_path() const { return device.host(expand_path(u"%app_path%/cache.new")); }
    std::string cache_bytes() const { return read_host_file(cache_path()); }
    void write_cache(std::string const& bytes) const { write_host_file(cache_path(), bytes); }

    // The log as ASCII (UTF-16LE without the mark; other units as '?').
    std::string log_text() const
    {
        std::string const raw = read_host_file(device.host(u"\\Temp\\" + expand_path(u"%app_name%.txt")));
        std::string text;
        for (size_t i = 2; i + 1 < raw.size(); i += 2) {
            unsigned const unit = static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8;
            text.push_back(unit < 128 ? static_cast<char>(unit) : '?');
        }
        return text;
    }
    // What was logged since the previous call.
    std::string new_log()
    {
        std::string const text = log_text();
        std::string const fresh = text.substr(std::min(m_log_seen, text.size()));
        m_log_seen = text.size();
        return fresh;
    }

private:
    size_t m_log_seen { 0 };
};

TEST_F(CacheFileTest, ReadsAFileBuiltFromTheFormat)
{
    std::u16string const long_name(130, u'\x0416'); // takes the three-byte length prefix
    std::string const long_id(300, '\xA5');
    Image image;
    image.i32(1)
        .chat_head(u"Anna", u"+7 912 345-67-89", 2, 2)
        .message(0, "\x01\x02\x03")
        .message(3, long_id)
        .chat_head(long_name, u"", 0, 1)
        .message(1, "z");
    write_cache(image.bytes());

    ChatList chats;
    ASSERT_TRUE(load_cache(chats));
    ASSERT_EQ(chats.size(), 2u);

    Chat const& anna = *chats[0];
    EXPECT_EQ(anna.name, u"Anna");
    EXPECT_EQ(anna.number, u"+79123456789");
    EXPECT_EQ(anna.key, u"9123456789");
    EXPECT_EQ(anna.unread, 2);
    EXPECT_EQ(anna.contact_id, -1);
    EXPECT_TRUE(anna.label.empty() && anna.draft.empty());
    ASSERT_EQ(anna.messages.size(), 2u);
    EXPECT_EQ(anna.messages[0].folder, folder_inbox);
    EXPECT_EQ(bytes_of(anna.messages[0].entry_id), "\x01\x02\x03");
    EXPECT_EQ(anna.messages[1].folder, folder_outbox);
    EXPECT_EQ(bytes_of(anna.messages[1].entry_id), long_id);
    EXPECT_FALSE(is_loaded(anna.messages[0]));

    Chat const& service = *chats[1];
    EXPECT_EQ(service.name, long_name);
    EXPECT_EQ(service.number, u"");
    EXPECT_EQ(service.key, long_name); // no number: keyed by the name
    ASSERT_EQ(service.messages.size(), 1u);
    EXPECT_EQ(service.messages[0].folder, folder_sent);

    EXPECT_NE(new_log().find("load_cache success:2 chats time:"), std::string::npos);
}

TEST_F(CacheFileTest, WriterProducesTheFormatExactly)
{
    std::u16string const long_number(200, u'5');
    ChatList chats;
    chats.push_back(make_chat(u"Anna", u"+79123456789", 1, { { 0, "ab" }, { 1, "xyz" } }));
    chats.push_back(make_chat(u"Nobody", u"111", 4, {})); // no messages: not written
    chats.push_back(make_chat(u"", long_number, -3, { { 3, "q" } }));
    save_cache(chats);

    Image expected;
    expected.i32(1)
        .chat_head(u"Anna", u"+79123456789", 1, 2)
        .message(0, "ab")
        .message(1, "xyz")
        .chat_head(u"", long_number, -3, 1)
        .message(3, "q");
    EXPECT_EQ(cache_bytes(), expected.bytes());
    EXPECT_FALSE(std::filesystem::exists(new_cache_path()));
    EXPECT_EQ(new_log(), "save_cache:3 chats\nsave_cache success:3 chats\n");
}

TEST_F(CacheFileTest, EmptyListDeletesTheFile)
{
    ChatList chats;
    chats.push_back(make_chat(u"Anna", u"123", 0, { { 0, "a" } }));
    save_cache(chats);
    ASSERT_TRUE(std::filesystem::exists(cache_path()));
    new_log();

    save_cache({});
    EXPECT_FALSE(std::filesystem::exists(cache_path()));
    EXPECT_EQ(new_log(), "save_cache:0 chats\n");
}

TEST_F(CacheFileTest, ChatsWithoutMessagesLeaveAnEmptyList)
{
    ChatList chats;
    chats.push_back(make_chat(u"Anna", u"123", 5, {}));
    save_cache(chats);
    EXPECT_EQ(cache_bytes(), Image().i32(1).bytes());
    EXPECT_EQ(new_log(), "save_cache:1 chats\nsave_cache success:1 chats\n");

    ChatList loaded;
    EXPECT_TRUE(load_cache(loaded));
    EXPECT_TRUE(loaded.empty());
}

void expect_same_chats(ChatList const& saved, ChatList const& loaded)
{
    ASSERT_EQ(saved.size(), loaded.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        Chat const& a = *saved[i];
        Chat const& b = *loaded[i];
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.number, b.number) << i;
        EXPECT_EQ(a.key, b.key) << i;
        EXPECT_EQ(a.unread, b.unread) << i;
        EXPECT_TRUE(b.label.empty() && b.draft.empty()) << i;
        EXPECT_EQ(b.contact_id, -1) << i;
        ASSERT_EQ(a.messages.size(), b.messages.size()) << i;
        for (size_t j = 0; j < a.messages.size(); ++j) {
            EXPECT_EQ(a.messages[j].folder, b.messages[j].folder) << i << "/" << j;
            EXPECT_EQ(a.messages[j].entry_id, b.messages[j].entry_id) << i << "/" << j;
            EXPECT_TRUE(b.messages[j].contents().body.empty()) << i << "/" << j;
        }
    }
}

TEST_F(CacheFileTest, SaveAndLoadGiveTheSameChats)
{
    ChatList chats;
    chats.push_back(make_chat(u"Anna", u"+79123456789", 2, { { 0, "a1" }, { 1, "a2" }, { 2, "a3" } }));
    chats.push_back(make_chat(u"Operator", u"", 0, { { 0, "o1" } }));
    chats.push_back(make_chat(u"", u"0123456", 1, { { 3, "x" } }));
    for (auto& chat : chats)
        chat->key = number_key(chat->number, chat->name);
    // The second save replaces the first; neither leaves a file beside the cache.
    save_cache(chats);
    save_cache(chats);
    EXPECT_FALSE(std::filesystem::exists(new_cache_path()));
    EXPECT_FALSE(std::filesystem::exists(cache_path() + ".old"));

    ChatList loaded;
    ASSERT_TRUE(load_cache(loaded));
    expect_same_chats(chats, loaded);
}

// More messages than the old reader's limit of 20000: such a chat must not cost the whole cache.
TEST_F(CacheFileTest, LargeChatRoundTrips)
{
    std::vector<MessageSpec> messages;
    for (int i = 0; i < 25000; ++i)
        messages.push_back({ i % 4, numbered_id(i) });
    ChatList chats;
    chats.push_back(make_chat(u"Big", u"+79123456789", 25000, messages));
    chats.push_back(make_chat(u"Small", u"555", 0, { { 1, "s" } }));
    for (auto& chat : chats)
        chat->key = number_key(chat->number, chat->name);
    save_cache(chats);
    EXPECT_NE(new_log().find("save_cache success:2 chats"), std::string::npos);

    ChatList loaded;
    ASSERT_TRUE(load_cache(loaded));
    expect_same_chats(chats, loaded);
}

TEST_F(CacheFileTest, EachDamageFailsWithItsLine)
{
    std::string const good_chat = Image().chat_head(u"Anna", u"123", 0, 1).message(0, "id").bytes();
    struct Case {
        char const* what;
        std::string bytes;
        std::string line;
    };
    Case const cases[] = {
        { "empty file", "", "load_cache3 0\n" },
        { "short version", "\x01\x00\x00", "load_cache3 0\n" },
        { "version 2", Image().i32(2).bytes(), "load_cache3 2\n" },
        { "name cut short", Image().i32(1).byte(5).i16('A').bytes(), "load_cache4\n" },
        { "name longer than the file", Image().i32(1).raw("\xFC\xFF\xFF\xFF\x7F").i16('A').bytes(), "load_cache4\n" },
        { "number missing", Image().i32(1).text(u"Anna").bytes(), "load_cache5\n" },
        { "no name, no number", Image().i32(1).chat_head(u"", u"", 0, 1).message(0, "id").bytes(), "load_cache6  \n" },
        { "no name, number without digits", Image().i32(1).chat_head(u"", u"n/a", 0, 1).message(0, "id").bytes(),
            "load_cache6  \n" },
        { "unread cut short", Image().i32(1).text(u"Anna").text(u"123").i16(0).bytes(), "load_cache7\n" },
        { "count missing", Image().i32(1).text(u"Anna").text(u"123").i32(0).bytes(), "load_cache8 0\n" },
        { "count 0", Image().i32(1).chat_head(u"Anna", u"123", 0, 0).bytes(), "load_cache8 0\n" },
        { "count negative", Image().i32(1).chat_head(u"Anna", u"123", 0, -1).message(0, "id").bytes(),
            "load_cache8 -1\n" },
        { "count beyond the file", Image().i32(1).chat_head(u"Anna", u"123", 0, 0x7FFFFFFF).message(0, "id").bytes(),
            "load_cache8 2147483647\n" },
        { "folder 4", Image().i32(1).chat_head(u"Anna", u"123", 0, 1).message(4, "id").bytes(), "load_cache9 4\n" },
        { "folder -1", Image().i32(1).chat_head(u"Anna", u"123", 0, 1).message(-1, "id").bytes(), "load_cache9 -1\n" },
        { "folder cut short", Image().i32(1).chat_head(u"Anna", u"123", 0, 2).message(0, "long-id").byte(0).bytes(),
            "load_cache9 0\n" },
        { "id length 0", Image().i32(1).chat_head(u"Anna", u"123", 0, 1).i16(0).i16(0).raw("xx").bytes(),
            "load_cache10 0\n" },
        { "id length negative", Image().i32(1).chat_head(u"Anna", u"123", 0, 1).i16(0).i16(-5).raw("xx").bytes(),
            "load_cache10 -5\n" },
        { "id beyond the file", Image().i32(1).chat_head(u"Anna", u"123", 0, 1).i16(0).i16(0x7FFF).raw("abc").bytes(),
            "load_cache11\n" },
        { "bad chat after a good one", Image().i32(1).raw(good_chat).chat_head(u"Bo", u"456", 0, 1).message(9, "b").bytes(),
            "load_cache9 9\n" },
    };
    for (auto const& c : cases) {
        write_cache(c.bytes);
        new_log();
        ChatList chats;
        EXPECT_FALSE(load_cache(chats)) << c.what;
        EXPECT_EQ(new_log(), c.line) << c.what;
    }
}

// The counts come from outside: an unread count is held to 0 .. the chat's messages, so that
// the next new message cannot overflow it and the registry never gets a negative total.
TEST_F(CacheFileTest, UnreadIsHeldToTheChatsMessages)
{
    struct Case {
        int32_t stored;
        int32_t count;
        int32_t read;
    };
    Case const cases[] = { { 2147483647, 2, 2 }, { -1000, 1, 0 }, { -2147483647 - 1, 3, 0 }, { 3, 3, 3 },
        { 4, 3, 3 }, { 0, 1, 0 } };
    for (auto const& c : cases) {
        Image image;
        image.i32(1).chat_head(u"Anna", u"123", c.stored, c.count);
        for (int32_t i = 0; i < c.count; ++i)
            image.message(0, "id" + std::to_string(i));
        write_cache(image.bytes());
        ChatList chats;
        ASSERT_TRUE(load_cache(chats)) << c.stored;
        EXPECT_EQ(chats[0]->unread, c.read) << c.stored;
    }
}

// An inbox message is held once: its unread state would count twice. An outgoing message to
// several people is in each of their chats, and twice in one chat for two numbers of one person.
TEST_F(CacheFileTest, AnInboxIdHeldTwiceIsRefused)
{
    struct Case {
        char const* what;
        std::string bytes;
        bool loads;
    };
    Case const cases[] = {
        { "inbox id in two chats",
            Image().i32(1).chat_head(u"A", u"111", 1, 1).message(0, "id").chat_head(u"B", u"222", 1, 1).message(0, "id").bytes(),
            false },
        { "inbox and sent under one id",
            Image().i32(1).chat_head(u"A", u"111", 0, 1).message(1, "id").chat_head(u"B", u"222", 1, 1).message(0, "id").bytes(),
            false },
        { "one chat holding an inbox id twice",
            Image().i32(1).chat_head(u"A", u"111", 2, 3).message(0, "id").message(1, "x").message(0, "id").bytes(), false },
        { "a sent message to two people",
            Image().i32(1).chat_head(u"A", u"111", 0, 1).message(1, "id").chat_head(u"B", u"222", 0, 1).message(1, "id").bytes(),
            true },
        { "a sent message to two numbers of one person",
            Image().i32(1).chat_head(u"A", u"111", 0, 2).message(1, "id").message(1, "id").bytes(), true },
        { "same bytes, other lengths", Image().i32(1).chat_head(u"A", u"111", 0, 2).message(0, "id").message(0, "idd").bytes(),
            true },
    };
    for (auto const& c : cases) {
        write_cache(c.bytes);
        new_log();
        ChatList chats;
        EXPECT_EQ(load_cache(chats), c.loads) << c.what;
        EXPECT_EQ(new_log().find("load_cache12\n") != std::string::npos, !c.loads) << c.what;
    }
}

TEST_F(CacheFileTest, ChatsBeforeTheDamageStayInTheList)
{
    write_cache(Image().i32(1).chat_head(u"Anna", u"123", 1, 1).message(2, "id").chat_head(u"Bo", u"456", 0, 1).bytes());
    ChatList chats;
    EXPECT_FALSE(load_cache(chats));
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]->name, u"Anna");
    EXPECT_EQ(chats[0]->unread, 1);
}

TEST_F(CacheFileTest, VersionOnlyFileIsAnEmptyList)
{
    write_cache(Image().i32(1).bytes());
    ChatList chats;
    EXPECT_TRUE(load_cache(chats));
    EXPECT_TRUE(chats.empty());
    EXPECT_NE(new_log().find("load_cache success:0 chats time:"), std::string::npos);
}

TEST_F(CacheFileTest, FileThatCannotBeReadFails)
{
    ChatList chats;
    EXPECT_FALSE(load_cache(chats));
    EXPECT_EQ(new_log(), "load_cache1\n");

    std::string const bytes = Image().i32(1).chat_head(u"Anna", u"123", 0, 1).message(0, "id").bytes();
    write_cache(bytes);
    device::fail("ReadFile", 1);
    EXPECT_FALSE(load_cache(chats));
    EXPECT_EQ(new_log(), "load_cache2 " + std::to_string(bytes.size()) + "\n");

    // Larger than any real cache: refused before anything is read or allocated.
    std::filesystem::resize_file(cache_path(), max_cache_file_size + 1);
    EXPECT_FALSE(load_cache(chats));
    EXPECT_EQ(new_log(), "load_cache2 " + std::to_string(max_cache_file_size + 1) + "\n");
    EXPECT_TRUE(chats.empty());
}

TEST_F(CacheFileTest, FailedSaveKeepsThePreviousCache)
{
    ChatList previous;
    previous.push_back(make_chat(u"Anna", u"123", 1, { { 0, "old" } }));
    save_cache(previous);
    std::string const kept = cache_bytes();

    // Every insertion of a log line is a write of its own; count them for the first line of a
    // save, so that the failures armed below hit the cache file and not the log.
    device::reset_call_counts();
    get_log() << u"save_cache:" << 1 << u" chats\n";
    int const log_writes = static_cast<int>(device::call_count("WriteFile"));
    ASSERT_GT(log_writes, 0);

    std::vector<MessageSpec> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back({ 1, numbered_id(i) });
    ChatList small;
    small.push_back(make_chat(u"Bo", u"456", 0, { { 1, "new" } }));
    ChatList large;
    large.push_back(make_chat(u"Bo", u"456", 0, many));

    struct Case {
        char const* what;
        ChatList const& chats;
        char const* call;
        int count;
        int after;
    };
    Case const cases[] = {
        { "the buffered tail is not written", small, "WriteFile", log_writes + 1, 0 },
        { "a full buffer is not written", large, "WriteFile", log_writes + 1, 0 },
        { "the new file cannot be made", small, "CreateFileW", 1, 0 },
        { "the old file cannot be moved aside", small, "MoveFileW", 1, 0 },
        { "the new file cannot be moved in", small, "MoveFileW", 1, 1 },
    };
    for (auto const& c : cases) {
        save_cache(previous);
        new_log();
        device::fail(c.call, c.count, c.after);
        save_cache(c.chats);
        device::clear_failures();
        EXPECT_EQ(new_log().find("save_cache success"), std::string::npos) << c.what;
        EXPECT_FALSE(std::filesystem::exists(new_cache_path())) << c.what;
        EXPECT_FALSE(std::filesystem::exists(cache_path() + ".old")) << c.what;
        EXPECT_EQ(cache_bytes(), kept) << c.what;
    }
}

TEST_F(CacheFileTest, AnOldFileLeftAsideByAnEarlierSaveGoes)
{
    ChatList chats;
    chats.push_back(make_chat(u"Anna", u"123", 1, { { 0, "old" } }));
    save_cache(chats);
    write_host_file(cache_path() + ".old", "left by a save that ended half-way");
    chats.push_back(make_chat(u"Bo", u"456", 0, { { 1, "new" } }));
    new_log();
    save_cache(chats);
    EXPECT_NE(new_log().find("save_cache success:2 chats\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(cache_path() + ".old"));
    ChatList loaded;
    ASSERT_TRUE(load_cache(loaded));
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(CacheFileTest, LoadFromMemoryNeedsNoFile)
{
    ChatList chats;
    EXPECT_TRUE(load_cache(blob_of(Image().i32(1).chat_head(u"Anna", u"123", 0, 1).message(0, "id").bytes()), chats));
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]->key, u"123");
    EXPECT_FALSE(load_cache(Blob(), chats));
}

} // namespace
