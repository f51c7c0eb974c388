// The main screen's chat list: its rows newest first, the store's events, rows of chats whose
// messages vanished, and the chats opened from it.
#include "screen_fixture.h"

#include <chat/screens/chat_item.h>

#include <toolkit/controls/multi_node_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/rich_text_element.h>

#include <device/mapi_control.h>

#include <string>
#include <vector>

namespace screen_test {
namespace {

// Checks the main screen's chat list against a store filled through a test device. A test delivers
// messages, calls start and settle so that rows exist, then changes the store, sends an event or
// opens a chat, and reads the rows again. Rows are read through the helpers here, which look at
// realised rows and not at the chats behind them. Row pointers belong to the list, so a test
// fetches them again after a redraw.
class FormMainListTest : public ScreenTest {
protected:
    // Matches on the row's own index rather than its place in the container, and gives null when
    // no realised row carries that index.
    ChatItem const* row_of(int index) const
    {
        for (auto const& row : main->list()->rows()) {
            if (row->row_index() == index)
                return static_cast<ChatItem const*>(row.get());
        }
        return nullptr;
    }
    // The titles of the realised rows, in list order.
    std::vector<std::u16string> titles() const
    {
        // The order is that of rows() itself, with no sorting by index, so comparing the result
        // also checks the order the list keeps its rows in. Rows with a negative index are left
        // out.
        std::vector<std::u16string> out;
        for (auto const& row : main->list()->rows()) {
            if (row->row_index() >= 0)
                out.push_back(static_cast<ChatItem const*>(row.get())->title()->text());
        }
        return out;
    }
    static std::u16string body_of(ChatItem const& row)
    {
        // Fragments are joined without a separator, so a body with no fragments and one with empty
        // fragments both give an empty string.
        std::u16string text;
        for (auto const& fragment : row.body()->fragments())
            text += fragment->text;
        return text;
    }
    // A message the store does not hold: its text can never be read.
    static ChatMessage vanished(std::uint8_t tag)
    {
        // The tag is the second byte, so vanished(1) and vanished(2) are two different messages.
        std::uint8_t const bytes[] = { 0xEE, tag, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 };
        return ChatMessage(Blob(sizeof bytes, bytes), folder_inbox);
    }
    // Every row made again from the chats.
    void rebuild_rows()
    {
        // The count is taken before the redraw, and drawing may drop chats: with three chats and
        // one of them emptied, the list is set to 3 and settles at 2.
        main->list()->set_count(int(store->chats().size()));
        settle();
    }
};

TEST_F(FormMainListTest, ChatsAreListedNewestFirstAndADeliveryComesOnTopWithItsCount)
{
    deliver(u"+79001112233", u"from Anna", 1700000000000);
    // The later time puts this chat in row 0 although it was delivered second.
    deliver(u"+79004445566", u"from Boris", 1700000100000);
    start();
    settle();
    EXPECT_EQ(titles(), (std::vector<std::u16string> { u"+79004445566", u"+79001112233" }));
    ChatItem const* top = row_of(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(body_of(*top), u"from Boris");
    EXPECT_EQ(top->unread()->text(), u"(1)");

    // Each chat already has one unread message. With both counts set to zero by hand, the (1)
    // expected below stands for the new delivery alone.
    for (Chat* chat : { store->chats()[0].get(), store->chats()[1].get() })
        chat->unread = 0;
    main->list()->refresh_all();
    deliver(u"+79001112233", u"again", 1700000200000);
    store->update_chats(true, false);
    settle();
    EXPECT_EQ(titles(), (std::vector<std::u16string> { u"+79001112233", u"+79004445566" }));
    // Row 0 now belongs to the other chat, so the earlier pointer must not be reused.
    top = row_of(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(body_of(*top), u"again");
    EXPECT_EQ(top->unread()->text(), u"(1)");
    EXPECT_TRUE(top->unread()->visible());
    EXPECT_EQ(top->icon()->current(), 1u);
    EXPECT_FALSE(row_of(1)->unread()->visible());
}

TEST_F(FormMainListTest, ANewConversationKeepsItsRowThroughTheListsRedraw)
{
    deliver(u"+79001112233", u"hello", 1700000000000);
    start();
    settle();
    // No message exists for this number, so the chat is there only because it was opened. It is
    // placed first, above the chat with a message.
    main->open_chat(ContactPhone(u"+79055554433"));
    settle();
    // Closing the screen does not make it let go of its chat, and that keeps the empty
    // conversation in the list when the rows are made again.
    app->close_screen(chat_screen(), false);
    rebuild_rows();
    ASSERT_EQ(store->chats().size(), 2u) << "the new conversation was dropped";
    EXPECT_EQ(chat_screen().chat(), store->chats().front().get());
    EXPECT_EQ(main->list()->item_count(), 2);
    ChatItem const* row = row_of(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title()->text(), u"+79055554433");
    EXPECT_TRUE(row->body()->fragments().empty());
    EXPECT_EQ(row->day()->text(), u"");
}

TEST_F(FormMainListTest, RowsOfChatsWhoseNewestMessagesVanished)
{
    deliver(u"+79001112233", u"still here", 1700000000000);
    deliver(u"+79004445566", u"held", 1700000050000);
    start();
    settle();
    // The first chat lost its newest messages, a chat of its own lost them all, and the chat the
    // chat screen shows lost them all too.
    Chat& kept = chat_of(u"9001112233");
    // Added at the end, where the newest messages are, so the row must step back past two
    // unreadable ones to reach the readable text. The chat goes from three messages to one.
    kept.messages.push_back(vanished(1));
    kept.messages.push_back(vanished(2));
    Chat& held = chat_of(u"9004445566");
    held.messages.clear();
    held.messages.push_back(vanished(3));
    auto gone = std::make_unique<Chat>();
    gone->number = u"+79007778899";
    gone->key = u"9007778899";
    gone->messages.push_back(vanished(4));
    // The store holds chats through smart pointers, so inserting at the front moves the pointers
    // and not the chats, and the references kept and held stay valid.
    store->chats().insert(store->chats().begin(), std::move(gone));
    // Must come before the rebuild: held loses its messages just as gone does, but it stays listed
    // because the chat screen shows it.
    main->open_chat(ContactPhone(held));
    app->close_screen(chat_screen(), false);

    rebuild_rows();
    ASSERT_EQ(store->chats().size(), 2u);
    EXPECT_EQ(main->list()->item_count(), 2);
    EXPECT_EQ(store->find_chat_by_key(u"9007778899"), store->chats().end()) << "the emptied chat stayed";
    EXPECT_EQ(kept.messages.size(), 1u);
    EXPECT_TRUE(held.messages.empty());
    std::vector<std::u16string> bodies;
    for (int i = 0; i < 2; ++i) {
        ChatItem const* row = row_of(i);
        ASSERT_NE(row, nullptr);
        bodies.push_back(body_of(*row));
    }
    // The held chat had the later time, 1700000050000, and keeps its place on top with an empty
    // body.
    EXPECT_EQ(bodies, (std::vector<std::u16string> { u"", u"still here" }));
}

TEST_F(FormMainListTest, ChoosingARowOpensItsChatMarkedReadAndRefreshesTheRow)
{
    deliver(u"+79001112233", u"one", 1700000000000);
    deliver(u"+79001112233", u"two", 1700000060000);
    start();
    settle();
    ASSERT_EQ(row_of(0)->unread()->text(), u"(2)");
    // There is no settle after this call, so the screen, the unread count and the row must all be
    // up to date when it returns.
    main->row_chosen(*main->list(), 0);
    EXPECT_EQ(app->top_screen(), &chat_screen());
    EXPECT_EQ(chat_screen().chat(), store->chats().front().get());
    // Bit 0 of the flags is set on a message that has been read.
    for (auto const& sms : listed("inbox"))
        EXPECT_NE(sms.flags & 1u, 0u) << "left unread";
    EXPECT_EQ(unread_value(), 0);
    EXPECT_FALSE(row_of(0)->unread()->visible());
    EXPECT_EQ(row_of(0)->icon()->current(), 0u);
}

TEST_F(FormMainListTest, AnUnnamedChatOpenedFromANamedEntryTakesTheNameInItsRow)
{
    deliver(u"+79001112233", u"hello", 1700000000000);
    start();
    settle();
    store->chats().front()->unread = 0;
    store->chats().front()->name.clear();
    // The leading 8 stands in place of the chat's +7. Both spellings must lead to the same chat,
    // or a second one would be added.
    main->open_chat(ContactPhone(u"Anna", u"89001112233", u"mobile", -1));
    ASSERT_EQ(store->chats().size(), 1u);
    EXPECT_EQ(row_of(0)->title()->text(), u"Anna");
}

TEST_F(FormMainListTest, EventsChangeTheList)
{
    deliver(u"+79001112233", u"a", 1700000000000);
    deliver(u"+79004445566", u"b", 1700000100000);
    start();
    settle();
    // A message erased from a chat that is no longer listed changes nothing.
    Chat stray;
    // The stray chat lives on this test's stack and was not put in the store, so the list must
    // look it up there and find no row to change.
    stray.key = u"9999999";
    main->on_document_refresh(ChatEvent { chat_event_message_erased, 0, &stray });
    main->on_document_refresh(ChatEvent { chat_event_message_added, 0, store->chats().front().get() });
    // An unknown event with a null chat must be passed over without touching the pointer.
    main->on_document_refresh(ChatEvent { 99, 0, nullptr });
    EXPECT_EQ(main->list()->item_count(), 2);
    // A name from the contacts shows in the row at once.
    store->chats()[1]->name = u"Anna";
    // The event names the chat by position and by pointer, and the row is expected to change
    // without a settle.
    main->on_document_refresh(ChatEvent { chat_event_name_changed, 1, store->chats()[1].get() });
    EXPECT_EQ(row_of(1)->title()->text(), u"Anna");
    // A message that left the store leaves its row: the chat, now empty, shows no body.
    for (auto const& sms : listed("inbox")) {
        if (sms.body == u"b")
            ASSERT_EQ(test::run_tool(device.root(), { "delete", device::entry_id_text(sms.entry_id) }), 0);
    }
    // The message was deleted by a tool outside the program, so the row keeps the old text until
    // the store is updated.
    ASSERT_EQ(body_of(*row_of(0)), u"b");
    store->update_chats(true, false);
    settle();
    EXPECT_EQ(main->list()->item_count(), int(store->chats().size()));
    EXPECT_EQ(row_of(0)->title()->text(), u"+79004445566");
    EXPECT_EQ(body_of(*row_of(0)), u"");
}

} // namespace
} // namespace screen_test
