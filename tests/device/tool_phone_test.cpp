// The `device` tool tried as a new user would: what it says about a phone that is missing,
// damaged or read-only, its arguments, and several inits at once.
#include "mount_namespace.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/mapi_control.h>

#include <algorithm>
#include <functional>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class ToolPhone : public test::DeviceTest {
protected:
    // `input` is what the tool reads from standard input; most verbs here need none.
    test::ProgramRun run(std::vector<std::string> const& args, std::string const& input = {})
    {
        return test::run_tool_full(device.root(), args, input);
    }
    // For a phone other than the fixture's own, or a folder that holds none.
    test::ProgramRun run_at(std::string const& root, std::vector<std::string> const& args)
    {
        return test::run_tool_full(root, args);
    }
};

// Each verb has complete, well-formed arguments, so what fails is the phone and not the command
// line. The id has the 26 hexadecimal digits of a real one.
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
    // A system folder with nothing in it is not yet a phone and must get the same answer as a
    // missing one.
    fs::create_directories(empty + "/system");
    for (auto const& root : { missing, empty }) {
        for (auto const& args : k_phone_verbs) {
            auto result = run_at(root, args);
            EXPECT_EQ(result.code, 1) << root << " " << args[0];
            EXPECT_EQ(result.err, "device: no phone at " + root + ": run `device init`\n") << args[0];
        }
    }
    EXPECT_FALSE(fs::exists(missing)) << "nothing is made for a phone that is not there";
    // The list includes verbs that write; had one opened its database before looking for the
    // phone, the file would be here.
    EXPECT_FALSE(fs::exists(empty + "/system/messages.db"));
    // No root at all is a different mistake with a message of its own, but it also exits 1.
    auto unset = test::run_tool_full("", { "messages" });
    EXPECT_EQ(unset.code, 1);
    EXPECT_EQ(unset.err, "device: no device root: set DEVICE_ROOT\n");
}

TEST_F(ToolPhone, ADamagedDatabaseIsNamed)
{
    // Makes sure there is a working phone first, so the failures below come from the damage alone.
    ASSERT_EQ(run({ "deliver", "--from", "1", "--text", "t" }).code, 0);
    // Lets go of the phone in this process before its database files are overwritten.
    device::set_root({});
    // Two kinds of damage: this file has a believable size but the wrong bytes, the registry is a
    // few words long.
    std::ofstream(device.root() + "/system/messages.db", std::ios::binary | std::ios::trunc)
        << std::string(8192, 'x');
    std::ofstream(device.root() + "/system/registry.db", std::ios::binary | std::ios::trunc) << "not a registry";
    struct Case {
        std::vector<std::string> args;
        // The start of the error text; the database's own reason follows it and is not compared.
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
        // What `reg get` prints, which is decimal whichever way the number was given. A leading 0
        // does not mean octal: 010 is 10, and 08 is valid. 0x1F is 16 + 15 = 31, and 0xFFFFFFFF is
        // the largest DWORD, 4294967295.
        std::string stored;
    } const numbers[] = { { "010", "10" }, { "08", "8" }, { "0x1F", "31" }, { "0XfF", "255" }, { "4294967295", "4294967295" },
        { "0xFFFFFFFF", "4294967295" }, { "0", "0" } };
    for (auto const& n : numbers) {
        ASSERT_EQ(run({ "reg", "set", key, "N", "--dword", n.given }).code, 0) << n.given;
        EXPECT_EQ(run({ "reg", "get", key, "N" }).out, n.stored + "\n") << n.given;
    }
    // 4294967296 and 0x100000000 are the same number, one more than a DWORD holds. The others lack
    // digits, carry a sign, an exponent or a trailing space, have a value too many, or put the
    // option after the data.
    std::vector<std::vector<std::string>> const refused = {
        { "--dword" }, { "--dword", "" }, { "--dword", "0x" }, { "--dword", "-1" }, { "--dword", "+1" },
        { "--dword", "1e3" }, { "--dword", "4294967296" }, { "--dword", "0x100000000" }, { "--dword", "12 " },
        { "--dword", "1", "2" }, { "1", "--dword" },
    };
    for (auto const& data : refused) {
        // All the cases aim at the same value name, so one read at the end shows that none of them
        // got through.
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
    // Most cases have one thing wrong in a command that would otherwise work. The time
    // -11644473600001 is one millisecond before 1601 begins, and the one with twenty digits does
    // not fit in 64 bits.
    struct Case {
        std::vector<std::string> args;
        // Looked for anywhere in the error text, so the tool may print more around it.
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
        { { "deliver", "--from", "abc!!", "--text", "t" }, "--from 'abc!!' is no phone number" },
        { { "deliver", "--from", "+7 912!", "--text", "t" }, "--from '+7 912!' is no phone number" },
        { { "deliver", "--name", " ", "--text", "t" }, "--name is empty" },
        { { "deliver", "--text", "t" }, "deliver needs --from NUMBER (or --name NAME" },
        { { "submit", "--to", "abc!!", "--text", "t" }, "--to 'abc!!' is no phone number" },
        { { "submit", "--to", "1", "--text", "a", "--text-file", "f" }, "one of --text" },
        { { "move", "0000000003000000000000000a", "trash" }, "no folder 'trash'" },
        { { "read", "xyz" }, "'xyz' is no entry id" },
        { { "delete" }, "missing argument" },
    };
    for (auto const& c : cases) {
        auto result = run(c.args);
        EXPECT_EQ(result.code, 2) << c.said;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
    // Many of the cases are deliveries, so an empty list shows that arguments are checked before
    // anything is stored.
    EXPECT_EQ(run({ "messages" }).out, "") << "no message was made by a refused deliver";

    // Help that was asked for goes to standard output and exits 0; the call without arguments
    // further down prints the usage as an error and exits 2.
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
    // Grows past 204800 bytes. Linux takes at most 131072 bytes in one argument, so this text
    // could not be passed with --text.
    for (int i = 0; text.size() < 200 * 1024; ++i)
        text += "line " + std::to_string(i) + " \xE2\x82\xAC\n";
    auto const file = device.root() + "/long.txt";
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_EQ(run({ "deliver", "--from", "1", "--text-file", file }).code, 0);
    // A file name of `-` stands for standard input.
    ASSERT_EQ(run({ "deliver", "--from", "2", "--text-file", "-" }, "from standard input\n").code, 0);
    // The command line is correct and the file is what is missing, so this exits 1 and not 2. The
    // two messages counted below show that it delivered nothing.
    auto missing = run({ "deliver", "--from", "1", "--text-file", device.root() + "/none.txt" });
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;

    auto messages = device::list_sms("inbox");
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 2u);
    // The whole body comes back: every line, the euro sign one unit each.
    std::u16string const& first = (*messages)[0].body;
    // The euro sign is three bytes in UTF-8 and one unit in UTF-16, so each one takes two off the
    // length. Its first byte, 0xE2, occurs nowhere else in the text and serves to count them. The
    // first line is 11 bytes and becomes 9 units.
    EXPECT_EQ(first.size(), text.size() - 2 * std::count(text.begin(), text.end(), '\xE2'));
    EXPECT_EQ(first.substr(0, 9), u"line 0 \u20AC\n");
    EXPECT_EQ((*messages)[1].body, u"from standard input\n");
}

// What the phone holds, as the tool lists it: messages, one registry value, contacts.
std::string phone_state(std::function<test::ProgramRun(std::vector<std::string> const&)> const& run)
{
    // Every read goes through the `run` passed in, so the same listing can be made inside a mount
    // namespace. Exit codes are not looked at: a read that fails leaves its part empty and so
    // shows up as a difference.
    auto messages = run({ "messages" });
    auto skin = run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor", "Skin" });
    auto count = run({ "reg", "get", "HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread", "Count" });
    auto contacts = run({ "contacts", "list" });
    return messages.out + "skin " + skin.out + "count " + count.out + "contacts\n" + contacts.out;
}

// A phone with one of each: a message read and one unread in the inbox, one submitted to the
// Outbox, a registry value and a contact; `read`, `unread` its message ids.
class ToolPhoneWithMessages : public ToolPhone {
protected:
    void SetUp() override
    {
        // The tool prints "delivered " and the id; the 10 skips that word and its space, the 26 is
        // the length of the id in hexadecimal digits.
        read = run({ "deliver", "--from", "+1", "--text", "kept", "--time", "1700000000000" }).out.substr(10, 26);
        unread = run({ "deliver", "--from", "+2", "--text", "new", "--time", "1700000001000" }).out.substr(10, 26);
        // Leaves one unread message in the inbox, which is the count of 1 the tests below look
        // for.
        ASSERT_EQ(run({ "read", read }).code, 0);
        ASSERT_EQ(run({ "submit", "--to", "+3", "--text", "queued" }).code, 0);
        ASSERT_EQ(run({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Skin", "blue" }).code, 0);
        ASSERT_EQ(run({ "contacts", "add", "--first", "Anna" }).code, 0);
        // Closes this process's databases, so each test starts from files that nobody holds open.
        // The check on the next line shows that they were closed.
        device::set_root({});
        ASSERT_FALSE(fs::exists(device.root() + "/system/messages.db-shm")) << "closed databases leave no -shm";
    }

    // Every verb that writes, each with the message its failure must give.
    std::vector<std::vector<std::string>> writing_verbs() const
    {
        // Each verb has real work to do: `read` and `move` get the unread message, `unread` and
        // `delete` the read one, the transport has a queued message and the registry a Skin to
        // remove. A verb with nothing to change could succeed without writing, and the tests would
        // learn nothing from it.
        return {
            { "deliver", "--from", "+4", "--text", "more" },
            { "submit", "--to", "+4", "--text", "more" },
            { "transport" },
            { "read", unread },
            { "unread", read },
            { "delete", read },
            { "move", unread, "drafts" },
            { "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Skin", "red" },
            { "reg", "delete", "HKEY_CURRENT_USER\\Software\\Quor", "Skin" },
            { "contacts", "add", "--first", "Bo" },
        };
    }

    std::string read;
    std::string unread;
};

// Goes by the first word of the command. Whatever is neither `reg` nor `contacts` falls to
// messages.db, which holds for the list in writing_verbs; a new verb that writes elsewhere needs a
// case here.
std::string database_of(std::vector<std::string> const& args)
{
    return args[0] == "reg" ? "registry.db" : args[0] == "contacts" ? "contacts.db" : "messages.db";
}

// The phone's folder mounted read-only over itself in a mount namespace of its own: a phone
// whose files can be read but not written, as root sees it too (chmod would not stop root).
// Skipped where the host allows no such mount.
TEST_F(ToolPhoneWithMessages, AReadOnlyPhoneCanBeReadAndSaysWhyItCannotBeWritten)
{
    // The folder is bound over itself first and then remounted read-only. Exit 99 means the mount
    // was refused and 98 that a file could still be made; any other code is the tool's own. The
    // mount belongs to the namespace, so the test process can still write to the folder.
    auto in_read_only = [&](std::vector<std::string> const& args) {
        return test::in_mount_namespace(device.root(),
            "mount --bind \"$DEVICE_ROOT\" \"$DEVICE_ROOT\" && mount -o remount,bind,ro \"$DEVICE_ROOT\" || exit 99; "
            "touch \"$DEVICE_ROOT/x\" 2>/dev/null && exit 98; \"$tool\" \"$@\"",
            args);
    };
    // `launched` just reads, so it works on a read-only phone. A code other than 0 skips the test,
    // 98 included, since nothing could be learned without a proper mount.
    auto probe = in_read_only({ "launched" });
    if (probe.code != 0)
        GTEST_SKIP() << "no read-only bind mount here (exit " << probe.code << ")";

    // Taken through the same mount as the listing at the end, so both are made under the same
    // conditions.
    auto const before = phone_state(in_read_only);
    EXPECT_NE(before.find("inbox\t" + read + "\tread\t"), std::string::npos) << before;
    EXPECT_NE(before.find("\nskin blue\ncount 1\ncontacts\n1\tfirst=Anna\n"), std::string::npos) << before;
    for (auto const& args : writing_verbs()) {
        auto result = in_read_only(args);
        EXPECT_EQ(result.code, 1) << args[0];
        EXPECT_EQ(result.err, "device: " + database_of(args) + " cannot be written: Read-only file system\n") << args[0];
        // Nothing on standard output: a verb must not announce a change before it is known to be
        // written.
        EXPECT_EQ(result.out, "") << args[0];
    }
    // All the verbs ran on the same files, so one comparison at the end covers every one of them.
    EXPECT_EQ(phone_state(in_read_only), before);
}

// With registry.db damaged, the verbs that change messages.db make their change, say so, and
// name the unread count they could not update: a retry would duplicate the work.
TEST_F(ToolPhoneWithMessages, AChangeMadeBesideADamagedRegistryIsReportedAsMade)
{
    // SetUp has already closed the databases in this process, so the file can be overwritten here.
    std::ofstream(device.root() + "/system/registry.db", std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    std::string const warning
        = "device: warning: done, but the unread count is not updated: registry.db is damaged: file is not a database\n";
    struct Case {
        std::vector<std::string> args;
        std::string said; // the start of the one line printed
        std::string folder; // of the message named, after
    } const cases[] = {
        { { "deliver", "--from", "+4", "--text", "more" }, "delivered ", "" },
        { { "read", unread }, "read " + unread, "inbox" },
        { { "delete", read }, "deleted " + read, "" },
        { { "move", unread, "drafts" }, "moved " + unread + " to drafts", "drafts" },
    };
    // The order matters, since each case works on what the last one left. The inbox starts with
    // two messages, the delivery makes three, the delete two and the move one.
    for (auto const& c : cases) {
        auto result = run(c.args);
        // Success in spite of the warning, because the change to the message itself was made.
        EXPECT_EQ(result.code, 0) << c.args[0];
        EXPECT_EQ(result.out.rfind(c.said, 0), 0u) << result.out;
        EXPECT_EQ(result.err, warning) << c.args[0];
    }
    auto inbox = run({ "messages", "--folder", "inbox" }).out;
    EXPECT_EQ(std::count(inbox.begin(), inbox.end(), '\n'), 1) << "one delivered, one deleted, one moved:\n" << inbox;
    EXPECT_NE(inbox.find("\t+4\tmore\n"), std::string::npos) << inbox;
    // The moved message is listed as read because an earlier case marked it, with the registry
    // already damaged.
    EXPECT_NE(run({ "messages", "--folder", "drafts" }).out.find(unread + "\tread\t"), std::string::npos);
}

// The phone's storage full: a copy of the phone on a small tmpfs, filled up, in a mount namespace
// of its own. Each verb that writes says so and leaves the phone as it was; reading works.
TEST_F(ToolPhoneWithMessages, AFullPhoneSaysSoAndStaysAsItWas)
{
    // Runs the tool on the full copy, then empties it and lists what the copy holds.
    auto on_full_phone = [&](std::vector<std::string> const& args) {
        // Runs in the shell after the tool. The single quotes keep the backslashes of the registry
        // keys as they are.
        std::string const list = "\"$tool\" messages; \"$tool\" reg get 'HKEY_CURRENT_USER\\Software\\Quor' Skin; "
                                 "\"$tool\" reg get 'HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread' Count; "
                                 "\"$tool\" contacts list";
        // Mounts a 4 MB tmpfs, copies the phone into it and points DEVICE_ROOT at the copy. dd has
        // no count and stops when no room is left. The tool's exit code is saved at once, because
        // the rm and the listing would replace it, and the filler goes before the listing so that
        // reading is not hampered. Exit 99 means no mount, 98 that the copy failed.
        auto result = test::in_mount_namespace(device.root(),
            "full=\"$DEVICE_ROOT/full\"; mkdir -p \"$full\" && mount -t tmpfs -o size=4m tmpfs \"$full\" || exit 99; "
            "cp -a \"$DEVICE_ROOT/fs\" \"$DEVICE_ROOT/system\" \"$full/\" && export DEVICE_ROOT=\"$full\" || exit 98; "
            "dd if=/dev/zero of=\"$full/filler\" bs=4k 2>/dev/null; \"$tool\" \"$@\"; code=$?; rm \"$full/filler\"; "
            "echo ===; " + list + "; exit $code",
            args);
        // Searches from the end for the line that parts the tool's output from the listing; the 4
        // below is its length with the line break. If the script stopped early there is no such
        // line, and the listing stays empty.
        auto marker = result.out.rfind("===\n");
        std::pair<test::ProgramRun, std::string> split { result, "" };
        if (marker != std::string::npos) {
            split.first.out = result.out.substr(0, marker);
            split.second = result.out.substr(marker + 4);
        }
        return split;
    };
    auto probe = on_full_phone({ "launched" });
    // Skips just when the mount is refused. A failed copy, or a tool that cannot run on the full
    // phone, fails the assertion below instead.
    if (probe.first.code == 99)
        GTEST_SKIP() << "no tmpfs mount here";
    ASSERT_EQ(probe.first.code, 0) << probe.first.err;
    // The listing after a verb that changed nothing, made the same way as those it is compared
    // with.
    auto const before = probe.second;
    EXPECT_NE(before.find("\nblue\n1\n1\tfirst=Anna\n"), std::string::npos) << before;

    for (auto const& args : writing_verbs()) {
        // Every call makes a fresh copy of the untouched phone, so no verb sees what another did
        // and each can be compared with the same listing.
        auto [result, after] = on_full_phone(args);
        EXPECT_EQ(result.code, 1) << args[0] << " " << result.out;
        // The start names the cause in plain words; the check after it finds the database
        // concerned further on in the same text.
        EXPECT_EQ(result.err.rfind("device: the phone's storage is full (", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(database_of(args) + " cannot be written"), std::string::npos) << result.err;
        EXPECT_EQ(after, before) << args[0];
    }
    // Reading needs no room.
    for (auto const& args : std::vector<std::vector<std::string>> {
             { "messages" }, { "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor", "Skin" }, { "contacts", "list" } }) {
        auto [result, after] = on_full_phone(args);
        EXPECT_EQ(result.code, 0) << args[0] << ": " << result.err;
        // An exit code of 0 with nothing printed would not show that the data was read.
        EXPECT_NE(result.out, "") << args[0];
    }
}

TEST_F(ToolPhone, SeveralInitsAtOnceOnOneNewPhoneAllSucceed)
{
    // The inits compete just while the phone does not exist yet, so each round takes a new root.
    // The space in its name checks that the path is kept whole.
    for (int round = 0; round < 4; ++round) {
        auto const root = device.root() + "/parallel " + std::to_string(round);
        // Sized before the threads start and never grown, so the reference each one holds stays
        // valid, and no two threads write the same result.
        std::vector<test::ProgramRun> results(8);
        std::vector<std::thread> inits;
        for (auto& result : results)
            inits.emplace_back([&result, &root] { result = test::run_tool_full({}, { "init", "--root", root }); });
        for (auto& init : inits)
            init.join();
        // Losing the race is no error: every init exits 0 and prints the root, whichever of them
        // made the files.
        for (auto const& result : results) {
            EXPECT_EQ(result.code, 0) << result.err;
            EXPECT_EQ(result.out, root + "\n");
        }
        auto const link = root + "/fs/Windows/tmail.exe";
        EXPECT_TRUE(fs::is_symlink(link));
        // `equivalent` follows the link, so this holds when it leads to the tool itself and fails
        // when it dangles.
        EXPECT_TRUE(fs::equivalent(link, test::device_tool()));
        std::ifstream conf(root + "/system/device.conf");
        std::string text((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
        // Checks the first line and then another setting, so a file cut short or begun twice by
        // competing writers would be noticed.
        EXPECT_EQ(text.rfind("screen_width=480\n", 0), 0u);
        EXPECT_NE(text.find("main_total=17179869184\n"), std::string::npos) << "written once, whole";
        // No name holding `.new.` may be left in the folder, neither by the init that won nor by
        // those that came second.
        for (auto const& entry : fs::directory_iterator(root + "/system"))
            EXPECT_EQ(entry.path().filename().string().find(".new."), std::string::npos) << entry.path();
        // The finished phone has to work as well as look right, so a value is written to its
        // registry.
        EXPECT_EQ(test::run_tool_full(root, { "reg", "set", "HKEY_CURRENT_USER\\Software", "v", "1" }).code, 0);
    }
}

} // namespace
