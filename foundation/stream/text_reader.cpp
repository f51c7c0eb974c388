#include <foundation/stream/records.h>
#include <foundation/stream/text_reader.h>
#include <foundation/text/convert.h>

#include <algorithm>
#include <vector>

namespace {

// Reads exactly n bytes into out; false (out untouched) when fewer arrive.
bool read_exactly(InputStream& stream, int n, std::vector<std::uint8_t>& out)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    if (n > 0 && stream.read(bytes.data(), n) != n)
        return false;
    out = std::move(bytes);
    return true;
}

} // namespace

bool read_text(InputStream& stream, std::string& narrow, std::u16string& wide, int max, bool* complete)
{
    bool read_all = false;
    auto finish = [&](bool is_wide) {
        if (complete)
            *complete = read_all;
        return is_wide;
    };

    int n = std::max(0, stream.size() - stream.tell());
    n = std::clamp(max, 0, n);
    std::vector<std::uint8_t> bytes;

    // Too short or odd-sized for UTF-16: 8-bit text, whatever it begins with.
    if (n % 2 == 1 || n < 2) {
        read_all = read_exactly(stream, n, bytes);
        if (read_all)
            narrow.assign(bytes.begin(), bytes.end());
        return finish(false);
    }

    std::uint8_t mark[2];
    if (stream.read(mark, 2) != 2)
        return finish(false);
    read_all = read_exactly(stream, n - 2, bytes);
    if (mark[0] == 0xFF && mark[1] == 0xFE) {
        if (read_all) {
            wide.clear();
            append_utf16le(wide, bytes.data(), bytes.size() / 2);
        }
        return finish(true);
    }
    if (read_all) {
        narrow.assign(mark, mark + 2);
        narrow.append(bytes.begin(), bytes.end());
    }
    return finish(false);
}

std::u16string read_text_wide(InputStream& stream, int max, bool* complete)
{
    std::string narrow;
    std::u16string wide;
    if (!read_text(stream, narrow, wide, max, complete))
        to_wide(narrow.data(), narrow.size(), wide);
    return wide;
}

std::string read_text_narrow(InputStream& stream, int max, bool* complete)
{
    std::string narrow;
    std::u16string wide;
    if (read_text(stream, narrow, wide, max, complete) && !to_narrow(wide.data(), wide.size(), narrow))
        narrow.clear();
    return narrow;
}
