#include "program_under_test.h"

#include <device/window_control.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace test {

std::string const& program_path()
{
    static std::string const path = "\\Program Files\\Quor\\Parvela\\chattest.exe";
    return path;
}

std::string program_log(TemporaryDevice const& device)
{
    return device.host(u"\\Temp\\chattest.exe.txt");
}

bool install_program(TemporaryDevice const& device)
{
    if (run_tool(device.root(), { "install", "--from", PARVELA_INSTALL_DIR }) != 0)
        return false;
    std::error_code error;
    // The host plays the program: the real one, which the chat store's new-message notification
    // starts, would take the screen from it.
    std::filesystem::remove(device.host(u"\\Program Files\\Quor\\Parvela\\Parvela.exe"), error);
    std::filesystem::create_symlink(PARVELA_CHAT_TEST_APP, device.host(u"\\Program Files\\Quor\\Parvela\\chattest.exe"), error);
    if (error)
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
    return said.rfind("started ", 0) == 0 ? std::atoi(said.c_str() + 8) : 0;
}

bool wait_for_rest()
{
    std::uint64_t last = device::last_presented_frame().serial;
    int still = 0;
    for (int i = 0; i < 1000 && still < 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::uint64_t const now = device::last_presented_frame().serial;
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return still >= 15;
}

} // namespace test
