// `device reg get|set|delete KEY VALUE [DATA]`: the registry as the phone's programs see it.
// KEY is "HKEY_CURRENT_USER\Software\Quor" style. `get` prints the value and a newline (a
// string exactly as stored, a DWORD in decimal, binary data as hex); a missing value exits with 1.
#include "phone_checks.h"
#include "verb.h"

#include "../core/registry_store.h"
#include "../core/utf.h"

#include <device/control.h>
#include <device/registry.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace device::tool {
namespace {

struct Root {
    std::string_view name;
    HKEY key;
};

Root const k_roots[] = {
    { "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT },
    { "HKEY_CURRENT_USER", HKEY_CURRENT_USER },
    { "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE },
    { "HKEY_USERS", HKEY_USERS },
};

// Splits "ROOT\sub\key" into the root's handle and the sub key.
bool split_key(std::string const& path, HKEY& root, std::u16string& sub_key)
{
    for (auto const& r : k_roots) {
        if (path.compare(0, r.name.size(), r.name) != 0)
            continue;
        if (path.size() > r.name.size() && path[r.name.size()] != '\\')
            continue;
        root = r.key;
        sub_key = path.size() > r.name.size() ? detail::to_utf16(path.substr(r.name.size() + 1)) : std::u16string();
        return true;
    }
    return false;
}

// What the phone's registry would refuse in a key below its root, in words; empty when it is sound.
std::string key_problem(std::string const& key, std::u16string const& sub_key)
{
    if (sub_key.empty())
        return {};
    std::size_t depth = 0;
    std::size_t start = 0;
    while (start <= sub_key.size()) {
        auto end = sub_key.find(u'\\', start);
        if (end == std::u16string::npos)
            end = sub_key.size();
        if (end == start)
            return "KEY '" + key + "' has an empty name between backslashes";
        if (end - start > 255)
            return "KEY '" + key + "' has a name longer than 255 characters";
        ++depth;
        start = end + 1;
    }
    if (depth > detail::k_deepest_key)
        return "KEY '" + key + "' is " + std::to_string(depth) + " levels deep; the registry holds "
            + std::to_string(detail::k_deepest_key) + " below its root";
    return {};
}

// A registry call that failed: a missing key or value is said as such once the database itself
// is known to be sound; otherwise what is wrong with it.
int fail(LONG result, std::string const& missing, bool writing)
{
    bool absent = result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND;
    auto problem = database_problem("registry.db", writing, absent ? missing : std::string());
    if (problem.empty())
        problem = missing + " (error " + std::to_string(result) + ")";
    return failure(problem);
}

int get(HKEY root, std::u16string const& sub_key, std::u16string const& value)
{
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(root, sub_key.c_str(), 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS)
        return fail(opened, "no such key", false);
    DWORD type = 0, size = 0;
    LONG result = RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size);
    if (result == ERROR_SUCCESS && size > 0)
        result = RegQueryValueExW(key, value.c_str(), nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return fail(result, "no such value", false);
    data.resize(size);
    if (type == REG_DWORD && size == 4) {
        DWORD number = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
        std::printf("%u\n", number);
    } else if (type == REG_SZ) {
        std::u16string text;
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
            if (unit == 0)
                break;
            text += unit;
        }
        std::printf("%s\n", detail::to_utf8(text).c_str());
    } else {
        for (BYTE b : data)
            std::printf("%02x", b);
        std::printf("\n");
    }
    return 0;
}

// Decimal, or hexadecimal after "0x": "010" is ten, "08" is eight.
bool parse_dword(std::string const& text, DWORD& out)
{
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    auto digits = hex ? text.substr(2) : text;
    if (digits.empty())
        return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull)
            return false;
    }
    out = static_cast<DWORD>(value);
    return true;
}

int set(HKEY root, std::u16string const& sub_key, std::u16string const& value, Args const& data)
{
    std::vector<BYTE> bytes;
    DWORD type = REG_SZ;
    bool dword = std::find(data.begin(), data.end(), "--dword") != data.end();
    if (dword && (data.size() != 2 || data[0] != "--dword"))
        return usage_error("reg set: --dword needs its number: KEY VALUE --dword N");
    if (dword) {
        DWORD number = 0;
        if (!parse_dword(data[1], number))
            return usage_error("reg set: --dword takes a decimal number from 0 to 4294967295, or hexadecimal "
                               "after 0x (0x0 to 0xFFFFFFFF), not '" + data[1] + "'");
        type = REG_DWORD;
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<BYTE>(number >> shift));
    } else if (data.size() == 1) {
        auto text = detail::to_utf16(data[0]);
        for (char16_t unit : text) {
            bytes.push_back(static_cast<BYTE>(unit & 0xFF));
            bytes.push_back(static_cast<BYTE>(unit >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
    } else {
        return usage_error("reg set takes KEY VALUE DATA or KEY VALUE --dword N");
    }
    HKEY key = nullptr;
    LONG created = RegCreateKeyExW(
        root, sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS)
        return fail(created, "cannot create the key", true);
    LONG result = RegSetValueExW(key, value.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 0 : fail(result, "cannot set the value", true);
}

int remove(HKEY root, std::u16string const& sub_key, std::u16string const& value)
{
    HKEY key = nullptr;
    LONG opened = RegOpenKeyExW(root, sub_key.c_str(), 0, KEY_SET_VALUE, &key);
    if (opened != ERROR_SUCCESS)
        return fail(opened, "no such key", true);
    LONG result = RegDeleteValueW(key, value.c_str());
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? 0 : fail(result, "no such value", true);
}

// The key and everything below it, as RegDeleteKeyW deletes it.
int remove_key(HKEY root, std::u16string const& sub_key)
{
    if (sub_key.empty())
        return usage_error("reg delete-key: a root key is never deleted");
    LONG result = RegDeleteKeyW(root, sub_key.c_str());
    return result == ERROR_SUCCESS ? 0 : fail(result, "no such key", true);
}

int reg(Args const& args)
{
    bool const key_only = args.size() == 2 && args[0] == "delete-key";
    if (args.size() < 3 && !key_only)
        return usage_error("reg takes get|set|delete KEY VALUE [DATA] or delete-key KEY");
    HKEY root = nullptr;
    std::u16string sub_key;
    if (!split_key(args[1], root, sub_key))
        return usage_error("KEY starts with HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT or HKEY_USERS");
    if (auto problem = key_problem(args[1], sub_key); !problem.empty())
        return usage_error("reg: " + problem);
    if (key_only)
        return remove_key(root, sub_key);
    auto value = detail::to_utf16(args[2]);
    Args data(args.begin() + 3, args.end());
    if (args[0] == "get" && data.empty())
        return get(root, sub_key, value);
    if (args[0] == "set")
        return set(root, sub_key, value, data);
    if (args[0] == "delete" && data.empty())
        return remove(root, sub_key, value);
    return usage_error("reg: unknown form '" + args[0] + "': reg takes get|set|delete KEY VALUE [DATA] or delete-key KEY");
}

Verb const g_reg("reg",
    "get|set|delete KEY VALUE [DATA | --dword N]   KEY as HKEY_CURRENT_USER\\Software\\Quor; set stores DATA as a "
    "string or N (decimal, or hexadecimal after 0x) as a DWORD; get prints a string exactly as stored, a DWORD in "
    "decimal, other data as hex digits, then a newline; exit 1 when missing. delete-key KEY deletes the key and all "
    "below it",
    reg);

} // namespace
} // namespace device::tool
