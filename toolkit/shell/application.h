// The toolkit's one application object. It registers the built-in node types, owns the main
// window host, and keeps the screen stack: every screen is shown and closed through it, with
// animated transitions, and a popup is drawn over a dimmed picture of the screen under it. Each
// frame the window host calls tick and paint; keys, pen events and characters reach the top
// screen through it. The stack refers to its screens; their creators own and delete them, after
// closing them here. Main thread only; screens reach it through Application::instance().
#pragma once

#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/graphics/colour.h>
#include <toolkit/graphics/font.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/screen_transition.h>
#include <toolkit/shell/app_delegate.h>
#include <toolkit/shell/app_window.h>
#include <toolkit/shell/input_events.h>
#include <toolkit/shell/screen_metrics.h>

#include <foundation/platform/singleton.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EditElement;
class Element;

struct ScreenEntry {
    Element* screen; // not owned
    bool popup;
};

// The darkening levels of the picture under a popup: 256 leaves it, 128 is the darkest; one step
// per painted frame.
constexpr int dim_none = 256;
constexpr int dim_darkest = 128;
constexpr int dim_step = 16;
// typed_digits keeps this many of the last digits typed.
constexpr std::size_t typed_digits_limit = 64;

class Application : public Singleton<Application> {
public:
    // Registers the node types, creates the window host (the main window), and reads the
    // device's emergency numbers.
    explicit Application(std::u16string const& name);
    ~Application();

    // Screen stack. Each marks the application dirty. show_screen returns the delegate's
    // on_screen_shown (0 without a delegate); a screen already on the stack is refused with a log
    // line, changing nothing (0). close_screen is false, changing nothing, for a screen that is
    // not on the stack.
    int show_screen(Element& screen, bool popup, bool animate);
    bool close_screen(Element& screen, bool animate);
    // The topmost entry that is not a popup, -1 when none.
    int top_full_screen_index() const;
    // Draws the screen, placed over the client area, into background (whether or not the screen
    // itself is shown).
    void snapshot_screen(Element& screen);
    // Places the screen at (0, 0) with the client width and height.
    void place_screen(Element& screen);
    ScreenMetrics get_client_area() const { return m_window->get_client_area(); }
    // Copies the last frame on the device's screen into background.
    void capture_desktop();

    // Per frame. The top screen alone ticks, and not while a transition runs.
    void tick(double seconds);
    // Whether a frame is due; the host asks with after_repaint true, so one frame follows the
    // last dirty one.
    bool needs_repaint(bool after_repaint) const;
    void paint(RenderSurface& target);

    // Input for the top screen; without one, nothing happens and the events count as handled.
    void on_pen_move(PenEvent const& event);
    int on_pen_button(PenEvent const& event);
    int on_char(std::u16string const& text);
    // Picks out emergency numbers typed before the call key, then offers the key to the top screen.
    int dispatch_key(KeyEvent const& event);

    // Window and run control, on the window host.
    int run() { return m_window->run(); }
    void pump_messages() { m_window->pump_messages(); }
    void set_idle() { m_window->set_idle(); }
    bool is_animating() const { return m_window->is_animating(); }
    void minimize();
    // Shows the main window and brings it to the foreground; nothing while it is disabled.
    void bring_to_front();
    void quit();
    // The edit element that owns the native edit box, or none.
    EditElement* get_focused_edit() const { return m_window->focused_edit(); }
    // Gives the native edit box to the element, moves it, brings it up to date, or (none) takes
    // it away; every caller passes create_window true.
    void set_edit_focus(EditElement* element, bool create_window) { m_window->set_edit_focus(element, create_window); }
    void set_gapi_input(bool on) { m_window->set_gapi_input(on); }
    void use_gdi_display(bool show_taskbar) { m_window->use_gdi_display(show_taskbar); }
    void use_direct_display(int orientation) { m_window->use_direct_display(orientation); }

    AppDelegate* delegate() const { return m_delegate; }
    void set_delegate(AppDelegate* delegate) { m_delegate = delegate; }
    AppWindow& window() { return *m_window; }
    std::u16string const& name() const { return m_name; }

    std::vector<ScreenEntry> const& screens() const { return m_screens; }
    Element* top_screen() const { return m_screens.empty() ? nullptr : m_screens.back().screen; }
    bool dirty() const { return m_dirty; }
    void set_dirty() { m_dirty = true; }
    int dim_level() const { return m_dim_level; }
    // Holds the darkening where a benchmark measures one level.
    void set_dim_level(int level) { m_dim_level = level; }
    RenderSurface const& background() const { return m_background; }
    ScreenTransition const* transition() const { return m_transition.get(); }
    std::vector<std::u16string> const& emergency_numbers() const { return m_emergency_numbers; }
    std::u16string const& typed_digits() const { return m_typed_digits; }
    std::deque<std::uint32_t> const& frame_times() const { return m_frame_times; }
    bool last_paint_was_repaint() const { return m_last_paint_was_repaint; }

private:
    int find_screen(Element const& screen) const;
    void show_over_empty_stack(Element& screen);
    void show_popup(Element& screen);
    void show_full_screen(Element& screen, bool animate);
    void close_top(Element& closed, bool popup, bool animate);
    // A new transition of the screen's visibility animation, when animate and it has one.
    static std::unique_ptr<ScreenTransition> transition_of(Element& screen, bool animate);
    // Starts the transition with a copy of background as the old picture; background keeps its own.
    void start_from_background_copy(Element& screen, int direction);
    void fill_backdrop(RenderSurface& target) const;
    void paint_frame_times(RenderSurface& target);
    void read_emergency_numbers();
    void add_typed_digit(int code);

    BuiltinNodeTypes m_node_types;
    Colour m_backdrop_color { 0, 0, 0, 255 };
    bool m_dirty { true };
    AppDelegate* m_delegate { nullptr };
    std::u16string m_name;
    std::vector<ScreenEntry> m_screens;
    RenderSurface m_background;
    int m_dim_level { dim_none };
    std::unique_ptr<ScreenTransition> m_transition;
    std::unique_ptr<AppWindow> m_window;
    std::optional<Font> m_default_font;
    std::deque<std::uint32_t> m_frame_times;
    bool m_last_paint_was_repaint { true };
    std::vector<std::u16string> m_emergency_numbers;
    std::u16string m_typed_digits;
};

// Dials the number through phone.dll's PhoneMakeCall; false when the library or the function is
// missing or the call fails.
bool make_phone_call(std::u16string const& number);
