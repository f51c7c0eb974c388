// The chat application's centre: it owns the chat store, the live skin and language, the splash,
// the main screen and the alert, and its two timers. It decides between a background start for a
// new SMS ("message") and a normal start with the splash, builds the screens when the start timer
// fires, polls the SMS store every second and carries out "open:" commands from the command line,
// from another start and from the alert. Main thread only.
#pragma once

#include <chat/screens/form_alert.h>
#include <chat/screens/form_main.h>

#include <toolkit/controls/button_listener.h>
#include <toolkit/shell/app_delegate.h>
#include <toolkit/shell/timer.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <memory>
#include <string>

class ChatMessage;
class ChatStore;

class AppController : public AppDelegate, public ButtonListener, public TimerListener {
public:
    // Starts in the background for "message", else shows the splash; registers itself as the
    // Application's delegate last. Throws the skin exceptions of the splash.
    explicit AppController(std::u16string const& command_line);
    // Leaves the Application (no delegate, its screens off the stack), then goes in order: the
    // timers, the command, the main screen, the alert, the live properties, the splash, the store.
    ~AppController() override;

    AppController(AppController const&) = delete;
    AppController& operator=(AppController const&) = delete;

    void start_background();
    void show_splash();
    // Carries out a pending "open:" command and brings the window to the front.
    void view_action();
    // A new message: the alert over whatever is on screen (the message is always deleted).
    void show_alert(std::unique_ptr<ChatMessage> message);

    void on_other_instance_started(std::u16string const& command_line) override;
    void on_resolution_changed() override;
    void on_deactivated() override;
    void on_timer(Timer& timer) override;
    // The alert's buttons, before the alert closes itself.
    void on_click(ButtonElement& button, ButtonEvent const& event) override { on_alert_button(button); }
    void on_alert_button(ButtonElement& button);

    ChatStore* chat_store() const { return m_chat_store.get(); }
    PropertiesImpl& properties() { return m_properties; }
    FormMain* form_main() const { return m_main.get(); }
    FormAlert* form_alert() const { return m_alert.get(); }
    Form& splash() { return m_splash; }
    std::u16string const& command() const { return m_command; }
    bool start_pending() const { return m_start_timer.is_active(); }

    // The skin file the last controller had loaded when it went (empty for none): the entry
    // function tells by it whether a skin exception ended a run on the user's chosen skin.
    static std::u16string const& last_skin_file();

private:
    void start();
    void poll();
    void close_own_screens();

    std::unique_ptr<ChatStore> m_chat_store;
    Form m_splash;
    PropertiesImpl m_properties;
    std::unique_ptr<FormAlert> m_alert;
    std::unique_ptr<FormMain> m_main;
    std::u16string m_command;
    Timer m_start_timer;
    Timer m_poll_timer;
    bool m_starting { false }; // inside the start step, which pumps messages
};
