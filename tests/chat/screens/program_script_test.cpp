// The rest of the installed program's end-to-end script: writing in a chat with its SMS counter, a
// reply through the Outbox to Sent Items with its delivery report, the link form of a chat without
// a contact, the language and the skin chosen from the menu, and a run recorded frame by frame.
// Every picture is taken with the log off, once the screen has settled.
#include "program_fixture.h"
#include "toolkit/graphics/bmp_writer.h"
#include "toolkit/recorder/recording_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace program_test;

std::string const anna = "+79123456789";
// The chat screen's title, its Menu button and the Send button beside the edit.
constexpr int title_x = 240, title_y = 24, chat_menu_x = 440;
constexpr int send_x = 418, send_y = 566;

class ProgramScriptTest : public ProgramTest {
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

    void close(test::ProgramRun&) { }
};

TEST_F(ProgramScriptTest, TypingInAChatMovesItsSmsCounterOverEachUnit)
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

} // namespace
