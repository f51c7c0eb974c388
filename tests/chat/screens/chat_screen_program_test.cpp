// The chat screen end to end: the build's install folder on a phone with the chat test host linked
// into it, driven by the device tool as a user would.
#include "program_under_test.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/window_control.h>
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

class ChatHostTest : public test::DeviceTest {
protected:
    ChatHostTest()
    {
        events = device.root() + "/events.txt";
        setenv("CHAT_TEST_EVENTS", events.c_str(), 1);
        EXPECT_TRUE(test::install_program(device));
        log_file = test::program_log(device);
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
        pid = test::launch_program(device, { "open:" + number });
        ASSERT_GE(pid, 0);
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
    // Waits until `device messages` lists the text going out (the Outbox or Sent) to the number.
    bool wait_for_sent(std::string const& number, std::string const& text, int tries = 600)
    {
        for (int i = 0; i < tries; ++i) {
            std::istringstream lines(output({ "messages" }));
            for (std::string line; std::getline(lines, line);) {
                bool const out = line.rfind("outbox\t", 0) == 0 || line.rfind("sent\t", 0) == 0;
                if (out && line.find(number) != std::string::npos && line.find("\t" + text) != std::string::npos)
                    return true;
            }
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

    // Whether the chat cache of the program's folder holds these bytes.
    // Waits until the phone's launched.log (what `device launched` lists) holds the text.
    bool wait_for_launched(std::string const& text) const
    {
        for (int i = 0; i < 3000; ++i) {
            if (launched_log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string read_events() const
    {
        std::ifstream in(events);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The launched.log, whose fields have their backslashes doubled.
    std::string launched_log() const
    {
        std::ifstream in(device.root() + "/system/launched.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool cache_holds(std::string const& bytes) const
    {
        std::ifstream in(device.host(u"\\Program Files\\Quor\\Parvela\\cache"), std::ios::binary);
        std::string const cache((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return cache.find(bytes) != std::string::npos;
    }
    // Text as the cache writes it, UTF-16LE.
    static std::string utf16(std::string const& ascii)
    {
        std::string out;
        for (char c : ascii)
            out += std::string { c, '\0' };
        return out;
    }
    // An entry id of `device messages` (hex digits) as its bytes.
    static std::string id_bytes(std::string const& hex)
    {
        std::string out;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return out;
    }
    void tap(int x, int y) { ASSERT_EQ(tool({ "tap", std::to_string(x), std::to_string(y) }), 0); }
    // A tap on a menu's row, once the menu is the `count`-th shown as the third screen and rests.
    void choose(int count, int y)
    {
        ASSERT_TRUE(wait_for_count("shown 3", count)) << "no menu came";
        EXPECT_TRUE(test::wait_for_rest());
        tap(240, y);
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

// The rows of the menu "SMS" (four rows in the card in the middle of the screen) and the chat
// menu of a chat with a number (seven rows), and the two of its "DeleteChat".
int const sms_delete_y = 218;
int const sms_forward_y = 278;
int const sms_resend_y = 338;
int const chat_delete_y = 428;
int const really_delete_y = 278;

TEST_F(ChatHostTest, ResendForwardAndDeleteReachTheStoreAndTheCache)
{
    std::string const boris = "+79004445566";
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--mobile", anna }), 0);
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Boris", "--mobile", boris }), 0);
    ASSERT_EQ(tool({ "deliver", "--from", boris, "--text", "from boris", "--time", "1700000000000" }), 0);
    for (auto const& [text, time] : { std::pair { "first", "1700000000000" }, { "second", "1700000060000" }, { "third", "1700000120000" } })
        ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", text, "--time", time }), 0);
    std::string const inbox = output({ "messages", "--folder", "inbox" });
    std::string const first = entry_id_of(inbox, "first");
    std::string const boris_message = entry_id_of(inbox, "from boris");
    launch(anna);
    EXPECT_TRUE(wait_for("shown 2"));

    // Resend: the body into the edit, sent again to the chat's number.
    tap(80, 222);
    choose(1, sms_resend_y);
    EXPECT_TRUE(wait_for("counter 1 SMS (154)")) << "the body did not come into the edit";
    tap_send();
    EXPECT_TRUE(wait_for_sent(anna, "second"));
    EXPECT_TRUE(wait_for("counter 1 SMS (160)"));

    // Delete message: gone from the store and from the cache, the others stay in both.
    EXPECT_TRUE(wait_for_messages("inbox", "first"));
    ASSERT_TRUE(cache_holds(id_bytes(first)));
    tap(80, 135);
    choose(2, sms_delete_y);
    EXPECT_TRUE(wait_for_messages("inbox", "first", false));
    EXPECT_FALSE(cache_holds(id_bytes(first)));
    EXPECT_TRUE(cache_holds(id_bytes(entry_id_of(output({ "messages", "--folder", "inbox" }), "third"))));

    // Forward "third" (its row moves up into the deleted one's place: wait until the list rests):
    // the chat closes, the picker in single mode; Boris's row opens his chat with the body in the edit.
    EXPECT_TRUE(test::wait_for_rest());
    tap(80, 222);
    choose(3, sms_forward_y);
    EXPECT_TRUE(wait_in_log("FormMain::open_contacts_chooser multiple:false"));
    EXPECT_TRUE(test::wait_for_rest());
    screenshot("forward_picker");
    tap(240, 232);
    EXPECT_TRUE(wait_for("counter 1 SMS (155)")) << "the forwarded body is not in the edit";
    screenshot("forward_chat");
    tap_send();
    EXPECT_TRUE(wait_for_sent(boris, "third"));

    // Delete chat: both menus, then every message of Boris's chat is gone, and the chat from the cache.
    ASSERT_TRUE(cache_holds(utf16(boris)));
    tap(440, 24);
    choose(4, chat_delete_y);
    choose(5, really_delete_y);
    EXPECT_TRUE(wait_for_messages("inbox", "from boris", false));
    EXPECT_FALSE(wait_for_sent(boris, "third", 1)) << output({ "messages" });
    EXPECT_FALSE(cache_holds(utf16(boris)));
    EXPECT_FALSE(cache_holds(id_bytes(boris_message)));
    EXPECT_TRUE(cache_holds(utf16(anna)));

    // The main screen after the second menu closed: not dimmed, and a new chat's row is painted.
    EXPECT_TRUE(test::wait_for_rest());
    screenshot("chat_deleted");
    ASSERT_EQ(tool({ "deliver", "--from", "+79007778899", "--text", "a new chat" }), 0);
    EXPECT_TRUE(wait_for("updated"));
    EXPECT_TRUE(test::wait_for_rest());
    screenshot("chat_deleted_new_row");
    // The list's white below its rows, at full brightness; the new row's unread bubble in the accent.
    device::ScreenFrame const frame = device::last_presented_frame();
    ASSERT_EQ(frame.width, 480);
    EXPECT_GE(frame.pixels[std::size_t(450 * 480 + 240)] >> 11, 30) << "the main screen stayed dimmed";
    EXPECT_NE(frame.pixels[std::size_t(78 * 480 + 38)], frame.pixels[std::size_t(168 * 480 + 38)]) << "no new row";
}

TEST_F(ChatHostTest, LinksAndShowContactReachTheirPrograms)
{
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--mobile", anna }), 0);
    // One link a message, oldest first: the rows' texts, top down.
    std::vector<std::string> const links { "+79005554433", "www.example.org", "http://example.com/a", "me@example.com" };
    for (std::size_t i = 0; i < links.size(); ++i)
        ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", links[i], "--time", std::to_string(1700000000000 + 60000 * i) }), 0);
    launch(anna);
    EXPECT_TRUE(wait_for("shown 2"));
    EXPECT_TRUE(test::wait_for_rest());
    screenshot("chat_links");
    struct Case {
        int y;
        std::string launched;
    };
    for (Case const& link : { Case { 121, "phone:+79005554433\t\n" }, Case { 208, "\\\\Windows\\\\iexplore.exe\twww.example.org\n" },
             Case { 295, "\\\\Windows\\\\iexplore.exe\thttp://example.com/a\n" },
             Case { 382, "\\\\Windows\\\\tmail.exe\tmailto:me@example.com\n" } }) {
        std::size_t const before = launched_log().size();
        tap(50, link.y);
        EXPECT_TRUE(wait_for_launched(link.launched)) << link.launched << " not in:\n" << launched_log();
        // Each tap starts that one program and nothing else.
        EXPECT_EQ(launched_log().substr(before), link.launched);
    }

    // The title shows the contact: its card, as no companion is installed.
    tap(240, 24);
    EXPECT_TRUE(wait_for_launched("poutlook.exe\tcontact-display ")) << launched_log();

    // A chat without a contact, handed over to the running host: the link form, whose two
    // buttons go to the companion's pages.
    std::string const stranger = "+79005554433";
    ASSERT_GE(test::launch_program(device, { "open:" + stranger }), 0);
    EXPECT_TRUE(wait_for("open " + stranger));
    EXPECT_TRUE(test::wait_for_rest());
    // Each button closes the form.
    for (auto const& [y, address] : { std::pair { 334, "http://kavindo.example/install" }, { 398, "http://kavindo.example/about" } }) {
        int const shown = count_of(read_events(), "shown 3\n") + 1;
        tap(240, 24);
        EXPECT_TRUE(wait_for_count("shown 3", shown)) << "no link form";
        EXPECT_TRUE(test::wait_for_rest());
        screenshot("link_form");
        tap(240, y);
        EXPECT_TRUE(wait_for_launched(std::string("\n") + address + "\t\n")) << launched_log();
        EXPECT_TRUE(wait_for_count("closed", shown));
    }

    // With the companion installed, it shows the number, contact or not.
    ASSERT_EQ(tool({ "reg", "set", "HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Kavindo", "InstallDir", "\\Program Files\\Kavindo" }), 0);
    std::filesystem::create_directories(device.host(u"\\Program Files\\Kavindo"));
    std::ofstream(device.host(u"\\Program Files\\Kavindo\\Kavindo.exe")) << "companion";
    EXPECT_TRUE(test::wait_for_rest());
    tap(240, 24);
    EXPECT_TRUE(wait_for_launched("\\\\Program Files\\\\Kavindo\\\\Kavindo.exe\topen:" + stranger + "\n")) << launched_log();
    EXPECT_TRUE(wait_in_log("Kavindo path:\\Program Files\\Kavindo\\Kavindo.exe\n"));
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
