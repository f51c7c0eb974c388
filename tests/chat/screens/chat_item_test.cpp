/*
 * Checks how a chat list row is filled from the chat store and from a skin. Messages are delivered
 * and the store updated, then a row built from the skin is given an index and bound, and its child
 * elements are compared with the chat at that index. The skin is loaded in the set-up and has to
 * exist before a row is made. The last test builds rows from incomplete skins and expects the
 * constructor to throw.
 */
#include "list_screens_fixture.h"

#include <chat/screens/chat_item.h>

#include <toolkit/controls/multi_node_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/rich_text_element.h>

#include <foundation/time/date_text.h>

#include <gtest/gtest.h>

namespace screens_test {
namespace {

class ChatItemTest : public ListScreensTest {
protected:
    void SetUp() override
    {
        ListScreensTest::SetUp();
        skin = load_skin({ { u"ChatItem", chat_item_node() } });
    }
    void close_screens() override { skin.reset(); }

    // The index is set before the bind, which uses it to pick the chat from the store.
    std::unique_ptr<ChatItem> bound(int index)
    {
        auto row = std::make_unique<ChatItem>(*skin);
        row->set_row_index(index);
        row->bind_row(list, 1);
        return row;
    }
    // Joins the fragments in order, so a check doesn't depend on how the body was split.
    static std::u16string body_of(ChatItem const& row)
    {
        std::u16string text;
        for (auto const& fragment : row.body()->fragments())
            text += fragment->text;
        return text;
    }

    std::unique_ptr<PropertiesImpl> skin;
    VListElement list;
};

TEST_F(ChatItemTest, ShowsTheLastMessageItsDayAndTheUnreadCount)
{
    deliver(u"+79123456789", u"first", 1700000000000);
    deliver(u"+79123456789", u"second one", 1700000100000);
    store->update_chats(false, false);
    // Both deliveries share a number, so they make one chat; stopping here also keeps front() off
    // an empty list.
    ASSERT_EQ(store->chats().size(), 1u);
    Chat& chat = *store->chats().front();
    ASSERT_TRUE(store->ensure_loaded(chat.messages.back()));

    auto row = bound(0);
    EXPECT_EQ(row->title()->text(), u"+79123456789");
    EXPECT_EQ(body_of(*row), u"second one");
    // The expected day comes from the same formatter, so the time zone doesn't matter; the next
    // check rules out two empty strings matching.
    EXPECT_EQ(row->day()->text(), day_month_text(chat.messages.back().contents().time, false));
    EXPECT_FALSE(row->day()->text().empty());
    EXPECT_EQ(row->unread()->text(), u"(2)");
    EXPECT_TRUE(row->unread()->visible());
    EXPECT_EQ(row->icon()->current(), 1u);
    EXPECT_FALSE(row->type()->visible());

    // Read, named and matched to a mobile phone: the same row rebinds to the new state.
    chat.unread = 0;
    chat.name = u"Anna";
    chat.label = u"Mobile";
    row->bind_row(list, 0);
    EXPECT_EQ(row->title()->text(), u"Anna");
    EXPECT_EQ(row->type()->text(), u"M");
    EXPECT_TRUE(row->type()->visible());
    EXPECT_FALSE(row->unread()->visible());
    EXPECT_EQ(row->icon()->current(), 0u);
}

TEST_F(ChatItemTest, AChatWithoutMessagesShowsNoBodyNoDayAndNoCount)
{
    deliver(u"+79123456789", u"hello", 1700000000000);
    store->update_chats(false, false);
    auto empty = std::make_unique<Chat>();
    empty->number = u"+79001112233";
    // Put in front, the empty chat takes index 0 and the delivered one moves to 1, so index 5
    // below is past the end.
    store->chats().insert(store->chats().begin(), std::move(empty));

    auto row = bound(0);
    EXPECT_EQ(row->title()->text(), u"+79001112233");
    EXPECT_TRUE(row->body()->fragments().empty());
    EXPECT_EQ(row->day()->text(), u"");
    EXPECT_FALSE(row->unread()->visible());
    EXPECT_EQ(row->icon()->current(), 0u);

    // An index the chats no longer hold shows nothing rather than a stale chat.
    auto gone = bound(5);
    EXPECT_EQ(gone->title()->text(), u"");
    EXPECT_TRUE(gone->body()->fragments().empty());
}

TEST_F(ChatItemTest, ASkinLackingAChildThrowsNodeNotFoundNamingIt)
{
    for (char16_t const* child : { u"title", u"type", u"body", u"unread", u"day", u"icon" }) {
        auto broken = load_skin({ { u"ChatItem", chat_item_node(child) } });
        try {
            ChatItem row(*broken);
            // Reached only when the constructor didn't throw. The name is narrowed char by char,
            // which is enough for ASCII.
            ADD_FAILURE() << "no exception without " << std::string(child, child + std::char_traits<char16_t>::length(child));
        } catch (tolvar::NodeNotFound const& error) {
            EXPECT_EQ(error.child_id, child);
        }
    }
    // Here the whole "ChatItem" entry is absent, not one child, and the exception type differs.
    auto without = load_skin({ { u"Other", chat_item_node() } });
    EXPECT_THROW(ChatItem row(*without), tolvar::NodeNotFoundInSkin);
}

} // namespace
} // namespace screens_test
