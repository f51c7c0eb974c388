// The chat screens' test host, standing in for the program until its controller exists: the
// application with the start-up language and skin (the user's choice, else the device's language
// or english, and the default skin) in the live properties, the chat store loaded, the main
// screen shown, the chats brought in step with the SMS store every second, and a chat opened for "open:" + number, from the command line or
// handed over by a second start. It goes into the installed folder as a program of its own.
// It prints one line per event on its standard output (and, when CHAT_TEST_EVENTS names a host
// file, at that file's end):
//   "handed over", "ready", "open NUMBER", "event CODE INDEX" (every chat event), "updated"
//   (a poll brought a new message), "counter TEXT" (the chat screen's SMS counter, looked at with
//   each poll, when it changed), "shown N" (a screen went on the stack, now N high), "closed" (one
//   is about to leave it), "tolvar NAME ..." (a skin exception, which ends it), "quit".
#include <chat/chats/chat_store.h>
#include <chat/contacts/contact_phone.h>
#include <chat/screens/form_chat.h>
#include <chat/screens/form_main.h>

#include <toolkit/controls/skin_choice.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/shell/single_instance.h>
#include <toolkit/shell/timer.h>
#include <toolkit/skin/properties.h>
#include <toolkit/skin/skin_exceptions.h>

#include <foundation/log/log.h>

#include <device/display.h>

#include "program_events.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::u16string const program_name = u"ChatTest";
std::u16string const open_prefix = u"open:";

void say(std::string const& line) { program_events::say("CHAT_TEST_EVENTS", line); }

using program_events::narrow;

std::u16string command_line(int argc, char** argv)
{
    std::string joined;
    for (int i = 1; i < argc; ++i)
        joined += (i > 1 ? " " : "") + std::string(argv[i]);
    return std::u16string(joined.begin(), joined.end());
}

class EventReporter : public DocumentListener {
public:
    void on_document_refresh(ChatEvent const& event) override
    {
        say("event " + std::to_string(event.code) + " " + std::to_string(event.index));
    }
};

// The poll timer and the hand-over of "open:" lines.
class Host : public AppDelegate, public TimerListener {
public:
    Host(Application& application, ChatStore& store, FormMain& main)
        : m_store(store)
        , m_main(main)
        , m_poll(application.window().get_scheduler(), *this)
    {
        m_poll.start(1.0);
    }

    void open(std::u16string const& line)
    {
        if (line.compare(0, open_prefix.size(), open_prefix) != 0)
            return;
        std::u16string const number = line.substr(open_prefix.size());
        say("open " + narrow(number));
        m_main.open_chat(ContactPhone(number));
    }

    void on_other_instance_started(std::u16string const& line) override
    {
        AppDelegate::on_other_instance_started(line);
        open(line);
    }

    int on_screen_shown(Element& screen) override
    {
        say("shown " + std::to_string(Application::instance()->screens().size()));
        return AppDelegate::on_screen_shown(screen);
    }

    void on_screen_closed(Element& screen) override
    {
        say("closed");
        AppDelegate::on_screen_closed(screen);
    }

    void on_timer(Timer&) override
    {
        if (m_store.update_chats(true, false))
            say("updated");
        std::string const counter = narrow(m_main.chat_screen()->symbols()->text());
        if (counter != m_counter)
            say("counter " + counter);
        m_counter = counter;
        m_poll.start(1.0);
    }

private:
    ChatStore& m_store;
    FormMain& m_main;
    Timer m_poll;
    std::string m_counter;
};

int run(std::u16string const& line)
{
    Application application(program_name);
    application.set_gapi_input(false);
    application.use_gdi_display(false);
    application.use_direct_display(GetShellOrientation());
    PropertiesImpl properties;
    load_startup_language(properties, u"Parvela");
    if (!load_startup_skin(properties, u"Parvela", u"")) {
        say("no skin");
        return 1;
    }
    ChatStore store;
    store.load_all();
    EventReporter reporter;
    store.listeners().add(reporter);
    FormMain main(properties);
    Host host(application, store, main);
    application.set_delegate(&host);
    application.show_screen(main, false, false);
    host.open(line);
    say("ready");
    application.run();
    application.set_delegate(nullptr);
    say("quit");
    return 0;
}

// The skin exception's name and what it names, to the log and the events.
void report(std::string const& name, std::u16string const& detail)
{
    get_log() << u"tolvar::" << std::u16string(name.begin(), name.end()) << u" " << detail << u"\n";
    say("tolvar " + name + " " + narrow(detail));
}

} // namespace

int main(int argc, char** argv)
{
    std::u16string const line = command_line(argc, argv);
    if (show_running_instance_open_bracket(line, program_name)) {
        say("handed over");
        return 0;
    }
    try {
        return run(line);
    } catch (tolvar::NodeNotFound const& e) {
        report("NodeNotFound", e.parent_id + u" " + e.child_id);
    } catch (tolvar::NodeNotFoundInSkin const& e) {
        report("NodeNotFoundInSkin", e.name);
    } catch (tolvar::NodeNotRegistered const& e) {
        report("NodeNotRegistered", e.type);
    } catch (tolvar::NodeAlreadyRegistered const& e) {
        report("NodeAlreadyRegistered", e.type);
    }
    return 1;
}
