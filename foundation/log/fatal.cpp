#include <foundation/log/fatal.h>
#include <foundation/log/log.h>

#include <device/process.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<FatalErrorHook> s_hook { nullptr };

} // namespace

void set_fatal_error_hook(FatalErrorHook hook) { s_hook.store(hook); }

FatalErrorHook fatal_error_hook() { return s_hook.load(); }

void fatal_error(std::u16string const& where, std::u16string const& what)
{
    LogWriter& log = get_log();
    log << u"Gluck: " << what << u" @ " << where << u"\n";
    log.flush();
    if (FatalErrorHook hook = s_hook.exchange(nullptr))
        hook();
    TerminateProcess(GetCurrentProcess(), 0);
    // Not reached: the platform ends the current process at once.
    std::_Exit(0);
}
