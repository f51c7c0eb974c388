// The verbs of the `device` tool and the phone programs it also is (chosen by the name it runs as).
#pragma once

#include <string>
#include <vector>

namespace device::tool {

using Args = std::vector<std::string>;
using VerbFunction = int (*)(Args const& args);

// `device NAME args...`; registered from static initialisation in each verb's own file. A verb
// that needs a phone runs only when DEVICE_ROOT names one; else the tool says what is missing.
struct Verb {
    Verb(const char* name, const char* usage, VerbFunction run, bool needs_phone = true);
};

// A phone program the tool stands in for when started under that name ("tmail.exe").
struct Program {
    Program(const char* name, VerbFunction run);
};

// Prints "device: " + message to standard error and returns the exit code 2.
int usage_error(const std::string& message);

} // namespace device::tool
