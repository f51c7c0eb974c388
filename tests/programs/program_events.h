// What the test programs tell their tests: each event line goes to standard output and, when the
// environment variable names a host file, to the end of that file (a program started by
// `device launch` has no standard output).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace program_events {

inline void say(char const* variable, std::string const& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (char const* path = std::getenv(variable)) {
        if (std::FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }
}

// The text with every unit outside ASCII as '?', for event lines.
inline std::string narrow(std::u16string const& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

} // namespace program_events
