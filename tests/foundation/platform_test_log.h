// Reading the diagnostic log in tests: switch it on for the current device and read back the
// lines written since.
#pragma once

#include <foundation/log/log.h>
#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <device/control.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test {

// Switches the log on with a fresh, empty file. The switch goes off first, so a writer left from
// another test's device is replaced.
inline void start_log()
{
    reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 0);
    get_log();
    reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 1);
    get_log();
}

// The device path of the log file.
inline std::u16string log_path()
{
    return u"\\Temp\\" + expand_path(u"%app_name%.txt");
}

// The lines of the log file (UTF-16LE after its mark FF FE), without their "\n".
inline std::vector<std::u16string> log_lines(std::u16string const& path = log_path())
{
    std::ifstream in(device::host_path(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::u16string> lines;
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0)
        return lines;
    std::u16string line;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == u'\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += unit;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace test
