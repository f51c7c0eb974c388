// The `device` tool tried as a new user would: what it says about a phone that is missing,
// damaged or read-only, its arguments, and several inits at once.
#include "support/test_device.h"

#include <device/control.h>
#include <device/mapi_control.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class ToolPhone : public test::DeviceTest {
protected:
    test::ProgramRun run(std::vector<std::string> const& args, std::string const& input = {})
    {
        return test::run_tool_full(device.root(), args, input);
    }
    test::ProgramRun run_at(std::string const& root, std::vector<std::string> const& args)
    {
        return test::run_tool_full(root, args);
    }
};

std::vector<std::vector<std::string>> const k_phone_verbs = {
    { "messages" },
    { "launched" },
    { "transport" },
    { "reg", "get", "HKEY_CURRENT_USER\\Software", "v" },
    { "reg", "set", "HKEY_CURRENT_USER\\Software", "v", "1" },
    { "deliver", "--from", "1", "--text", "t" },
    { "submit", "--to", "1", "--text", "t" },
    { "read", "00000000030000000000000001" },
};

TEST_F(ToolPhone, AMissingOrUninitialisedPhoneIsNamed)
{
    auto const missing = device.root() + "/nowhere";
    auto const empty = device.root() + "/empty";
    fs::create_directories(empty + "/system");
    for (auto const& root : { missing, empty }) {
        for (auto const& args : k_phone_verbs) {
            auto result = run_at(root, args);
            EXPECT_EQ(result.code, 1) << root << " " << args[0];
            EXPECT_EQ(result.err, "device: no phone at " + root + ": run `device init`\n") << args[0];
        }
    }
    EXPECT_FALSE(fs::exists(missing)) << "nothing is made for a phone that is not there";
    EXPECT_FALSE(fs::exists(empty + "/system/messages.db"));
    auto unset = test::run_tool_full("", { "messages" });
    EXPECT_EQ(unset.code, 1);
    EXPECT_EQ(unset.err, "device: no device root: set DEVICE_ROOT\n");
}

TEST_F(ToolPhone, ADamagedDatabaseIsNamed)
{
    ASSERT_EQ(run({ "deliver", "--from", "1", "--text", "t" }).code, 0);
    device::set_root({});
    std::ofstream(device.root() + "/system/messages.db", std::ios::binary | std::ios::trunc)
        << std::string(8192, 'x');
    std::ofstream(device.root() + "/system/registry.db", std::ios::binary | std::ios::trunc) << "not a registry";
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } const cases[] = {
        { { "messages" }, "device: messages.db is damaged: " },
        { { "deliver", "--from", "1", "--text", "t" }, "device: messages.db is damaged: " },
        { { "transport" }, "device: messages.db is damaged: " },
        { { "reg", "get", "HKEY_CURRENT_USER\\Software", "v" }, "device: registry.db is damaged: " },
        { { "reg", "set", "HKEY_CURRENT_USER\\Software", "v", "1" }, "device: registry.db is damaged: " },
    };
    for (auto const& c : cases) {
        auto result = run(c.args);
        EXPECT_EQ(result.code, 1) << c.args[0];
        EXPECT_EQ(result.err.rfind(c.said, 0), 0u) << result.err;
    }
}

TEST_F(ToolPhone, DwordsAreDecimalOrHexadecimalAfter0x)
{
    std::string const key = "HKEY_CURRENT_USER\\Software\\Quor";
    struct Case {
        std::string given;
        std::string stored;
    } const numbers[] = { { "010", "10" }, { "08", "8" }, { "0x1F", "31" }, { "0XfF", "255" }, { "4294967295", "4294967295" },
        { "0xFFFFFFFF", "4294967295" }, { "0", "0" } };
    for (auto const& n : numbers) {
        ASSERT_EQ(run({ "reg", "set", key, "N", "--dword", n.given }).code, 0) << n.given;
        EXPECT_EQ(run({ "reg", "get", key, "N" }).out, n.stored + "\n") << n.given;
    }
    std::vector<std::vector<std::string>> const refused = {
        { "--dword" }, { "--dword", "" }, { "--dword", "0x" }, { "--dword", "-1" }, { "--dword", "+1" },
        { "--dword", "1e3" }, { "--dword", "4294967296" }, { "--dword", "0x100000000" }, { "--dword", "12 " },
        { "--dword", "1", "2" }, { "1", "--dword" },
    };
    for (auto const& data : refused) {
        std::vector<std::string> args { "reg", "set", key, "Refused" };
        args.insert(args.end(), data.begin(), data.end());
        auto result = run(args);
        EXPECT_EQ(result.code, 2) << data.back();
        EXPECT_NE(result.err.find("--dword"), std::string::npos) << result.err;
    }
    EXPECT_EQ(run({ "reg", "get", key, "Refused" }).code, 1) << "nothing was stored";
}

TEST_F(ToolPhone, UsageErrorsNameWhatWasWrongAndHelpSucceeds)
{
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } const cases[] = {
        { { "frob" }, "unknown verb 'frob'" },
        { { "messages", "--fodler", "inbox" }, "unknown option --fodler" },
        { { "messages", "--folder", "trash" }, "no folder 'trash'" },
        { { "messages", "extra" }, "unexpected argument 'extra'" },
        { { "deliver", "--text", "t", "--from" }, "--from needs a value" },
        { { "deliver", "--from", "1", "--text", "a", "--text", "b" }, "--text is given twice" },
        { { "deliver", "--from", "1", "--text", "a", "--text-file", "f" }, "one of --text" },
        { { "deliver", "--from", "", "--text", "t" }, "--from is empty" },
        { { "deliver", "--from", " \t", "--text", "t" }, "--from is empty" },
        { { "deliver", "--from", "1", "--text", "t", "--time", "12x" }, "not '12x'" },
        { { "deliver", "--from", "1", "--text", "t", "--time", "-11644473600001" }, "out of range" },
        { { "deliver", "--from", "1", "--text", "t", "--time", "99999999999999999999" }, "out of range" },
        { { "transport", "--report" }, "unknown option --report" },
        { { "submit", "--to", " ", "--text", "t" }, "--to is empty" },
        { { "move", "0000000003000000000000000a", "trash" }, "no folder 'trash'" },
        { { "read", "xyz" }, "'xyz' is no entry id" },
        { { "delete" }, "missing argument" },
    };
    for (auto const& c : cases) {
        auto result = run(c.args);
        EXPECT_EQ(result.code, 2) << c.said;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
    EXPECT_EQ(run({ "messages" }).out, "") << "no message was made by a refused deliver";

    for (auto const& args : std::vector<std::vector<std::string>> { { "--help" }, { "help" }, { "messages", "--help" } }) {
        auto result = run(args);
        EXPECT_EQ(result.code, 0) << args[0];
        EXPECT_NE(result.out.find("usage: device"), std::string::npos) << result.out;
    }
    EXPECT_NE(run({ "--help" }).out.find("device submit --to NUMBER"), std::string::npos);
    auto bare = run({});
    EXPECT_EQ(bare.code, 2);
    EXPECT_NE(bare.err.find("usage: device"), std::string::npos);
}

TEST_F(ToolPhone, DeliverTakesTextsBeyondTheArgumentLimitFromAFileOrStandardInput)
{
    std::string text;
    for (int i = 0; text.size() < 200 * 1024; ++i)
        text += "line " + std::to_string(i) + " \xE2\x82\xAC\n";
    auto const file = device.root() + "/long.txt";
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_EQ(run({ "deliver", "--from", "1", "--text-file", file }).code, 0);
    ASSERT_EQ(run({ "deliver", "--from", "2", "--text-file", "-" }, "from standard input\n").code, 0);
    auto missing = run({ "deliver", "--from", "1", "--text-file", device.root() + "/none.txt" });
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;

    auto messages = device::list_sms("inbox");
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 2u);
    // The whole body comes back: every line, the euro sign one unit each.
    std::u16string const& first = (*messages)[0].body;
    EXPECT_EQ(first.size(), text.size() - 2 * std::count(text.begin(), text.end(), '\xE2'));
    EXPECT_EQ(first.substr(0, 9), u"line 0 \u20AC\n");
    EXPECT_EQ((*messages)[1].body, u"from standard input\n");
}

// The phone's folder mounted read-only over itself in a mount namespace of its own: a phone
// whose files can be read but not written, as root sees it too (chmod would not stop root).
// Skipped where the host allows no such mount.
TEST_F(ToolPhone, AReadOnlyPhoneCanBeReadAndSaysWhyItCannotBeWritten)
{
    ASSERT_EQ(run({ "deliver", "--from", "+1", "--text", "kept", "--time", "1700000000000" }).code, 0);
    ASSERT_EQ(run({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Skin", "blue" }).code, 0);
    device::set_root({});
    ASSERT_FALSE(fs::exists(device.root() + "/system/messages.db-shm")) << "closed databases leave no -shm";

    auto const tool = test::device_tool();
    auto in_read_only = [&](std::string const& command) {
        std::string const script = "mount --bind \"$DEVICE_ROOT\" \"$DEVICE_ROOT\" && "
                                   "mount -o remount,bind,ro \"$DEVICE_ROOT\" || exit 99; "
            + command;
        return test::run_program(device.root(), { "/usr/bin/unshare", "-m", "/bin/sh", "-c", script, "sh", tool });
    };
    auto probe = in_read_only("touch \"$DEVICE_ROOT/x\" 2>/dev/null && exit 98; exit 0");
    if (probe.code != 0)
        GTEST_SKIP() << "no read-only bind mount here (exit " << probe.code << ")";

    auto listed = in_read_only("\"$1\" messages");
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out.find("inbox\t"), 0u) << listed.out;
    EXPECT_NE(listed.out.find("\t+1\tkept\n"), std::string::npos) << listed.out;
    auto got = in_read_only("\"$1\" reg get 'HKEY_CURRENT_USER\\Software\\Quor' Skin");
    EXPECT_EQ(got.code, 0) << got.err;
    EXPECT_EQ(got.out, "blue\n");

    auto delivered = in_read_only("\"$1\" deliver --from 2 --text new");
    EXPECT_EQ(delivered.code, 1);
    EXPECT_EQ(delivered.err, "device: messages.db cannot be written: Read-only file system\n");
    auto set = in_read_only("\"$1\" reg set 'HKEY_CURRENT_USER\\Software\\Quor' Skin red");
    EXPECT_EQ(set.code, 1);
    EXPECT_EQ(set.err, "device: registry.db cannot be written: Read-only file system\n");
}

TEST_F(ToolPhone, SeveralInitsAtOnceOnOneNewPhoneAllSucceed)
{
    for (int round = 0; round < 4; ++round) {
        auto const root = device.root() + "/parallel " + std::to_string(round);
        std::vector<test::ProgramRun> results(8);
        std::vector<std::thread> inits;
        for (auto& result : results)
            inits.emplace_back([&result, &root] { result = test::run_tool_full({}, { "init", "--root", root }); });
        for (auto& init : inits)
            init.join();
        for (auto const& result : results) {
            EXPECT_EQ(result.code, 0) << result.err;
            EXPECT_EQ(result.out, root + "\n");
        }
        auto const link = root + "/fs/Windows/tmail.exe";
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::equivalent(link, test::device_tool()));
        std::ifstream conf(root + "/system/device.conf");
        std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.rfind("screen_width=480\n", 0), 0u);
        EXPECT_NE(text.find("main_total=17179869184\n"), std::string::npos) << "written once, whole";
        for (auto const& entry : fs::directory_iterator(root + "/system"))
            EXPECT_EQ(entry.path().filename().string().find(".new."), std::string::npos) << entry.path();
        EXPECT_EQ(test::run_tool_full(root, { "reg", "set", "HKEY_CURRENT_USER\\Software", "v", "1" }).code, 0);
    }
}

} // namespace
