// A small program of the phone for the window host's tests: one copy runs (a second start hands
// its command line over and ends), a test screen shows what the pen and the keys did, and a popup
// opens over it. It prints one line per event on its standard output:
//   "handed over" (a running copy took the line), "ready", "received LINE", "tap X Y",
//   "drag DX", "key NAME", "popup shown", "popup closed", "quit".
// SHELL_TEST_EVENTS names a host file that receives the same lines.
// SHELL_TEST_START_DELAY_MS holds the start between the single-instance check and the window,
// as a slow start would. A handed-over "work MS" runs long work that pumps for MS milliseconds.
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/key_codes.h>
#include <toolkit/shell/single_instance.h>
#include <toolkit/skin/form.h>

#include <foundation/text/convert.h>

#include <device/display.h>
#include <device/sync.h>
#include <device/time.h>

#include "program_events.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::u16string const program_name = u"ShellTest";

void say(std::string const& line) { program_events::say("SHELL_TEST_EVENTS", line); }

using program_events::narrow;

void fill(RenderSurface& surface, Point origin, Point at, Size size, Pixel colour)
{
    surface.fill(origin + at, size, SolidFillOp(colour));
}

// A box in the middle; a tap outside it, Backspace or the right soft key closes it.
class TestPopup : public Form {
public:
    void paint(RenderSurface& surface, Point origin) override
    {
        fill(surface, origin, box_origin(), box_size(), rgb_pixel(40, 40, 40));
        fill(surface, origin, box_origin() + Point(4, 4), box_size() - Point(8, 8), rgb_pixel(250, 250, 250));
    }
    bool on_pointer(PenEvent const& event) override
    {
        Point const p(event.x, event.y);
        Point const end = box_origin() + box_size();
        bool const inside = p.x >= box_origin().x && p.y >= box_origin().y && p.x < end.x && p.y < end.y;
        if (event.down && !inside)
            close();
        return true;
    }
    bool on_key(KeyEvent const& event) override
    {
        if (event.down && (event.key == key_backspace || event.key == key_soft_right))
            close();
        return true;
    }

private:
    Point box_origin() const { return { width() / 4, height() / 4 }; }
    Size box_size() const { return { width() / 2, height() / 2 }; }
    void close()
    {
        if (Application::instance()->close_screen(*this, true))
            say("popup closed");
    }
};

// Bands of colour: a header, a button that changes colour with every tap, a bar as long as the
// last drag, five rows of which the keys highlight one.
class TestScreen : public Form {
public:
    TestPopup popup;

    void paint(RenderSurface& surface, Point origin) override
    {
        fill(surface, origin, { 0, 0 }, size(), rgb_pixel(16, 32, 96));
        fill(surface, origin, { 0, 0 }, { width(), 40 }, rgb_pixel(0, 160, 160));
        fill(surface, origin, button_origin, button_size, m_taps % 2 ? rgb_pixel(0, 200, 0) : rgb_pixel(200, 0, 0));
        fill(surface, origin, { 0, 200 }, { m_drag < 0 ? 0 : std::min(m_drag, width()), 30 }, rgb_pixel(240, 220, 0));
        for (int row = 0; row < rows; ++row) {
            Pixel const colour = row == m_highlight ? rgb_pixel(255, 255, 255) : rgb_pixel(96, 96, 96);
            fill(surface, origin, { 20, 260 + row * 50 }, { width() - 40, 40 }, colour);
        }
    }
    bool on_pointer_move(PenEvent const& event) override
    {
        if (m_pressed) {
            m_drag = event.x - m_press.x;
            mark_redraw();
        }
        return true;
    }
    bool on_pointer(PenEvent const& event) override
    {
        if (event.down) {
            m_pressed = true;
            m_press = { event.x, event.y };
            return true;
        }
        if (!m_pressed || event.cancelled)
            return true;
        m_pressed = false;
        int const dx = event.x - m_press.x;
        if (dx != 0) {
            m_drag = dx;
            say("drag " + std::to_string(dx));
        } else {
            say("tap " + std::to_string(event.x) + " " + std::to_string(event.y));
            if (in_button(m_press) && in_button({ event.x, event.y }))
                ++m_taps;
        }
        mark_redraw();
        return true;
    }
    bool on_key(KeyEvent const& event) override
    {
        if (!event.down)
            return true;
        std::u16string name;
        append_key_name(name, event.key);
        say("key " + narrow(name));
        if (event.key == key_down)
            m_highlight = (m_highlight + 1) % rows;
        else if (event.key == key_up)
            m_highlight = (m_highlight + rows - 1) % rows;
        else if (event.key == key_soft_left || event.key == key_enter) {
            Application::instance()->show_screen(popup, true, true);
            say("popup shown");
        }
        mark_redraw();
        return true;
    }

private:
    static constexpr int rows = 5;
    static constexpr Point button_origin { 40, 70 };
    static constexpr Size button_size { 160, 100 };
    static bool in_button(Point p)
    {
        return p.x >= button_origin.x && p.y >= button_origin.y && p.x < button_origin.x + button_size.x
            && p.y < button_origin.y + button_size.y;
    }

    int m_taps = 0;
    int m_drag = 0;
    int m_highlight = 0;
    bool m_pressed = false;
    Point m_press;
};

class TestDelegate : public AppDelegate {
public:
    void on_other_instance_started(std::u16string const& line) override
    {
        say("received " + narrow(line));
        if (line.rfind(u"work ", 0) == 0)
            long_work(std::atoi(narrow(line.substr(5)).c_str()));
    }

private:
    // Long work on the main thread, serving the window between its steps.
    static void long_work(int ms)
    {
        DWORD const start = GetTickCount();
        while (GetTickCount() - start < DWORD(ms)) {
            Application::instance()->pump_messages();
            Sleep(10);
        }
        say("work done");
    }
};

std::u16string command_line(int argc, char** argv)
{
    std::string joined;
    for (int i = 1; i < argc; ++i)
        joined += (i > 1 ? " " : "") + std::string(argv[i]);
    return std::u16string(joined.begin(), joined.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (show_running_instance_open_bracket(command_line(argc, argv), program_name)) {
        say("handed over");
        return 0;
    }
    if (char const* delay = std::getenv("SHELL_TEST_START_DELAY_MS"))
        Sleep(DWORD(std::atoi(delay)));
    Application application(program_name);
    TestDelegate delegate;
    application.set_delegate(&delegate);
    application.set_gapi_input(false);
    application.use_gdi_display(false);
    application.use_direct_display(GetShellOrientation());
    TestScreen screen;
    application.show_screen(screen, false, true);
    say("ready");
    application.run();
    application.set_delegate(nullptr);
    say("quit");
    return 0;
}
