// Active objects and their scheduler: an object is made outstanding, completed later, and then
// its run_l runs on the main thread, announced by message 0x405 to the scheduler's own hidden
// window. Timers are one-shot active objects that complete when their tick count comes.
#pragma once

#include <foundation/lock/critical_section.h>

#include <device/window.h>

#include <cstdint>
#include <list>
#include <string>

class CActiveScheduler;

class CActive {
public:
    // Ending while outstanding is a fatal error.
    virtual ~CActive();

    CActive(CActive const&) = delete;
    CActive& operator=(CActive const&) = delete;

    // Runs on the main thread when the completion is processed; may make the object active again.
    virtual void RunL() = 0;
    // Asked to complete or abandon the outstanding request.
    virtual void DoCancel() = 0;

    // Cancels an outstanding object and drops its pending completion: its RunL never runs.
    static void cancel(CActive& object);
    static bool is_active(CActive const& object) { return object.m_active; }

    int id() const { return m_id; }
    CActiveScheduler& scheduler() const { return m_scheduler; }

protected:
    explicit CActive(CActiveScheduler& scheduler);

private:
    friend class CActiveScheduler;

    CActiveScheduler& m_scheduler;
    bool m_active { false };
    // Cancelled while its request could not be dropped (the wait met the end of the program):
    // a completion that comes later is ignored.
    bool m_abandoned { false };
    int m_id;
};

class TimerActive;

class CActiveScheduler {
public:
    // The hidden window's class is "CActive" + the main window's class name.
    CActiveScheduler(std::u16string const& main_class_name, HINSTANCE instance);
    // A fatal error while any object is still outstanding.
    ~CActiveScheduler();

    CActiveScheduler(CActiveScheduler const&) = delete;
    CActiveScheduler& operator=(CActiveScheduler const&) = delete;

    void set_active(CActive& object);
    // Completes an outstanding object; safe from any thread.
    void notify(CActive& object);
    // Runs every completion queued so far (message 0x405).
    void process_actives();
    void start_timer(TimerActive& object, double seconds);
    // Completes the due timers and sets the window timer for the nearest of the others.
    void scan_timers();

    HWND window() const { return m_window; }
    std::int32_t live_count() const;

    // The longest a timer waits, in seconds.
    static constexpr double longest_timer = 2000000.0;
    static constexpr UINT completion_message = 0x405;

private:
    friend class CActive;

    static LRESULT window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Takes the object off the completed list; false when it is not there.
    bool drop_completion(CActive& object);

    CriticalSection m_lock;
    std::int32_t volatile m_live_count { 0 };
    std::list<CActive*> m_completed;
    std::list<TimerActive*> m_timers;
    HWND m_window { nullptr };
};
