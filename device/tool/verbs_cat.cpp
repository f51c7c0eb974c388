// `device cat PATH`: a text file of the phone, printed as UTF-8. A file with the UTF-16LE mark
// (FF FE) is decoded from UTF-16, any other is 8-bit text and printed as it is.
#include "phone_checks.h"
#include "verb.h"

#include "../core/utf.h"

#include <device/control.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace device::tool {
namespace {

int cat(Args const& args)
{
    if (args.size() != 1)
        return usage_error("cat PATH (a file of the phone, \\Program Files\\... or /Temp/...)");
    auto host = device::host_path(detail::to_utf16(args[0]));
    std::ifstream in(host, std::ios::binary);
    if (host.empty() || !in)
        return failure("no such file on the phone: " + args[0]);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        bytes = detail::to_utf8(text);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}

Verb const g_cat("cat", "PATH  prints a text file of the phone (UTF-16LE with its mark decoded) as UTF-8", cat);

} // namespace
} // namespace device::tool
