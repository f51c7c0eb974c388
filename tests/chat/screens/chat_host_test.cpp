// The chat screen end to end: the build's install folder on a phone with the chat test host linked
// into it, driven by the device tool as a user would.
#include "support/test_device.h"

#include <device/control.h>
#include <device/control.h>
#include <device/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string const anna = "+79001112233";
// The host in the program's folder, so "%app_path%" finds the skins, the languages and the smileys.
char const host_path[] = "\\Program Files\\Quor\\Parvela\\chattest.exe";

class ChatHostTest : public test::DeviceTest {
protected:
    ChatHostTest()
    {
        events = device.root() + "/events.txt";
        setenv("CHAT_TEST_EVENTS", events.c_str(), 1);
        EXPECT_EQ(tool({ "install", "--from", PARVELA_INSTALL_DIR }), 0);
        // The host plays the program: the real one, which the chat store's new-message
        // notification starts, would take the screen from it.
        std::filesystem::remove(device.host(u"\\Program Files\\Quor\\Parvela\\Parvela.exe"));
        std::filesystem::create_symlink(PARVELA_CHAT_TEST_APP, device.host(u"\\Program Files\\Quor\\Parvela\\chattest.exe"));
        EXPECT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Log", "--dword", "1" }), 0);
        log_file = device.host(u"\\Temp\\chattest.exe.txt");
    }
    ~ChatHostTest() override
    {
        if (launched && tool({ "close", "--wait", "30000" }) != 0 && pid > 0)
            ::kill(pid, SIGKILL);
        unsetenv("CHAT_TEST_EVENTS");
    }

    int tool(std::vector<std::string> const& args, std::string* out = nullptr)
    {
        std::string ignored;
        return test::run_tool(device.root(), args, out ? out : &ignored);
    }
    std::string output(std::vector<std::string> const& args)
    {
        std::string out;
        EXPECT_EQ(tool(args, &out), 0) << args.front();
        return out;
    }
    void launch(std::string const& number)
    {
        launched = true;
        std::string said;
        ASSERT_EQ(tool({ "launch", host_path, "open:" + number }, &said), 0);
        if (said.rfind("started ", 0) == 0)
            pid = std::atoi(said.c_str() + 8);
        ASSERT_TRUE(wait_for("ready"));
    }
    bool wait_for(std::string const& line) const { return test::wait_for_line(events, line, 3000); }
    // Waits until the events hold the line `count` times.
    bool wait_for_count(std::string const& line, int count) const
    {
        for (int i = 0; i < 3000; ++i) {
            std::ifstream in(events);
            int seen = 0;
            for (std::string got; std::getline(in, got);)
                seen += got == line;
            if (seen >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits until `device messages` (of the folder) holds the text, or gives up.
    bool wait_for_messages(std::string const& folder, std::string const& text, bool present = true)
    {
        for (int i = 0; i < 600; ++i) {
            std::string const listing = output({ "messages", "--folder", folder });
            if ((listing.find(text) != std::string::npos) == present)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void screenshot(std::string const& name)
    {
        std::string const path = device.root() + "/" + name + ".png";
        EXPECT_EQ(tool({ "screenshot", path }), 0);
        if (char const* keep = std::getenv("CHAT_TEST_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png", std::filesystem::copy_options::overwrite_existing);
    }
    // Send, at the right of the writing panel, which stands over the input panel while typing.
    void tap_send() { ASSERT_EQ(tool({ "tap", "418", "354" }), 0); }
    // The program's log (UTF-16LE) as ASCII.
    std::string log_text() const
    {
        std::ifstream in(log_file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += bytes[i + 1] == 0 ? bytes[i] : '?';
        return text;
    }
    bool wait_in_log(std::string const& text) const
    {
        for (int i = 0; i < 3000; ++i) {
            if (log_text().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    static int count_of(std::string const& text, std::string const& part)
    {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    std::string events;
    std::string log_file;
    bool launched = false;
    int pid = -1;
};

TEST_F(ChatHostTest, AChatOpensReadWithBothSidesAndSendsThroughTheHeldOutbox)
{
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--mobile", "8 900 111-22-33" }), 0);
    ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", "Yesterday :) see www.example.org", "--time", "1700000000000" }), 0);
    ASSERT_EQ(tool({ "submit", "--to", anna, "--text", "Call me on +79005554433" }), 0);
    ASSERT_EQ(tool({ "transport" }), 0);
    ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", "Today", "--time", "1700100000000" }), 0);
    ASSERT_EQ(count_of(output({ "messages", "--folder", "inbox" }), "unread"), 2);
    device::set_config("sms_transport", "hold");

    // Keyed differently from the chat, the contact's number opens that chat.
    launch("89001112233");
    EXPECT_TRUE(wait_for_messages("inbox", "unread", false)) << "left unread";
    EXPECT_TRUE(wait_for("counter 1 SMS (160)"));
    screenshot("chat_open");

    ASSERT_EQ(tool({ "type", "hello" }), 0);
    EXPECT_TRUE(wait_for("counter 1 SMS (155)"));
    screenshot("chat_typed");
    tap_send();
    EXPECT_TRUE(wait_in_log("after send\n"));
    EXPECT_TRUE(wait_for_messages("outbox", "hello"));
    std::string const outbox = output({ "messages", "--folder", "outbox" });
    EXPECT_EQ(count_of(outbox, "\n"), 1) << outbox;
    // To the contact's phone, the chat's number in its own form.
    EXPECT_NE(outbox.find("9001112233"), std::string::npos) << outbox;
    EXPECT_TRUE(wait_for("counter 1 SMS (160)")) << "the edit was not emptied";
    EXPECT_TRUE(wait_for("event 4 3"));
    screenshot("chat_outbox");
    EXPECT_EQ(count_of(output({ "launched" }), "tmail.exe"), 1);
    ASSERT_EQ(tool({ "transport" }), 0);
    EXPECT_TRUE(wait_for_messages("sent", "hello"));
    EXPECT_TRUE(wait_for("event 6 3"));
    screenshot("chat_sent");
    EXPECT_EQ(count_of(output({ "messages" }), "\n"), 4);

    // A message delivered to the open chat is read at once.
    ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", "Got it" }), 0);
    EXPECT_TRUE(wait_for("updated"));
    EXPECT_TRUE(wait_for_messages("inbox", "Got it"));
    EXPECT_TRUE(wait_for_messages("inbox", "unread", false)) << "a delivery to the open chat stayed unread";
}

TEST_F(ChatHostTest, AServiceSendersChatDoesNotSend)
{
    ASSERT_EQ(tool({ "deliver", "--name", "Operator", "--text", "Your balance is 10" }), 0);
    launch("Operator");
    ASSERT_EQ(tool({ "type", "stop" }), 0);
    EXPECT_TRUE(wait_for("counter 1 SMS (156)"));
    tap_send();
    EXPECT_TRUE(wait_in_log("send sms refused: no recipients\n"));
    EXPECT_TRUE(wait_in_log("after send\n"));
    EXPECT_EQ(output({ "messages", "--folder", "outbox" }), "");
    EXPECT_EQ(output({ "messages", "--folder", "sent" }), "");
    EXPECT_EQ(count_of(output({ "launched" }), "tmail.exe"), 0);
    // The text stays: more typed after it counts on from it.
    ASSERT_EQ(tool({ "type", " now" }), 0);
    EXPECT_TRUE(wait_for("counter 1 SMS (152)"));
}

// The second field of the listing's line that holds the text: the message's entry id.
std::string entry_id_of(std::string const& listing, std::string const& text)
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) == std::string::npos)
            continue;
        std::size_t const start = line.find('\t') + 1;
        return line.substr(start, line.find('\t', start) - start);
    }
    return {};
}

TEST_F(ChatHostTest, TheMenuActsOnTheChosenMessageWhileAnotherProcessMovesOne)
{
    for (auto const& [text, time] : { std::pair { "first", "1700000000000" }, { "second", "1700000060000" }, { "third", "1700000120000" } })
        ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", text, "--time", time }), 0);
    launch(anna);
    EXPECT_TRUE(wait_for("shown 2"));
    screenshot("chat_three");
    // The menu "SMS" of the second message; under it another process moves the first to the drafts.
    ASSERT_EQ(tool({ "tap", "80", "222" }), 0);
    EXPECT_TRUE(wait_for_count("shown 3", 1));
    screenshot("chat_sms_menu");
    std::string const first = entry_id_of(output({ "messages", "--folder", "inbox" }), "first");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(tool({ "move", first, "drafts" }), 0);
    EXPECT_TRUE(wait_for("event 6 0"));
    EXPECT_TRUE(wait_for("event 4 2"));
    // Delete message: the second goes, its neighbours stay.
    ASSERT_EQ(tool({ "tap", "100", "218" }), 0);
    EXPECT_TRUE(wait_for_count("closed", 1));
    EXPECT_TRUE(wait_for_messages("inbox", "second", false));
    EXPECT_NE(output({ "messages", "--folder", "inbox" }).find("third"), std::string::npos);
    EXPECT_NE(output({ "messages", "--folder", "drafts" }).find("first"), std::string::npos);

    // Under the menu of "third", a delivery to the open chat stays unread.
    ASSERT_EQ(tool({ "tap", "80", "135" }), 0);
    EXPECT_TRUE(wait_for_count("shown 3", 2));
    ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", "while the menu is open" }), 0);
    EXPECT_TRUE(wait_for("updated"));
    EXPECT_EQ(count_of(output({ "messages", "--folder", "inbox" }), "unread"), 1);
}

} // namespace
