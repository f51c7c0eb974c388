// A frame recording as Python's zipfile and struct parsing read it (read_recording.py), so the
// archive and its BMP files are checked by code that shares nothing with the recorder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace recorder_test {

struct ZipEntry {
    std::string name;
    int method = 0;
    std::string comment;
};

struct Frame {
    int width = 0;
    int height = 0;
    int file_size = 0;
    std::vector<std::uint16_t> pixels; // rows top-down
    std::uint16_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The bounding square of the stylus mark's pixels in a frame.
struct Mark {
    int side = 0;
    int left = 0;
    int top = 0;
};

struct Recording {
    std::string unreadable; // why the archive cannot be read; empty when it can
    std::string comment;
    std::vector<ZipEntry> entries;
    std::map<std::string, std::string> headers; // the first 70 bytes of each file, in hex
    std::map<std::string, Frame> frames;
    std::vector<std::string> bad; // files that are not well-formed frames, with the reason
    std::map<std::string, Mark> marks; // with a mark pixel asked for (the frames then have no pixels)
};

// Reads the archive at the host path; a failure to run the reader fails the test.
// With names_only, the entries alone (after a CRC check of each).
Recording read_recording(std::string const& host_path, bool names_only = false);
// The frames' marks of that pixel instead of their pixels.
Recording read_recording_marks(std::string const& host_path, std::uint16_t mark);

} // namespace recorder_test
