// FileTime: a count of 100-nanosecond ticks since 1 January 1601, and its conversions. Whether a
// value is UTC or local time is the caller's business; nothing here converts between the two.
#pragma once

#include <device/base.h>

#include <cstdint>

class FileTime {
public:
    FileTime() = default;
    FileTime(DWORD low, DWORD high) : m_low(low), m_high(high) { }
    explicit FileTime(FILETIME const& time) : m_low(time.dwLowDateTime), m_high(time.dwHighDateTime) { }

    DWORD low() const { return m_low; }
    DWORD high() const { return m_high; }
    // The ticks as the signed 64-bit value that FileTimes are ordered by.
    std::int64_t ticks() const { return static_cast<std::int64_t>(unsigned_ticks()); }
    std::uint64_t unsigned_ticks() const { return static_cast<std::uint64_t>(m_high) << 32 | m_low; }
    FILETIME to_filetime() const { return FILETIME { m_low, m_high }; }

    static FileTime from_ticks(std::int64_t ticks)
    {
        auto value = static_cast<std::uint64_t>(ticks);
        return FileTime(static_cast<DWORD>(value), static_cast<DWORD>(value >> 32));
    }

    bool operator==(FileTime const& other) const { return m_low == other.m_low && m_high == other.m_high; }
    bool operator!=(FileTime const& other) const { return !(*this == other); }

private:
    DWORD m_low { 0 };
    DWORD m_high { 0 };
};

// -1, 0 or 1: the sign of a - b as signed 64-bit values.
int compare_filetime(FileTime const& a, FileTime const& b);

// Milliseconds since 1970 to ticks since 1601. Times before 1601, or so late that the ticks do not
// fit a signed 64-bit count, are rejected: false with out unchanged.
bool unix_ms_to_filetime(std::int64_t ms, FileTime& out);
// The same, giving the zero FileTime for a rejected value.
FileTime unix_ms_to_filetime(std::int64_t ms);
// Ticks since 1601 to milliseconds since 1970; the sub-millisecond ticks are dropped.
std::int64_t filetime_to_unix_ms(FileTime const& time);

// SystemTimeToFileTime; the zero FileTime when it fails.
FileTime to_filetime(SYSTEMTIME const& time);
// FileTimeToSystemTime; every field 0 when it fails.
SYSTEMTIME to_systemtime(FileTime const& time);

// A time split into its calendar fields.
struct DateParts {
    int year { 0 };
    int month { 0 };
    int day { 0 };
    int hour { 0 };
    int minute { 0 };
    // Seconds within the minute, with the fraction of the 100-nanosecond ticks.
    double seconds { 0.0 };
};

DateParts filetime_to_parts(FileTime const& time);
// The seconds are rounded to the nearest tick, so filetime_to_parts and back gives the same time.
// The zero FileTime when the date is not a valid one.
FileTime parts_to_filetime(DateParts const& parts);
