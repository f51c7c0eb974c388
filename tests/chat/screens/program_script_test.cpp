// The rest of the installed program's end-to-end script: writing in a chat with its SMS counter, a
// reply through the Outbox to Sent Items with its delivery report, the link form of a chat without
// a contact, the language and the skin chosen from the menu, and a run recorded frame by frame.
// Every picture is taken with the log off, once the screen has settled.
#include "program_fixture.h"
#include "toolkit/graphics/bmp_writer.h"
#include "toolkit/recorder/recording_reader.h"

#include <toolkit/recorder/frame_recorder.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace program_test;

std::string const anna = "+79123456789";
// The chat screen's title, its Menu button and the Send button beside the edit.
constexpr int title_x = 240, title_y = 24, chat_menu_x = 440;
// Send over the raised input panel, where it stands while typing.
constexpr int send_x = 418, send_y_typing = 354;
// The link form's two buttons; Add contact in the chat menu of a chat without a contact.
constexpr int install_y = 334, about_kavindo_y = 398, add_contact_y = 248;
// A point of the chat's list below its rows.
constexpr int empty_y = 450;
// The main list's first row; in the main menu Options, in Options Language and Skin, and the
// first and second rows of their choices (in the order of their names).
constexpr int first_row_y = 94, options_y = 388, language_y = 278, skin_y = 338, first_choice_y = 248, second_choice_y = 308;

class ScriptedProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        log_off();
    }

    // Anna's chat with one message from her, the day before the frozen clock's moment.
    void anna_wrote()
    {
        ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--mobile", "+7 912 345-67-89" }).code, 0);
        ASSERT_EQ(tool({ "deliver", "--from", anna, "--time", "1699990000000", "--text", "Dinner at eight?" }).code, 0);
    }

    // The same, already read: the list then looks the same before the chat is opened and after.
    void anna_wrote_and_read()
    {
        anna_wrote();
        std::string const line = messages_with("Dinner at eight?");
        std::size_t const id_start = line.find('\t') + 1;
        ASSERT_EQ(tool({ "read", line.substr(id_start, line.find('\t', id_start) - id_start) }).code, 0) << line;
    }

    void type(std::string const& text) { ASSERT_EQ(tool({ "type", text }).code, 0); }

    // Waits until the phone's launched.log (what `device launched` lists) holds the text.
    bool wait_for_launched(std::string const& text)
    {
        for (int i = 0; i < 400; ++i) {
            if (tool({ "launched" }).out.find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits until the program's setting reads as given (`device reg get`), up to 20 s.
    bool wait_for_setting(std::string const& name, std::string const& value)
    {
        for (int i = 0; i < 400; ++i) {
            if (tool({ "reg", "get", settings_key, name }).out == value)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // From the main list: Menu, Options, the option, its item.
    void choose(int option_y, int item_y)
    {
        tap(menu_x, menu_y);
        tap(240, options_y);
        tap(240, option_y);
        tap(240, item_y);
    }
};

TEST_F(ScriptedProgramTest, TypingInAChatMovesItsSmsCounterOverEachUnit)
{
    // The fixed font draws each character as a block: the counter's line ("1 SMS (155)") shows as
    // long as its text, so each step below gives it another length.
    anna_wrote();
    auto run = start("open:" + anna);
    ASSERT_EQ(screen_matches("program_chat_open", 1200), "");
    struct Step {
        std::string typed; // "" presses Backspace
        std::string picture;
    } const latin[] = {
        { "Hello", "program_typed_5" }, // 1 SMS (155)
        { std::string(155, 'x'), "program_typed_160" }, // 1 SMS (0)
        { "!", "program_typed_161" }, // 2 SMS (145): past one unit of 160
        { "", "program_typed_160" }, // back within it
    };
    for (Step const& step : latin) {
        SCOPED_TRACE(step.picture);
        if (step.typed.empty())
            ASSERT_EQ(tool({ "key", "Backspace" }).code, 0);
        else
            type(step.typed);
        EXPECT_EQ(screen_matches(step.picture), "");
    }

    // A chat of its own, handed over to the running program: its edit starts empty. One Cyrillic
    // letter makes the whole text UCS-2, whose unit is 70.
    std::string const boris = "+79005554433";
    ASSERT_EQ(tool({ "launch", "--wait", program + " open:" + boris }).code, 0);
    ASSERT_EQ(screen_matches("program_ucs2_open"), "");
    std::string cyrillic;
    for (int i = 0; i < 64; ++i)
        cyrillic += "\xd0\xb6"; // ж
    Step const ucs2[] = {
        { "Hello", "program_ucs2_before" }, // 1 SMS (155)
        { "\xd0\x96", "program_ucs2_6" }, // Ж: 1 SMS (64)
        { cyrillic, "program_ucs2_70" }, // 1 SMS (0)
        { "\xd0\xb6", "program_ucs2_71" }, // 2 SMS (63)
    };
    for (Step const& step : ucs2) {
        SCOPED_TRACE(step.picture);
        type(step.typed);
        EXPECT_EQ(screen_matches(step.picture), "");
    }
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
}

TEST_F(ScriptedProgramTest, AReplyGoesThroughTheOutboxToSentAndItsDeliveryReportLandsInTheChat)
{
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Inbox\\Settings", "SMSDeliveryNotify", "--dword", "1" }).code, 0);
    ASSERT_EQ(tool({ "config", "set", "sms_delivery_reports", "1" }).code, 0);
    ASSERT_EQ(tool({ "config", "set", "sms_transport", "hold" }).code, 0);
    anna_wrote();
    auto run = start("open:" + anna);
    ASSERT_EQ(screen_matches("program_chat_open", 1200), "") << "what is typed over the splash goes nowhere";
    type("Yes, see you there");
    ASSERT_EQ(screen_matches("program_reply_typed"), "");
    tap(send_x, send_y_typing);
    // The program submits the reply and starts the transport, which holds it in the Outbox.
    ASSERT_TRUE(wait_for_message("see you there", "outbox\t")) << tool({ "messages" }).out;
    EXPECT_TRUE(wait_for_launched("tmail.exe\t-RunInBKG")) << tool({ "launched" }).out;
    EXPECT_EQ(screen_matches("program_reply_outbox"), "");

    // The transport sends it with its report, as tmail.exe does with reports on.
    auto const sent = tool({ "transport", "--reports" });
    ASSERT_EQ(sent.code, 0) << sent.err;
    EXPECT_NE(sent.out.find("report "), std::string::npos) << sent.out;
    EXPECT_TRUE(wait_for_message("see you there", "sent\t")) << tool({ "messages" }).out;
    EXPECT_EQ(screen_matches("program_reply_reported"), "");
    // The open chat took the report in: it is read.
    EXPECT_TRUE(wait_for_message("Message to " + anna + " delivered", "\tread\t")) << tool({ "messages" }).out;
    EXPECT_TRUE(wait_for_setting("Unread", "0\n")) << tool({ "reg", "get", settings_key, "Unread" }).out;
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
}

TEST_F(ScriptedProgramTest, AChatWithoutAContactOpensTheLinkFormFromItsTitleAndItsMenu)
{
    std::string const stranger = "+79005554433";
    ASSERT_EQ(tool({ "deliver", "--from", stranger, "--time", "1699990000000", "--text", "Who is this?" }).code, 0);
    auto run = start("open:" + stranger);
    ASSERT_EQ(screen_matches("program_bare_chat", 1200), "");
    struct Case {
        std::string way;
        std::vector<std::pair<int, int>> taps;
        int button_y;
        std::string launched;
    } const cases[] = {
        { "the title", { { title_x, title_y } }, install_y, "http://kavindo.example/install" },
        { "the menu's Add contact", { { chat_menu_x, title_y }, { 240, add_contact_y } }, about_kavindo_y,
            "http://kavindo.example/about" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.way);
        for (auto const& [x, y] : c.taps)
            tap(x, y);
        EXPECT_EQ(screen_matches("program_link_form"), "");
        tap(240, c.button_y);
        // Each button opens its page and closes the form. The program goes idle for the browser,
        // which would come in front on the phone; here the browser only records its start, so
        // the next touch (on the chat's empty space) lets the closing run on to the chat.
        EXPECT_TRUE(wait_for_launched(c.launched)) << tool({ "launched" }).out;
        tap(240, empty_y);
        EXPECT_EQ(screen_matches("program_bare_chat"), "");
    }
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
}

TEST_F(ScriptedProgramTest, RussianAndNightChosenFromTheMenuShowOnTheListAndInAChatAndStay)
{
    anna_wrote_and_read();
    auto run = start("");
    ASSERT_EQ(screen_matches("program_list", 1200), "");
    struct Choice {
        int option_y, item_y;
        std::string pictures; // the list's and the chat's, after "program_list" and "program_chat"
    } const choices[] = {
        { language_y, second_choice_y, "_russian" },
        { skin_y, second_choice_y, "_russian_night" },
    };
    for (Choice const& choice : choices) {
        SCOPED_TRACE(choice.pictures);
        choose(choice.option_y, choice.item_y);
        EXPECT_EQ(screen_matches("program_list" + choice.pictures), "");
        tap(240, first_row_y);
        EXPECT_EQ(screen_matches("program_chat" + choice.pictures), "");
        tap(back_x, back_y);
    }
    EXPECT_EQ(tool({ "reg", "get", settings_key, "Language" }).out, "russian\n");
    EXPECT_EQ(tool({ "reg", "get", settings_key, "Skin" }).out, "night\n");
    // The choice stays for the next start.
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
    run = start("");
    EXPECT_EQ(screen_matches("program_list_russian_night", 1200), "");

    // And back: the screens as they were before.
    choose(language_y, first_choice_y);
    choose(skin_y, first_choice_y);
    EXPECT_EQ(screen_matches("program_list"), "");
    tap(240, first_row_y);
    EXPECT_EQ(screen_matches("program_chat_open"), "");
    EXPECT_EQ(tool({ "close" }).code, 0);
    EXPECT_EQ(exit_line(*run), "exit code 0");
}

TEST_F(ScriptedProgramTest, ARunWithTheRecordersMarkerLeavesItsFramesWithThePenOnTheTap)
{
    constexpr std::uint16_t mark = 0xF81E, exit_red = 0xD984; // the first in no colour of the default skin
    gfx_test::BmpFile marker { 16, 16, 16, 0, {} };
    marker.rows.assign(16, std::vector<std::uint16_t>(16, mark));
    std::ofstream(device.host(u"\\Temp\\QuorRecordPicture.bmp"), std::ios::binary) << gfx_test::bmp_bytes(marker);
    anna_wrote_and_read();
    auto run = start("");
    ASSERT_EQ(screen_matches("program_list", 1200), "");
    // A tap on the Menu soft key, held long enough for frames to show the pen down even on a busy
    // machine: the menu opens.
    ASSERT_EQ(tool({ "drag", std::to_string(menu_x), std::to_string(menu_y), std::to_string(menu_x), std::to_string(menu_y),
                  "1500" }).code, 0);
    ASSERT_EQ(screen_matches("program_menu"), "");
    auto const closed = tool({ "close", "--wait", "30000" });
    ASSERT_EQ(closed.code, 0) << closed.err;
    EXPECT_EQ(exit_line(*run), "exit code 0");

    std::string const host_zip = device.host(u"\\Temp\\Parvela.exe.zip");
    recorder_test::Recording const got = recorder_test::read_recording_marks(host_zip, mark);
    ASSERT_EQ(got.unreadable, "");
    EXPECT_EQ(got.bad, std::vector<std::string>());
    ASSERT_GT(got.entries.size(), 0u);
    // The frames show the pen down on the tap, and then the menu, whose Exit button is the only
    // thing of this red.
    recorder_test::Recording const menu = recorder_test::read_recording_marks(host_zip, exit_red);
    std::size_t first_pressed = 0, first_menu = 0;
    for (std::size_t i = 0; i < got.entries.size(); ++i) {
        std::string const& name = got.entries[i].name;
        std::u16string const wide = frame_file_name(int(i));
        ASSERT_EQ(name, std::string(wide.begin(), wide.end())) << "frames are numbered from 0 without a gap";
        EXPECT_EQ(got.frames.at(name).width, 480) << name;
        EXPECT_EQ(got.frames.at(name).height, 640) << name;
        if (first_menu == 0 && menu.marks.count(name) && menu.marks.at(name).side > 0)
            first_menu = i;
        recorder_test::Mark const& seen = got.marks.at(name);
        if (seen.side == 0)
            continue;
        if (first_pressed == 0)
            first_pressed = i;
        // The pen's picture is centred on the pen.
        EXPECT_EQ(seen.left + seen.side / 2, menu_x) << name;
        EXPECT_EQ(seen.top + seen.side / 2, menu_y) << name;
    }
    EXPECT_GT(first_pressed, 0u) << "no frame shows the pen down";
    EXPECT_GT(first_menu, first_pressed) << "no frame shows the menu after the tap";
    EXPECT_EQ(got.marks.at(got.entries.back().name).side, 0) << "the pen is up at the end";
}

} // namespace
