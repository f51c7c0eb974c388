// `device tap X Y`, `device drag X1 Y1 X2 Y2 MS`, `device key NAME` and `device type TEXT`: the
// phone's pen, keys and input panel, on the running program's main window.
#include "phone_checks.h"
#include "target_window.h"
#include "verb.h"

#include "../core/utf.h"

#include <device/gdi.h>
#include <device/sync.h>
#include <device/window_control.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace device::tool {
namespace {

constexpr char no_window[] = "no program window is running";

constexpr long k_longest_drag_ms = 60000;
constexpr long k_longest_hold_ms = 60000;
// How long a program may take to answer once a gesture or key is sent.
constexpr long k_answer_ms = 30000;

bool points(Args const& args, std::size_t count, long* values)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!parse_int(args[i], values[i]))
            return false;
    }
    return true;
}

// Why a point is not on the phone's screen; empty when it is.
std::string off_screen(long x, long y)
{
    HDC screen = GetDC(nullptr);
    int width = GetDeviceCaps(screen, HORZRES);
    int height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    if (x >= 0 && y >= 0 && x < width && y < height)
        return {};
    return "the point " + std::to_string(x) + " " + std::to_string(y) + " is off the screen: it is " + std::to_string(width)
        + " x " + std::to_string(height) + " pixels, from 0 0 to " + std::to_string(width - 1) + " "
        + std::to_string(height - 1);
}

// The phone has one pen: a gesture (down, moves, up) holds it across every tool of the phone
// until the program has them all, so gestures of several tools come one after another.
class Pen {
public:
    Pen() : m_mutex(CreateMutexW(nullptr, FALSE, u"device pen"))
    {
        // Taken also from a tool that died holding it.
        DWORD waited = m_mutex ? WaitForSingleObject(m_mutex, k_longest_drag_ms + k_longest_hold_ms + k_answer_ms) : WAIT_FAILED;
        m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~Pen()
    {
        if (m_held)
            ReleaseMutex(m_mutex);
        if (m_mutex)
            CloseHandle(m_mutex);
    }
    Pen(Pen const&) = delete;
    Pen& operator=(Pen const&) = delete;

    bool held() const { return m_held; }

    // The end of a gesture: a message sent after the posted ones is answered once the window's
    // process has queued everything this tool posted, so the next gesture comes after them.
    // The program has queued the whole gesture once it answers a message sent after it; one that
    // does not answer within 30 s (a program under a sanitizer on a loaded machine can be that
    // slow) counts as gone.
    static bool finish(HWND window)
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, k_answer_ms, &result) != 0;
    }

private:
    HANDLE m_mutex;
    bool m_held { false };
};

constexpr char k_pen_busy[] = "the pen is busy: another tool's gesture did not end in time; nothing was sent";

int tap(Args const& args)
{
    long xy[2];
    if (args.size() != 2 || !points(args, 2, xy))
        return usage_error("tap X Y (screen pixels)");
    if (auto problem = off_screen(xy[0], xy[1]); !problem.empty())
        return usage_error("tap: " + problem);
    HWND window = target_window();
    if (!window)
        return failure(no_window);
    Pen pen;
    if (!pen.held())
        return failure(k_pen_busy);
    if (!send_pen(window, PenAction::down, int(xy[0]), int(xy[1])) || !send_pen(window, PenAction::up, int(xy[0]), int(xy[1]))
        || !Pen::finish(window))
        return failure("the program window went away or does not answer");
    std::printf("tapped %ld %ld\n", xy[0], xy[1]);
    return 0;
}

int drag(Args const& args)
{
    char const usage[] = "drag X1 Y1 X2 Y2 MS [--steps N] [--hold MS] (screen pixels, the drag's time in "
                         "milliseconds, N moves evenly spaced, the pen resting at the end before it lifts)";
    // The two options by name, anywhere; the rest are the five numbers.
    Args plain;
    long steps = -1;
    long hold = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool const is_steps = args[i] == "--steps";
        if (!is_steps && args[i] != "--hold") {
            plain.push_back(args[i]);
            continue;
        }
        long& value = is_steps ? steps : hold;
        long const most = is_steps ? 10000 : k_longest_hold_ms;
        if (i + 1 >= args.size() || !parse_int(args[++i], value) || value < (is_steps ? 1 : 0) || value > most)
            return usage_error(is_steps ? "drag: --steps takes 1 to 10000 moves" : "drag: --hold takes 0 to 60000 milliseconds");
    }
    long v[5];
    if (plain.size() != 5 || !points(plain, 5, v) || v[4] < 0 || v[4] > k_longest_drag_ms)
        return usage_error(usage);
    for (auto problem : { off_screen(v[0], v[1]), off_screen(v[2], v[3]) }) {
        if (!problem.empty())
            return usage_error("drag: " + problem);
    }
    // A move every 10 ms along the line, as a hand would give them, unless the steps are given.
    if (steps < 0)
        steps = std::max(1L, v[4] / 10);
    HWND window = target_window();
    if (!window)
        return failure(no_window);
    Pen pen;
    if (!pen.held())
        return failure(k_pen_busy);
    bool sent = send_pen(window, PenAction::down, int(v[0]), int(v[1]));
    for (long step = 1; sent && step <= steps; ++step) {
        Sleep(DWORD(v[4] * step / steps - v[4] * (step - 1) / steps));
        int x = int(v[0] + (v[2] - v[0]) * step / steps);
        int y = int(v[1] + (v[3] - v[1]) * step / steps);
        sent = send_pen(window, PenAction::move, x, y);
    }
    if (sent && hold > 0)
        Sleep(DWORD(hold));
    sent = sent && send_pen(window, PenAction::up, int(v[2]), int(v[3])) && Pen::finish(window);
    if (!sent)
        return failure("the program window went away or does not answer");
    std::printf("dragged %ld %ld %ld %ld\n", v[0], v[1], v[2], v[3]);
    return 0;
}

int key(Args const& args)
{
    if (args.size() != 1)
        return usage_error("key NAME (Left, Enter, 5, CALL_MAKE, SOFT_LEFT, ...)");
    unsigned virtual_key = virtual_key_of_name(args[0]);
    if (!virtual_key)
        return usage_error("no key of the phone is named '" + args[0] + "'");
    HWND window = target_window();
    if (!window)
        return failure(no_window);
    if (!send_key(window, virtual_key, true) || !send_key(window, virtual_key, false))
        return failure("the program window went away");
    std::printf("key %s\n", args[0].c_str());
    return 0;
}

int type(Args const& args)
{
    if (args.size() != 1)
        return usage_error("type TEXT");
    HWND window = target_window();
    if (!window)
        return failure(no_window);
    auto text = detail::to_utf16(args[0]);
    for (char16_t c : text) {
        if (!send_char(window, c))
            return failure("the program window went away");
    }
    std::printf("typed %zu characters\n", text.size());
    return 0;
}

Verb const g_tap("tap", "X Y  taps the screen of the running program", tap);
Verb const g_drag("drag",
    "X1 Y1 X2 Y2 MS [--steps N] [--hold MS]  drags the pen from one point to another in MS milliseconds", drag);
Verb const g_key("key", "NAME  presses and releases a key of the phone (Left, Enter, 5, CALL_MAKE, SOFT_LEFT, ...)", key);
Verb const g_type("type", "TEXT  types the text as the input panel does", type);

} // namespace
} // namespace device::tool
