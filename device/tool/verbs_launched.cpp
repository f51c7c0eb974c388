// `device launched`: the programs and documents the phone was asked to start with no host
// program behind them, one per line: the device path, a tab, the parameters.
#include "verb.h"

#include <device/control.h>

#include <cstdio>

namespace device::tool {
namespace {

int launched(Args const& args)
{
    if (!args.empty())
        return usage_error("launched takes no arguments");
    auto log = device::launched_log();
    std::fwrite(log.data(), 1, log.size(), stdout);
    return 0;
}

Verb const g_launched("launched", "  prints system/launched.log (device path, a tab, the parameters; \\\\ \\t \\n escaped)",
    launched);

} // namespace
} // namespace device::tool
