/*
 * Steers the program from its command line through splash, main screen and message alerts. The
 * command "message" starts it in the background with only the chat store and the poll timer; other
 * commands show the splash, after which the start timer runs start() to build the main screen.
 * From then on poll() re-arms itself and raises alerts. m_command is shared by all these paths: a
 * later instance or the alert's view button replaces it, and view_action() carries it out.
 */
#include "app_controller.h"

#include <chat/chats/chat_store.h>
#include <chat/contacts/contact_phone.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/skin_choice.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>

#include <foundation/log/log.h>
#include <foundation/time/stopwatch.h>

namespace {

std::u16string const product_key = u"Parvela";
std::u16string const message_command = u"message";
std::u16string const open_prefix = u"open:";
constexpr double start_delay = 0.5;
constexpr double first_poll_delay = 0.001;
constexpr double poll_interval = 1.0;

// Needs a living Application; close_own_screens() tests the instance itself, since it can run when
// there is none.
Application& application() { return *Application::instance(); }

// A command shorter than the prefix simply compares unequal.
bool is_open_command(std::u16string const& command) { return command.compare(0, open_prefix.size(), open_prefix) == 0; }

// A static inside the function outlives the controller, so the skin file can still be read after
// its destructor has stored it.
std::u16string& last_skin()
{
    static std::u16string file;
    return file;
}

} // namespace

AppController::AppController(std::u16string const& command_line)
    : m_start_timer(application().window().get_scheduler(), *this)
    , m_poll_timer(application().window().get_scheduler(), *this)
{
    m_command = command_line;
    if (m_command == message_command)
        start_background();
    else
        show_splash();
    // Set last, so no delegate call arrives before the first step has been taken.
    application().set_delegate(this);
}

AppController::~AppController()
{
    // The skin file name is read while m_properties still exists, and the screens are closed
    // before the members that own them are destroyed.
    last_skin() = m_properties.skin_file();
    close_own_screens();
    m_poll_timer.cancel();
    m_start_timer.cancel();
}

std::u16string const& AppController::last_skin_file() { return last_skin(); }

void AppController::close_own_screens()
{
    Application* const app = Application::instance();
    if (!app)
        return;
    // Another delegate that has taken over in the meantime is left in place.
    if (app->delegate() == this)
        app->set_delegate(nullptr);
    // Every screen on the stack is one of ours or one FormMain owns: top first, without
    // animation, so that the stack refers to none of them once they go.
    std::vector<ScreenEntry> const screens = app->screens();
    // Walks a copy of the stack, since closing a screen changes the original.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        app->close_screen(*it->screen, false);
}

// Minimises only when it creates the store, so a later "message" does not hide a window that is
// already up. The count of -1 matches no real number of messages, which makes the next poll look
// at the inbox again.
void AppController::start_background()
{
    if (!m_chat_store) {
        m_chat_store = std::make_unique<ChatStore>();
        application().minimize();
    }
    m_chat_store->set_known_count(folder_inbox, -1);
    m_poll_timer.start(first_poll_delay);
}

// The splash comes from a skin file of its own, so it can appear before the main skin is loaded;
// start() follows half a second later.
void AppController::show_splash()
{
    PropertiesImpl splash_skin;
    Properties::load_skin(splash_skin, u"%app_path%/skins/bin/splash.skin", get_screen_metrics());
    if (!m_splash.bind_to_node(splash_skin, u"FormSplash"))
        raise_node_not_found_in_skin(u"FormSplash");
    application().show_screen(m_splash, true, true);
    m_start_timer.start(start_delay);
}

void AppController::on_timer(Timer& timer)
{
    if (&timer == &m_start_timer)
        start();
    else if (&timer == &m_poll_timer)
        poll();
}

void AppController::start()
{
    // Hand-overs that arrive while the start step pumps messages only leave their command.
    m_starting = true;
    MsStopwatch stopwatch;
    if (!m_chat_store)
        m_chat_store = std::make_unique<ChatStore>();
    m_chat_store->load_all();
    get_log() << u"start time1:" << int(stopwatch.lap()) << u"\n";
    load_startup_language(m_properties, product_key);
    // An alert shown during a background run may have loaded the skin already.
    if (m_properties.skin_file().empty())
        load_startup_skin(m_properties, product_key, {});
    // The stack must let go of the old main screen before it is destroyed.
    if (m_main) {
        application().close_screen(*m_main, false);
        m_main.reset();
    }
    m_main = std::make_unique<FormMain>(m_properties);
    on_resolution_changed();
    // The main screen goes up before the splash is closed, so there is a screen on the stack
    // throughout.
    application().show_screen(*m_main, false, true);
    application().close_screen(m_splash, true);
    view_action();
    m_poll_timer.start(first_poll_delay);
    m_starting = false;
    get_log() << u"start time2:" << int(stopwatch.lap()) << u"\n";
}

// Needs the chat store, which each path creates before it starts this timer. The timer is started
// again at the end, so the second counts from the end of one poll and two polls do not overlap.
void AppController::poll()
{
    if (m_chat_store->update_chats(true, false))
        m_chat_store->match_chats_to_contacts();
    if (m_chat_store->pending_alert())
        show_alert(m_chat_store->take_pending_alert());
    m_poll_timer.start(poll_interval);
}

// Closes what lies over the main screen, from the top down, and opens the chat named after the
// prefix: "open:Bank" gives "Bank". Other commands only bring the window to the front.
void AppController::view_action()
{
    if (is_open_command(m_command)) {
        get_log() << u"view_action:" << m_command << u"\n";
        std::vector<ScreenEntry> const screens = application().screens();
        for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
            if (it->screen != m_main.get())
                application().close_screen(*it->screen, true);
        }
        // A typed number: a sender without digits (a service name) is its own name and key.
        ContactPhone const entry(m_command.substr(open_prefix.size()));
        if (m_main)
            m_main->open_chat(entry);
    }
    application().bring_to_front();
}

// A "message" with no start under way switches to background polling. Another command replaces the
// stored one and is carried out at once if the main screen exists; otherwise it waits for the
// start under way, or the splash begins a new one.
void AppController::on_other_instance_started(std::u16string const& command_line)
{
    get_log() << u"on_other_instance_started:" << command_line << u"\n";
    bool const start_coming = m_starting || m_start_timer.is_active();
    if (command_line == message_command) {
        if (start_coming) {
            // The start on its way keeps its command (an "open:" still opens its chat) and the
            // window stays up; the inbox is looked at again all the same.
            if (m_chat_store) {
                m_chat_store->set_known_count(folder_inbox, -1);
                // During the start step itself the timer is left alone, because start() sets it at
                // its end.
                if (!m_starting)
                    m_poll_timer.start(first_poll_delay);
            }
            return;
        }
        m_command = command_line;
        start_background();
        return;
    }
    m_command = command_line;
    if (m_starting)
        return; // carried out by the start step once the screens exist
    if (m_main)
        view_action();
    else if (!m_start_timer.is_active())
        show_splash();
}

void AppController::on_resolution_changed() { application().use_direct_display(get_screen_metrics().orientation); }

// Does nothing until a first alert has been made, so a background run without one stays alive.
// With an alert but no main screen there is nothing left to return to, and the program quits.
void AppController::on_deactivated()
{
    if (!m_alert)
        return;
    if (m_main)
        application().close_screen(*m_alert, true);
    else
        application().quit();
}

void AppController::show_alert(std::unique_ptr<ChatMessage> message)
{
    Application& app = application();
    get_log() << u"show_alert form count:" << int(app.screens().size()) << u"\n";
    Element* const top = app.top_screen();
    if (top && top != m_alert.get() && app.is_animating()) {
        get_log() << u"show_alert: программа вверху и это не алерт, ничего не делаем\n";
        return;
    }
    get_log() << u"show_alert view_action: " << m_command << u"\n";
    // The form is made once and reused for later alerts. In a background run no skin may be loaded
    // yet, so that is made up for here.
    if (!m_alert) {
        if (m_properties.skin_file().empty())
            load_startup_skin(m_properties, product_key, {});
        m_alert = std::make_unique<FormAlert>(m_properties, *this);
    }
    ::form_alert(*m_alert, *message, *m_chat_store);
    // A form still up from an earlier alert is taken off first, so showing it puts it on top
    // again.
    app.close_screen(*m_alert, true);
    app.show_screen(*m_alert, true, true);
    app.capture_desktop();
    app.bring_to_front();
}

// Viewing takes over the alert's command and leaves the read mark alone here; any other button
// marks the message as read and puts the program away. Without a main screen, viewing goes through
// the splash, and start() then carries out the command.
void AppController::on_alert_button(ButtonElement& button)
{
    if (!m_alert)
        return;
    if (button.id() == u"btnView") {
        m_command = m_alert->command();
        if (m_main)
            view_action();
        else
            show_splash();
        return;
    }
    m_chat_store->sms_store().set_sms_read(m_alert->entry_id(), true);
    if (m_main)
        application().minimize();
    else
        application().quit();
}
