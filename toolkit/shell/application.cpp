/*
 * Changes the screen stack and decides, for each change, which screen is visible, what picture
 * m_background holds and whether a transition starts. show_screen lets a helper deal with the old
 * top and then pushes the new entry; close_screen pops first and lets close_top bring back the
 * entry below. m_background serves both as the picture under a popup and as a source for
 * transitions, so the order of snapshot, copy and start matters. tick holds back the top screen
 * while a transition runs, but pen events and characters still reach it.
 */
#include <toolkit/shell/application.h>

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/skin/element.h>

#include <foundation/log/log.h>
#include <foundation/text/number.h>

#include <device/display.h>
#include <device/gdi.h>

#include <cstdint>

namespace {

// The show command the program has always used to bring its window back.
constexpr int show_command_bring_to_front = 13;

} // namespace

Application::Application(std::u16string const& name)
    : m_name(name)
    , m_window(std::make_unique<AppWindow>(name))
    , m_default_font(get_font(FontDesc(u"Tahoma", 10, 1)))
{
    // The window host is built without an application, so its messages up to this point find a
    // null m_application.
    m_window->set_application(this);
    get_log() << u"Application::Application() this=" << format_int64(std::int64_t(reinterpret_cast<std::uintptr_t>(this)))
              << u"\n";
    read_emergency_numbers();
}

Application::~Application()
{
    get_log() << u"Application::~Application()\n";
    m_typed_digits.clear();
    m_emergency_numbers.clear();
    m_frame_times.clear();
    m_default_font.reset();
    // Cuts the link before the window host goes, so messages that arrive during its destruction do
    // not call into a half-destroyed application. After the reset below, nothing that goes through
    // m_window, such as get_client_area, may be called.
    m_window->set_application(nullptr);
    m_window.reset();
    m_transition.reset();
    m_background.recreate({ 0, 0 });
    m_screens.clear();
    m_name.clear();
    // The node types go with m_node_types, and the instance pointer with the Singleton base.
}

int Application::find_screen(Element const& screen) const
{
    for (std::size_t i = 0; i < m_screens.size(); ++i)
        if (m_screens[i].screen == &screen)
            return int(i);
    return -1;
}

int Application::top_full_screen_index() const
{
    // The test comes before the decrement, so the unsigned index does not wrap at 0. For a stack
    // of full, full, popup, popup the result is 1.
    for (std::size_t i = m_screens.size(); i-- > 0;)
        if (!m_screens[i].popup)
            return int(i);
    return -1;
}

void Application::place_screen(Element& screen)
{
    ScreenMetrics const area = get_client_area();
    screen.place_x(0, area.client_width);
    screen.place_y(0, area.client_height);
}

void Application::snapshot_screen(Element& screen)
{
    ScreenMetrics const area = get_client_area();
    m_background.recreate({ area.client_width, area.client_height });
    place_screen(screen);
    // Laid down first, so that places the screen does not paint show the backdrop colour.
    fill_backdrop(m_background);
    // paint, not draw: the screen may be hidden already, and draw leaves out a hidden element.
    screen.paint(m_background, { 0, 0 });
}

void Application::fill_backdrop(RenderSurface& target) const
{
    Point const origin = target.clip_origin();
    target.fill(origin, target.clip_end() - origin,
        SolidFillOp(rgb_pixel(m_backdrop_color.r, m_backdrop_color.g, m_backdrop_color.b)));
}

std::unique_ptr<ScreenTransition> Application::transition_of(Element& screen, bool animate)
{
    if (!animate || !screen.visibility_animation())
        return nullptr;
    // A clone keeps the progress of this run apart from the animation the element holds. A null
    // result means the screens switch at once.
    return screen.visibility_animation()->clone();
}

// m_transition must be set already; callers test it first. The copy has the size of m_background.
void Application::start_from_background_copy(Element& screen, int direction)
{
    RenderSurface old(m_background.size());
    m_background.blit(old, { 0, 0 }, CopySpanOp());
    m_transition->start(&old, direction, &screen.render_to_cache());
}

int Application::show_screen(Element& screen, bool popup, bool animate)
{
    // A second entry would leave the screen on the stack after its close.
    if (find_screen(screen) >= 0) {
        get_log() << u"Application::show_screen screen is already on the stack\n";
        return 0;
    }
    m_dirty = true;
    place_screen(screen);
    if (m_screens.empty())
        show_over_empty_stack(screen);
    else if (popup)
        show_popup(screen);
    else
        show_full_screen(screen, animate);
    // Pushed only now because the helpers read m_screens.back() as the screen being covered. The
    // delegate is called after it and sees the finished stack.
    m_screens.push_back({ &screen, popup });
    return m_delegate ? m_delegate->on_screen_shown(screen) : 0;
}

void Application::show_over_empty_stack(Element& screen)
{
    // A transition still running from closing the last screen would be drawn over this one.
    m_transition.reset();
    screen.set_visible(true);
}

void Application::show_popup(Element& screen)
{
    m_transition.reset();
    ScreenEntry const top = m_screens.back();
    // A popup over a popup keeps the picture of the full screen under both.
    if (!top.popup)
        snapshot_screen(*top.screen);
    // The covered screen is hidden even though the user still sees it: paint shows its picture
    // from m_background instead.
    top.screen->set_visible(false);
    screen.set_visible_animated(true);
}

void Application::show_full_screen(Element& screen, bool animate)
{
    m_transition = transition_of(screen, animate);
    ScreenEntry const top = m_screens.back();
    if (top.popup) {
        if (!m_transition) {
            // No popup is left on top and nothing will be animated, so the picture's pixels are
            // given up.
            m_background.recreate({ 0, 0 });
        } else {
            // What is on screen: the dimmed picture with the popup over it.
            Point const origin = m_background.clip_origin();
            m_background.fill(origin, m_background.clip_end() - origin, FadeFillOp(m_dim_level));
            // Has to happen before the popup is hidden below, since draw leaves out hidden
            // elements.
            top.screen->draw(m_background, { 0, 0 });
        }
        top.screen->set_visible(false);
        screen.set_visible(true);
        // The darkening is already in the picture by now. If the level stayed at 128, paint would
        // darken the new screen too and brighten it over several frames.
        m_dim_level = dim_none;
    } else {
        if (m_transition)
            snapshot_screen(*top.screen);
        top.screen->set_visible(false);
        screen.set_visible(true);
    }
    if (m_transition)
        start_from_background_copy(screen, +1);
}

bool Application::close_screen(Element& screen, bool animate)
{
    int const index = find_screen(screen);
    if (index < 0)
        return false;
    m_dirty = true;
    if (m_delegate)
        m_delegate->on_screen_closed(screen);
    // A covered screen leaves without a transition and without touching the top: with three
    // entries, index 0 gives 1 != 3 and is erased here.
    if (std::size_t(index) + 1 != m_screens.size()) {
        screen.set_visible(false);
        m_screens.erase(m_screens.begin() + index);
        return true;
    }
    bool const popup = m_screens.back().popup;
    m_screens.pop_back();
    if (m_screens.empty())
        return true; // a running transition goes on to its end
    close_top(screen, popup, animate);
    // The client area may have changed while this screen was covered.
    place_screen(*m_screens.back().screen);
    return true;
}

void Application::close_top(Element& closed, bool popup, bool animate)
{
    m_transition.reset();
    ScreenEntry const top = m_screens.back();
    // A closing popup starts no transition, whatever animate says. Over another popup,
    // m_background stays because that popup still needs it. Over a full screen it is released, and
    // m_dim_level is left as it is so that paint brightens the screen step by step.
    if (popup) {
        closed.set_visible(false);
        if (top.popup) {
            top.screen->set_visible_animated(true);
        } else {
            m_background.recreate({ 0, 0 });
            top.screen->set_visible(true);
        }
        return;
    }
    m_transition = transition_of(closed, animate);
    if (top.popup) {
        // The top entry is a popup, so the picture under it must come from the nearest full screen
        // further down. With none, m_background stays unchanged.
        int const below = top_full_screen_index();
        if (below >= 0)
            snapshot_screen(*m_screens[std::size_t(below)].screen);
        top.screen->set_visible_animated(true);
    } else {
        top.screen->set_visible(true);
        if (m_transition)
            snapshot_screen(*top.screen);
    }
    if (m_transition) {
        if (top.popup) {
            // The popup that comes back needs the picture under it once the transition is over.
            start_from_background_copy(closed, -1);
        } else {
            // A full screen needs no picture under it afterwards, so m_background is handed over
            // without a copy.
            m_transition->start(&m_background, -1, &closed.render_to_cache());
        }
    }
    closed.set_visible(false);
}

void Application::tick(double seconds)
{
    if (m_transition) {
        m_transition->advance(seconds);
        // Direction 0 marks the end. The transition is dropped and the top screen ticks in this
        // same call; m_dirty makes sure a frame without the transition follows.
        if (m_transition->direction() == 0)
            m_transition.reset();
        m_dirty = true;
        if (m_transition)
            return;
    }
    if (Element* top = top_screen()) {
        place_screen(*top);
        top->tick(seconds);
    }
}

void Application::on_pen_move(PenEvent const& event)
{
    if (Element* top = top_screen())
        top->on_pointer_move(event);
}

int Application::on_pen_button(PenEvent const& event)
{
    Element* top = top_screen();
    return top ? int(top->on_pointer(event)) : 1;
}

int Application::on_char(std::u16string const& text)
{
    Element* top = top_screen();
    return top ? int(top->on_char(text)) : 1;
}

void Application::minimize() { ShowWindow(m_window->main_window(), SW_MINIMIZE); }

void Application::bring_to_front()
{
    HWND const main = m_window->main_window();
    if (!IsWindowEnabled(main))
        return;
    ShowWindow(main, show_command_bring_to_front);
    SetForegroundWindow(main);
}

// Unlike WM_CLOSE, this does not ask the delegate's can_close.
void Application::quit() { PostQuitMessage(0); }

void Application::capture_desktop()
{
    DisplayParameters const& parameters = m_window->display_params();
    std::unique_ptr<GdiPixelBuffer> screen = create_gdi_pixel_buffer(parameters.width, parameters.height);
    if (!screen)
        return;
    // A null window gives the whole screen, not just the client area. GDI can only copy into the
    // temporary buffer, so a second copy brings the pixels into m_background. If the buffer cannot
    // be made, the old picture stays.
    HDC const dc = GetDC(nullptr);
    BitBlt(screen->dc(), 0, 0, parameters.width, parameters.height, dc, 0, 0, SRCCOPY);
    m_background.recreate({ parameters.width, parameters.height });
    RenderSurface(*screen).blit(m_background, { 0, 0 }, CopySpanOp());
    ReleaseDC(nullptr, dc);
}
