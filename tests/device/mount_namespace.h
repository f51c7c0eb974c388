// The tool run on a phone mounted otherwise (read-only, on a small file system) in a mount
// namespace of its own, which ends with the run.
#pragma once

#include "support/test_device.h"

#include <string>
#include <vector>

namespace test {

// Runs `script` with sh in a new mount namespace, DEVICE_ROOT set to `root`; in it, "$tool" is the
// device tool and "$@" the arguments. A script that cannot mount exits 99 by convention.
inline ProgramRun in_mount_namespace(std::string const& root, std::string const& script, std::vector<std::string> const& args)
{
    std::vector<std::string> argv { "/usr/bin/unshare", "-m", "/bin/sh", "-c", "tool=\"$1\"; shift; " + script, "sh",
        device_tool() };
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(root, argv);
}

} // namespace test
