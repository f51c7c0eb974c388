#include "program_name.h"

bool is_valid_program_name(std::u16string const& name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':')
            return false;
    }
    return true;
}
