// The main screen end to end: the installed program, driven by the `device` tool's pen, and
// checked by the phone's messages, registry, launched documents and the program's exit code.
#include "main_program_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using MainScreenProgramTest = test::MainProgramTest;

TEST_F(MainScreenProgramTest, ADeliveryComesOnTopAndTappingItMarksItsChatRead)
{
    EXPECT_EQ(tool({ "deliver", "--from", "+79001112233", "--text", "from Anna", "--time", "1700000000000" }), 0);
    EXPECT_EQ(tool({ "deliver", "--from", "+79004445566", "--text", "from Boris", "--time", "1700000100000" }), 0);
    launch();
    screenshot("main-1-list");
    // Anna's chat was below Boris's; her new message brings it to the top.
    int const updates = chat_updates();
    EXPECT_EQ(tool({ "deliver", "--from", "+79001112233", "--text", "Anna again" }), 0);
    ASSERT_TRUE(wait_for_chat_updates(updates + 1)) << "the running program never took the delivery";
    settle();
    screenshot("main-2-delivered");
    tap(240, row_y(0));
    for (std::string const text : { "from Anna", "Anna again" }) {
        auto const lines = inbox_lines_with(text);
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_EQ(lines.front().find("unread"), std::string::npos) << lines.front();
    }
    auto const boris = inbox_lines_with("from Boris");
    ASSERT_EQ(boris.size(), 1u);
    EXPECT_NE(boris.front().find("unread"), std::string::npos) << "another chat was marked read";
    EXPECT_EQ(tool_out({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Unread" }), "1\n");
}

TEST_F(MainScreenProgramTest, HelpOpensTheHelpPageAndTemplatesOpenFromTheMenu)
{
    EXPECT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Templates", "Mine//Second" }), 0);
    launch();
    tap(400, 610); // Menu
    screenshot("main-3-menu");
    tap(240, 328); // Templates
    screenshot("main-4-templates");
    tap(240, 82); // the first template, the user's own: Delete, Send, Cancel
    screenshot("main-5-template-menu");
    tap(240, 248); // Delete, the menu's first item
    EXPECT_EQ(tool_out({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Templates" }), "/Second\n");
    tap(414, 24); // Close
    tap(400, 610); // Menu
    tap(188, 190); // Help, in the row of four buttons
    EXPECT_NE(tool_out({ "launched" }).find("parvela.htm"), std::string::npos) << tool_out({ "launched" });
}

TEST_F(MainScreenProgramTest, BackupRestoreARussianRebindAndExit)
{
    EXPECT_EQ(tool({ "deliver", "--from", "+79001112233", "--text", "kept", "--time", "1700000000000" }), 0);
    launch();
    tap(400, 610); // Menu
    tap(240, 388); // Options
    tap(240, 218); // Backup
    screenshot("main-6-backup");
    EXPECT_TRUE(std::filesystem::exists(device.host(u"\\My Documents\\Parvela backup.html")));
    tap(240, 386); // OK
    int const updates = chat_updates();
    EXPECT_EQ(tool({ "deliver", "--from", "+79004445566", "--text", "after the backup" }), 0);
    ASSERT_TRUE(wait_for_chat_updates(updates + 1)) << "the running program never took the delivery";
    tap(400, 610); // Menu
    tap(240, 388); // Options, now with Restore under Backup
    tap(240, 248); // Restore
    EXPECT_EQ(inbox_lines_with("kept").size(), 1u);
    EXPECT_TRUE(inbox_lines_with("after the backup").empty()) << "the restore kept a message the backup lacks";
    tap(400, 610); // Menu
    tap(240, 388); // Options
    tap(240, 308); // Language
    tap(240, 308); // russian
    screenshot("main-7-russian");
    EXPECT_EQ(tool_out({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Language" }), "russian\n");
    tap(400, 610); // Menu
    screenshot("main-8-russian-menu");
    EXPECT_EQ(tool({ "tap", "395", "190" }), 0); // Exit
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(main_window_line(), "") << "Exit left a window";
}

} // namespace
