#include <toolkit/shell/active_scheduler.h>
#include <toolkit/shell/timer.h>

#include <foundation/log/fatal.h>
#include <foundation/memory/atomic.h>
#include <foundation/text/number.h>

#include <device/time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

namespace {

constexpr UINT_PTR scan_timer_id = 1;

std::atomic<int> s_next_id { 1 };

// The scheduler of each hidden window, for the window procedure.
std::mutex s_windows_lock;
std::map<HWND, CActiveScheduler*>& scheduler_windows()
{
    static std::map<HWND, CActiveScheduler*> windows;
    return windows;
}

CActiveScheduler* scheduler_of(HWND window)
{
    std::lock_guard guard(s_windows_lock);
    auto it = scheduler_windows().find(window);
    return it == scheduler_windows().end() ? nullptr : it->second;
}

std::u16string object_text(char16_t const* before, CActive const& object, char16_t const* after)
{
    return before + format_int(object.id()) + after;
}

// The milliseconds a timer of the given seconds waits: NaN and negative times are 0, and no
// timer waits longer than the longest.
std::int32_t timer_milliseconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    seconds = std::min(seconds, CActiveScheduler::longest_timer);
    return static_cast<std::int32_t>(seconds * 1000.0 + 0.5);
}

} // namespace

// Active objects.

CActive::CActive(CActiveScheduler& scheduler)
    : m_scheduler(scheduler)
    , m_id(s_next_id++)
{
}

CActive::~CActive()
{
    if (m_active)
        fatal_error(u"CActive::~CActive()", object_text(u"Active object ", *this, u" is already active"));
}

void CActive::cancel(CActive& object)
{
    if (!object.m_active)
        return;
    object.DoCancel();
    CActiveScheduler& scheduler = object.m_scheduler;
    bool took_completion_message = false;
    while (!scheduler.drop_completion(object)) {
        MSG message {};
        BOOL const got = GetMessageW(&message, scheduler.m_window, CActiveScheduler::completion_message,
            CActiveScheduler::completion_message);
        if (got <= 0) {
            // The program is ending (or the scheduler's window is gone, so no completion can
            // come): a quit goes back for the loop that waits for it, and the object stops being
            // outstanding; a completion that still comes is ignored.
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            object.m_active = false;
            object.m_abandoned = true;
            atomic_decrement(&scheduler.m_live_count);
            break;
        }
        took_completion_message = true;
    }
    // Other completions announced by the message taken here must still run.
    if (took_completion_message)
        PostMessageW(scheduler.m_window, CActiveScheduler::completion_message, 0, 0);
}

// The scheduler.

CActiveScheduler::CActiveScheduler(std::u16string const& main_class_name, HINSTANCE instance)
{
    std::u16string const class_name = u"CActive" + main_class_name;
    WNDCLASSW window_class {};
    window_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    window_class.lpfnWndProc = &CActiveScheduler::window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = class_name.c_str();
    // A second scheduler of the program finds its class registered already.
    RegisterClassW(&window_class);
    m_window = CreateWindowExW(0, class_name.c_str(), class_name.c_str(), WS_POPUP, CW_USEDEFAULT, 0, CW_USEDEFAULT,
        0, nullptr, nullptr, instance, nullptr);
    if (m_window) {
        std::lock_guard guard(s_windows_lock);
        scheduler_windows()[m_window] = this;
    }
}

CActiveScheduler::~CActiveScheduler()
{
    std::int32_t const live = live_count();
    if (live != 0)
        fatal_error(u"", u"Some active objects still live while scheduler is terminating active_counter=" + format_int(live));
    if (m_window) {
        {
            std::lock_guard guard(s_windows_lock);
            scheduler_windows().erase(m_window);
        }
        DestroyWindow(m_window);
    }
}

std::int32_t CActiveScheduler::live_count() const { return atomic_read(&m_live_count); }

void CActiveScheduler::set_active(CActive& object)
{
    if (object.m_active)
        fatal_error(u"CActiveScheduler::set_active()", object_text(u"Object ", object, u" is already active"));
    object.m_active = true;
    object.m_abandoned = false;
    atomic_increment(&m_live_count);
}

void CActiveScheduler::notify(CActive& object)
{
    if (!object.m_active) {
        if (object.m_abandoned) {
            object.m_abandoned = false;
            return;
        }
        fatal_error(u"CActiveScheduler::notify()", object_text(u"Active object ", object, u" is not active"));
    }
    m_lock.enter();
    ScopedLock guard(m_lock);
    m_completed.push_back(&object);
    PostMessageW(m_window, completion_message, 0, 0);
}

void CActiveScheduler::process_actives()
{
    for (;;) {
        CActive* object = nullptr;
        {
            m_lock.enter();
            ScopedLock guard(m_lock);
            if (m_completed.empty())
                return;
            object = m_completed.front();
            m_completed.pop_front();
        }
        if (!object->m_active)
            fatal_error(u"CActiveScheduler::process_actives()", object_text(u"Active object ", *object, u" is not marked active"));
        object->m_active = false;
        atomic_decrement(&m_live_count);
        object->RunL();
    }
}

bool CActiveScheduler::drop_completion(CActive& object)
{
    m_lock.enter();
    ScopedLock guard(m_lock);
    auto it = std::find(m_completed.begin(), m_completed.end(), &object);
    if (it == m_completed.end())
        return false;
    m_completed.erase(it);
    object.m_active = false;
    atomic_decrement(&m_live_count);
    return true;
}

void CActiveScheduler::start_timer(TimerActive& object, double seconds)
{
    CActive::cancel(object);
    object.set_due(GetTickCount() + static_cast<DWORD>(timer_milliseconds(seconds)));
    set_active(object);
    m_timers.push_back(&object);
    scan_timers();
}

void CActiveScheduler::scan_timers()
{
    KillTimer(m_window, scan_timer_id);
    DWORD const now = GetTickCount();
    bool any_waiting = false;
    std::int32_t nearest = 0;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        // Signed, so the tick count's wrap is crossed correctly.
        auto const remaining = static_cast<std::int32_t>((*it)->due() - now);
        if (remaining <= 0) {
            TimerActive* due = *it;
            it = m_timers.erase(it);
            notify(*due);
            continue;
        }
        nearest = any_waiting ? std::min(nearest, remaining) : remaining;
        any_waiting = true;
        ++it;
    }
    if (any_waiting)
        SetTimer(m_window, scan_timer_id, static_cast<UINT>(nearest), nullptr);
}

LRESULT CActiveScheduler::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (CActiveScheduler* scheduler = scheduler_of(window)) {
        if (message == completion_message)
            scheduler->process_actives();
        else if (message == WM_TIMER && wparam == scan_timer_id)
            scheduler->scan_timers();
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
