#include "phone_checks.h"
#include "verb.h"

#include <device/control.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace device::tool {
namespace {

struct VerbEntry {
    std::string usage;
    VerbFunction run;
    bool needs_phone;
};

std::map<std::string, VerbEntry>& verbs()
{
    static std::map<std::string, VerbEntry> table;
    return table;
}

std::map<std::string, VerbFunction>& programs()
{
    static std::map<std::string, VerbFunction> table;
    return table;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool is_help(std::string const& arg) { return arg == "--help" || arg == "-h" || arg == "help"; }

void print_usage(std::FILE* out)
{
    std::fprintf(out, "usage: device VERB [ARGS...]   (the phone is the folder DEVICE_ROOT names)\n");
    for (auto const& [name, entry] : verbs())
        if (!entry.usage.empty()) // verbs without a usage serve tests only
            std::fprintf(out, "  device %s %s\n", name.c_str(), entry.usage.c_str());
    std::fprintf(out, "  device VERB --help   the usage of one verb\n");
}

} // namespace

Verb::Verb(const char* name, const char* usage, VerbFunction run, bool needs_phone)
{
    verbs()[name] = { usage, run, needs_phone };
}
Program::Program(const char* name, VerbFunction run) { programs()[lower(name)] = run; }

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "device: %s\n", message.c_str());
    return 2;
}

} // namespace device::tool

int main(int argc, char** argv)
{
    using namespace device::tool;
    // A line a step as it happens, also into a pipe: whoever reads the tool sees how far it got.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string self = argc > 0 ? argv[0] : "device";
    auto slash = self.find_last_of('/');
    if (slash != std::string::npos)
        self = self.substr(slash + 1);

    auto program = programs().find(lower(self));
    if (program != programs().end())
        return program->second(Args(argv + 1, argv + argc));

    if (argc < 2) {
        print_usage(stderr);
        return 2;
    }
    if (is_help(argv[1])) {
        print_usage(stdout);
        return 0;
    }
    auto verb = verbs().find(argv[1]);
    if (verb == verbs().end()) {
        usage_error(std::string("unknown verb '") + argv[1] + "'");
        print_usage(stderr);
        return 2;
    }
    Args args(argv + 2, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("usage: device %s %s\n", verb->first.c_str(), verb->second.usage.c_str());
        return 0;
    }
    if (verb->second.needs_phone) {
        auto missing = missing_phone();
        if (!missing.empty())
            return failure(missing);
        // A phone whose configuration the device cannot take is not used until it is mended.
        auto problems = device::config_problems();
        for (auto const& problem : problems)
            std::fprintf(stderr, "device: %s\n", problem.c_str());
        if (!problems.empty())
            return failure("the phone's configuration " + device::root() + "/system/device.conf is refused");
    }
    return verb->second.run(args);
}
