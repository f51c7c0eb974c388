#include <foundation/log/fatal.h>
#include <foundation/log/log.h>

#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include "support/test_device.h"

#include <device/control.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

char16_t const* const quor_key = u"HKEY_CURRENT_USER\\Software\\Quor";

// The UTF-16LE bytes of an ASCII text.
std::string utf16le(std::string const& text)
{
    std::string bytes;
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string const byte_order_mark = "\xFF\xFE";

class LogTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
        reset_log();
    }

    // Leaves the process-wide log on a writer that holds no file of this device.
    void TearDown() override { reset_log(); }

    static void reset_log()
    {
        reg_set_dword(quor_key, u"Log", 0);
        get_log();
        reg_delete_value(quor_key, u"Log");
    }

    static void switch_log(DWORD value) { ASSERT_TRUE(reg_set_dword(quor_key, u"Log", value)); }

    std::string log_host_path() const { return device.host(u"\\Temp\\" + expand_path(u"%app_name%.txt")); }

    std::string log_bytes() const { return file_bytes(log_host_path()); }
    static std::string file_bytes(std::string const& host_path)
    {
        std::ifstream in(host_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // For a death test in a fresh copy of the test program: the copy makes a device of its own,
    // then switches to this test's device and removes its own (it ends before its destructors run).
    // The copy inherits the variable and keeps it when it runs this again.
    void share_device_with_child() const { setenv("PARVELA_LOG_TEST_ROOT", device.root().c_str(), 0); }
    static void stop_sharing_device() { unsetenv("PARVELA_LOG_TEST_ROOT"); }
    void use_parent_device() const
    {
        char const* parent = std::getenv("PARVELA_LOG_TEST_ROOT");
        if (!parent || device.root() == parent)
            return;
        device::set_root(parent);
        std::filesystem::remove_all(device.root());
    }
};

TEST_F(LogTest, AbsentSwitchMeansOff)
{
    get_log() << u"nobody reads this\n";
    EXPECT_FALSE(log_enabled());
    EXPECT_TRUE(std::filesystem::is_empty(device.host(u"\\Temp")));

    // A switch that is not a DWORD counts as off too.
    ASSERT_TRUE(reg_set_string(quor_key, u"Log", u"1"));
    get_log() << u"nor this\n";
    EXPECT_FALSE(log_enabled());
    EXPECT_TRUE(std::filesystem::is_empty(device.host(u"\\Temp")));
}

TEST_F(LogTest, SwitchTakesEffectAtTheNextLine)
{
    switch_log(1);
    get_log() << u"first\n";
    EXPECT_TRUE(log_enabled());
    get_log() << u"second\n";
    EXPECT_EQ(log_bytes(), byte_order_mark + utf16le("first\nsecond\n"));

    switch_log(0);
    get_log() << u"dropped\n";
    EXPECT_FALSE(log_enabled());
    EXPECT_EQ(log_bytes(), byte_order_mark + utf16le("first\nsecond\n"));

    // Turning it on again empties the file.
    switch_log(7);
    get_log() << u"again\n";
    EXPECT_TRUE(log_enabled());
    EXPECT_EQ(log_bytes(), byte_order_mark + utf16le("again\n"));
}

TEST_F(LogTest, InsertionsWriteUtf16Text)
{
    switch_log(1);
    get_log() << u"x=" << 5 << " ok=" << true << "\n";
    get_log() << 0.001 << u" " << false << u" " << -12 << u" " << std::u16string(u"\u0416") << "\xE9\n";
    get_log() << FileTime::from_ticks(125911583995000000) << "\n";
    EXPECT_EQ(log_bytes(),
        byte_order_mark + utf16le("x=5 ok=true\n0.001000 false -12 ") + "\x16\x04" + "\xE9\xFF"
            + utf16le("\n1999 12 31 23 59 59.500000\n"));
}

TEST_F(LogTest, MissingFolderDropsEveryLine)
{
    std::filesystem::remove_all(device.host(u"\\Temp"));
    switch_log(1);
    get_log() << u"lost\n";
    get_log().flush();
    EXPECT_TRUE(log_enabled());
    EXPECT_FALSE(std::filesystem::exists(log_host_path()));
}

TEST_F(LogTest, LogTimeFields)
{
    struct Case {
        std::int64_t ticks;
        std::string text;
    } const cases[] = {
        { 125911583995000000, "1999 12 31 23 59 59.500000" },
        { 128491816252500000, "2008 03 05 09 07 05.250000" },
        { 129068750500000000, "2010 01 02 03 04 10.000000" },
        // Seconds that round up to the next whole second carry into the fields above them.
        { 128491816299999996, "2008 03 05 09 07 10.000000" },
        { 125911583999999995, "2000 01 01 00 00 00.000000" },
        { 125911583999999994, "1999 12 31 23 59 59.999999" },
    };
    for (auto const& c : cases) {
        std::string text = "at ";
        EXPECT_TRUE(format_log_time(text, FileTime::from_ticks(c.ticks)));
        EXPECT_EQ(text, "at " + c.text);
    }
}

TEST_F(LogTest, FatalErrorLeavesItsLineAndExitsWithZero)
{
    // A forked child writes through the log this process has open.
    GTEST_FLAG_SET(death_test_style, "fast");
    switch_log(1);
    get_log() << u"before\n";
    EXPECT_EXIT(fatal_error(u"get_app_path()", u"path is more then MAX_PATH long"), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(log_bytes(), byte_order_mark + utf16le("before\nGluck: path is more then MAX_PATH long @ get_app_path()\n"));
}

TEST_F(LogTest, FatalErrorCallsItsHookOnceAfterTheLine)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    switch_log(1);
    EXPECT_EQ(fatal_error_hook(), nullptr) << "none by default";
    EXPECT_EXIT(
        {
            set_fatal_error_hook([] { get_log() << u"hook\n"; });
            fatal_error(u"here", u"first");
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(log_bytes(), byte_order_mark + utf16le("Gluck: first @ here\nhook\n"));

    // A hook that fails itself is not called again: the second fatal error ends the process.
    EXPECT_EXIT(
        {
            set_fatal_error_hook([] { fatal_error(u"hook", u"second"); });
            fatal_error(u"here", u"first");
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(log_bytes(), byte_order_mark + utf16le("Gluck: first @ here\nGluck: second @ hook\n"));
}

TEST_F(LogTest, TooLongProgramPathEndsTheLogWithItsFatalLine)
{
    // Whichever call meets a program path that is too long first, the log file's own name or
    // another expansion, the fatal line is the last line of the program's log. The program's path
    // is read once per process, so each case runs in a fresh one, and nothing here may expand a
    // macro before it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string const log_file = device.host(u"\\Temp\\Parvela.exe.txt");
    std::u16string const deep = u"\\" + std::u16string(1100, u'd') + u"\\Parvela.exe";
    std::string const fatal_line = "Gluck: path is more then MAX_PATH long @ get_app_path()\n";
    enum class First { LogFile, Expansion };
    share_device_with_child();
    for (First first : { First::LogFile, First::Expansion }) {
        SCOPED_TRACE(first == First::LogFile ? "log file" : "expansion");
        std::filesystem::remove(log_file);
        switch_log(1);
        EXPECT_EXIT(
            {
                use_parent_device();
                device::set_module_path(deep);
                if (first == First::LogFile)
                    get_log() << u"never written\n";
                else
                    expand_path(u"%app_path%\\smiles");
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(file_bytes(log_file), byte_order_mark + utf16le(fatal_line));
    }
    stop_sharing_device();
}

TEST_F(LogTest, FileWriterKeepsWholeUnitsAndAnExistingFile)
{
    std::ofstream(device.host(u"\\Temp\\kept.txt"), std::ios::binary) << "ab";
    {
        FileLogWriter writer(u"/Temp/kept.txt", FileMode::Append);
        EXPECT_TRUE(writer.is_open());
        std::uint8_t const bytes[] = { 'c', 0, 'd' };
        writer.write(bytes, bytes + 3);
        writer.write(bytes, bytes + 1);
        writer.flush();
    }
    std::ifstream in(device.host(u"\\Temp\\kept.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("abc\0", 4));
}

TEST_F(LogTest, LockedWriterNeverMixesInsertions)
{
    std::vector<std::u16string> texts;
    for (char16_t c : { u'a', u'b', u'c', u'd' })
        texts.push_back(std::u16string(16, c));
    {
        LockedFileLogWriter writer(u"/Temp/threads.txt");
        std::vector<std::thread> threads;
        for (auto const& text : texts) {
            threads.emplace_back([&writer, &text] {
                for (int i = 0; i < 300; ++i)
                    writer << text;
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    std::ifstream in(device.host(u"\\Temp\\threads.txt"), std::ios::binary);
    std::string const bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 2 + 4 * 300 * 32u);
    EXPECT_EQ(bytes.substr(0, 2), byte_order_mark);
    for (std::size_t at = 2; at < bytes.size(); at += 32) {
        std::string const piece = bytes.substr(at, 32);
        EXPECT_EQ(piece, utf16le(std::string(16, piece[0]))) << "at byte " << at;
    }
}

} // namespace
