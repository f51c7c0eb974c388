// Opening a chat from the main screen: the index entry and the chat found by key, marked read,
// named, filtered and shown.
#include "screen_fixture.h"

#include <chat/contacts/phone_number.h>

#include <filesystem>

namespace screen_test {
namespace {

using FormMainTest = ScreenTest;

// The messages are stored under an 8-prefixed number and the chat is asked for with the bare ten
// digits, so this passes only if the lookup compares numbers by phones_match-like rules and not as
// text.
TEST_F(FormMainTest, OpensTheChatOfANumberKeyedInAnotherForm)
{
    deliver(u"89123456789", u"one", 1700000000000);
    deliver(u"89123456789", u"two", 1700000060000);
    start();
    // The size is asserted before front() is taken, because front() on an empty list is undefined.
    ASSERT_EQ(store->chats().size(), 1u);
    Chat& chat = *store->chats().front();
    ASSERT_EQ(chat.unread, 2);

    main->open_chat(ContactPhone(u"9123456789"));

    ASSERT_EQ(store->chats().size(), 1u) << "a second chat was made for the same number";
    EXPECT_EQ(chat_screen().chat(), &chat);
    EXPECT_EQ(chat.unread, 0);
    // Bit 0 of a message's flags has to be set in the store as well, not just the chat's counter
    // brought to 0.
    for (auto const& sms : listed("inbox"))
        EXPECT_NE(sms.flags & 1u, 0u) << "left unread";
    EXPECT_EQ(unread_value(), 0);
    EXPECT_EQ(app->top_screen(), &chat_screen());
    EXPECT_FALSE(store->phone_filter().empty());
    ASSERT_EQ(store->matched_phones().size(), 1u);
    // The two keys may be spelt differently, so they are compared as phones and not as strings.
    EXPECT_TRUE(phones_match(store->matched_phones().front().key, chat.key));
}

TEST_F(FormMainTest, ANewNumberGetsAnEmptyChatAtTheTopAndAnEmptyKeyNothing)
{
    deliver(u"+79001112233", u"hello", 1700000000000);
    start();
    main->open_chat(ContactPhone(u""));
    EXPECT_EQ(app->top_screen(), main.get());
    EXPECT_EQ(store->chats().size(), 1u);

    main->open_chat(ContactPhone(u"+7 (905) 555-44-33"));
    ASSERT_EQ(store->chats().size(), 2u);
    // The older chat was at the front until now; a chat made by opening goes in ahead of it.
    Chat& made = *store->chats().front();
    EXPECT_TRUE(made.messages.empty());
    EXPECT_EQ(made.number, u"+79055554433");
    EXPECT_EQ(chat_screen().chat(), &made);
    // Opening it again shows the same chat, the screen not stacked twice.
    main->open_chat(ContactPhone(u"89055554433"));
    EXPECT_EQ(store->chats().size(), 2u);
    // Two screens in all: the main one and a single chat screen.
    EXPECT_EQ(app->screens().size(), 2u);
}

TEST_F(FormMainTest, AChatWithoutANameTakesTheEntrysAndIsSaved)
{
    deliver(u"+79001112233", u"hello", 1700000000000);
    start();
    Chat& chat = *store->chats().front();
    chat.name.clear();
    // With nothing unread, opening has no message to mark, so the save expected below has to come
    // from the name.
    chat.unread = 0;
    // Removing the file first means that its presence at the end proves a save made by open_chat.
    std::filesystem::remove(cache_host_path());
    ContactPhone entry(u"Anna", u"+79001112233", u"mobile", -1);
    main->open_chat(entry);
    EXPECT_EQ(chat.name, u"Anna");
    EXPECT_TRUE(std::filesystem::exists(cache_host_path())) << "the cache was not saved";
}

} // namespace
} // namespace screen_test
