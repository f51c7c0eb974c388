// Key dispatch with emergency dialling: digits typed on the keypad are remembered, and the call
// key after an emergency number dials it instead of reaching the screen.
#include <toolkit/shell/application.h>

#include <toolkit/shell/key_codes.h>
#include <toolkit/skin/element.h>

#include <foundation/log/log.h>
#include <foundation/platform/library.h>

#include <device/aygshell.h>
#include <device/modules.h>
#include <device/phone.h>

#include <cstring>

namespace {

constexpr std::size_t emergency_list_chars = 2048;

bool ends_with(std::u16string const& text, std::u16string const& tail)
{
    // The length test comes first because the subtraction would wrap for a longer tail. An empty
    // tail matches any text, which is why read_emergency_numbers stores no empty numbers.
    return tail.size() <= text.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

void Application::read_emergency_numbers()
{
    WCHAR buffer[emergency_list_chars] = {};
    // On failure the list stays empty and the call key goes to the top screen like other keys.
    if (SHGetEmergencyCallList(buffer, UINT(emergency_list_chars)) != S_OK)
        return;
    // NUL-separated numbers ended by a second NUL; the last unit stays NUL whatever was written.
    std::u16string number;
    // Stops one short of the end so that buffer[i + 1] stays inside. For 112, NUL, 911, NUL, NUL
    // it stores 112 at i = 3 and 911 at i = 7, then stops.
    for (std::size_t i = 0; i + 1 < emergency_list_chars; ++i) {
        if (buffer[i] != 0) {
            number += buffer[i];
            continue;
        }
        if (!number.empty())
            m_emergency_numbers.push_back(number);
        number.clear();
        if (buffer[i + 1] == 0)
            break;
    }
}

void Application::add_typed_digit(int code)
{
    append_key_name(m_typed_digits, code);
    // Drops the oldest characters: 65 become the last 64.
    if (m_typed_digits.size() > typed_digits_limit)
        m_typed_digits.erase(0, m_typed_digits.size() - typed_digits_limit);
}

int Application::dispatch_key(KeyEvent const& event)
{
    if (event.down) {
        if (event.key == key_call_make) {
            get_log() << u"try call " << m_typed_digits << u"\n";
            for (std::u16string const& number : m_emergency_numbers) {
                // Only the end has to match, so 5112 also dials 112. The first match in list order
                // wins.
                if (!ends_with(m_typed_digits, number))
                    continue;
                // Cleared so that a second press of the call key does not dial again.
                m_typed_digits.clear();
                get_log() << u"emergency call " << number << u"\n";
                set_idle();
                make_phone_call(number);
                // Counts as handled even if the call fails. Without a match the digits are kept
                // and the key goes on to the screen.
                return 1;
            }
        } else if (event.key >= key_0 && event.key <= key_9) {
            add_typed_digit(event.key);
        } else if (event.key > 0) {
            // Another known key breaks the number; a code of 0 or below leaves it alone.
            m_typed_digits.clear();
        }
    }
    Element* top = top_screen();
    return top ? int(top->on_key(event)) : 1;
}

bool make_phone_call(std::u16string const& number)
{
    Library phone(u"phone.dll");
    if (!phone.handle())
        return false;
    auto const call = reinterpret_cast<PhoneMakeCallProc>(GetProcAddressW(phone.handle(), u"PhoneMakeCall"));
    if (!call)
        return false;
    PHONEMAKECALLINFO info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.dwFlags = PMCF_DEFAULT;
    // Points into number, which must live until the call returns.
    info.pszDestAddress = number.c_str();
    return call(&info) == 0;
}
