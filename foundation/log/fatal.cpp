#include <foundation/log/fatal.h>
#include <foundation/log/log.h>

#include <device/process.h>

#include <cstdlib>

void fatal_error(std::u16string const& where, std::u16string const& what)
{
    LogWriter& log = get_log();
    log << u"Gluck: " << what << u" @ " << where << u"\n";
    log.flush();
    TerminateProcess(GetCurrentProcess(), 0);
    // Not reached: the platform ends the current process at once.
    std::_Exit(0);
}
