/*
 * Walks the key-name table in order and compares the text with each name, up to a row with a null
 * name.
 */
#include <toolkit/controls/key_binding.h>

#include <toolkit/shell/key_codes.h>

#include <cstring>

int parse_key_binding(std::u16string_view text)
{
    for (KeyName const& row : key_name_table) {
        if (!row.name)
            break;
        // Equal lengths keep text[i] in range and stop a mere prefix from matching.
        std::size_t const length = std::strlen(row.name);
        if (length != text.size())
            continue;
        bool same = true;
        // Without the unsigned step, a name byte above 127 would be sign-extended where char is
        // signed: 0xE9 would become 0xFFE9.
        for (std::size_t i = 0; i < length && same; ++i)
            same = text[i] == char16_t(static_cast<unsigned char>(row.name[i]));
        if (same)
            return row.code;
    }
    return 0;
}
