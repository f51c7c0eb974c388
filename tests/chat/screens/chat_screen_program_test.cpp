// The chat screen end to end: the build's install folder on a phone, its Parvela.exe started with
// "open:" + a number and driven by the device tool as a user would, and checked by what the phone
// and the user see: the messages, the program's log and chat cache, the focus window, the
// programs it starts and the presented frames.
#include "program_under_test.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/window_control.h>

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
// A poll's line when it took one message into the chats.
std::string const one_read = " read sms id_pul_size:1 sms_pul_size:1 ";

// Polls `done` every 20 ms for up to 30 s (the program runs in its own process, on a busy machine).
template <typename Done> bool eventually(Done const& done)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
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

class ChatScreenProgramTest : public test::DeviceTest {
protected:
    ChatScreenProgramTest() { EXPECT_TRUE(test::install_program(device)); }
    ~ChatScreenProgramTest() override
    {
        // Killed only when it would not close and still runs, so that no other process gets it.
        if (pid > 0 && tool({ "close", "--wait", "30000" }) != 0
            && output({ "windows" }).find(" pid " + std::to_string(pid) + " ") != std::string::npos)
            ::kill(pid, SIGKILL);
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
    // Starts the program on the chat of the number and waits until that chat is up and at rest.
    void launch(std::string const& number)
    {
        pid = test::launch_program(device, { "open:" + number });
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(test::wait_until_started(device)) << log();
        ASSERT_EQ(test::log_count(device, "view_action:open:" + number + "\n"), 1) << log();
    }
    std::string log() const { return test::program_log_text(device); }
    bool wait_in_log(std::string const& text, int count = 1) const { return test::wait_for_log(device, text, count); }
    int log_count(std::string const& text) const { return test::log_count(device, text); }
    void settle() { EXPECT_TRUE(test::settle(device)); }
    void tap(int x, int y)
    {
        ASSERT_EQ(tool({ "tap", std::to_string(x), std::to_string(y) }), 0);
        settle();
    }
    // Send, at the right of the writing panel, which stands over the input panel while typing.
    void tap_send() { ASSERT_EQ(tool({ "tap", "418", "354" }), 0); }

    // The text of the native edit box that has the focus; "no edit" when none has it.
    std::string edit_text()
    {
        std::string focus;
        if (tool({ "focus" }, &focus) != 0 || focus.rfind("class Edit\n", 0) != 0)
            return "no edit";
        std::size_t const at = focus.find("\ntext ");
        return at == std::string::npos ? "" : focus.substr(at + 6, focus.find('\n', at + 6) - at - 6);
    }
    bool wait_for_edit_text(std::string const& text) { return test::wait_for_focus_text(device, text); }
    // The chat's edit once a send has taken the focus from it: a tap into it (the input panel
    // down) gives it back, and the panel goes down again.
    std::string tapped_edit_text()
    {
        EXPECT_EQ(tool({ "sip", "down" }), 0);
        settle();
        tap(170, 570);
        eventually([&] { return edit_text() != "no edit"; });
        std::string const text = edit_text();
        EXPECT_EQ(tool({ "sip", "down" }), 0);
        settle();
        return text;
    }
    // Waits until `device messages` lists the text going out (the Outbox or Sent) to the number.
    bool wait_for_sent(std::string const& number, std::string const& text)
    {
        return eventually([&] { return sent(number, text); });
    }
    bool sent(std::string const& number, std::string const& text)
    {
        std::istringstream lines(output({ "messages" }));
        for (std::string line; std::getline(lines, line);) {
            bool const out = line.rfind("outbox\t", 0) == 0 || line.rfind("sent\t", 0) == 0;
            if (out && line.find(number) != std::string::npos && line.find("\t" + text) != std::string::npos)
                return true;
        }
        return false;
    }
    // Waits until `device messages` (of the folder) holds the text, or lacks it.
    bool wait_for_messages(std::string const& folder, std::string const& text, bool present = true)
    {
        return eventually([&] {
            return (output({ "messages", "--folder", folder }).find(text) != std::string::npos) == present;
        });
    }
    void screenshot(std::string const& name)
    {
        std::string const path = device.root() + "/" + name + ".png";
        EXPECT_EQ(tool({ "screenshot", path }), 0);
        if (char const* keep = std::getenv("CHAT_TEST_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png", std::filesystem::copy_options::overwrite_existing);
    }
    static int count_of(std::string const& text, std::string const& part)
    {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
    // The launched.log (what `device launched` lists), whose fields have their backslashes doubled.
    std::string launched_log() const
    {
        std::ifstream in(device.root() + "/system/launched.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool wait_for_launched(std::string const& text) const
    {
        return eventually([&] { return launched_log().find(text) != std::string::npos; });
    }
    // Whether the chat cache of the program's folder holds these bytes.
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
    // Whether the screen under a menu or form is dimmed: the point is white on the bare screen (the
    // chat's writing panel, the list's page below its rows).
    static bool dimmed(int x = 20, int y = 600)
    {
        device::ScreenFrame const frame = device::last_presented_frame();
        if (frame.width != 480 || frame.height != 640)
            return false;
        return frame.pixels[std::size_t(y * frame.width + x)] >> 11 < 30;
    }
    // Waits until a menu or form is up over the dimmed screen (or none is), and the screen rests.
    bool wait_for_dimmed(bool up = true, int x = 20, int y = 600)
    {
        bool const came = eventually([&] { return dimmed(x, y) == up; });
        settle();
        return came;
    }
    // A tap on a row of the menu that the last tap brought up.
    void choose(int y)
    {
        ASSERT_TRUE(wait_for_dimmed()) << "no menu came";
        tap(240, y);
    }

    int pid = -1;
};

TEST_F(ChatScreenProgramTest, AChatOpensReadWithBothSidesAndSendsThroughTheHeldOutbox)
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
    screenshot("chat_open");

    // What is typed goes into the chat's empty edit.
    ASSERT_EQ(tool({ "type", "hello" }), 0);
    EXPECT_TRUE(wait_for_edit_text("hello")) << edit_text();
    screenshot("chat_typed");
    int const reads = log_count(one_read);
    tap_send();
    EXPECT_TRUE(wait_in_log("after send\n"));
    EXPECT_TRUE(wait_for_messages("outbox", "hello"));
    std::string const outbox = output({ "messages", "--folder", "outbox" });
    EXPECT_EQ(count_of(outbox, "\n"), 1) << outbox;
    // To the contact's phone, the chat's number in its own form.
    EXPECT_NE(outbox.find("9001112233"), std::string::npos) << outbox;
    std::string const hello = entry_id_of(outbox, "hello");
    // The next poll takes the message into the chat, and the cache has it.
    EXPECT_TRUE(wait_in_log(one_read, reads + 1)) << log();
    EXPECT_TRUE(eventually([&] { return cache_holds(id_bytes(hello)); }));
    settle();
    screenshot("chat_outbox");
    EXPECT_EQ(tapped_edit_text(), "") << "the edit was not emptied";
    EXPECT_EQ(count_of(output({ "launched" }), "tmail.exe"), 1);

    // Sent: the Outbox's message leaves the chat and comes back from the Sent Items.
    ASSERT_EQ(tool({ "transport" }), 0);
    EXPECT_TRUE(wait_for_messages("sent", "hello"));
    EXPECT_TRUE(wait_in_log(" erase message from chat 9001112233\n")) << log();
    EXPECT_TRUE(wait_in_log(one_read, reads + 2)) << log();
    settle();
    screenshot("chat_sent");
    EXPECT_EQ(count_of(output({ "messages" }), "\n"), 4);

    // A message delivered to the open chat in front raises no alert and is read at once.
    ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", "Got it" }), 0);
    EXPECT_TRUE(wait_in_log("show_alert: программа вверху и это не алерт, ничего не делаем\n")) << log();
    EXPECT_TRUE(wait_for_messages("inbox", "Got it"));
    EXPECT_TRUE(wait_for_messages("inbox", "unread", false)) << "a delivery to the open chat stayed unread";
}

TEST_F(ChatScreenProgramTest, AServiceSendersChatDoesNotSend)
{
    ASSERT_EQ(tool({ "deliver", "--name", "Operator", "--text", "Your balance is 10" }), 0);
    launch("Operator");
    ASSERT_EQ(tool({ "type", "stop" }), 0);
    EXPECT_TRUE(wait_for_edit_text("stop")) << edit_text();
    tap_send();
    EXPECT_TRUE(wait_in_log("send sms refused: no recipients\n"));
    EXPECT_TRUE(wait_in_log("after send\n"));
    EXPECT_EQ(output({ "messages", "--folder", "outbox" }), "");
    EXPECT_EQ(output({ "messages", "--folder", "sent" }), "");
    EXPECT_EQ(count_of(output({ "launched" }), "tmail.exe"), 0);
    // The text stays: more typed goes on after it.
    ASSERT_EQ(tool({ "type", " now" }), 0);
    EXPECT_TRUE(wait_for_edit_text("stop now")) << edit_text();
}

// The rows of the menu "SMS" (four rows in the card in the middle of the screen) and the chat
// menu of a chat with a number (seven rows), and the two of its "DeleteChat".
int const sms_delete_y = 218;
int const sms_forward_y = 278;
int const sms_resend_y = 338;
int const chat_delete_y = 428;
int const really_delete_y = 278;

TEST_F(ChatScreenProgramTest, ResendForwardAndDeleteReachTheStoreAndTheCache)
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

    // Resend: the body into the edit, sent again to the chat's number.
    tap(80, 222);
    choose(sms_resend_y);
    EXPECT_TRUE(wait_for_edit_text("second")) << "the body did not come into the edit: " << edit_text();
    tap_send();
    EXPECT_TRUE(wait_for_sent(anna, "second"));
    EXPECT_EQ(tapped_edit_text(), "") << "the edit was not emptied";

    // Delete message: gone from the store and from the cache, the others stay in both.
    EXPECT_TRUE(wait_for_messages("inbox", "first"));
    ASSERT_TRUE(cache_holds(id_bytes(first)));
    tap(80, 135);
    choose(sms_delete_y);
    EXPECT_TRUE(wait_for_messages("inbox", "first", false));
    EXPECT_TRUE(eventually([&] { return !cache_holds(id_bytes(first)); }));
    EXPECT_TRUE(cache_holds(id_bytes(entry_id_of(output({ "messages", "--folder", "inbox" }), "third"))));

    // Forward "third" (its row has moved up into the deleted one's place): the chat closes, the
    // picker in single mode; Boris's row opens his chat with the body in the edit.
    settle();
    tap(80, 222);
    choose(sms_forward_y);
    EXPECT_TRUE(wait_in_log("FormMain::open_contacts_chooser multiple:false"));
    settle();
    screenshot("forward_picker");
    tap(240, 232);
    EXPECT_TRUE(wait_for_edit_text("third")) << "the forwarded body is not in the edit: " << edit_text();
    screenshot("forward_chat");
    tap_send();
    EXPECT_TRUE(wait_for_sent(boris, "third"));
    ASSERT_EQ(tool({ "sip", "down" }), 0);
    settle();

    // Delete chat: both menus, then every message of Boris's chat is gone, and the chat from the cache.
    ASSERT_TRUE(eventually([&] { return cache_holds(utf16(boris)); }));
    tap(440, 24);
    choose(chat_delete_y);
    choose(really_delete_y);
    EXPECT_TRUE(wait_for_messages("inbox", "from boris", false));
    EXPECT_TRUE(eventually([&] { return !sent(boris, "third"); })) << output({ "messages" });
    EXPECT_TRUE(eventually([&] { return !cache_holds(utf16(boris)); }));
    EXPECT_FALSE(cache_holds(id_bytes(boris_message)));
    EXPECT_TRUE(cache_holds(utf16(anna)));

    // The main screen after the second menu closed: not dimmed, and a new chat's row is painted.
    settle();
    screenshot("chat_deleted");
    EXPECT_TRUE(wait_for_dimmed(false, 240, 450)) << "the main screen stayed dimmed";
    int const updates = log_count(" modify chats time:");
    ASSERT_EQ(tool({ "deliver", "--from", "+79007778899", "--text", "a new chat" }), 0);
    EXPECT_TRUE(wait_in_log(" modify chats time:", updates + 1));
    settle();
    screenshot("chat_deleted_new_row");
    // The list's white below its rows, at full brightness; the new row's unread bubble in the accent.
    device::ScreenFrame const frame = device::last_presented_frame();
    ASSERT_EQ(frame.width, 480);
    EXPECT_FALSE(dimmed(240, 450)) << "the main screen stayed dimmed";
    EXPECT_NE(frame.pixels[std::size_t(78 * 480 + 38)], frame.pixels[std::size_t(168 * 480 + 38)]) << "no new row";
}

TEST_F(ChatScreenProgramTest, LinksAndShowContactReachTheirPrograms)
{
    ASSERT_EQ(tool({ "contacts", "add", "--first", "Anna", "--mobile", anna }), 0);
    // One link a message, oldest first: the rows' texts, top down.
    std::vector<std::string> const links { "+79005554433", "www.example.org", "http://example.com/a", "me@example.com" };
    for (std::size_t i = 0; i < links.size(); ++i)
        ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", links[i], "--time", std::to_string(1700000000000 + 60000 * i) }), 0);
    launch(anna);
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

    // A chat without a contact, handed over to the running program: the link form, whose two
    // buttons go to the companion's pages.
    std::string const stranger = "+79005554433";
    ASSERT_GE(test::launch_program(device, { "open:" + stranger }), 0);
    EXPECT_TRUE(wait_in_log("on_other_instance_started:open:" + stranger + "\nview_action:open:" + stranger + "\n")) << log();
    settle();
    // Each button closes the form.
    for (auto const& [y, address] : { std::pair { 334, "http://kavindo.example/install" }, { 398, "http://kavindo.example/about" } }) {
        tap(240, 24);
        EXPECT_TRUE(wait_for_dimmed()) << "no link form";
        screenshot("link_form");
        tap(240, y);
        EXPECT_TRUE(wait_for_launched(std::string("\n") + address + "\t\n")) << launched_log();
        // The program went idle for the browser; the next touch (on the form's text, or the empty
        // chat under it) wakes it.
        tap(240, 200);
        EXPECT_TRUE(wait_for_dimmed(false)) << "the link form stayed";
    }

    // With the companion installed, it shows the number, contact or not.
    ASSERT_EQ(tool({ "reg", "set", "HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Kavindo", "InstallDir", "\\Program Files\\Kavindo" }), 0);
    std::filesystem::create_directories(device.host(u"\\Program Files\\Kavindo"));
    std::ofstream(device.host(u"\\Program Files\\Kavindo\\Kavindo.exe")) << "companion";
    tap(240, 24);
    EXPECT_TRUE(wait_for_launched("\\\\Program Files\\\\Kavindo\\\\Kavindo.exe\topen:" + stranger + "\n")) << launched_log();
    EXPECT_TRUE(wait_in_log("Kavindo path:\\Program Files\\Kavindo\\Kavindo.exe\n"));
}

TEST_F(ChatScreenProgramTest, TheMenuActsOnTheChosenMessageWhileAnotherProcessMovesOne)
{
    for (auto const& [text, time] : { std::pair { "first", "1700000000000" }, { "second", "1700000060000" }, { "third", "1700000120000" } })
        ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", text, "--time", time }), 0);
    launch(anna);
    screenshot("chat_three");
    // The menu "SMS" of the second message; under it another process moves the first to the
    // drafts: the next poll takes it out of the chat and adds it again from the Drafts.
    tap(80, 222);
    ASSERT_TRUE(wait_for_dimmed()) << "no menu came";
    screenshot("chat_sms_menu");
    std::string const first = entry_id_of(output({ "messages", "--folder", "inbox" }), "first");
    ASSERT_FALSE(first.empty());
    int const reads = log_count(one_read);
    ASSERT_EQ(tool({ "move", first, "drafts" }), 0);
    EXPECT_TRUE(wait_in_log(" erase message from chat " + anna.substr(2) + "\n")) << log();
    EXPECT_TRUE(wait_in_log(one_read, reads + 1)) << log();
    // Delete message: the second goes, its neighbours stay.
    tap(100, sms_delete_y);
    EXPECT_TRUE(wait_for_dimmed(false)) << "the menu stayed";
    EXPECT_TRUE(wait_for_messages("inbox", "second", false));
    EXPECT_NE(output({ "messages", "--folder", "inbox" }).find("third"), std::string::npos);
    EXPECT_NE(output({ "messages", "--folder", "drafts" }).find("first"), std::string::npos);

    // Under the menu of "third", a delivery to the open chat raises no alert and stays unread.
    tap(80, 135);
    ASSERT_TRUE(wait_for_dimmed()) << "no menu came";
    ASSERT_EQ(tool({ "deliver", "--from", anna, "--text", "while the menu is open" }), 0);
    EXPECT_TRUE(wait_in_log("show_alert form count:3\nshow_alert: программа вверху и это не алерт, ничего не делаем\n")) << log();
    EXPECT_EQ(count_of(output({ "messages", "--folder", "inbox" }), "unread"), 1);
}

} // namespace
