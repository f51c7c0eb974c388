// The main-window host: the program's full-screen main window and its class, the active-object
// scheduler, the two display modes (the direct display, drawn from the run loop, and the GDI mode
// paced by a 40 ms timer), the frame step, and the window procedure that hands pen, keys and
// characters to the Application. The run loop is the program's one message loop apart from the
// short pumps that long work runs between its steps. Main thread only.
#pragma once

#include <toolkit/recorder/frame_recorder.h>
#include <toolkit/shell/active_scheduler.h>
#include <toolkit/shell/contact_notifier.h>
#include <toolkit/shell/input_events.h>
#include <toolkit/shell/message_scheduler.h>
#include <toolkit/shell/screen_metrics.h>

#include <foundation/platform/singleton.h>

#include <device/aygshell.h>
#include <device/display.h>
#include <device/window.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The timer that paces frames in GDI mode.
constexpr UINT_PTR frame_timer_id = 2;
constexpr UINT frame_timer_ms = 40;
// Posted to the main window once for each command line handed over by another start.
constexpr UINT WM_HANDOVER = 0x422;
// Where the pen was lifted, while it is down.
constexpr int pen_not_lifted = -1000000;

class Application;
class EditElement;

class AppWindow : public Singleton<AppWindow> {
public:
    // Registers the window class "DravellClass_" + name and creates the main window titled name;
    // the single-instance mutex is released once the window exists (or when the class cannot be
    // registered, which leaves the host without a window).
    explicit AppWindow(std::u16string const& name);
    // The main window is left to end with the process.
    ~AppWindow();

    // The main loop until WM_QUIT; its exit code (0 without a main window).
    int run();
    // Long work on the main thread serves the window between its steps: whatever is queued is
    // dispatched, except the pen, keys, characters and hand-overs, which wait in order for the
    // run loop (so no screen changes under the work); then one frame.
    void pump_messages();
    // One frame step in direct-display mode.
    void tick_frame(bool from_pump);

    LRESULT window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // The client area that screens are laid out in.
    ScreenMetrics get_client_area() const;
    void update_layout();
    // Re-reads the screen metrics; the delegate hears of a change. The layout runs either way.
    void resolution_changed();

    void use_gdi_display(bool show_taskbar);
    void use_direct_display(int orientation);
    void set_gapi_input(bool on);
    // No frames until the next input message.
    void set_idle() { m_idle = true; }
    bool is_animating() const { return !m_inactive && !m_idle; }

    // The native edit box over an edit element (app_window_edit.cpp): given to an element, moved
    // to another, brought up to date with the same one, or taken away with none.
    void set_edit_focus(EditElement* element, bool create_window);
    EditElement* focused_edit() const { return m_focused_edit; }
    HWND edit_window() const { return m_edit_window; }
    HWND sip_pref_window() const { return m_sip_pref_window; }
    DWORD sip_preference() const { return m_sip_preference; }
    // The box's text with every "\r" removed (empty without a box).
    std::u16string get_edit_text() const;

    // Keeps the notifier (not owned; null detaches) and opens it on the main window.
    void attach_contact_notifier(ContactNotifier* notifier);
    void attach_contact_notifier(ContactNotifier& notifier) { attach_contact_notifier(&notifier); }
    // Forgets the notifier when it is the attached one; its owner calls this before it goes.
    void detach_contact_notifier(ContactNotifier const& notifier);

    // The application the host calls back; set by the Application once it holds the host, so the
    // procedure touches no application state before then.
    void set_application(Application* application) { m_application = application; }

    HWND main_window() const { return m_main_window; }
    HINSTANCE get_instance_handle() const { return m_instance; }
    CActiveScheduler& get_scheduler() { return *m_scheduler; }
    // The main thread's cross-thread message scheduler; its owner window is the main window.
    MessageScheduler& message_scheduler() { return *m_message_scheduler; }
    std::u16string const& class_name() const { return m_class_name; }
    DisplayParameters const& display_params() const { return m_display_params; }
    Display* display() const { return m_display.get(); }
    // The frame recorder while the run is recorded, else null.
    FrameRecorder* recorder() const { return m_recorder.get(); }
    bool gdi_mode() const { return m_gdi_mode; }
    bool idle() const { return m_idle; }
    bool inactive() const { return m_inactive; }
    int menu_bar_height() const { return m_menu_bar_height; }
    HWND menu_bar() const { return m_menu_bar_info.hwndMB; }
    std::uint32_t last_frame_tick() const { return m_last_frame_tick; }
    std::vector<std::u16string> const& queued_command_lines() const { return m_queued_command_lines; }
    std::size_t held_message_count() const { return m_held_messages.size(); }
    MSG const& msg() const { return m_msg; }

private:
    static LRESULT static_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void register_and_create();
    // One fetched message: translated and dispatched.
    void dispatch(MSG const& message);
    // Dispatches, in order, what a pump held back.
    void dispatch_held_messages();
    bool held_by_pump(UINT message) const;
    double frame_step(std::uint32_t now);

    LRESULT on_create(HWND window);
    void on_activate(WPARAM wparam);
    void on_paint(HWND window);
    void on_timer(HWND window, WPARAM id);
    void on_key(UINT message, WPARAM wparam, LPARAM lparam);
    void on_hotkey(WPARAM wparam, LPARAM lparam);
    void on_char(WPARAM wparam, LPARAM lparam);
    void on_pen(UINT message, LPARAM lparam);
    void on_copy_data(LPARAM lparam);
    void on_handover();
    int pen_time() const;
    void destroy_display();
    void open_edit_box(EditElement& element, bool create_window);
    // The "Edit" window for the element, single-line or multi-line as it wraps; false when it
    // could not be made.
    bool create_edit_window(EditElement const& element);
    void close_edit_box();
    void sync_edit_box(EditElement& element, EditElement* previous);
    void on_edit_change();
    // WM_COMMAND and WM_CTLCOLOREDIT: true when the message came from the edit box.
    bool on_edit_command(WPARAM wparam, LPARAM lparam);
    HBRUSH on_edit_colours(HDC dc);
    void destroy_edit_box();

    // Base part.
    HINSTANCE m_instance { nullptr };
    std::u16string m_class_name;
    std::u16string m_title;
    std::unique_ptr<CActiveScheduler> m_scheduler;
    bool m_com_initialised { false };

    std::unique_ptr<MessageScheduler> m_message_scheduler;

    HWND m_main_window { nullptr };
    HWND m_edit_window { nullptr };
    bool m_edit_multi_line { false }; // made with ES_MULTILINE, which a box cannot change
    HWND m_sip_pref_window { nullptr };
    HBRUSH m_edit_brush { nullptr };
    EditElement* m_focused_edit { nullptr };
    // The box's text without "\r" as the host last read or wrote it: every change of the box
    // comes through its notice first, so a re-sync compares with this instead of asking the box.
    std::u16string m_edit_text;
    bool m_inactive { false };
    bool m_idle { false };
    POINT m_button_up_point { 0, 0 };
    DWORD m_sip_preference { 0 };
    int m_menu_bar_height { 0 };
    SHMENUBARINFO m_menu_bar_info {};
    std::uint32_t m_last_frame_tick { 0 };
    std::unique_ptr<Display> m_display;
    bool m_gdi_mode { true };
    bool m_show_taskbar { true };
    bool m_gapi_input_wanted { true };
    DisplayParameters m_display_params { 0, 0, 0, 1 };
    std::unique_ptr<GdiPixelBuffer> m_gdi_back_buffer;
    std::vector<std::u16string> m_queued_command_lines;
    ScreenMetrics m_metrics;
    ContactNotifier* m_contact_notifier { nullptr };
    Application* m_application { nullptr };
    PenEvent m_last_pen_event;
    std::unique_ptr<FrameRecorder> m_recorder;
    // Input that a pump took off the queue, for the run loop to dispatch before its next fetch.
    std::vector<MSG> m_held_messages;
    MSG m_msg {};
};

// clamp for frame steps: low below low, high above high, else the value.
double clamp(double value, double low, double high);
std::uint32_t tick_count_ms();
