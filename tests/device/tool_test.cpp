/*
 * Runs the device command-line tool as a separate program against a device root and checks its
 * exit codes, printed text and the files it leaves behind. The same root is also used from inside
 * the test process through the registry, shell and configuration calls, so several tests prove
 * that both sides see one shared state. Exit code 0 means done, 1 means a well-formed request that
 * could not be met, such as a missing value or a refused configuration, and 2 means wrong usage.
 * Tests that need the error text call run_tool_full; the others go through the fixture's shorter
 * helper.
 */
#include "file_helpers.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/process.h>
#include <device/registry.h>
#include <device/sync.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

class Tool : public test::DeviceTest {
protected:
    // Returns the tool's exit code. When out is given, each run replaces its text, so one string
    // can serve several runs in a row; leave it null where only the code matters.
    int run(std::vector<std::string> const& args, std::string* out = nullptr)
    {
        return test::run_tool(device.root(), args, out);
    }
};

TEST_F(Tool, InitMakesARootAndKeepsAnExistingOne)
{
    namespace fs = std::filesystem;
    // The space in the name checks that the root path survives being passed as one argument and is
    // printed back whole.
    auto fresh = device.root() + "/another phone";
    std::string out;
    ASSERT_EQ(run({ "init", "--root", fresh }, &out), 0);
    EXPECT_EQ(out, fresh + "\n");
    for (auto dir : { "fs/My Documents", "fs/Windows/Start Menu/Programs", "fs/Windows/StartUp", "fs/Program Files",
             "fs/Application Data", "fs/Temp", "system/run" })
        EXPECT_TRUE(fs::is_directory(fresh + "/" + dir)) << dir;
    EXPECT_TRUE(fs::exists(fresh + "/system/registry.db"));

    // Append mode matters: a plain open would empty the file, and the screen_width check below
    // would fail even if init had kept everything. Each temporary stream closes at the end of its
    // statement, so the text is on disk before the tool runs again.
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

    // The largest DWORD, 2^32 - 1. It must come back as an unsigned decimal, not as -1, and reads
    // as 0xFFFFFFFF through the API below.
    ASSERT_EQ(run({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Alerts", "--dword", "4294967295" }), 0);
    ASSERT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "alerts" }, &out), 0);
    EXPECT_EQ(out, "4294967295\n");

    // This process reads what the other wrote, and the other reads what this one writes.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Quor\\Parvela", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // size goes in as the room in value, in bytes, and comes back as the size of the data.
    DWORD value = 0, type = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(key, u"Alerts", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    value = 3;
    ASSERT_EQ(RegSetValueExW(key, u"Sorting", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
    std::u16string text = u"line\nbreak";
    // The length is in bytes and counts the terminator: 10 characters plus 1, times 2 bytes each,
    // is 22. Change it together with the text.
    ASSERT_EQ(RegSetValueExW(key, u"Templates", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), 22), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "sorting" }, &out), 0);
    EXPECT_EQ(out, "3\n");
    ASSERT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Templates" }, &out), 0);
    EXPECT_EQ(out, "line\nbreak\n") << "a string is printed as stored";
    // The stored path has single backslashes, and reg get prints them unchanged, unlike the
    // launched verb, which doubles them.
    ASSERT_EQ(run({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Folder", "C:\\dir\\file" }), 0);
    ASSERT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Folder" }, &out), 0);
    EXPECT_EQ(out, "C:\\dir\\file\n");

    ASSERT_EQ(run({ "reg", "delete", "HKEY_CURRENT_USER\\Software\\quor\\Parvela", "skin" }), 0);
    // The value was set as Skin and deleted as skin, so this also shows that delete ignores letter
    // case. A second delete finds nothing and fails with 1 rather than passing silently.
    EXPECT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Skin" }), 1);
    EXPECT_EQ(run({ "reg", "delete", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Skin" }), 1);
    EXPECT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Nobody", "Skin" }), 1);
}

TEST_F(Tool, RegistryUsageErrors)
{
    // Seventeen "\k" levels below the root key, one more than the 16 allowed.
    std::string const deep = "HKEY_CURRENT_USER" + [] {
        std::string levels;
        for (int i = 0; i < 17; ++i)
            levels += "\\k";
        return levels;
    }();
    // 256 characters, one over the limit of 255 for a single name.
    std::string const long_name = "HKEY_CURRENT_USER\\Software\\" + std::string(256, 'n');
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } const cases[] = {
        { { "reg", "get", "HKEY_NOWHERE\\x", "v" }, "KEY starts with" },
        { { "reg", "get", "HKEY_CURRENT_USERX\\x", "v" }, "KEY starts with" },
        { { "reg", "set", "HKEY_CURRENT_USER\\x", "v", "--dword", "-1" }, "not '-1'" },
        { { "reg", "set", "HKEY_CURRENT_USER\\x", "v", "--dword", "0x100000000" }, "not '0x100000000'" },
        { { "reg", "set", "HKEY_CURRENT_USER\\x", "v" }, "reg set takes" },
        { { "reg", "fetch", "HKEY_CURRENT_USER\\x", "v" }, "unknown form 'fetch'" },
        { { "reg", "get", "HKEY_CURRENT_USER\\x" }, "reg takes" },
        { { "reg", "set", "HKEY_CURRENT_USER\\Software\\\\Quor", "v", "1" },
            "KEY 'HKEY_CURRENT_USER\\Software\\\\Quor' has an empty name between backslashes" },
        { { "reg", "set", "HKEY_CURRENT_USER\\\\Software", "v", "1" }, "has an empty name between backslashes" },
        { { "reg", "get", "HKEY_CURRENT_USER\\Software\\", "v" }, "has an empty name between backslashes" },
        { { "reg", "set", long_name, "v", "1" }, "has a name longer than 255 characters" },
        { { "reg", "delete", deep, "v" }, "is 17 levels deep; the registry holds 16 below its root" },
    };
    // The cases share the usage code 2, so the fragment of the error text is what tells one
    // refusal from another.
    for (auto const& c : cases) {
        auto result = test::run_tool_full(device.root(), c.args);
        EXPECT_EQ(result.code, 2) << c.said;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
    auto help = test::run_tool_full(device.root(), { "reg", "--help" });
    EXPECT_NE(help.out.find("get prints a string exactly as stored"), std::string::npos) << help.out;
    // Code 1 rather than 2, since the key is well formed and only the value is absent. Had the
    // refused set with a doubled backslash before Software skipped the empty name, v would now
    // exist here and this would return 0.
    EXPECT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software", "v" }), 1) << "nothing was made";
}

TEST_F(Tool, AConfigurationValueOutOfRangeIsNamedWithItsLineAndRefused)
{
    struct Case {
        std::string line;
        std::string said;
    } const cases[] = {
        { "screen_height=-5", "screen_height=-5 takes a whole number from 1 to 4096" },
        { "screen_width=abc", "screen_width=abc takes a whole number from 1 to 4096" },
        { "screen_width=4097", "screen_width=4097 takes a whole number from 1 to 4096" },
        { "dpi=0", "dpi=0 takes a whole number from 1 to 1000" },
        { "orientation=4", "orientation=4 takes a whole number from 0 to 3" },
        { "language=0x10000", "language=0x10000 takes a whole number from 0 to 65535" },
        { "time_zone_bias=12x", "time_zone_bias=12x takes a whole number from -1440 to 1440" },
        { "time_zone_mode=3", "time_zone_mode=3 takes a whole number from 0 to 2" },
        { "main_free=-1", "main_free=-1 takes a whole number from 0 to" },
        { "sms_delivery_reports=yes", "sms_delivery_reports=yes takes a whole number from 0 to 1" },
        { "sms_transport=later", "sms_transport=later takes send or hold" },
        { "card.Storage Card=1000", "card.Storage Card=1000 takes the card's free and total bytes" },
        { "card.Storage Card=2000 1000", "card.Storage Card=2000 1000 takes the card's free and total bytes" },
    };
    auto const path = device.root() + "/system/device.conf";
    std::string const good = [&] {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    auto const line = std::count(good.begin(), good.end(), '\n') + 1;
    for (auto const& c : cases) {
        // Rewriting from the good text each time leaves exactly one bad line per case, so an
        // earlier case cannot be the one reported.
        std::ofstream(path, std::ios::trunc) << good << c.line << "\n";
        auto result = test::run_tool_full(device.root(), { "messages" });
        EXPECT_EQ(result.code, 1) << c.line;
        // rfind with position 0 matches only at the start, so the complaint has to be the first
        // thing on the error stream.
        EXPECT_EQ(result.err.rfind("device: device.conf line " + std::to_string(line) + ": " + c.said, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("device.conf is refused\n"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // In a process of the phone, a refused value is as if it were not there.
    std::ofstream(path, std::ios::trunc) << good << "screen_height=-5\n";
    device::set_root(device.root()); // read the file again now
    // The fallback passed in comes back, not -5.
    EXPECT_EQ(device::config("screen_height", "none"), "none");
    EXPECT_EQ(device::config_problems().size(), 1u);
    // Free bytes come first and may not exceed the total: 1000 2000 passes, while 2000 1000 was
    // refused above.
    std::ofstream(path, std::ios::trunc) << good << "card.Storage Card=1000 2000\nplatform=Smartphone2003\n";
    EXPECT_EQ(run({ "messages" }), 0) << "good values pass";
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
    // One line per start, with a tab between program and parameters. Backslashes are doubled in
    // the record: the literal's four stand for two printed ones.
    EXPECT_EQ(out, "\\\\Windows\\\\iexplore.exe\thttp://quor.example/\n");
}

} // namespace

namespace {

TEST_F(Tool, InitLinksThePhonesOwnProgramsToTheTool)
{
    ASSERT_EQ(run({ "init", "--root", device.root() }), 0);
    auto const link = device.root() + "/fs/Windows/tmail.exe";
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    // equivalent follows the link, so this compares the target file with the tool itself, not the
    // two path strings.
    EXPECT_TRUE(std::filesystem::equivalent(link, test::device_tool()));

    // Started by its device path, the transport runs as a program instead of being recorded.
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof(info);
    // Without this flag hProcess is not filled in, and there would be nothing to wait on. With it
    // the caller owns the handle and must close it.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = u"\\Windows\\tmail.exe";
    info.lpParameters = u"-RunInBKG";
    info.nShow = SW_SHOWNORMAL;
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_NE(info.hProcess, nullptr);
    // The wait is limited to 10 seconds, so a program that never ends fails the test instead of
    // hanging it.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(info.hProcess);
    // An empty log shows the start took the other path: a recorded one would have left a line, as
    // iexplore.exe does in the test above.
    EXPECT_EQ(device::launched_log(), "");
}

} // namespace
