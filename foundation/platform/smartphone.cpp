#include <foundation/platform/smartphone.h>

#include <foundation/log/log.h>
#include <foundation/text/string_utils.h>

#include <device/process.h>

namespace {

constexpr std::size_t platform_type_chars = 200;

bool ask_is_smartphone()
{
    // Zeroed and terminated whatever the system writes, so the text always ends inside it.
    char16_t type[platform_type_chars] = {};
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0))
        type[0] = 0;
    type[platform_type_chars - 1] = 0;
    std::u16string text(type);
    get_log() << u"static_capability_is_smartphone=" << text << u"\n";
    return to_lower(text) == u"smartphone";
}

} // namespace

bool static_capability_is_smartphone()
{
    static bool const is_smartphone = ask_is_smartphone();
    return is_smartphone;
}
