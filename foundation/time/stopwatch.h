// Stopwatches on the system tick count. Both are right across the 32-bit tick count's wrap.
#pragma once

#include <cstdint>

class Stopwatch {
public:
    Stopwatch() { restart(); }

    // Starts again from now; the new start in milliseconds of the tick count.
    double restart();
    // Seconds since the start.
    double elapsed() const;
    // Seconds since the start, and starts again from now.
    double lap();

private:
    double m_start { 0.0 };
};

class MsStopwatch {
public:
    MsStopwatch();

    // Milliseconds since the start, and starts again from now.
    std::uint32_t lap();

private:
    std::uint32_t m_start { 0 };
};
