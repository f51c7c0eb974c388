/*
 * Checks what a ChatMessage holds when it is built from an entry id and a folder alone. The id's
 * bytes are shared by count, not duplicated, so the test follows one Blob through a copied and a
 * moved hand-over and compares data pointers and share counts. The contents stay at their empty
 * defaults and is_loaded stays false.
 */
#include <chat/sms/sms_message.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

namespace {

// A chat's message list grows by moving its messages; a copy would touch every entry id's count.
static_assert(std::is_nothrow_move_constructible_v<ChatMessage>);
static_assert(std::is_nothrow_move_assignable_v<ChatMessage>);

TEST(ChatMessageFromId, SharesOrTakesTheIdAndLeavesTheRestUnread)
{
    std::string const bytes = "entry-id";
    Blob const id(static_cast<int32_t>(bytes.size()), bytes.data());

    ChatMessage shared(id, folder_sent);
    EXPECT_EQ(shared.entry_id.data(), id.data());
    EXPECT_EQ(id.share_count(), 2);

    Blob given = id;
    ChatMessage taken(std::move(given), folder_outbox);
    EXPECT_EQ(taken.entry_id.data(), id.data());
    EXPECT_TRUE(given.is_empty());
    // The three holders are id, shared and taken; a copy in place of the move would leave given as
    // a fourth.
    EXPECT_EQ(id.share_count(), 3);

    for (ChatMessage const* message : { &shared, &taken }) {
        EXPECT_EQ(message->entry_id, id);
        MessageContents const& contents = message->contents();
        EXPECT_TRUE(contents.sender.name.empty() && contents.sender.address.empty());
        EXPECT_TRUE(contents.recipients.empty());
        EXPECT_TRUE(contents.body.empty());
        EXPECT_EQ(contents.time.ticks(), 0);
        EXPECT_EQ(contents.flags, 0u);
        EXPECT_EQ(contents.report_kind, report_none);
        EXPECT_TRUE(contents.date_text.empty() && contents.time_text.empty());
        EXPECT_FALSE(is_loaded(*message));
    }
    EXPECT_EQ(shared.folder, folder_sent);
    EXPECT_EQ(taken.folder, folder_outbox);
}

} // namespace
