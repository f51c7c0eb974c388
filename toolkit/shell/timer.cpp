#include <toolkit/shell/timer.h>

#include <device/time.h>

TimerActive::TimerActive(CActiveScheduler& scheduler, Timer& owner)
    : CActive(scheduler)
    , m_owner(owner)
{
}

void TimerActive::RunL() { m_owner.listener().on_timer(m_owner); }

void TimerActive::DoCancel()
{
    m_due = GetTickCount();
    scheduler().scan_timers();
}

Timer::Timer(CActiveScheduler& scheduler, TimerListener& listener)
    : m_active(std::make_unique<TimerActive>(scheduler, *this))
    , m_listener(listener)
{
}

Timer::~Timer() { CActive::cancel(*m_active); }

void Timer::start(double seconds) { m_active->scheduler().start_timer(*m_active, seconds); }

void Timer::cancel() { CActive::cancel(*m_active); }

bool Timer::is_active() const { return CActive::is_active(*m_active); }
