#include "verb_text.h"

#include "../core/utf.h"

#include <algorithm>
#include <cstdio>

namespace device::tool {

std::string escaped(std::u16string const& text)
{
    std::string out;
    std::u16string plain;
    auto flush = [&] {
        out += detail::to_utf8(plain);
        plain.clear();
    };
    char buffer[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool paired = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (paired) {
            plain += unit;
            plain += text[++i];
            continue;
        }
        const char* escape = nullptr;
        switch (unit) {
        case u'\\':
            escape = "\\\\";
            break;
        case u'\t':
            escape = "\\t";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        default:
            break;
        }
        if (escape) {
            flush();
            out += escape;
        } else if (unit < 0x20 || unit == 0x7F) {
            flush();
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(unit));
            out += buffer;
        } else if ((unit >= 0xD800 && unit <= 0xDFFF) || (unit >= 0x80 && unit <= 0x9F) || unit == 0x2028
            || unit == 0x2029) {
            // Unpaired surrogates, and the C1 controls and separators some readers break lines at.
            flush();
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
            out += buffer;
        } else {
            plain += unit;
        }
    }
    flush();
    return out;
}

} // namespace device::tool
