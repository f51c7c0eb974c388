// The chat screen over a real chat store: sending, the selected message, rows that cannot be read,
// typing, the data events, the recipients line, the pending texts and closing.
#include "screen_fixture.h"

#include <chat/contacts/phone_number.h>
#include <chat/screens/form_link.h>

#include <foundation/registry/registry.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/menu/form_popup_menu.h>
#include <toolkit/shell/key_codes.h>

#include <device/mapi_control.h>

#include <filesystem>
#include <fstream>

namespace screen_test {
namespace {

std::u16string const anna = u"+79001112233";

// The helpers call the screen's handlers directly instead of tapping, so a test needs no layout.
// Each test delivers its messages first, then calls start(), then opens a chat.
class FormChatTest : public ScreenTest {
protected:
    // Opens the chat through the main object, as the program would. A number without a chat gets a
    // new, empty one, which the closing test relies on.
    FormChat& open(std::u16string const& number)
    {
        main->open_chat(ContactPhone(number));
        return chat_screen();
    }
    void click(ButtonElement* button) { chat_screen().on_click(*button, ButtonEvent {}); }
    // Menu commands and submenus go through the same handler. For a command only its effect
    // counts, so the title and items it may fill in are dropped.
    void command(std::u16string const& name)
    {
        std::u16string title;
        std::vector<MenuItem> items;
        chat_screen().on_menu(&chat_screen(), name, title, items);
    }
    // An item without a text is listed by its name, so an expected string may be either of the
    // two.
    std::vector<std::u16string> menu_of(std::u16string const& name)
    {
        std::u16string title;
        std::vector<MenuItem> items;
        chat_screen().on_menu(&chat_screen(), name, title, items);
        std::vector<std::u16string> out;
        for (auto const& item : items)
            out.push_back(item.text.empty() ? item.name : item.text);
        return out;
    }
    std::vector<std::u16string> bodies(std::string const& folder)
    {
        std::vector<std::u16string> out;
        for (auto const& sms : listed(folder))
            out.push_back(sms.body);
        return out;
    }
};

TEST_F(FormChatTest, APartyWithoutANumberIsNeverSentToAndTheTextStays)
{
    device::deliver_sms(u"", u"Operator", u"Your balance", 1700000000000);
    start();
    ASSERT_EQ(store->chats().size(), 1u);
    // The party has no number to open the chat by, so the phone is made from the chat itself.
    main->open_chat(ContactPhone(*store->chats().front()));
    FormChat& screen = chat_screen();
    screen.edit()->set_text(u"hello");
    // Drops what was logged so far, so that the lines searched below, and the absence of
    // execute_file, concern this send alone.
    new_log();
    click(screen.btn_send());
    std::string const log = new_log();
    EXPECT_NE(log.find("send sms refused: no recipients\n"), std::string::npos) << log;
    EXPECT_NE(log.find("after send\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("execute_file"), std::string::npos) << "the transport was started: " << log;
    // A refused send must not lose what the user typed: the edit is emptied only when the message
    // was taken.
    EXPECT_EQ(screen.edit()->text(), u"hello");
    EXPECT_TRUE(listed("outbox").empty());
    EXPECT_TRUE(listed("sent").empty());
}

TEST_F(FormChatTest, ASendGoesToTheOutboxAndEmptiesTheEdit)
{
    deliver(anna, u"hi", 1700000000000);
    start();
    // The message came from +79001112233 and the chat is opened as 89001112233. Both must lead to
    // the same chat, whose draft is checked at the end.
    FormChat& screen = open(u"89001112233");
    screen.edit()->set_text(u"reply");
    // A known value is planted so that the -1 below can only come from the send, which makes the
    // stored outbox count unknown again.
    store->set_known_count(folder_outbox, 0);
    click(screen.btn_send());
    EXPECT_EQ(screen.edit()->text(), u"");
    EXPECT_EQ(screen.symbols()->text(), u"1 SMS (160)");
    EXPECT_EQ(store->known_count(folder_outbox), -1);
    // The message may still wait in the outbox or have moved on to sent, so both folders are
    // joined and together must hold exactly one copy.
    std::vector<std::u16string> sent = bodies("outbox");
    for (auto const& body : bodies("sent"))
        sent.push_back(body);
    ASSERT_EQ(sent, std::vector<std::u16string> { u"reply" });
    EXPECT_EQ(chat_of(anna).draft, u"");
}

TEST_F(FormChatTest, TheSelectedMessageIsFollowedWhenAPollMovesIt)
{
    deliver(anna, u"first", 1700000000000);
    deliver(anna, u"second", 1700000060000);
    deliver(anna, u"third", 1700000120000);
    start();
    FormChat& screen = open(anna);
    Chat& chat = chat_of(anna);
    // Row 1 is "second". Once the first message is erased, "second" sits at index 0 and "third" at
    // 1, so a delete by the remembered index would take the wrong message.
    screen.row_chosen(*screen.list(), 1);
    // Another process takes the first message away under the open menu.
    chat.messages.erase(chat.messages.begin());
    command(u"DeleteSMS");
    // "first" was erased only from the chat in memory and is still in the folder; "second" is gone
    // from both.
    EXPECT_EQ(bodies("inbox"), (std::vector<std::u16string> { u"first", u"third" }));
    ASSERT_EQ(chat.messages.size(), 1u);
    EXPECT_EQ(chat.messages[0].contents().body, u"third");
    // The selection is gone with it: a second delete touches nothing.
    command(u"DeleteSMS");
    EXPECT_EQ(chat.messages.size(), 1u);

    // Now the selected message itself disappears. The command must notice that and leave the edit
    // alone rather than read past the end of the list.
    screen.row_chosen(*screen.list(), 0);
    chat.messages.clear();
    command(u"Resend");
    EXPECT_EQ(screen.edit()->text(), u"") << "a vanished message was resent";
}

TEST_F(FormChatTest, ResendAndForwardTakeTheSelectedBody)
{
    deliver(anna, u"first", 1700000000000);
    deliver(anna, u"second", 1700000060000);
    start();
    FormChat& screen = open(anna);
    // Row 1 is resent first, then row 0 is forwarded, so each command has to use the latest
    // selection.
    screen.row_chosen(*screen.list(), 1);
    command(u"Resend");
    EXPECT_EQ(screen.edit()->text(), u"second");
    EXPECT_TRUE(screen.edit()->has_focus());
    screen.row_chosen(*screen.list(), 0);
    command(u"Forward");
    // Unlike a resend, a forward does not fill this edit. The text waits in the store for the chat
    // that is picked next, and the screen lets go of its own chat and phone filter.
    EXPECT_EQ(store->forward_text(), u"first");
    EXPECT_EQ(screen.chat(), nullptr);
    EXPECT_TRUE(store->phone_filter().empty());
}

TEST_F(FormChatTest, AMessageThatCannotBeReadLeavesTheChatWithoutAnEvent)
{
    deliver(anna, u"first", 1700000000000);
    deliver(anna, u"second", 1700000060000);
    start();
    FormChat& screen = open(anna);
    Chat& chat = chat_of(anna);
    // Taken by value before the insert, which may move the vector's elements.
    Blob const gone = chat.messages[0].entry_id;
    // A message with an empty entry id cannot be read. It is put between two good ones, so both
    // the one before and the one after must survive its removal.
    chat.messages.insert(chat.messages.begin() + 1, ChatMessage(Blob(), folder_inbox));
    // Discards the events of the start and the opening, so that the later check sees only those of
    // create_row.
    events.take();
    // The failed row also removes its message from the chat, which moves "second" from index 2 to
    // 1. That is why the same call succeeds at the end of the test.
    EXPECT_EQ(screen.create_row(*screen.list(), 1), nullptr);
    ASSERT_EQ(chat.messages.size(), 2u);
    EXPECT_EQ(chat.messages[0].entry_id, gone);
    EXPECT_EQ(chat.messages[1].contents().body, u"second");
    EXPECT_TRUE(events.take().empty());
    EXPECT_NE(screen.create_row(*screen.list(), 1), nullptr);
}

TEST_F(FormChatTest, TypingAndBackspace)
{
    deliver(anna, u"hi", 1700000000000);
    start();
    FormChat& screen = open(anna);
    KeyEvent backspace;
    backspace.key = key_backspace;
    backspace.down = true;
    // An empty edit stays empty, and the edit box opens all the same.
    EXPECT_TRUE(screen.on_key(backspace));
    EXPECT_EQ(screen.edit()->text(), u"");
    EXPECT_TRUE(screen.edit()->has_focus());
    // Takes away the focus the key has just given, so the cases below do not begin with an open
    // edit box.
    app->set_edit_focus(nullptr, true);

    struct Case {
        std::u16string before;
        std::u16string after;
    };
    // The emoji is two code units, a surrogate pair, and goes in one step. A lone low half after
    // "a" goes by itself and keeps the "a"; a lone high half goes too.
    for (Case const& c : { Case { u"ab\U0001F600", u"ab" }, Case { u"ab", u"a" }, Case { u"a\xDE00", u"a" },
             Case { u"\xD83D", u"" } }) {
        screen.edit()->set_text(c.before);
        screen.on_key(backspace);
        EXPECT_EQ(screen.edit()->text(), c.after);
    }
    screen.edit()->set_text(u"");
    EXPECT_TRUE(screen.on_char(u"hello"));
    // Five characters of the 160 are used, which leaves 155.
    EXPECT_EQ(screen.symbols()->text(), u"1 SMS (155)");
    // The draft follows each typed text at once, without waiting for the screen to close.
    EXPECT_EQ(chat_of(anna).draft, u"hello");
}

TEST_F(FormChatTest, ANewMessageIsMarkedReadOnlyWhileTheScreenIsOnTop)
{
    deliver(anna, u"first", 1700000000000);
    start();
    FormChat& screen = open(anna);
    deliver(anna, u"second", 1700000060000);
    store->update_chats(true, false);
    EXPECT_EQ(chat_of(anna).unread, 0);
    EXPECT_EQ(screen.list()->item_count(), 2);
    // The lowest bit of the flags is set on a message that was read. The folder is checked as well
    // as the chat's counter, since both have to change.
    for (auto const& sms : listed("inbox"))
        EXPECT_NE(sms.flags & 1u, 0u);

    // The popup becomes the top screen while the chat stays open beneath it. The list must still
    // grow to 3, but the new message counts as unread because the user cannot be looking at it.
    screen.menu().show_menu(u"SMS", u"", true);
    ASSERT_NE(app->top_screen(), &screen);
    deliver(anna, u"third", 1700000120000);
    store->update_chats(true, false);
    EXPECT_EQ(screen.list()->item_count(), 3);
    EXPECT_EQ(chat_of(anna).unread, 1);
    EXPECT_EQ(listed("inbox").back().flags & 1u, 0u) << "marked read under the popup";
}

TEST_F(FormChatTest, TheRecipientsLineLeavesOutTheChatsOwnNumber)
{
    deliver(anna, u"hi", 1700000000000);
    start();
    // One entry has a name and a kind, the other only a number, so the line below shows both ways
    // of writing a recipient.
    store->add_phone_entry(ContactPhone(u"Boris", u"+79005556677", u"mobile", 7));
    store->add_phone_entry(ContactPhone(u"+79009990000"));
    FormChat& screen = open(anna);
    EXPECT_FALSE(screen.btn_copy()->visible());
    EXPECT_EQ(menu_of(u"Chat").front(), u"Add recipients");
    // All entries are flagged whatever number they hold, so it is up to the line to leave out the
    // chat's own.
    PhoneIndex& index = store->phone_index();
    for (std::size_t i = 0; i < index.entries().size(); ++i)
        index.set_match(i, true);
    // The flags were set directly in the index, so the screen is refreshed by hand before its line
    // is read.
    main->refresh_chat_screen();
    EXPECT_TRUE(screen.btn_copy()->visible());
    EXPECT_EQ(screen.btn_copy()->text(), u"To: +79009990000; Boris mobile");
    EXPECT_EQ(menu_of(u"Chat").front(), u"Change recipients");
}

TEST_F(FormChatTest, PendingTextsAndTheDraft)
{
    deliver(anna, u"hi", 1700000000000);
    start();
    Chat& chat = chat_of(anna);
    // Set before the opening, which copies the draft into the edit. That alone does not give it
    // the focus, so the edit box stays closed until a text is applied.
    chat.draft = u"draft";
    FormChat& screen = open(anna);
    EXPECT_EQ(screen.edit()->text(), u"draft");
    EXPECT_FALSE(screen.edit()->has_focus());
    // An inserted text is added at the end and keeps what is there: "draft" and " +1" give "draft
    // +1".
    store->insert_text() = u" +1";
    main->apply_pending_text();
    EXPECT_EQ(screen.edit()->text(), u"draft +1");
    EXPECT_TRUE(screen.edit()->has_focus());
    // With both texts waiting, the forwarded one wins and replaces the whole edit. The inserted
    // one is dropped and not kept, or it would turn up at a later call.
    store->forward_text() = u"forwarded";
    store->insert_text() = u"ignored";
    main->apply_pending_text();
    EXPECT_EQ(screen.edit()->text(), u"forwarded");
    EXPECT_TRUE(store->forward_text().empty());
    EXPECT_TRUE(store->insert_text().empty());
    EXPECT_EQ(chat.draft, u"forwarded");
}

TEST_F(FormChatTest, CloseDeletesOnlyAnEmptyChat)
{
    deliver(anna, u"hi", 1700000000000);
    start();
    FormChat& screen = open(anna);
    click(screen.btn_close());
    EXPECT_EQ(store->chats().size(), 1u);
    EXPECT_EQ(screen.chat(), nullptr);

    // No message exists for this number, so the opening adds an empty chat as the second one, and
    // the close has to remove it again.
    open(u"+79005554433");
    ASSERT_EQ(store->chats().size(), 2u);
    // Opening may have sent events of its own; without this the exact list compared below would
    // include them.
    events.take();
    click(screen.btn_close());
    EXPECT_EQ(store->chats().size(), 1u);
    EXPECT_EQ(events.take(), (std::vector<chat_test::SeenEvent> { { 3, 0, u"" } }));
    EXPECT_TRUE(store->phone_filter().empty());
}

TEST_F(FormChatTest, DeletingTheChatDeletesItsMessages)
{
    deliver(anna, u"one", 1700000000000);
    deliver(anna, u"two", 1700000060000);
    deliver(u"+79005554433", u"other", 1700000000000);
    start();
    open(anna);
    // The first command only asks. Nothing is deleted until the confirming command is sent.
    EXPECT_EQ(menu_of(u"DeleteChat"), (std::vector<std::u16string> { u"ReallyDeleteChat", u"Cancel" }));
    command(u"ReallyDeleteChat");
    EXPECT_EQ(bodies("inbox"), std::vector<std::u16string> { u"other" });
    ASSERT_EQ(store->chats().size(), 1u);
    EXPECT_EQ(store->chats().front()->number, u"+79005554433");
    // Without a chat the menus do nothing.
    EXPECT_TRUE(menu_of(u"Chat").empty());
}

} // namespace
} // namespace screen_test

namespace screen_test {
namespace {

// The first half runs without the companion program, so a click on the title shows the link form.
// The second half installs it and expects the same click to start it.
TEST_F(FormChatTest, ShowContactOffersTheLinkFormOrStartsTheCompanion)
{
    deliver(anna, u"hi", 1700000000000);
    start();
    FormChat& screen = open(anna);
    click(screen.btn_title());
    ASSERT_NE(screen.link_form(), nullptr);
    EXPECT_EQ(app->top_screen(), screen.link_form());
    ASSERT_NE(screen.link_form()->text(), nullptr);
    EXPECT_EQ(screen.link_form()->text()->text(), properties->translate(u"NoKavindo"));
    EXPECT_EQ(screen.link_form()->install_button().text(), u"Install Kavindo");
    // Puts the chat screen back on top; otherwise the last check could not tell whether the second
    // click opened the form again.
    app->close_screen(*screen.link_form(), false);

    std::filesystem::create_directories(device.host(u"\\Program Files\\Kavindo"));
    std::ofstream(device.host(u"\\Program Files\\Kavindo\\Kavindo.exe")) << "program";
    // The program is found through this value: the log shows the folder from the registry with
    // Kavindo.exe added. The file written above exists at that very path.
    reg_set_string(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Kavindo", u"InstallDir", u"\\Program Files\\Kavindo");
    new_log();
    click(screen.btn_title());
    std::string const log = new_log();
    EXPECT_NE(log.find("Kavindo path:\\Program Files\\Kavindo\\Kavindo.exe\n"), std::string::npos) << log;
    EXPECT_NE(log.find("{open:+79001112233)"), std::string::npos) << log;
    EXPECT_EQ(app->top_screen(), &screen);
}

} // namespace
} // namespace screen_test
