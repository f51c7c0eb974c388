// A one-shot timer on the active-object scheduler: start arms it (again), it fires once by
// telling its listener on the main thread.
#pragma once

#include <toolkit/shell/active_scheduler.h>

#include <device/base.h>

#include <memory>

class Timer;

class TimerListener {
public:
    virtual ~TimerListener() = default;
    virtual void on_timer(Timer& timer) = 0;
};

// The timer's active object: due at a tick count, completed by the scheduler's scan.
class TimerActive final : public CActive {
public:
    TimerActive(CActiveScheduler& scheduler, Timer& owner);

    void RunL() override;
    // Makes it due now, so the next scan completes it at once.
    void DoCancel() override;

    DWORD due() const { return m_due; }
    void set_due(DWORD due) { m_due = due; }

private:
    Timer& m_owner;
    DWORD m_due { 0 };
};

class Timer {
public:
    Timer(CActiveScheduler& scheduler, TimerListener& listener);
    virtual ~Timer();

    Timer(Timer const&) = delete;
    Timer& operator=(Timer const&) = delete;

    void start(double seconds);
    void cancel();
    bool is_active() const;

    TimerListener& listener() const { return m_listener; }

private:
    std::unique_ptr<TimerActive> m_active;
    TimerListener& m_listener;
};
