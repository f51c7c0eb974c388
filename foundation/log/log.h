// The process-wide diagnostic log. A line is a chain of insertions ending with "\n":
//     get_log() << u"load_cache success:" << count << u" chats\n";
// The switch is the DWORD Log under "HKEY_CURRENT_USER\Software\Quor" (missing means off), read at
// every get_log, so it takes effect at the next line. On, the log is the file
// "\Temp\" + the program's file name + ".txt", emptied each time logging turns on; off, a writer
// that drops everything. Lines carry no time stamp or level.
#pragma once

#include <foundation/log/log_writer.h>
#include <foundation/time/file_time.h>

#include <string>

// The current writer, after acting on the switch. Never fails.
LogWriter& get_log();
// Whether the file log is on, as the last get_log found it.
bool log_enabled();
// Closes the log and frees its writer; the next get_log starts afresh (a new file when the switch
// is on). For the setup library, whose copy of the log must not outlive one call: the program
// never ends its log.
void release_log();

LogWriter& operator<<(LogWriter& log, char16_t const* text);
LogWriter& operator<<(LogWriter& log, std::u16string const& text);
// Each byte widened to one unit.
LogWriter& operator<<(LogWriter& log, char const* text);
// "%d".
LogWriter& operator<<(LogWriter& log, int value);
// "%f".
LogWriter& operator<<(LogWriter& log, double value);
// "true" or "false".
LogWriter& operator<<(LogWriter& log, bool value);
// format_log_time of the value.
LogWriter& operator<<(LogWriter& log, FileTime const& time);

// Appends the time as "YYYY MM DD hh mm ss.ssssss" (two digits for every field after the year).
// Always true.
bool format_log_time(std::string& out, FileTime const& time);
