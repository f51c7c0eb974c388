// A fresh emulated phone for one test: a temporary device root, made and selected on
// construction, removed (with every failure switch cleared) on destruction.
#pragma once

#include <gtest/gtest.h>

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

} // namespace test
