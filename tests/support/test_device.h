// A fresh emulated phone for one test: a temporary device root, made and selected on
// construction with the tick count frozen (only set_tick_offset moves it), removed (with every
// failure switch cleared and the clock running again) on destruction.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

class TemporaryDevice {
public:
    TemporaryDevice();
    ~TemporaryDevice();
    TemporaryDevice(TemporaryDevice const&) = delete;
    TemporaryDevice& operator=(TemporaryDevice const&) = delete;

    std::string const& root() const { return m_root; }
    // The host path of a device path on this phone.
    std::string host(std::u16string const& device_path) const;

private:
    std::string m_root;
};

// Base of the tests that touch the platform.
class DeviceTest : public ::testing::Test {
protected:
    TemporaryDevice device;
};

// The `device` tool built with the tests (PARVELA_DEVICE_TOOL), for tests across processes.
std::string device_tool();
// Runs a command vector with DEVICE_ROOT set; returns the exit code and standard output.
int run_tool(std::string const& root, std::vector<std::string> const& args, std::string* out = nullptr);

struct ProgramRun {
    int code { -1 }; // -1 when it could not start or did not exit
    std::string out;
    std::string err;
};
// Runs a program (argv[0] is its path) with DEVICE_ROOT set and `input` as its standard input.
ProgramRun run_program(std::string const& root, std::vector<std::string> const& argv, std::string const& input = {});
// The tool with these arguments, through run_program.
ProgramRun run_tool_full(std::string const& root, std::vector<std::string> const& args, std::string const& input = {});

// A `device` tool run in the background (a second process on the phone): its standard output is
// read line by line; the destructor kills it when it still runs and waits for it.
class ToolProcess {
public:
    ToolProcess(std::string const& root, std::vector<std::string> const& args);
    // Any program (argv[0] its path) in the background the same way, with `env` ("NAME=value")
    // added to its environment.
    ToolProcess(std::string const& root, std::vector<std::string> const& argv, std::vector<std::string> const& env);
    ~ToolProcess();
    ToolProcess(ToolProcess const&) = delete;
    ToolProcess& operator=(ToolProcess const&) = delete;

    bool started() const { return m_pid > 0; }
    int pid() const { return m_pid; }
    // The next line of output (without its newline), or false when none comes within the time.
    bool read_line(std::string& line, int timeout_ms = 10000);
    // Waits for the end; the exit code, or -1 when it did not end normally.
    int wait();
    void kill();

private:
    int m_pid = -1;
    int m_out = -1;
    std::string m_pending;
};

// Central European time in the device's configuration: one hour east of UTC, two in summer time,
// from the last Sunday of March at 02:00 to the last Sunday of October at 03:00 (in 2024: 31 March
// and 27 October, both at 01:00 UTC).
void use_central_european_time();

// Whether the host file holds the line, looked for every 10 ms, tries times.
bool wait_for_line(std::string const& path, std::string const& line, int tries = 1000);

// Runs `call` on a thread of its own while the frozen tick count moves on, `step_ms` at a time from
// offset 0 with a short host pause between moves, until the call returns; the clock is thawed
// afterwards. Returns how far the tick count had moved when the call returned: a wait that ends
// on the device's clock ends here whatever the machine's load.
std::uint32_t run_while_the_clock_moves(std::function<void()> const& call, std::uint32_t step_ms = 50);

} // namespace test
