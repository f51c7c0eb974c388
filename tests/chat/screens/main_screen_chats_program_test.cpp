// The main screen end to end, continued: one chat for the two spellings of a number, a new chat
// from a typed number, templates typed, inserted and sent, a failed backup and restore, Minimize.
#include "main_program_fixture.h"
#include "program_under_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class MainScreenChatsProgramTest : public test::MainProgramTest {
protected:
    // Taps the chat screen's Send until `count` messages hold the text: a tap made while the
    // screen still moves in is made again (the sent text leaves the edit box, so none goes twice).
    bool send_until_sent(std::string const& text, std::size_t count);
};

// Points of the default skin at 480 x 640 (two pixels a point).
constexpr int new_x = 120, bar_y = 604; // btnNew in the foot bar
constexpr int menu_x = 400; // btnMenu beside it
constexpr int back_x = 40, title_y = 24; // the chat screen's Back in its title bar
constexpr int picker_edit_x = 200, picker_edit_y = 80, picker_add_x = 448; // the picker's number and add
int picker_row_y(int i) { return 152 + 80 * i; }
// With an edit box up the program draws through GDI above the system's menu bar: its foot bar is
// 52 pixels higher; with the input panel up too the chat screen's Send is at 354.
constexpr int edit_bar_y = bar_y - 52, send_y = 354;

bool MainScreenChatsProgramTest::send_until_sent(std::string const& text, std::size_t count)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        tap_edit(418, send_y);
        if (wait_for_lines(text, count, 25))
            return true;
    }
    return false;
}

TEST_F(MainScreenChatsProgramTest, AContactAndAChatOfOneNumberOpenOneChatFromTheListAndThePicker)
{
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--mobile", "8 912 345-67-89" }), 0);
    ASSERT_EQ(tool({ "deliver", "--from", "+79123456789", "--text", "hello Anna", "--time", "1700000000000" }), 0);
    launch();
    screenshot("chats-1-list");
    EXPECT_TRUE(row_shown(0));
    EXPECT_FALSE(row_shown(1));
    tap(240, row_y(0));
    screenshot("chats-2-chat");
    tap(back_x, title_y);
    tap(new_x, bar_y);
    screenshot("chats-3-picker");
    tap(240, picker_row_y(0)); // Anna
    screenshot("chats-4-picked");
    tap(back_x, title_y);
    screenshot("chats-5-list-again");
    EXPECT_TRUE(row_shown(0));
    EXPECT_FALSE(row_shown(1)) << "the picker's entry made a second chat";
}

TEST_F(MainScreenChatsProgramTest, ATypedNumberOpensAnEmptyChatThatStaysThroughTheListsRedrawAndTakesTheReply)
{
    ASSERT_EQ(tool({ "deliver", "--from", "+79001112233", "--text", "older chat", "--time", "1700000000000" }), 0);
    launch();
    tap(new_x, bar_y);
    tap_edit(picker_edit_x, picker_edit_y);
    type("+79005550000");
    screenshot("new-1-typed");
    tap(picker_add_x, picker_edit_y);
    // The list drew its rows behind the chat screen's transition; the empty chat stayed open.
    int const updates = chat_updates();
    ASSERT_EQ(tool({ "deliver", "--from", "+79005550000", "--text", "the reply" }), 0);
    ASSERT_TRUE(wait_for_chat_updates(updates + 1)) << "the running program never took the delivery";
    settle();
    screenshot("new-2-replied");
    auto const reply = inbox_lines_with("the reply");
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply.front().find("unread"), std::string::npos) << "the reply did not land in the open chat";
    tap(back_x, title_y);
    screenshot("new-3-list");
    EXPECT_TRUE(row_shown(0));
    EXPECT_TRUE(row_shown(1));
    EXPECT_FALSE(row_shown(2)) << "the reply made a chat of its own";
    auto const older = inbox_lines_with("older chat");
    ASSERT_EQ(older.size(), 1u);
    EXPECT_NE(older.front().find("unread"), std::string::npos);
}

TEST_F(MainScreenChatsProgramTest, ATemplateTypedAndAddedIsInsertedIntoTheChatAndSentAsANewMessage)
{
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--mobile", "+79001112233" }), 0);
    ASSERT_EQ(tool({ "deliver", "--from", "+79001112233", "--text", "hello", "--time", "1700000000000" }), 0);
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Templates", "Older" }), 0);
    launch();
    tap(menu_x, 610);
    tap(240, 328); // Templates
    tap_edit(150, bar_y); // the edit box
    type("Running late");
    screenshot("tpl-1-typed");
    tap(386, edit_bar_y); // Add
    screenshot("tpl-2-added");
    EXPECT_EQ(registry("Templates"), "Running late/Older\n");
    tap(414, title_y); // Close

    // Into the open chat, from its menu, and sent from there.
    tap(240, row_y(0));
    tap(440, title_y); // the chat's Menu
    screenshot("tpl-3-chat-menu");
    tap(240, 368); // Templates
    tap_edit(240, 82); // the new one, the first row: into the chat's edit box, which takes the focus
    ASSERT_TRUE(test::wait_for_focus_text(device, "Running late"));
    screenshot("tpl-4-inserted");
    ASSERT_TRUE(send_until_sent("Running late", 1));
    tap_edit(back_x, title_y);

    // As a new message: Send in its menu, then the picker's contact.
    tap(menu_x, 610);
    tap(240, 328); // Templates
    tap(240, 82);
    tap(240, 308); // Send
    screenshot("tpl-5-picker");
    tap_edit(240, picker_row_y(0)); // Anna: her chat opens with the text in its edit box
    ASSERT_TRUE(test::wait_for_focus_text(device, "Running late"));
    screenshot("tpl-6-chat");
    ASSERT_TRUE(send_until_sent("Running late", 2));
    for (std::string const& line : lines_with("Running late", ""))
        EXPECT_NE(line.find("+79001112233"), std::string::npos) << line;
    EXPECT_EQ(registry("Templates"), "Running late/Older\n");
}

TEST_F(MainScreenChatsProgramTest, AFailedBackupAndADamagedRestoreSayItAndKeepTheMessagesThenMinimize)
{
    ASSERT_EQ(tool({ "deliver", "--from", "+79001112233", "--text", "kept", "--time", "1700000000000" }), 0);
    // A folder where the save writes its temporary file: the file cannot be made.
    std::filesystem::create_directories(device.host(u"\\My Documents\\Parvela backup.html.new"));
    launch();
    tap(menu_x, 610);
    tap(240, 388); // Options
    tap(240, 218); // Backup
    screenshot("fail-1-backup"); // "The messages could not be saved"
    EXPECT_FALSE(std::filesystem::exists(device.host(u"\\My Documents\\Parvela backup.html")));
    tap(240, 386); // OK
    std::filesystem::remove(device.host(u"\\My Documents\\Parvela backup.html.new"));
    std::ofstream(device.host(u"\\My Documents\\Parvela backup.html"), std::ios::binary) << "<html><body>damaged";
    tap(menu_x, 610);
    tap(240, 388); // Options, now with Restore
    tap(240, 248); // Restore
    screenshot("fail-2-restore"); // "The backup could not be restored; your messages are unchanged"
    EXPECT_EQ(inbox_lines_with("kept").size(), 1u);
    tap(240, 386); // OK
    // Minimize hides the window and leaves the program running: a second start hands over to it
    // and shows it again.
    tap(menu_x, 610);
    screenshot("fail-3-menu");
    ASSERT_NE(main_window_line().find(" visible front active"), std::string::npos) << main_window_line();
    tap(291, 190); // Minimize
    EXPECT_TRUE(wait_until_visible(false)) << "Minimize left the window up: " << main_window_line();
    EXPECT_EQ(start_again(), 0);
    EXPECT_TRUE(test::wait_for_log(device, "on_other_instance_started:\n")) << "the second start handed nothing over";
    EXPECT_TRUE(wait_until_visible(true)) << "the second start did not bring it back";
    EXPECT_NE(main_window_line().find(" front active"), std::string::npos) << main_window_line();
    // The first copy still runs, on the one start step it made.
    EXPECT_EQ(test::log_count(device, "start time2:"), 1) << test::program_log_text(device);
}

} // namespace
