// `device mutex-holder NAME` (tests only, not listed): another process that takes a named mutex
// and keeps it, so tests see a mutex held elsewhere and one whose owner was killed. Prints
// "held RESULT" (WaitForSingleObject's result) once it has it, then waits to be ended.
#include "verb.h"

#include "../core/utf.h"

#include <device/sync.h>

#include <cstdio>
#include <unistd.h>

namespace device::tool {
namespace {

int mutex_holder(Args const& args)
{
    if (args.size() != 1)
        return usage_error("mutex-holder NAME");
    auto name = detail::to_utf16(args[0]);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex)
        return 1;
    DWORD result = WaitForSingleObject(mutex, INFINITE);
    std::printf("held %lu\n", static_cast<unsigned long>(result));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

Verb const g_mutex_holder("mutex-holder", "", mutex_holder);

} // namespace
} // namespace device::tool
