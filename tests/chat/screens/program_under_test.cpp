/*
 * Runs the device tool against a temporary phone's root to install, start and watch the program,
 * and reads its progress back from the log file it writes there. The log is decoded afresh on each
 * look, and the waits are polling loops over that text, so they keep no state between calls.
 * Installation comes first, as it also sets the Log value. The wait for rest takes no phone and
 * compares frame serials instead.
 */
#include "program_under_test.h"

#include "device/core/utf.h"

#include <device/window_control.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace test {

std::string const& program_path()
{
    static std::string const path = "\\Program Files\\Quor\\Parvela\\Parvela.exe";
    return path;
}

std::string program_log(TemporaryDevice const& device)
{
    return device.host(u"\\Temp\\Parvela.exe.txt");
}

std::string program_log_text(TemporaryDevice const& device)
{
    // A log that does not exist yet reads as no bytes, so polling may begin before the program has
    // written anything.
    std::ifstream in(program_log(device), std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string units;
    // Low byte first: 1F 04 becomes 0x041F. An odd last byte, as in a half-written unit, is left
    // out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
    if (!units.empty() && units.front() == 0xFEFF)
        units.erase(0, 1);
    return device::detail::to_utf8(units);
}

int log_count(TemporaryDevice const& device, std::string const& text)
{
    std::string const log = program_log_text(device);
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

bool wait_for_log(TemporaryDevice const& device, std::string const& text, int count)
{
    // 1500 sleeps of 20 ms make the 30 s; the reads come on top.
    for (int i = 0; i < 1500; ++i) {
        if (log_count(device, text) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool install_program(TemporaryDevice const& device)
{
    if (run_tool(device.root(), { "install", "--from", PARVELA_INSTALL_DIR }) != 0)
        return false;
    return run_tool(device.root(), { "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Log", "--dword", "1" }) == 0;
}

int launch_program(TemporaryDevice const& device, std::vector<std::string> const& args)
{
    std::vector<std::string> command { "launch", program_path() };
    command.insert(command.end(), args.begin(), args.end());
    std::string said;
    if (run_tool(device.root(), command, &said) != 0)
        return -1;
    // "started " is 8 characters, so "started 42" gives 42; a successful run that says anything
    // else gives 0, not -1.
    return said.rfind("started ", 0) == 0 ? std::atoi(said.c_str() + 8) : 0;
}

bool settle(TemporaryDevice const& device)
{
    return run_tool(device.root(), { "settle", "--ms", "300", "--timeout", "20000" }) == 0;
}

bool wait_until_started(TemporaryDevice const& device, int count)
{
    // The log line must come first: a screen that is still before the start step would already
    // count as settled.
    return wait_for_log(device, "start time2:", count)
        && settle(device);
}

bool wait_for_focus_text(TemporaryDevice const& device, std::string const& text)
{
    for (int i = 0; i < 500; ++i) {
        // Quietly: until the box is up, the tool says that nothing has the focus.
        ProgramRun const focus = run_tool_full(device.root(), { "focus" });
        // The newlines on both sides make it a whole-line match: waiting for "12" does not accept
        // "text 123".
        if (focus.code == 0 && focus.out.find("\ntext " + text + "\n") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool wait_for_rest()
{
    std::uint64_t last = device::last_presented_frame().serial;
    int still = 0;
    // Fifteen equal looks in a row are the 150 ms; one new frame sets the count back to 0.
    for (int i = 0; i < 1000 && still < 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::uint64_t const now = device::last_presented_frame().serial;
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return still >= 15;
}

} // namespace test
