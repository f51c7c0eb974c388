#include <foundation/path/find.h>

#include "platform_test_log.h"
#include "support/test_device.h"

#include <device/control.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

std::string narrow(std::u16string const& text)
{
    return std::string(text.begin(), text.end());
}

// Records every callback as "file PATH" or "dir PATH"; answers false where `stop` says so.
class Recorder : public FileVisitor {
public:
    std::vector<std::string> events;
    std::function<bool(std::string const&)> stop = [](std::string const&) { return false; };

    bool on_file(std::u16string const& path) override { return record("file " + narrow(path)); }
    bool on_directory(std::u16string const& path) override { return record("dir " + narrow(path)); }

private:
    bool record(std::string event)
    {
        events.push_back(event);
        return !stop(event);
    }
};

std::string path_of(std::string const& event) { return event.substr(event.find(' ') + 1); }
std::string parent_of(std::string const& path) { return path.substr(0, path.rfind('\\')); }

std::vector<std::string> sorted(std::vector<std::string> events)
{
    std::sort(events.begin(), events.end());
    return events;
}

// The rules find_files keeps whatever order the platform gives a folder's entries (the phone
// promises none, so the order among siblings is not looked at): a folder's files come before its
// folders, and each folder is followed at once by everything found below it.
void expect_depth_first(std::vector<std::string> const& events)
{
    for (std::size_t i = 0; i < events.size(); ++i) {
        auto const path = path_of(events[i]);
        if (events[i].rfind("dir ", 0) == 0) {
            auto below = [&](std::size_t j) { return path_of(events[j]).rfind(path + "\\", 0) == 0; };
            std::size_t end = i + 1;
            while (end < events.size() && below(end))
                ++end;
            for (std::size_t j = end; j < events.size(); ++j)
                EXPECT_FALSE(below(j)) << events[j] << " comes apart from " << events[i];
        } else {
            for (std::size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(events[j].rfind("dir ", 0) == 0 && parent_of(path_of(events[j])) == parent_of(path))
                    << events[i] << " comes after the folder " << events[j];
            }
        }
    }
}

class PathFindTest : public test::DeviceTest {
protected:
    PathFindTest()
    {
        for (auto const* file : { u"\\Data\\a.txt", u"\\Data\\b.log", u"\\Data\\sub\\c.txt", u"\\Data\\sub\\deep\\d.txt" }) {
            auto host = device.host(file);
            std::filesystem::create_directories(std::filesystem::path(host).parent_path());
            std::ofstream(host) << "x";
        }
        // A folder whose name matches the file pattern, and one after "sub".
        std::filesystem::create_directories(device.host(u"\\Data\\folder.txt"));
        std::filesystem::create_directories(device.host(u"\\Data\\zeta"));
    }

    std::vector<std::string> search(Recorder& recorder, bool recurse)
    {
        EXPECT_TRUE(find_files(recorder, u"\\Data", u"*.txt", u"*", recurse));
        return recorder.events;
    }
};

TEST_F(PathFindTest, FilesFirstThenFoldersDepthFirst)
{
    Recorder recorder;
    std::vector<std::string> const expected = {
        "file \\Data\\a.txt",
        "dir \\Data\\folder.txt",
        "dir \\Data\\sub",
        "file \\Data\\sub\\c.txt",
        "dir \\Data\\sub\\deep",
        "file \\Data\\sub\\deep\\d.txt",
        "dir \\Data\\zeta",
    };
    auto events = search(recorder, true);
    EXPECT_EQ(sorted(events), sorted(expected));
    expect_depth_first(events);
}

TEST_F(PathFindTest, WithoutRecursionOnlyTheFolderItself)
{
    struct TextFiles : PathCollector {
        bool on_file(std::u16string const& path) override
        {
            paths().push_back(path);
            return true;
        }
    };
    TextFiles collector;
    EXPECT_TRUE(find_files(collector, u"\\Data\\", u"*.txt", u"do_not_search", false));
    EXPECT_EQ(collector.paths(), std::vector<std::u16string> { u"\\Data\\a.txt" });

    Recorder recorder;
    std::vector<std::string> const expected = {
        "file \\Data\\a.txt", "dir \\Data\\folder.txt", "dir \\Data\\sub", "dir \\Data\\zeta",
    };
    auto events = search(recorder, false);
    EXPECT_EQ(sorted(events), sorted(expected));
    expect_depth_first(events);
}

TEST_F(PathFindTest, FalseEndsOnlyTheFolderWhereItHappened)
{
    // What is found, whatever order the folders give: `found` exactly, or with `last` set, at
    // least `found` and ending with the stop (the folders met before it are the platform's choice).
    struct Case {
        std::string stop_at;
        std::vector<std::string> found;
        bool last;
    };
    Case const cases[] = {
        // The first file: not even the folders of that folder are offered.
        { "file \\Data\\a.txt", { "file \\Data\\a.txt" }, false },
        // A folder of \Data: \Data's search ends with it.
        { "dir \\Data\\folder.txt", { "file \\Data\\a.txt", "dir \\Data\\folder.txt" }, true },
        // Inside a subfolder: its own search ends, the parent's goes on.
        { "file \\Data\\sub\\c.txt",
            { "file \\Data\\a.txt", "dir \\Data\\folder.txt", "dir \\Data\\sub", "file \\Data\\sub\\c.txt",
                "dir \\Data\\zeta" },
            false },
        { "dir \\Data\\sub\\deep",
            { "file \\Data\\a.txt", "dir \\Data\\folder.txt", "dir \\Data\\sub", "file \\Data\\sub\\c.txt",
                "dir \\Data\\sub\\deep", "dir \\Data\\zeta" },
            false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE("stopping at " + c.stop_at);
        Recorder recorder;
        recorder.stop = [&](std::string const& event) { return event == c.stop_at; };
        auto events = search(recorder, true);
        expect_depth_first(events);
        if (!c.last) {
            EXPECT_EQ(sorted(events), sorted(c.found));
            continue;
        }
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), c.stop_at);
        for (auto const& event : c.found)
            EXPECT_NE(std::find(events.begin(), events.end(), event), events.end()) << event;
    }
}

TEST_F(PathFindTest, FolderThatCannotBeSearchedHasNoEntries)
{
    Recorder recorder;
    EXPECT_TRUE(find_files(recorder, u"\\Nowhere", u"*", u"*", true));
    device::fail("FindFirstFileW");
    EXPECT_TRUE(find_files(recorder, u"\\Data", u"*", u"*", true));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(PathFindTest, EveryFindHandleIsClosed)
{
    Recorder recorder;
    recorder.stop = [](std::string const& event) { return event == "file \\Data\\sub\\c.txt"; };
    device::reset_call_counts();
    search(recorder, true);
    // The searches that found something: \Data's two and \Data\sub's files, left early.
    EXPECT_EQ(device::call_count("FindClose"), 3u);
}

class FindDrivesTest : public test::DeviceTest {
protected:
    void add_card(std::string const& name, std::string const& total)
    {
        std::filesystem::create_directories(device.host(u"\\" + std::u16string(name.begin(), name.end())));
        device::set_config("card." + name, "500000 " + total);
    }
};

TEST_F(FindDrivesTest, OffersLargeCardsWithoutMyDocuments)
{
    add_card("Storage Card", "2000000");
    add_card("Tiny", "1000000");
    add_card("Exact", "1000001");
    // My Documents lies on this one; "\My" merely begins with the same letters.
    add_card("My Documents", "9000000");
    add_card("My", "9000000");
    test::start_log();

    Recorder recorder;
    EXPECT_TRUE(find_drives(recorder));
    std::vector<std::string> offered = recorder.events;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string> { "dir \\Exact", "dir \\My", "dir \\Storage Card" }));

    std::vector<std::string> lines;
    for (auto const& line : test::log_lines())
        lines.push_back(narrow(line));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "find_drives: mydoc={\\My Documents}");
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "find_drives: mydoc={\\My Documents}",
                         "returning result={\\Exact}",
                         "returning result={\\My}",
                         "returning result={\\Storage Card}",
                         "skipping result={\\My Documents}",
                         "skipping result={\\Tiny}",
                     }));
}

TEST_F(FindDrivesTest, FalseStopsTheCards)
{
    add_card("Card A", "2000000");
    add_card("Card B", "2000000");
    Recorder recorder;
    recorder.stop = [](std::string const&) { return true; };
    EXPECT_TRUE(find_drives(recorder));
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(FindDrivesTest, WithoutTheCardEnumerationNothingIsOffered)
{
    add_card("Storage Card", "2000000");
    Recorder recorder;
    device::remove_module(u"note_prj.dll");
    EXPECT_TRUE(find_drives(recorder));
    device::restore_modules();
    device::remove_export(u"note_prj.dll", "#8");
    EXPECT_TRUE(find_drives(recorder));
    EXPECT_TRUE(recorder.events.empty());
    device::restore_modules();

    EXPECT_TRUE(find_drives(recorder));
    EXPECT_EQ(recorder.events, std::vector<std::string> { "dir \\Storage Card" });
}

} // namespace
