#include "file_helpers.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/process.h>
#include <device/registry.h>
#include <device/sync.h>

#include <filesystem>
#include <fstream>

namespace {

class Tool : public test::DeviceTest {
protected:
    int run(std::vector<std::string> const& args, std::string* out = nullptr)
    {
        return test::run_tool(device.root(), args, out);
    }
};

TEST_F(Tool, InitMakesARootAndKeepsAnExistingOne)
{
    namespace fs = std::filesystem;
    auto fresh = device.root() + "/another phone";
    std::string out;
    ASSERT_EQ(run({ "init", "--root", fresh }, &out), 0);
    EXPECT_EQ(out, fresh + "\n");
    for (auto dir : { "fs/My Documents", "fs/Windows/Start Menu/Programs", "fs/Windows/StartUp", "fs/Program Files",
             "fs/Application Data", "fs/Temp", "system/run" })
        EXPECT_TRUE(fs::is_directory(fresh + "/" + dir)) << dir;
    EXPECT_TRUE(fs::exists(fresh + "/system/registry.db"));

    std::ofstream(fresh + "/system/device.conf", std::ios::app) << "locale=de-DE\n";
    std::ofstream(fresh + "/fs/My Documents/keep.txt") << "kept";
    ASSERT_EQ(run({ "init", "--root", fresh }), 0);
    EXPECT_TRUE(fs::exists(fresh + "/fs/My Documents/keep.txt"));
    std::ifstream conf(fresh + "/system/device.conf");
    std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("locale=de-DE"), std::string::npos);
    EXPECT_NE(text.find("screen_width=480"), std::string::npos);

    EXPECT_EQ(run({ "init", "extra" }), 2);
}

TEST_F(Tool, RegistryIsSharedBetweenProcessesWhateverTheLetterCase)
{
    std::string out;
    ASSERT_EQ(run({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Skin", "blue sky" }), 0);
    ASSERT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\software\\QUOR\\parvela", "SKIN" }, &out), 0);
    EXPECT_EQ(out, "blue sky\n");

    ASSERT_EQ(run({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Alerts", "--dword", "4294967295" }), 0);
    ASSERT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "alerts" }, &out), 0);
    EXPECT_EQ(out, "4294967295\n");

    // This process reads what the other wrote, and the other reads what this one writes.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Quor\\Parvela", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD value = 0, type = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(key, u"Alerts", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    value = 3;
    ASSERT_EQ(RegSetValueExW(key, u"Sorting", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
    std::u16string text = u"line\nbreak";
    ASSERT_EQ(RegSetValueExW(key, u"Templates", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), 22), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "sorting" }, &out), 0);
    EXPECT_EQ(out, "3\n");
    ASSERT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Templates" }, &out), 0);
    EXPECT_EQ(out, "line\\nbreak\n");

    ASSERT_EQ(run({ "reg", "delete", "HKEY_CURRENT_USER\\Software\\quor\\Parvela", "skin" }), 0);
    EXPECT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Skin" }), 1);
    EXPECT_EQ(run({ "reg", "delete", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Skin" }), 1);
    EXPECT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Nobody", "Skin" }), 1);
}

TEST_F(Tool, RegistryUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
    } const cases[] = {
        { { "reg", "get", "HKEY_NOWHERE\\x", "v" } },
        { { "reg", "get", "HKEY_CURRENT_USERX\\x", "v" } },
        { { "reg", "set", "HKEY_CURRENT_USER\\x", "v", "--dword", "-1" } },
        { { "reg", "set", "HKEY_CURRENT_USER\\x", "v", "--dword", "0x100000000" } },
        { { "reg", "set", "HKEY_CURRENT_USER\\x", "v" } },
        { { "reg", "fetch", "HKEY_CURRENT_USER\\x", "v" } },
        { { "reg", "get", "HKEY_CURRENT_USER\\x" } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(run(c.args), 2) << c.args[1] << " " << c.args[2];
}

TEST_F(Tool, LaunchedPrintsTheRecordedStarts)
{
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof info;
    info.lpFile = u"\\Windows\\iexplore.exe";
    info.lpParameters = u"http://quor.example/";
    ASSERT_TRUE(ShellExecuteEx(&info));
    std::string out;
    ASSERT_EQ(run({ "launched" }, &out), 0);
    EXPECT_EQ(out, "\\\\Windows\\\\iexplore.exe\thttp://quor.example/\n");
}

} // namespace

namespace {

TEST_F(Tool, InitLinksThePhonesOwnProgramsToTheTool)
{
    ASSERT_EQ(run({ "init", "--root", device.root() }), 0);
    auto const link = device.root() + "/fs/Windows/tmail.exe";
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::equivalent(link, test::device_tool()));

    // Started by its device path, the transport runs as a program instead of being recorded.
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = u"\\Windows\\tmail.exe";
    info.lpParameters = u"-RunInBKG";
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    EXPECT_EQ(device::launched_log(), "");
}

} // namespace
