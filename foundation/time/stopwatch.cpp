#include <foundation/time/stopwatch.h>

#include <device/time.h>

namespace {

// Milliseconds from start to now, right across the wrap of the 32-bit count.
std::uint32_t ms_between(std::uint32_t start, std::uint32_t now)
{
    return now - start;
}

}

double Stopwatch::restart()
{
    m_start = static_cast<double>(GetTickCount());
    return m_start;
}

double Stopwatch::elapsed() const
{
    return ms_between(static_cast<std::uint32_t>(m_start), GetTickCount()) * 0.001;
}

double Stopwatch::lap()
{
    std::uint32_t now = GetTickCount();
    double seconds = ms_between(static_cast<std::uint32_t>(m_start), now) * 0.001;
    m_start = static_cast<double>(now);
    return seconds;
}

MsStopwatch::MsStopwatch()
    : m_start(GetTickCount())
{
}

std::uint32_t MsStopwatch::lap()
{
    std::uint32_t now = GetTickCount();
    std::uint32_t elapsed = ms_between(m_start, now);
    m_start = now;
    return elapsed;
}
