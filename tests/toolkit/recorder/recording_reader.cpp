#include "recording_reader.h"

#include "support/test_device.h"

#include <gtest/gtest.h>

#include <sstream>

namespace recorder_test {

Recording read_recording(std::string const& host_path, bool names_only)
{
    std::string const script = std::string(PARVELA_TEST_SOURCE_DIR) + "/toolkit/recorder/read_recording.py";
    std::vector<std::string> command { "/usr/bin/env", "python3", script, host_path };
    if (names_only)
        command.push_back("--names");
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
        } else if (kind == "bad") {
            recording.bad.push_back(rest);
        } else {
            ADD_FAILURE() << "unexpected line from the reader: " << line;
        }
    }
    return recording;
}

} // namespace recorder_test
