#include <foundation/stream/records.h>

#include <algorithm>

int decode_int_le(std::uint8_t const* bytes, int n)
{
    if (n < 1 || n > 4)
        return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    if (n < 4 && (bytes[n - 1] & 0x80))
        value |= ~std::uint32_t(0) << (8 * n);
    return static_cast<int>(value);
}

void append_utf16le(std::u16string& out, std::uint8_t const* bytes, std::size_t units)
{
    std::size_t const start = out.size();
    out.resize(start + units);
    for (std::size_t i = 0; i < units; ++i)
        out[start + i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

bool read_int(InputStream& stream, int& out, int n)
{
    if (static_cast<unsigned>(n) > 4)
        return false;
    std::uint8_t bytes[4] = {};
    if (n > 0 && stream.read(bytes, n) != n)
        return false;
    out = decode_int_le(bytes, n);
    return true;
}

int string_length_bytes(std::uint32_t length)
{
    int k = 1;
    for (std::uint32_t rest = length; rest >= 128; rest >>= 8)
        ++k;
    return k;
}

bool read_wstring(InputStream& stream, std::u16string& out)
{
    int marker = 0;
    if (!read_int(stream, marker, 1))
        return false;
    int length = marker;
    if (marker < 0 && (!read_int(stream, length, -marker) || length <= 0))
        return false;

    // A damaged length must not size the string: only what the stream still holds is read, and
    // the string grows with what arrives rather than with what the size claims.
    int const remaining = std::max(0, stream.size() - stream.tell());
    int const readable = std::min(length, remaining / 2);
    out.clear();
    std::uint8_t chunk[4096];
    while (static_cast<int>(out.size()) < readable) {
        int const wanted = std::min<int>(sizeof chunk, 2 * (readable - static_cast<int>(out.size())));
        int const got = stream.read(chunk, wanted);
        append_utf16le(out, chunk, static_cast<std::size_t>(std::max(got, 0) / 2));
        if (got != wanted)
            return false;
    }
    return static_cast<int>(out.size()) == length;
}
