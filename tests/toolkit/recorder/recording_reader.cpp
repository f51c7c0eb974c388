#include "recording_reader.h"

#include "support/test_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace recorder_test {

namespace {

Recording run_reader(std::string const& host_path, std::vector<std::string> const& options)
{
    std::string const script = std::string(PARVELA_TEST_SOURCE_DIR) + "/toolkit/recorder/read_recording.py";
    std::vector<std::string> command { "/usr/bin/env", "python3", script, host_path };
    command.insert(command.end(), options.begin(), options.end());
    test::ProgramRun run = test::run_program({}, command);
    EXPECT_EQ(run.code, 0) << run.err;

    Recording recording;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (kind == "unreadable") {
            recording.unreadable = rest.empty() ? "unreadable" : rest;
        } else if (kind == "archive") {
            recording.comment = rest;
        } else if (kind == "entry") {
            ZipEntry entry;
            std::istringstream fields(rest);
            fields >> entry.name >> entry.method;
            std::getline(fields >> std::ws, entry.comment);
            recording.entries.push_back(entry);
        } else if (kind == "header") {
            std::istringstream fields(rest);
            std::string name, hex;
            fields >> name >> hex;
            recording.headers[name] = hex;
        } else if (kind == "frame") {
            std::istringstream fields(rest);
            std::string name, hex;
            Frame frame;
            fields >> name >> frame.width >> frame.height >> frame.file_size >> hex;
            for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
                frame.pixels.push_back(std::uint16_t(std::stoul(hex.substr(i, 4), nullptr, 16)));
            recording.frames[name] = frame;
        } else if (kind == "mark") {
            std::istringstream fields(rest);
            std::string name;
            Mark mark;
            fields >> name >> mark.side >> mark.left >> mark.top;
            recording.marks[name] = mark;
        } else if (kind == "bad") {
            recording.bad.push_back(rest);
        } else {
            ADD_FAILURE() << "unexpected line from the reader: " << line;
        }
    }
    return recording;
}

} // namespace

Recording read_recording(std::string const& host_path, bool names_only)
{
    return run_reader(host_path, names_only ? std::vector<std::string> { "--names" } : std::vector<std::string> {});
}

Recording read_recording_marks(std::string const& host_path, std::uint16_t mark)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", unsigned(mark));
    return run_reader(host_path, { "--mark", hex });
}

} // namespace recorder_test
