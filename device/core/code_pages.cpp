// WideCharToMultiByte / MultiByteToWideChar for the device's two code pages: Windows-1252 (the
// ANSI code page) and UTF-8.
#include "state.h"
#include "utf.h"

#include <device/text.h>

#include <string>

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined map to the C1
// control with the same value, as the platform does.
constexpr char16_t k_cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t cp1252_to_wide(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? k_cp1252_high[byte - 0x80] : static_cast<char16_t>(byte);
}

// The byte of a character, or -1 when Windows-1252 has none.
int wide_to_cp1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (k_cp1252_high[i] == c)
            return 0x80 + i;
    }
    return -1;
}

std::size_t wide_length(const char16_t* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, char* out, int out_bytes,
    const char* default_char, BOOL* used_default)
{
    if (device::detail::enter("WideCharToMultiByte")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!wide || wide_count == 0 || wide_count < -1 || out_bytes < 0 || (out_bytes > 0 && !out)
        || (code_page != CP_ACP && code_page != CP_UTF8)
        || (code_page == CP_UTF8 && (default_char || used_default))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t count = wide_count == -1 ? wide_length(wide) + 1 : static_cast<std::size_t>(wide_count);
    std::string bytes;
    if (code_page == CP_UTF8) {
        bytes = device::detail::utf16_to_utf8(wide, count);
    } else {
        char fallback = default_char ? *default_char : '?';
        bool defaulted = false;
        bytes.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            int b = wide_to_cp1252(wide[i]);
            if (b < 0) {
                defaulted = true;
                bytes += fallback;
                // A surrogate pair is one character: it becomes one default character.
                if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < count && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
                    ++i;
            } else {
                bytes += static_cast<char>(b);
            }
        }
        if (used_default)
            *used_default = defaulted ? TRUE : FALSE;
    }
    if (out_bytes == 0)
        return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<std::size_t>(out_bytes)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    bytes.copy(out, bytes.size());
    return static_cast<int>(bytes.size());
}

int MultiByteToWideChar(UINT code_page, DWORD flags, const char* bytes, int byte_count, LPWSTR out, int out_chars)
{
    if (device::detail::enter("MultiByteToWideChar")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!bytes || byte_count == 0 || byte_count < -1 || out_chars < 0 || (out_chars > 0 && !out)
        || (code_page != CP_ACP && code_page != CP_UTF8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t count = byte_count == -1 ? std::char_traits<char>::length(bytes) + 1 : static_cast<std::size_t>(byte_count);
    auto const* u = reinterpret_cast<const unsigned char*>(bytes);
    std::u16string wide;
    if (code_page == CP_UTF8) {
        wide = device::detail::utf8_to_utf16(reinterpret_cast<const char*>(u), count);
    } else {
        wide.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            wide += cp1252_to_wide(u[i]);
    }
    if (out_chars == 0)
        return static_cast<int>(wide.size());
    if (wide.size() > static_cast<std::size_t>(out_chars)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    wide.copy(out, wide.size());
    return static_cast<int>(wide.size());
}
