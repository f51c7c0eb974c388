#include <foundation/log/log.h>

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>
#include <foundation/text/append.h>
#include <foundation/text/convert.h>
#include <foundation/text/number.h>

#include <limits>
#include <memory>

namespace {

struct LogState {
    std::unique_ptr<LogWriter> writer;
    bool enabled { false };
    // Set while a new writer is being made: making it can reach the log again (a fatal error
    // while expanding the path), which must then see the old writer, not make another.
    bool replacing { false };
};

// Deliberately never destroyed by the program: code running during exit may still log. A library
// that carries its own copy ends it with release_log when it is unloaded.
LogState*& log_state_slot()
{
    static LogState* state = new LogState;
    return state;
}

LogState& log_state()
{
    LogState*& state = log_state_slot();
    // Only after release_log.
    if (!state)
        state = new LogState;
    return *state;
}

bool log_switch()
{
    DWORD value = 0;
    if (!reg_get_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", value))
        return false;
    return value != 0;
}

std::u16string log_file_path()
{
    return u"/Temp/" + expand_path(u"%app_name%.txt");
}

struct BoolName {
    bool value;
    char16_t const* text;
};

// Searched in order; only the first two rows are ever reached.
BoolName const bool_names[] = {
    { true, u"true" }, { false, u"false" }, { true, u"True" }, { false, u"False" },
    { true, u"TRUE" }, { false, u"FALSE" }, { true, u"1" }, { false, u"0" },
};

char16_t const* bool_name(bool value)
{
    for (auto const& entry : bool_names) {
        if (entry.value == value)
            return entry.text;
    }
    return u"";
}

void write_units(LogWriter& log, char16_t const* text, std::size_t count)
{
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(text);
    log.write(bytes, bytes + 2 * count);
}

// Appends the two digits of a calendar field, each "%d".
void append_two_digits(std::string& out, int value)
{
    out += ' ';
    out << value / 10 % 10 << value % 10;
}

} // namespace

LogWriter& get_log()
{
    LogState& state = log_state();
    bool const enabled = log_switch();
    if (!state.replacing && (!state.writer || enabled != state.enabled)) {
        // The path is expanded before the writer is marked as being replaced: a program path
        // too long to use is fatal here, and the fatal line must still reach the log file.
        std::u16string const path = enabled ? log_file_path() : std::u16string();
        // The new writer is made first and only then takes the old one's place.
        state.replacing = true;
        std::unique_ptr<LogWriter> fresh;
        if (enabled)
            fresh = std::make_unique<LockedFileLogWriter>(path);
        else
            fresh = std::make_unique<NullLogWriter>();
        state.replacing = false;
        state.writer = std::move(fresh);
        state.enabled = enabled;
    }
    if (!state.writer) {
        static NullLogWriter nowhere;
        return nowhere;
    }
    return *state.writer;
}

bool log_enabled()
{
    return log_state().enabled;
}

void release_log()
{
    LogState*& state = log_state_slot();
    delete state;
    state = nullptr;
}

LogWriter& operator<<(LogWriter& log, char16_t const* text)
{
    auto range = wide_text_range(text);
    write_units(log, range.first, range.length);
    return log;
}

LogWriter& operator<<(LogWriter& log, std::u16string const& text)
{
    write_units(log, text.data(), text.size());
    return log;
}

LogWriter& operator<<(LogWriter& log, char const* text)
{
    auto range = narrow_text_range(text);
    std::u16string wide;
    to_wide(range.first, range.length, wide);
    return log << wide;
}

LogWriter& operator<<(LogWriter& log, int value)
{
    return log << format_int(value);
}

LogWriter& operator<<(LogWriter& log, double value)
{
    return log << format_double(value);
}

LogWriter& operator<<(LogWriter& log, bool value)
{
    return log << bool_name(value);
}

LogWriter& operator<<(LogWriter& log, FileTime const& time)
{
    std::string text;
    format_log_time(text, time);
    return log << text.c_str();
}

bool format_log_time(std::string& out, FileTime const& time)
{
    // The seconds are printed to the microsecond: round the time itself first, so a value just
    // below a whole second carries into the minute, hour and day instead of printing "60.000000".
    std::int64_t ticks = time.ticks();
    if (ticks >= 0 && ticks <= std::numeric_limits<std::int64_t>::max() - 5)
        ticks = (ticks + 5) / 10 * 10;
    DateParts const parts = filetime_to_parts(FileTime::from_ticks(ticks));
    out << parts.year;
    append_two_digits(out, parts.month);
    append_two_digits(out, parts.day);
    append_two_digits(out, parts.hour);
    append_two_digits(out, parts.minute);
    out += ' ';
    if (parts.seconds < 10.0)
        out += '0';
    out << parts.seconds;
    return true;
}
