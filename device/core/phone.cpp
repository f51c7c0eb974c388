// phone.dll's PhoneMakeCall, the shell's emergency numbers and gx.dll's input: the device has no
// radio, so a call is a line of launched.log.
#include "host_errors.h"
#include "process_object.h"
#include "state.h"
#include "utf.h"

#include <device/aygshell.h>
#include <device/control.h>
#include <device/gx.h>
#include <device/phone.h>

#include <atomic>
#include <string>
#include <vector>

namespace device::detail {
namespace {

// The configuration's emergency_numbers, split at blanks and commas.
std::vector<std::u16string> emergency_numbers()
{
    std::vector<std::u16string> numbers;
    std::u16string current;
    for (char c : device::config("emergency_numbers", "112 911") + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!current.empty())
                numbers.push_back(current);
            current.clear();
        } else {
            current += char16_t(static_cast<unsigned char>(c));
        }
    }
    return numbers;
}

std::atomic<bool> g_gapi_input { false };

} // namespace

LONG phone_make_call(PHONEMAKECALLINFO* info)
{
    if (enter("PhoneMakeCall"))
        return E_FAIL;
    if (!info || info->cbSize != sizeof(PHONEMAKECALLINFO) || !info->pszDestAddress || !info->pszDestAddress[0])
        return E_INVALIDARG;
    std::u16string number(info->pszDestAddress);
    bool emergency = false;
    for (auto const& known : emergency_numbers())
        emergency = emergency || known == number;
    std::u16string file = (emergency ? u"phone:emergency:" : u"phone:") + number;
    std::u16string party = info->pszCalledParty ? info->pszCalledParty : u"";
    return record_launch(file, party) ? 0 : E_FAIL;
}

} // namespace device::detail

HRESULT SHGetEmergencyCallList(WCHAR* buffer, UINT size)
{
    if (device::detail::enter("SHGetEmergencyCallList"))
        return E_FAIL;
    if (!buffer)
        return E_INVALIDARG;
    std::u16string list;
    for (auto const& number : device::detail::emergency_numbers())
        list += number + u'\0';
    list += u'\0';
    if (list.size() == 1)
        list += u'\0'; // no numbers: the two NULs that end the list
    // `size` counts characters, as the phone's documentation has it.
    if (list.size() > size)
        return E_INVALIDARG;
    std::copy(list.begin(), list.end(), buffer);
    return S_OK;
}

int GXOpenInput()
{
    device::detail::g_gapi_input = true;
    return 1;
}

int GXCloseInput()
{
    device::detail::g_gapi_input = false;
    return 1;
}
