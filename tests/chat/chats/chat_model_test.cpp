/*
 * Checks the rules of the chat model: who a message's peer is, how a chat's name, number and key
 * come out of a message or a phone entry, and how messages and chats are ordered and found. Small
 * builders make the messages and chats, and the tests pass them straight to the model functions
 * without a store. The later tests lean on the earlier rules: chats are ordered by their last
 * message first, and by key only when those messages compare equal.
 */
#include <chat/chats/chat.h>
#include <chat/contacts/contact_phone.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The length is passed along with the bytes, so an id may contain zero bytes, as the three-zero id
// in the order test does.
Blob id(std::string const& bytes) { return Blob(static_cast<int32_t>(bytes.size()), bytes.data()); }

// The flags keep their defaults, which must read as incoming and unread. Two messages built with
// the default entry id count as the same message, so a test about order has to pass ids of its
// own.
ChatMessage incoming(std::u16string name, std::u16string address, std::string const& entry = "m", int64_t ticks = 0)
{
    ChatMessage message;
    message.entry_id = id(entry);
    message.edit_contents().sender = { std::move(name), std::move(address) };
    message.edit_contents().time = FileTime::from_ticks(ticks);
    return message;
}

ChatMessage outgoing(std::vector<MessageParty> recipients, std::string const& entry = "m", int64_t ticks = 0)
{
    ChatMessage message;
    message.entry_id = id(entry);
    message.edit_contents().flags = message_flag_from_me | message_flag_read;
    message.edit_contents().recipients = std::move(recipients);
    message.folder = folder_sent;
    message.edit_contents().time = FileTime::from_ticks(ticks);
    return message;
}

// The sender has only an address, so a chat made from a report shows SMSC unless the body yields a
// number.
ChatMessage report(std::u16string body, int32_t kind)
{
    ChatMessage message = incoming(u"", u"SMSC");
    message.edit_contents().report_kind = kind;
    message.edit_contents().body = std::move(body);
    return message;
}

TEST(ChatMessages, FlagsAndPeer)
{
    ChatMessage in = incoming(u"Anna", u"+7912");
    EXPECT_TRUE(is_incoming(in));
    EXPECT_TRUE(is_unread(in));
    EXPECT_EQ(message_peer(in), (MessageParty { u"Anna", u"+7912" }));
    EXPECT_TRUE(is_loaded(in));

    ChatMessage out = outgoing({ { u"Bo", u"111" }, { u"Cy", u"222" } });
    EXPECT_FALSE(is_incoming(out));
    EXPECT_FALSE(is_unread(out));
    EXPECT_EQ(message_peer(out), (MessageParty { u"Bo", u"111" }));

    // The sender of an outgoing message is not its peer.
    ChatMessage lonely = outgoing({});
    lonely.edit_contents().sender = { u"Me", u"000" };
    EXPECT_EQ(message_peer(lonely), MessageParty {});
    // Flags and a sender are set, yet without a recipient an outgoing message does not count as
    // loaded.
    EXPECT_FALSE(is_loaded(lonely));

    // A message restored from the cache: an id and a folder only.
    ChatMessage restored;
    restored.entry_id = id("abc");
    EXPECT_FALSE(is_loaded(restored));
}

// Three rules in turn: equal ids give 0 even with times 5 and 9, then the time decides, then the
// id. Among ids the length goes before the bytes, so two 0xff bytes sort ahead of three zero
// bytes.
TEST(ChatMessages, OrderIsByTimeThenEntryId)
{
    // The same entry id is the same message, whatever the times say.
    EXPECT_EQ(compare_messages(incoming(u"", u"1", "aa", 5), incoming(u"", u"1", "aa", 9)), 0);

    // Times decide before the ids.
    EXPECT_LT(compare_messages(incoming(u"", u"1", "zz", 5), incoming(u"", u"1", "aa", 9)), 0);
    EXPECT_GT(compare_messages(incoming(u"", u"1", "aa", 9), incoming(u"", u"1", "zz", 5)), 0);

    // Equal times: the shorter id first, then the bytes.
    EXPECT_LT(compare_messages(incoming(u"", u"1", "\xff\xff", 7), incoming(u"", u"1", std::string(3, '\0'), 7)), 0);
    EXPECT_LT(compare_messages(incoming(u"", u"1", "ab", 7), incoming(u"", u"1", "ac", 7)), 0);
    EXPECT_GT(compare_messages(incoming(u"", u"1", "ac", 7), incoming(u"", u"1", "ab", 7)), 0);
}

// The key is what chats are matched by, and it is not simply the number: +79123456789 gives
// 9123456789 and 0123456 gives 123456, while 89123456789 stays whole. Without a usable number the
// address text serves as both name and key.
TEST(Chats, PartyOfAMessage)
{
    struct Case {
        char const* what;
        ChatMessage message;
        std::u16string name;
        std::u16string number;
        std::u16string key;
    };
    // The body is searched for a number only when the message is a report. The same phone number
    // in an ordinary message leaves the chat with its sender, and the short digit runs 2009 and 12
    // are not taken as numbers even in a report.
    Case const cases[] = {
        { "incoming", incoming(u"Anna", u"+7 912 345-67-89"), u"Anna", u"+79123456789", u"9123456789" },
        { "service without digits", incoming(u"", u"Operator"), u"Operator", u"", u"Operator" },
        { "named service", incoming(u"Bank", u"Bank"), u"Bank", u"", u"Bank" },
        { "outgoing", outgoing({ { u"Bo", u"8 (912) 345 67 89" }, { u"Cy", u"222" } }), u"Bo", u"89123456789",
            u"89123456789" },
        { "outgoing without recipients", outgoing({}), u"", u"", u"" },
        { "delivery report", report(u"Message to +7 912 345-67-89 delivered", report_delivery), u"",
            u"+79123456789", u"9123456789" },
        { "failure report", report(u"Not sent to 0123456", report_non_delivery), u"", u"0123456", u"123456" },
        { "report without a number", report(u"Tel 2009 and 12", report_delivery), u"SMSC", u"", u"SMSC" },
        { "ordinary message naming a number", report(u"Call +7 912 345-67-89", report_none), u"SMSC", u"", u"SMSC" },
    };
    for (auto const& c : cases) {
        // The message only supplies the party. It is not added to the chat, so the message list
        // and the unread count start empty.
        Chat const chat(c.message);
        EXPECT_EQ(chat.name, c.name) << c.what;
        EXPECT_EQ(chat.number, c.number) << c.what;
        EXPECT_EQ(chat.key, c.key) << c.what;
        EXPECT_TRUE(chat.messages.empty()) << c.what;
        EXPECT_EQ(chat.contact_id, -1) << c.what;
        EXPECT_EQ(chat.unread, 0) << c.what;
        EXPECT_TRUE(chat.label.empty()) << c.what;
    }
}

TEST(Chats, PhoneEntries)
{
    // With one argument the text is sorted into number or name: digits with punctuation become a
    // number and leave the name empty, a word becomes the name and the key.
    ContactPhone const typed(u"8 (912) 345-67-89");
    EXPECT_EQ(typed.name, u"");
    EXPECT_EQ(typed.number, u"89123456789");
    EXPECT_EQ(typed.key, u"89123456789");
    EXPECT_EQ(typed.contact_id, -1);
    EXPECT_EQ(typed.match, 0);

    ContactPhone const word(u"Operator");
    EXPECT_EQ(word.name, u"Operator");
    EXPECT_EQ(word.number, u"");
    EXPECT_EQ(word.key, u"Operator");

    ContactPhone const field(u"Anna", u"+7 912 345-67-89", u"mobile", 42);
    EXPECT_EQ(field.name, u"Anna");
    EXPECT_EQ(field.number, u"+79123456789");
    EXPECT_EQ(field.label, u"mobile");
    EXPECT_EQ(field.key, u"9123456789");
    EXPECT_EQ(field.contact_id, 42);

    // Nothing to show: the raw field text names the entry. A name alone keys it.
    EXPECT_EQ(ContactPhone(u"", u"n/a", u"home", 3).name, u"n/a");
    EXPECT_EQ(ContactPhone(u"", u"n/a", u"home", 3).key, u"n/a");
    EXPECT_EQ(ContactPhone(u"Anna", u"n/a", u"home", 3).name, u"Anna");
    EXPECT_EQ(ContactPhone(u"Anna", u"n/a", u"home", 3).key, u"Anna");

    // A chat made from a phone entry takes over its contact id and label, so it is tied to the
    // contact from the start.
    Chat from_field(field);
    from_field.unread = 3;
    from_field.draft = u"hi";
    EXPECT_EQ(from_field.name, u"Anna");
    EXPECT_EQ(from_field.label, u"mobile");
    EXPECT_EQ(from_field.key, u"9123456789");
    EXPECT_EQ(from_field.contact_id, 42);

    ContactPhone const back(from_field);
    EXPECT_EQ(back.name, u"Anna");
    EXPECT_EQ(back.number, u"+79123456789");
    EXPECT_EQ(back.key, u"9123456789");
    EXPECT_EQ(back.contact_id, 42);
    EXPECT_EQ(back.label, u""); // a chat's entry carries no label
    EXPECT_EQ(back.match, 0);
}

TEST(Chats, DisplayNameAndLastMessage)
{
    Chat chat;
    // The number is shown only as long as the chat has no name.
    chat.number = u"+7912";
    EXPECT_EQ(chat_display_name(chat), u"+7912");
    chat.name = u"Anna";
    EXPECT_EQ(chat_display_name(chat), u"Anna");

    // The addresses are compared: a chat without messages yields one shared empty message, so
    // callers get a valid reference and need no check for null.
    ChatMessage const& empty = last_message(chat);
    EXPECT_EQ(&empty, &empty_chat_message());
    EXPECT_TRUE(empty.entry_id.is_empty());
    EXPECT_EQ(empty.folder, folder_inbox);
    EXPECT_EQ(empty.contents().time, FileTime());
    EXPECT_TRUE(empty.contents().body.empty() && empty.contents().date_text.empty() && empty.contents().time_text.empty());

    chat.messages.push_back(incoming(u"Anna", u"+7912", "a", 1));
    chat.messages.push_back(incoming(u"Anna", u"+7912", "b", 2));
    EXPECT_EQ(last_message(chat).entry_id, id("b"));
}

// The messages stay in the order given; nothing here sorts them, and the tests below make use of
// that.
std::unique_ptr<Chat> chat_with(std::u16string key, std::vector<ChatMessage> messages = {})
{
    auto chat = std::make_unique<Chat>();
    chat->key = std::move(key);
    chat->messages = std::move(messages);
    return chat;
}

TEST(Chats, OrderNewestLastMessageFirst)
{
    // The first message has time 900, but the last in the list has time 10, and that one counts.
    // The chat therefore goes behind the one whose last message has time 20.
    auto older = chat_with(u"111", { incoming(u"", u"111", "x", 900), incoming(u"", u"111", "a", 10) });
    auto newer = chat_with(u"222", { incoming(u"", u"222", "b", 20) });
    auto empty = chat_with(u"999");
    auto restored = chat_with(u"333", { ChatMessage {} }); // contents not read yet: time 0
    restored->messages[0].entry_id = id("r");

    EXPECT_GT(compare_chats(*older, *newer), 0);
    EXPECT_LT(compare_chats(*newer, *older), 0);
    EXPECT_TRUE(chat_less(*newer, *older));
    EXPECT_TRUE(chat_less(*older, *empty));
    // A restored message has time 0 but still puts its chat ahead of a chat with no messages at
    // all.
    EXPECT_TRUE(chat_less(*restored, *empty));

    // Same last message: the greater key first.
    auto twin_a = chat_with(u"5551234", { incoming(u"", u"1", "s", 5) });
    auto twin_b = chat_with(u"4441234", { incoming(u"", u"1", "s", 5) });
    EXPECT_LT(compare_chats(*twin_a, *twin_b), 0);
    EXPECT_GT(compare_chats(*twin_b, *twin_a), 0);
    EXPECT_EQ(compare_chats(*twin_a, *twin_a), 0);
}

TEST(Chats, FindByKeyUsesPhoneMatching)
{
    // The search takes the first chat whose key matches as a phone number. For 9123456789 that is
    // the entry at index 1, although index 2 holds the identical text. The seven digits 3456789
    // are enough to match by the end of the number, while 123456 is the end of neither.
    ChatList chats;
    chats.push_back(chat_with(u"Operator"));
    chats.push_back(chat_with(u"89123456789"));
    chats.push_back(chat_with(u"9123456789"));

    EXPECT_EQ(find_chat_by_key(chats, u"9123456789"), chats.begin() + 1); // the first match
    EXPECT_EQ(find_chat_by_key(chats, u"Operator"), chats.begin());
    EXPECT_EQ(find_chat_by_key(chats, u"123456"), chats.end());
    ChatList const& view = chats;
    EXPECT_EQ(find_chat_by_key(view, u"3456789"), view.begin() + 1);
}

// Keys where phones_match is not transitive: '1234567' matches both others, which do not match
// each other. Any order built on that match would depend on the input order.
TEST(Chats, SortIsAStrictWeakOrderingAndDeterministic)
{
    // All chats with a message share this one, so the message comparison gives 0 and only the key
    // can decide.
    ChatMessage const shared = incoming(u"", u"1", "s", 5);
    std::vector<std::u16string> const keys = { u"1234567", u"91234567", u"81234567", u"Operator", u"" };
    auto make = [&](std::u16string const& key) {
        bool const with_message = key != u"";
        return chat_with(key, with_message ? std::vector<ChatMessage> { shared } : std::vector<ChatMessage> {});
    };

    ChatList probe;
    for (auto const& key : keys)
        probe.push_back(make(key));
    // Tries all triples of the five chats: no chat is less than itself, no two are less than each
    // other, and less-than carries over from a to b to c. A sort needs these rules to give a
    // defined result.
    for (auto const& a : probe) {
        EXPECT_FALSE(chat_less(*a, *a));
        for (auto const& b : probe) {
            EXPECT_FALSE(chat_less(*a, *b) && chat_less(*b, *a));
            for (auto const& c : probe) {
                EXPECT_TRUE(!(chat_less(*a, *b) && chat_less(*b, *c)) || chat_less(*a, *c));
                // Neither being less means the two are equivalent.
                bool const ab = !chat_less(*a, *b) && !chat_less(*b, *a);
                bool const bc = !chat_less(*b, *c) && !chat_less(*c, *b);
                bool const ac = !chat_less(*a, *c) && !chat_less(*c, *a);
                EXPECT_TRUE(!(ab && bc) || ac); // equivalence is transitive
            }
        }
    }

    // Keys compare as plain text from greatest to least: the letter O is above the digits, then 9,
    // 8 and 1. The chat without messages comes last.
    std::vector<std::u16string> const expected = { u"Operator", u"91234567", u"81234567", u"1234567", u"" };
    // This has to start in ascending order, because next_permutation stops after the greatest
    // arrangement. From here the loop covers all 120 input orders.
    std::vector<size_t> order = { 0, 1, 2, 3, 4 };
    do {
        ChatList chats;
        for (size_t i : order)
            chats.push_back(make(keys[i]));
        sort_chats(chats);
        std::vector<std::u16string> sorted;
        for (auto const& chat : chats)
            sorted.push_back(chat->key);
        EXPECT_EQ(sorted, expected);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Chats, SortKeepsTheOrderOfEqualChats)
{
    ChatList chats;
    chats.push_back(chat_with(u"111"));
    chats.push_back(chat_with(u"222", { incoming(u"", u"222", "b", 20) }));
    chats.push_back(chat_with(u"111"));
    // Two chats with the same key and no messages can be told apart only by address. The pointers
    // stay good because the sort moves the owning pointers and not the chats.
    Chat const* first = chats[0].get();
    Chat const* second = chats[2].get();
    sort_chats(chats);
    EXPECT_EQ(chats[0]->key, u"222");
    EXPECT_EQ(chats[1].get(), first);
    EXPECT_EQ(chats[2].get(), second);
}

} // namespace
