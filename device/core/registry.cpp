// The registry calls: key handles in the handle table over the store in registry.db.
#include "handles.h"
#include "registry_keys.h"
#include "registry_store.h"
#include "registry_watch.h"
#include "state.h"

#include <device/registry.h>

#include <algorithm>
#include <cstring>

namespace device::detail {
namespace {

// The access a key is opened with is ignored, as on the phone: every handle reads and writes.
class KeyObject final : public HandleObject {
public:
    KeyObject(KeyId id, HKEY root, std::u16string path)
        : id(id)
        , root(root)
        , path(std::move(path))
    {
    }
    bool closes_with_close_handle() const override { return false; }

    KeyId const id;
    HKEY const root;
    std::u16string const path; // below the root, as stored when opened
};

struct OpenKey {
    KeyId id = 0;
    HKEY root = nullptr;
    std::u16string path;
};

// Levels below the root of a stored path ("Software\Quor" is 2).
std::size_t depth_of(std::u16string const& path)
{
    return path.empty() ? 0 : static_cast<std::size_t>(std::count(path.begin(), path.end(), u'\\')) + 1;
}

bool predefined_index(HKEY key, KeyId& id)
{
    auto value = reinterpret_cast<std::uintptr_t>(key);
    if (value < 0x80000000u || value > 0x80000003u)
        return false;
    id = static_cast<KeyId>(value - 0x80000000u) + 1;
    return true;
}

// A predefined root (all access) or an open key handle.
bool open_key_of(HKEY key, OpenKey& out)
{
    KeyId root_id = 0;
    if (predefined_index(key, root_id)) {
        out = { root_id, key, {} };
        return true;
    }
    auto object = find_handle_as<KeyObject>(reinterpret_cast<HANDLE>(key));
    if (!object)
        return false;
    out = { object->id, object->root, object->path };
    return true;
}

// The open key of a handle.
LONG open_key(HKEY key, OpenKey& out) { return open_key_of(key, out) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

std::u16string_view name_or_default(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// Opens or creates sub_key below key and makes a handle of it.
LONG open_sub_key(HKEY key, LPCWSTR sub_key, bool create, HKEY* result, bool* created)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey parent;
    if (!open_key_of(key, parent))
        return ERROR_INVALID_HANDLE;
    KeyId id = 0;
    if (auto error = open_key_path(parent.id, depth_of(parent.path), name_or_default(sub_key), create, id, created))
        return error;
    auto path = id <= k_root_key_ids ? std::u16string() : key_path(id);
    *result = reinterpret_cast<HKEY>(add_handle(std::make_shared<KeyObject>(id, parent.root, path)));
    return ERROR_SUCCESS;
}

// Copies a value's bytes under the size-probe protocol.
LONG hand_out(RegistryValue const& value, DWORD* type, BYTE* data, DWORD* size)
{
    if (type)
        *type = value.type;
    auto needed = static_cast<DWORD>(value.data.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size)
        return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

} // namespace

bool registry_key_of(HKEY key, KeyId& root, std::u16string& path)
{
    OpenKey open;
    if (!open_key_of(key, open) || !predefined_index(open.root, root))
        return false;
    path = open.path;
    return true;
}

} // namespace device::detail

using namespace device::detail;

LONG RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD, LPWSTR, DWORD, REGSAM, SECURITY_ATTRIBUTES*,
    HKEY* result, DWORD* disposition)
{
    if (enter("RegCreateKeyExW"))
        return ERROR_ACCESS_DENIED;
    bool created = false;
    auto error = open_sub_key(key, sub_key, true, result, &created);
    if (error == ERROR_SUCCESS && disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return error;
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD, REGSAM, HKEY* result)
{
    if (enter("RegOpenKeyExW"))
        return ERROR_FILE_NOT_FOUND;
    return open_sub_key(key, sub_key, false, result, nullptr);
}

LONG RegCloseKey(HKEY key)
{
    if (enter("RegCloseKey"))
        return ERROR_INVALID_HANDLE;
    KeyId root = 0;
    if (predefined_index(key, root))
        return ERROR_SUCCESS;
    return remove_handle_as<KeyObject>(reinterpret_cast<HANDLE>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR value, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (enter("RegQueryValueExW"))
        return ERROR_FILE_NOT_FOUND;
    OpenKey open;
    if (auto error = open_key(key, open))
        return error;
    RegistryValue found;
    if (auto error = query_value(open.id, name_or_default(value), found))
        return error;
    return hand_out(found, type, data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR value, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (enter("RegSetValueExW"))
        return ERROR_ACCESS_DENIED;
    OpenKey open;
    if (auto error = open_key(key, open))
        return error;
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    auto name = name_or_default(value);
    if (auto error = set_value(open.id, name, type, data, size))
        return error;
    registry_value_changed({ open.root, open.path, std::u16string(name) });
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR value)
{
    if (enter("RegDeleteValueW"))
        return ERROR_ACCESS_DENIED;
    OpenKey open;
    if (auto error = open_key(key, open))
        return error;
    auto name = name_or_default(value);
    if (auto error = delete_value(open.id, name))
        return error;
    registry_value_changed({ open.root, open.path, std::u16string(name) });
    return ERROR_SUCCESS;
}

// The key and everything below it, as the phone's registry deletes a key.
LONG RegDeleteKeyW(HKEY key, LPCWSTR sub_key)
{
    if (enter("RegDeleteKeyW"))
        return ERROR_ACCESS_DENIED;
    OpenKey parent;
    if (!open_key_of(key, parent))
        return ERROR_INVALID_HANDLE;
    KeyId id = 0;
    if (auto error = open_key_path(parent.id, depth_of(parent.path), name_or_default(sub_key), false, id, nullptr))
        return error;
    if (id <= k_root_key_ids)
        return ERROR_ACCESS_DENIED;
    return delete_key_tree(id);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* name_chars, DWORD*, DWORD* type, BYTE* data,
    DWORD* size)
{
    if (enter("RegEnumValueW"))
        return ERROR_NO_MORE_ITEMS;
    OpenKey open;
    if (auto error = open_key(key, open))
        return error;
    if (!name || !name_chars)
        return ERROR_INVALID_PARAMETER;
    RegistryValue found;
    if (auto error = enum_value(open.id, index, found))
        return error;
    // The name and its terminator must fit; its length is given without the terminator.
    if (found.name.size() + 1 > *name_chars)
        return ERROR_MORE_DATA;
    found.name.copy(name, found.name.size());
    name[found.name.size()] = 0;
    *name_chars = static_cast<DWORD>(found.name.size());
    return hand_out(found, type, data, size);
}
