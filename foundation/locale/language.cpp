#include <foundation/locale/language.h>

#include <device/time.h>

// Slot i is the language whose Windows primary language id is i.
std::array<LanguageEntry, 98> const language_table { {
    { { 0, 0, 0, 0 }, nullptr }, // 0x00
    { { 'A', 'R', 0, 0 }, "ARABIC" }, // 0x01
    { { 'B', 'G', 0, 0 }, "BULGARIAN" }, // 0x02
    { { 'C', 'A', 0, 0 }, "CATALAN" }, // 0x03
    { { 'Z', 'H', 0, 0 }, "CHINESE" }, // 0x04
    { { 'C', 'S', 0, 0 }, "CZECH" }, // 0x05
    { { 'D', 'A', 0, 0 }, "DANISH" }, // 0x06
    { { 'D', 'E', 0, 0 }, "GERMAN" }, // 0x07
    { { 'E', 'L', 0, 0 }, "GREEK" }, // 0x08
    { { 'E', 'N', 0, 0 }, "ENGLISH" }, // 0x09
    { { 'E', 'S', 0, 0 }, "SPANISH" }, // 0x0a
    { { 'F', 'I', 0, 0 }, "FINNISH" }, // 0x0b
    { { 'F', 'R', 0, 0 }, "FRENCH" }, // 0x0c
    { { 'H', 'E', 0, 0 }, "HEBREW" }, // 0x0d
    { { 'H', 'U', 0, 0 }, "HUNGARIAN" }, // 0x0e
    { { 'I', 'S', 0, 0 }, "ICELANDIC" }, // 0x0f
    { { 'I', 'T', 0, 0 }, "ITALIAN" }, // 0x10
    { { 'J', 'A', 0, 0 }, "JAPANESE" }, // 0x11
    { { 'K', 'O', 0, 0 }, "KOREAN" }, // 0x12
    { { 'N', 'L', 0, 0 }, "DUTCH" }, // 0x13
    { { 'N', 'O', 0, 0 }, "NORWEGIAN" }, // 0x14
    { { 'P', 'L', 0, 0 }, "POLISH" }, // 0x15
    { { 'P', 'T', 0, 0 }, "PORTUGUESE" }, // 0x16
    { { 0, 0, 0, 0 }, nullptr }, // 0x17
    { { 'R', 'O', 0, 0 }, "ROMANIAN" }, // 0x18
    { { 'R', 'U', 0, 0 }, "RUSSIAN" }, // 0x19
    { { 'H', 'R', 0, 0 }, "CROATIAN" }, // 0x1a
    { { 'S', 'K', 0, 0 }, "SLOVAK" }, // 0x1b
    { { 'S', 'Q', 0, 0 }, "ALBANIAN" }, // 0x1c
    { { 'S', 'V', 0, 0 }, "SWEDISH" }, // 0x1d
    { { 'T', 'H', 0, 0 }, "THAI" }, // 0x1e
    { { 'T', 'R', 0, 0 }, "TURKISH" }, // 0x1f
    { { 'U', 'R', 0, 0 }, "URDU" }, // 0x20
    { { 'I', 'D', 0, 0 }, "INDONESIAN" }, // 0x21
    { { 'U', 'K', 0, 0 }, "UKRAINIAN" }, // 0x22
    { { 'B', 'E', 0, 0 }, "BYELORUSSIAN" }, // 0x23
    { { 'S', 'L', 0, 0 }, "SLOVENIAN" }, // 0x24
    { { 'E', 'T', 0, 0 }, "ESTONIAN" }, // 0x25
    { { 0, 0, 0, 0 }, "LATVIAN" }, // 0x26
    { { 'L', 'T', 0, 0 }, "LITHUANIAN" }, // 0x27
    { { 0, 0, 0, 0 }, nullptr }, // 0x28
    { { 'F', 'A', 0, 0 }, "PERSIAN" }, // 0x29
    { { 'V', 'I', 0, 0 }, "VIETNAMESE" }, // 0x2a
    { { 'H', 'Y', 0, 0 }, "ARMENIAN" }, // 0x2b
    { { 'A', 'Z', 0, 0 }, "AZERBAIJANI" }, // 0x2c
    { { 'E', 'U', 0, 0 }, "BASQUE" }, // 0x2d
    { { 0, 0, 0, 0 }, nullptr }, // 0x2e
    { { 'M', 'K', 0, 0 }, "MACEDONIAN" }, // 0x2f
    { { 0, 0, 0, 0 }, nullptr }, // 0x30
    { { 0, 0, 0, 0 }, nullptr }, // 0x31
    { { 0, 0, 0, 0 }, nullptr }, // 0x32
    { { 0, 0, 0, 0 }, nullptr }, // 0x33
    { { 0, 0, 0, 0 }, nullptr }, // 0x34
    { { 0, 0, 0, 0 }, nullptr }, // 0x35
    { { 'A', 'F', 0, 0 }, "AFRIKAANS" }, // 0x36
    { { 'K', 'A', 0, 0 }, "GEORGIAN" }, // 0x37
    { { 'F', 'O', 0, 0 }, "FAROESE" }, // 0x38
    { { 'H', 'I', 0, 0 }, "HINDI" }, // 0x39
    { { 0, 0, 0, 0 }, nullptr }, // 0x3a
    { { 0, 0, 0, 0 }, nullptr }, // 0x3b
    { { 0, 0, 0, 0 }, nullptr }, // 0x3c
    { { 0, 0, 0, 0 }, nullptr }, // 0x3d
    { { 'M', 'S', 0, 0 }, "MALAY" }, // 0x3e
    { { 'K', 'K', 0, 0 }, "KAZAKH" }, // 0x3f
    { { 0, 0, 0, 0 }, nullptr }, // 0x40
    { { 'S', 'W', 0, 0 }, "SWAHILI" }, // 0x41
    { { 0, 0, 0, 0 }, nullptr }, // 0x42
    { { 'U', 'Z', 0, 0 }, "UZBEK" }, // 0x43
    { { 'T', 'T', 0, 0 }, "TATAR" }, // 0x44
    { { 0, 0, 0, 0 }, "BENGALI" }, // 0x45
    { { 'P', 'A', 0, 0 }, "PUNJABI" }, // 0x46
    { { 'G', 'U', 0, 0 }, "GUJARATI" }, // 0x47
    { { 'O', 'R', 0, 0 }, "ORIYA" }, // 0x48
    { { 'T', 'A', 0, 0 }, "TAMIL" }, // 0x49
    { { 'T', 'E', 0, 0 }, "TELUGU" }, // 0x4a
    { { 'K', 'N', 0, 0 }, "KANNADA" }, // 0x4b
    { { 'M', 'L', 0, 0 }, "MALAYALAM" }, // 0x4c
    { { 'A', 'S', 0, 0 }, "ASSAMESE" }, // 0x4d
    { { 'M', 'R', 0, 0 }, "MARATHI" }, // 0x4e
    { { 'S', 'A', 0, 0 }, "SANSKRIT" }, // 0x4f
    { { 0, 0, 0, 0 }, nullptr }, // 0x50
    { { 0, 0, 0, 0 }, nullptr }, // 0x51
    { { 0, 0, 0, 0 }, nullptr }, // 0x52
    { { 0, 0, 0, 0 }, nullptr }, // 0x53
    { { 0, 0, 0, 0 }, nullptr }, // 0x54
    { { 0, 0, 0, 0 }, nullptr }, // 0x55
    { { 0, 0, 0, 0 }, nullptr }, // 0x56
    { { 0, 0, 0, 0 }, nullptr }, // 0x57
    { { 0, 0, 0, 0 }, nullptr }, // 0x58
    { { 'S', 'D', 0, 0 }, "SINDHI" }, // 0x59
    { { 0, 0, 0, 0 }, nullptr }, // 0x5a
    { { 0, 0, 0, 0 }, nullptr }, // 0x5b
    { { 0, 0, 0, 0 }, nullptr }, // 0x5c
    { { 0, 0, 0, 0 }, nullptr }, // 0x5d
    { { 0, 0, 0, 0 }, nullptr }, // 0x5e
    { { 0, 0, 0, 0 }, nullptr }, // 0x5f
    { { 'K', 'S', 0, 0 }, "KASHMIRI" }, // 0x60
    { { 'N', 'E', 0, 0 }, "NEPALI" }, // 0x61
} };

namespace {

std::u16string widened(char const* text)
{
    std::u16string result;
    for (; text && *text; ++text)
        result += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return result;
}

}

std::u16string language_name(std::u16string* code)
{
    unsigned index = GetUserDefaultLangID() & 0x3FF;
    if (index >= language_table.size()) {
        if (code)
            code->clear();
        return {};
    }
    auto const& entry = language_table[index];
    if (code)
        *code = widened(entry.code);
    return widened(entry.name);
}
