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

int print_usage()
{
    std::fprintf(stderr, "usage: device VERB [ARGS...]   (the phone is DEVICE_ROOT)\n");
    for (auto const& [name, entry] : verbs())
        if (!entry.usage.empty()) // verbs without a usage serve tests only
            std::fprintf(stderr, "  device %s %s\n", name.c_str(), entry.usage.c_str());
    return 2;
}

} // namespace

Verb::Verb(const char* name, const char* usage, VerbFunction run) { verbs()[name] = { usage, run }; }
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
    std::string self = argc > 0 ? argv[0] : "device";
    auto slash = self.find_last_of('/');
    if (slash != std::string::npos)
        self = self.substr(slash + 1);

    auto program = programs().find(lower(self));
    if (program != programs().end())
        return program->second(Args(argv + 1, argv + argc));

    if (argc < 2)
        return print_usage();
    auto verb = verbs().find(argv[1]);
    if (verb == verbs().end())
        return print_usage();
    return verb->second.run(Args(argv + 2, argv + argc));
}
