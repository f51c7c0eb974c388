/*
 * Checks how a message row picks its skin node, fills it from a chat message and acts on links in
 * the body. Tests put messages in the phone's store, bring the chat up to date and build rows by
 * message index. The constructor binds the node and its children, and fill_row() then writes the
 * contents, so a row can be filled again for another index. The skins are generated, which lets
 * tests remove single nodes and check the exception that results.
 */
#include "screens_fixture.h"

#include <chat/screens/sms_item.h>

#include <toolkit/controls/multi_node_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/link_text_piece.h>
#include <toolkit/rich/rich_text_element.h>

#include <device/control.h>

#include "support/test_device.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace screens_test;

// The chat is looked up by the number without its leading +7.
constexpr char16_t const* anna = u"+79123456789";
constexpr char16_t const* anna_key = u"9123456789";

class SmsItemTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because load_skin() writes into the folder it creates.
        ScreensTest::SetUp();
        skin = load_skin(row_nodes());
    }
    void TearDown() override
    {
        skin.reset();
        ScreensTest::TearDown();
    }

    // The row of the chat's message, bound as the list binds it.
    std::unique_ptr<SMSItem> row(Chat& chat, int index)
    {
        auto item = std::make_unique<SMSItem>(*skin, index, chat);
        item->fill_row();
        return item;
    }

    // The log's path on the host, for waiting on a line; device::launched_log() gives its
    // contents.
    std::string launched_path() const { return device.root() + "/system/launched.log"; }

    std::unique_ptr<PropertiesImpl> skin;
};

TEST_F(SmsItemTest, IncomingAndOutgoingBindTheirNodesAndShowTheFolderIcon)
{
    // The messages are a minute apart, so their order in the chat is fixed and index i below
    // matches the i-th one stored.
    deliver(anna, u"Hello", day_one);
    store_sent(folder_sent, { anna }, u"Hi", day_one + 60000);
    store_sent(folder_outbox, { anna }, u"Waiting", day_one + 120000);
    store_sent(folder_drafts, { anna }, u"Draft", day_one + 180000);
    Chat& chat = update_and_chat(anna_key);
    ASSERT_EQ(chat.messages.size(), 4u);

    struct Expected {
        bool incoming;
        unsigned frame;
    };
    // The frame follows the folder: inbox 0, sent 1, outbox 3, drafts 2. Only the inbox message
    // uses the incoming node.
    Expected const expected[] = { { true, 0 }, { false, 1 }, { false, 3 }, { false, 2 } };
    for (int i = 0; i < 4; ++i) {
        auto item = row(chat, i);
        EXPECT_EQ(item->find_child(u"incoming") != nullptr, expected[i].incoming) << i;
        EXPECT_EQ(item->find_child(u"outgoing") != nullptr, !expected[i].incoming) << i;
        EXPECT_EQ(item->icon().current(), expected[i].frame) << i;
        // Checking all four frames shows that the others are hidden, which current() alone would
        // not prove.
        for (unsigned frame = 0; frame < 4; ++frame)
            EXPECT_EQ(item->icon().child(frame)->visible(), frame == expected[i].frame) << i << " frame " << frame;
        EXPECT_EQ(item->time().text(), chat.messages[std::size_t(i)].contents().time_text);
    }
}

TEST_F(SmsItemTest, DayHeaderWhereTheDateChanges)
{
    // The times are 10:00, 10:30 and 11:00 UTC on one day, then 10:00 on the next. Row 0 has a
    // header because nothing precedes it, row 3 because its date differs from that of row 2.
    deliver(anna, u"one", day_one);
    deliver(anna, u"two", day_one + 1800000);
    store_sent(folder_sent, { anna }, u"three", day_one + 3600000);
    deliver(anna, u"four", day_one + day_ms);
    Chat& chat = update_and_chat(anna_key);
    ASSERT_EQ(chat.messages.size(), 4u);
    // If both dates gave the same text, the header expected on row 3 would have no ground.
    ASSERT_NE(chat.messages[0].contents().date_text, chat.messages[3].contents().date_text);

    bool const shown[] = { true, false, false, true };
    for (int i = 0; i < 4; ++i) {
        auto item = row(chat, i);
        EXPECT_EQ(item->day_node().visible(), shown[i]) << i;
        if (shown[i]) {
            EXPECT_EQ(item->day().text(), chat.messages[std::size_t(i)].contents().date_text) << i;
        }
    }

    // A rebind for another index follows the new message.
    auto item = row(chat, 3);
    // Message 2 was sent, yet the row made for message 3 keeps its incoming node: the node is
    // chosen at construction, and fill_row() changes the contents only. A row can therefore be
    // reused only for a message of the same direction.
    item->set_row_index(2);
    item->fill_row();
    EXPECT_FALSE(item->day_node().visible());
    EXPECT_EQ(item->find_child(u"incoming") != nullptr, true) << "the node stays the one it was made for";
}

TEST_F(SmsItemTest, PredecessorThatCannotBeReadGivesAHeader)
{
    deliver(anna, u"gone", day_one);
    deliver(anna, u"left", day_one + 60000);
    Chat& chat = update_and_chat(anna_key);
    ASSERT_EQ(chat.messages.size(), 2u);
    // Both messages are of one day, so there is no header while the first can be read. This makes
    // the later header the effect of the deletion.
    EXPECT_FALSE(row(chat, 1)->day_node().visible());

    // Another program deleted the first message; the chat knows it only by its id, as from the
    // cache.
    Blob const id = chat.messages[0].entry_id;
    ASSERT_TRUE(store->delete_from_store(chat.messages[0]));
    // The new entry has an id and a folder but no contents, and the store no longer holds the
    // message they would come from. Without a date to compare, the row shows its own.
    chat.messages[0] = ChatMessage(id, folder_inbox);
    EXPECT_TRUE(row(chat, 1)->day_node().visible());
}

TEST_F(SmsItemTest, BodyIsRichTextInTheLinkStyleOfTheSkin)
{
    deliver(anna, u"Call +79161234567 or www.example.com", day_one);
    Chat& chat = update_and_chat(anna_key);
    auto item = row(chat, 0);
    EXPECT_EQ(item->link_colour().r, accent.r);
    EXPECT_EQ(item->link_colour().b, accent.b);
    EXPECT_TRUE(item->link_font().description().underline);

    std::vector<std::u16string> links;
    std::u16string whole;
    // Joining the fragments proves that splitting out the links loses no text and keeps its order.
    for (auto const& fragment : item->body().fragments()) {
        whole += fragment->text;
        if (fragment->link_listener) {
            links.push_back(fragment->text);
            // The row itself is the listener, so a click on a link comes back to the item that
            // shows it.
            EXPECT_EQ(fragment->link_listener, static_cast<LinkListener*>(item.get()));
            EXPECT_EQ(fragment->color.b, accent.b);
            EXPECT_TRUE(fragment->pressed_font().same_rep(item->link_font()));
        } else {
            EXPECT_TRUE(fragment->font().same_rep(item->body().font()));
        }
    }
    EXPECT_EQ(whole, u"Call +79161234567 or www.example.com");
    EXPECT_EQ(links, (std::vector<std::u16string> { u"+79161234567", u"www.example.com" }));

    // A rebind replaces the text, never adds to it.
    item->fill_row();
    std::u16string again;
    for (auto const& fragment : item->body().fragments())
        again += fragment->text;
    EXPECT_EQ(again, whole);
}

TEST_F(SmsItemTest, WithoutTheLinkNodeLinksTakeBlackAndTheEmptyFont)
{
    NamedNodes nodes = row_nodes();
    // The link node is the last entry of row_nodes().
    nodes.pop_back();
    skin = load_skin(nodes);
    deliver(anna, u"www.example.com", day_one);
    Chat& chat = update_and_chat(anna_key);
    auto item = row(chat, 0);
    EXPECT_EQ(item->link_colour().r, 0);
    EXPECT_EQ(item->link_colour().g, 0);
    EXPECT_EQ(item->link_colour().b, 0);
    EXPECT_EQ(item->link_colour().a, 255);
    EXPECT_TRUE(item->link_font().same_rep(default_font()));
}

TEST_F(SmsItemTest, LinksDialBrowseAndMail)
{
    deliver(anna, u"x", day_one);
    Chat& chat = update_and_chat(anna_key);
    // The body does not matter here, since the links are handed to open_link() directly.
    auto item = row(chat, 0);
    struct Case {
        char16_t const* link;
        std::string line;
    };
    // The device writes each backslash of a path twice.
    Case const cases[] = {
        { u"+7 916 123-45-67", "phone:+7 916 123-45-67\t\n" },
        { u"www.example.com", "\\\\Windows\\\\iexplore.exe\twww.example.com\n" },
        { u"http://example.com/a?b=1", "\\\\Windows\\\\iexplore.exe\thttp://example.com/a?b=1\n" },
        // A web address with a user name in it is still a web address.
        { u"http://user@example.com", "\\\\Windows\\\\iexplore.exe\thttp://user@example.com\n" },
        { u"www.user@example.com", "\\\\Windows\\\\iexplore.exe\twww.user@example.com\n" },
        { u"anna@example.com", "\\\\Windows\\\\tmail.exe\tmailto:anna@example.com\n" },
    };
    for (auto const& c : cases) {
        // The log grows through the loop, so each case compares with what was there before it. The
        // wait comes first because the line may appear only after open_link() returns; it takes
        // the line without its newline.
        std::string const before = device::launched_log();
        item->open_link(c.link);
        EXPECT_TRUE(test::wait_for_line(launched_path(), c.line.substr(0, c.line.size() - 1)))
            << device::launched_log();
        EXPECT_EQ(device::launched_log(), before + c.line);
    }
}

TEST_F(SmsItemTest, ASkinMissingARequiredChildNamesIt)
{
    deliver(anna, u"in", day_one);
    store_sent(folder_sent, { anna }, u"out", day_one + 60000);
    Chat& chat = update_and_chat(anna_key);
    for (char16_t const* missing : { u"body", u"day", u"day_node", u"time", u"icon" }) {
        for (int index : { 0, 1 }) {
            NamedNodes nodes = row_nodes();
            // Only the node for this message's direction is damaged. Index 0 is the incoming
            // message and index 1 the outgoing one, in the chat as well as in row_nodes().
            nodes[std::size_t(index)].second = row_node(index == 0 ? u"incoming" : u"outgoing", { missing });
            skin = load_skin(nodes);
            try {
                // Construction alone must throw; fill_row() is not needed to find the gap.
                SMSItem item(*skin, index, chat);
                ADD_FAILURE() << "bound without its child";
            } catch (tolvar::NodeNotFound const& e) {
                EXPECT_EQ(e.child_id, missing) << index;
            }
        }
    }
    for (int index : { 0, 1 }) {
        NamedNodes nodes = row_nodes();
        nodes.erase(nodes.begin() + index);
        skin = load_skin(nodes);
        try {
            SMSItem item(*skin, index, chat);
            ADD_FAILURE() << "bound without its node";
        } catch (tolvar::NodeNotFoundInSkin const& e) {
            // A whole node that is absent raises a different exception from an absent child, and
            // it carries the node's name in the skin.
            EXPECT_EQ(e.name, index == 0 ? u"SMSItem" : u"SMSItemOut");
        }
    }
}

// Bodies no phone would send whole still bind and lay out: a very long one, surrogates without
// their partners, controls.
TEST_F(SmsItemTest, OddBodiesBindAndLayOut)
{
    std::u16string long_body;
    // Each piece is 14 units, 14000 in all, so the resize cuts the text to 10000 and adds no x.
    for (int i = 0; i < 1000; ++i)
        long_body += u"word www.a.com";
    long_body.resize(10000, u'x');
    // The array has a NUL after its first letter, so the string below is built with an explicit
    // length; a bare pointer would end it at "a". The 1 taken off is the literal's own terminator.
    char16_t const controls[] = u"a\0b\x01\x1b\r\n\t\x7f\xFFFF";
    std::u16string const odd[] = {
        long_body,
        std::u16string(u"lone \xD800 high and \xDC00 low ") + u"\U0001F600",
        std::u16string(controls, std::size(controls) - 1),
    };
    for (auto const& body : odd)
        deliver(anna, body, day_one);
    Chat& chat = update_and_chat(anna_key);
    ASSERT_EQ(chat.messages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto item = row(chat, i);
        std::u16string whole;
        for (auto const& fragment : item->body().fragments())
            whole += fragment->text;
        // The comparison is with the stored body, not the text sent, so it tests the row and not
        // the delivery.
        EXPECT_EQ(whole.size(), chat.messages[std::size_t(i)].contents().body.size()) << i;
        // The width is set before the height is measured, because the body wraps and its height
        // depends on the width.
        item->place_x(0, 240);
        item->place_y(0, item->cached_measure_y().preferred);
        EXPECT_GT(item->height(), 0) << i;
        // The cap keeps the surface small for the very long body, which is then drawn only in
        // part.
        RenderSurface surface(Size { 240, std::min(item->height(), 2000) });
        item->draw(surface, Point(0, 0));
    }
    EXPECT_EQ(chat.messages[0].contents().body.size(), 10000u);
}

}
