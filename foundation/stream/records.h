// The binary records of the system's own files: little-endian integers of 1 to 4 bytes and
// length-prefixed UTF-16 strings.
//
// A string record is its length n in code units, then each unit as 2 little-endian bytes. n below
// 128 is one byte; otherwise one byte -k (0xFE, 0xFD or 0xFC) and n in k little-endian bytes,
// k being the fewest bytes that hold n as a non-negative signed value.
//
// The writers take any stream whose write(buffer, n) returns the bytes taken: an OutputStream or
// a BufferedOutputStream.
#pragma once

#include <foundation/stream/input_stream.h>

#include <cstdint>
#include <string>

// The little-endian value of n bytes (1 to 4), sign-extended from the top bit of the last byte;
// 0 for any other n.
int decode_int_le(std::uint8_t const* bytes, int n);

// Appends units UTF-16LE code units, 2 bytes each.
void append_utf16le(std::u16string& out, std::uint8_t const* bytes, std::size_t units);

// out = the next n bytes decoded; n = 0 gives 0. False when n is not 0 to 4 or fewer bytes arrive.
bool read_int(InputStream& stream, int& out, int n);

// out = the string record read. On a short read out keeps the units that arrived and the result
// is false; an announced length beyond what the stream still holds never sizes the string.
bool read_wstring(InputStream& stream, std::u16string& out);

// The low n bytes of value (n from 0 to 4), least significant first, in one write.
template<typename Writer>
bool write_int(Writer& stream, int value, int n)
{
    if (n < 0 || n > 4)
        return false;
    if (n == 0)
        return true;
    auto bits = static_cast<std::uint32_t>(value);
    std::uint8_t bytes[4];
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return stream.write(bytes, n) == n;
}

// The number of bytes after the marker byte that hold a string length of 128 or more.
int string_length_bytes(std::uint32_t length);

// False as soon as one write falls short; what was written stays written.
template<typename Writer>
bool write_wstring(Writer& stream, std::u16string const& text)
{
    auto length = static_cast<std::uint32_t>(text.size());
    if (length < 128) {
        if (!write_int(stream, static_cast<int>(length), 1))
            return false;
    } else {
        int k = string_length_bytes(length);
        if (!write_int(stream, -k, 1) || !write_int(stream, static_cast<int>(length), k))
            return false;
    }
    for (char16_t unit : text) {
        if (!write_int(stream, unit, 2))
            return false;
    }
    return true;
}
