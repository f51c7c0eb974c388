#include "file_helpers.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/process.h>
#include <device/sync.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Launcher : public test::DeviceTest {
protected:
    BOOL shell_execute(LPCWSTR file, LPCWSTR parameters, DWORD mask = 0)
    {
        info = {};
        info.cbSize = sizeof info;
        info.fMask = mask;
        info.lpVerb = u"open";
        info.lpFile = file;
        info.lpParameters = parameters;
        info.nShow = SW_SHOWNORMAL;
        return ShellExecuteEx(&info);
    }

    // An executable of the phone that writes its arguments and environment to out.txt.
    void install_echo_program()
    {
        auto program = device.host(u"\\Windows\\echo.exe");
        std::ofstream(program) << "#!/bin/sh\n"
                                  "out=\"$(dirname \"$0\")/out.txt\"\n"
                                  "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\n"
                                  "printf 'root=%s\\nmodule=%s\\n' \"$DEVICE_ROOT\" \"$DEVICE_MODULE\" >> \"$out\"\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    std::string output()
    {
        std::ifstream in(device.host(u"\\Windows\\out.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    SHELLEXECUTEINFO info {};
};

TEST_F(Launcher, ProgramsWithoutAHostProgramAreRecorded)
{
    ASSERT_TRUE(shell_execute(u"\\Windows\\iexplore.exe", u"http://example.com/a b"));
    ASSERT_TRUE(test::write_file(u"\\My Documents\\help.htm", "<html/>"));
    ASSERT_TRUE(shell_execute(u"\\My Documents\\help.htm", nullptr));
    // Newlines and tabs cannot break a record into two; backslashes are escaped to keep it reversible.
    ASSERT_TRUE(shell_execute(u"iexplore.exe", u"a\nb\tc"));
    EXPECT_EQ(device::launched_log(), "\\\\Windows\\\\iexplore.exe\thttp://example.com/a b\n"
                                      "\\\\My Documents\\\\help.htm\t\n"
                                      "iexplore.exe\ta\\nb\\tc\n");
}

TEST_F(Launcher, HostProgramsGetAnArgumentVectorAndNeverAShell)
{
    install_echo_program();
    ASSERT_TRUE(shell_execute(u"\\windows\\ECHO.EXE", u"one \"two words\" ; touch pwned $(touch pwned2) \"\"", SEE_MASK_NOCLOSEPROCESS));
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    EXPECT_EQ(output(), "[one]\n[two words]\n[;]\n[touch]\n[pwned]\n[$(touch]\n[pwned2)]\n[]\n"
                        "root=" + device.root() + "\nmodule=\\Windows\\echo.exe\n");
    for (auto dir : { std::filesystem::current_path().string(), device.host(u"\\Windows"), device.root() }) {
        EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
        EXPECT_FALSE(std::filesystem::exists(dir + "/pwned2"));
    }
    EXPECT_EQ(device::launched_log(), "");
}

TEST_F(Launcher, LinkedProgramsStartAndCreateProcessSplitsTheProgramOff)
{
    install_echo_program();
    std::filesystem::create_symlink(device.host(u"\\Windows\\echo.exe"), device.host(u"\\Windows\\linked.exe"));
    PROCESS_INFORMATION process {};
    ASSERT_TRUE(CreateProcessW(nullptr, u"\"\\Windows\\linked.exe\" -RunInBKG", nullptr, nullptr, FALSE, 0, nullptr,
        nullptr, nullptr, &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    EXPECT_EQ(output(), "[-RunInBKG]\nroot=" + device.root() + "\nmodule=\\Windows\\linked.exe\n");
}

TEST_F(Launcher, FailsOnlyWhenTheSwitchSaysSo)
{
    device::fail("ShellExecuteEx", 1);
    EXPECT_FALSE(shell_execute(u"\\Windows\\iexplore.exe", u"x"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(device::launched_log(), "");
    EXPECT_TRUE(shell_execute(u"\\Windows\\iexplore.exe", u"x"));
}

TEST_F(Launcher, TerminateCurrentProcessEndsAtOnceWithTheCode)
{
    auto marker = device.root() + "/exit-handler-ran";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static std::string path;
        path = marker;
        std::atexit([] { std::ofstream(path) << "ran"; });
        TerminateProcess(GetCurrentProcess(), 42);
        std::exit(1); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(Launcher, PlatformTypeFromTheConfiguration)
{
    char16_t buffer[200] {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof buffer, buffer, 0));
    EXPECT_EQ(std::u16string(buffer), u"PocketPC");
    device::set_config("platform", "SmartPhone");
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof buffer, buffer, 0));
    EXPECT_EQ(std::u16string(buffer), u"SmartPhone");
    // "SmartPhone" needs 22 bytes with its terminator.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 20, buffer, 0));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 22, buffer, 0));
}

} // namespace
