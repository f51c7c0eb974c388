#include <foundation/registry/registry.h>

#include <foundation/platform/flavour.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

struct RootName {
    char16_t const* name;
    HKEY key;
};

// In the order they are tested.
RootName const s_roots[] = {
    { u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT },
    { u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE },
    { u"HKEY_USERS", HKEY_USERS },
    { u"HKEY_CURRENT_USER", HKEY_CURRENT_USER },
};

// An open key, closed when it goes.
class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    ScopedKey(ScopedKey const&) = delete;
    ScopedKey& operator=(ScopedKey const&) = delete;

    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key { nullptr };
};

bool create_key(std::u16string const& key_path, REGSAM access, ScopedKey& key)
{
    std::u16string sub_key;
    HKEY root = nullptr;
    if (!split_key_path(key_path, sub_key, root))
        return false;
    DWORD disposition = 0;
    return RegCreateKeyExW(root, sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
               key.out(), &disposition)
        == ERROR_SUCCESS;
}

bool open_key(std::u16string const& key_path, REGSAM access, ScopedKey& key)
{
    std::u16string sub_key;
    HKEY root = nullptr;
    if (!split_key_path(key_path, sub_key, root))
        return false;
    return RegOpenKeyExW(root, sub_key.c_str(), 0, access, key.out()) == ERROR_SUCCESS;
}

// The setup library's reads create the key they read.
bool open_key_for_reading(std::u16string const& key_path, ScopedKey& key)
{
    if (foundation_flavour() == Flavour::SetupLibrary)
        return create_key(key_path, KEY_READ, key);
    return open_key(key_path, KEY_READ, key);
}

// Asks for the value with a one-byte buffer: the result, the value's type and its size in bytes.
LONG probe_value(HKEY key, std::u16string const& value_name, DWORD& type, DWORD& size)
{
    BYTE probe = 0;
    size = sizeof(probe);
    type = REG_NONE;
    return RegQueryValueExW(key, value_name.c_str(), nullptr, &type, &probe, &size);
}

bool set_value(std::u16string const& key_path, std::u16string const& value_name, DWORD type, BYTE const* data,
    DWORD size)
{
    ScopedKey key;
    if (!create_key(key_path, KEY_ALL_ACCESS, key))
        return false;
    return RegSetValueExW(key.get(), value_name.c_str(), 0, type, data, size) == ERROR_SUCCESS;
}

}

bool split_key_path(std::u16string const& key_path, std::u16string& sub_key, HKEY& root)
{
    for (auto const& candidate : s_roots) {
        std::u16string_view name(candidate.name);
        if (key_path.compare(0, name.size(), name) != 0)
            continue;
        root = candidate.key;
        // The character after the root name is the separator; it is skipped without a look.
        sub_key = key_path.size() > name.size() ? key_path.substr(name.size() + 1) : std::u16string();
        return true;
    }
    root = nullptr;
    sub_key.clear();
    return false;
}

bool reg_set_string(std::u16string const& key_path, std::u16string const& value_name, std::u16string const& text)
{
    // The terminating zero is stored with the text.
    auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    return set_value(key_path, value_name, REG_SZ, reinterpret_cast<BYTE const*>(text.c_str()), bytes);
}

bool reg_set_dword(std::u16string const& key_path, std::u16string const& value_name, DWORD value)
{
    return set_value(key_path, value_name, REG_DWORD, reinterpret_cast<BYTE const*>(&value), sizeof(value));
}

bool reg_get_string(std::u16string const& key_path, std::u16string const& value_name, std::u16string& out)
{
    ScopedKey key;
    if (!open_key_for_reading(key_path, key))
        return false;

    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG result = probe_value(key.get(), value_name, type, size);
    if (result == ERROR_SUCCESS) {
        // Nothing but (at most) a terminator.
        out.clear();
        return true;
    }
    if (result != ERROR_MORE_DATA || type != REG_SZ)
        return false;

    // Room for the reported bytes and one more zero, so even a text stored without its terminator
    // (or with an odd size) ends inside the buffer.
    std::vector<char16_t> buffer(size / sizeof(char16_t) + 2, u'\0');
    DWORD read_size = size;
    if (RegQueryValueExW(key.get(), value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
            &read_size)
            != ERROR_SUCCESS
        || type != REG_SZ)
        return false;
    out.assign(buffer.data(), std::find(buffer.begin(), buffer.end(), u'\0') - buffer.begin());
    return true;
}

bool reg_get_dword(std::u16string const& key_path, std::u16string const& value_name, DWORD& out)
{
    ScopedKey key;
    if (!open_key_for_reading(key_path, key))
        return false;

    DWORD type = REG_NONE;
    DWORD size = 0;
    // Another program may have stored a REG_DWORD of 2 or 8 bytes: only a 4-byte value is a DWORD.
    if (probe_value(key.get(), value_name, type, size) != ERROR_MORE_DATA || type != REG_DWORD
        || size != sizeof(DWORD))
        return false;

    DWORD value = 0;
    DWORD read_size = sizeof(value);
    if (RegQueryValueExW(key.get(), value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &read_size)
            != ERROR_SUCCESS
        || type != REG_DWORD || read_size != sizeof(value))
        return false;
    out = value;
    return true;
}

bool reg_get_bool(std::u16string const& key_path, std::u16string const& value_name, bool* out)
{
    DWORD value = 0;
    if (!reg_get_dword(key_path, value_name, value))
        return false;
    if (out)
        *out = value != 0;
    return true;
}

bool reg_delete_value(std::u16string const& key_path, std::u16string const& value_name)
{
    ScopedKey key;
    if (!open_key(key_path, KEY_SET_VALUE, key))
        return true;
    return RegDeleteValueW(key.get(), value_name.c_str()) == ERROR_SUCCESS;
}
