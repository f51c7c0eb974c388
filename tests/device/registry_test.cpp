#include "support/test_device.h"

#include <device/control.h>
#include <device/registry.h>

#include <cstring>
#include <vector>

namespace {

class Registry : public test::DeviceTest {
protected:
    HKEY create(HKEY root, LPCWSTR sub_key, DWORD* disposition = nullptr)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, sub_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      disposition),
            ERROR_SUCCESS);
        return key;
    }

    void set_string(HKEY key, LPCWSTR name, std::u16string const& text)
    {
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>((text.size() + 1) * 2)),
            ERROR_SUCCESS);
    }

    void set_dword(HKEY key, LPCWSTR name, DWORD value)
    {
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    }
};

TEST_F(Registry, CreateMakesIntermediateKeysAndReportsTheDisposition)
{
    DWORD disposition = 0;
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    key = create(HKEY_CURRENT_USER, u"SOFTWARE\\quor\\PARVELA", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\QUOR", 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Missing", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
    // Roots are separate trees.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Quor", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(std::uintptr_t(0x4444))), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, SizeProbeProtocol)
{
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela");
    set_string(key, u"Skin", u"default");
    DWORD type = 0, size = 0;
    // No buffer: success with the size.
    EXPECT_EQ(RegQueryValueExW(key, u"Skin", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 16u);
    // Too small: more data, the size needed and the type.
    BYTE one = 0;
    size = 1;
    type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Skin", nullptr, &type, &one, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(type, REG_SZ);
    // Large enough: the data and its size.
    std::vector<char16_t> text(20, u'x');
    size = 40;
    EXPECT_EQ(RegQueryValueExW(key, u"SKIN", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::u16string(text.data()), u"default");
    // Missing.
    size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"Nothing", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size), ERROR_FILE_NOT_FOUND);

    // A one-byte value fits a one-byte buffer.
    BYTE flag = 7;
    ASSERT_EQ(RegSetValueExW(key, u"Flag", 0, REG_BINARY, &flag, 1), ERROR_SUCCESS);
    size = 1;
    EXPECT_EQ(RegQueryValueExW(key, u"Flag", nullptr, &type, &one, &size), ERROR_SUCCESS);
    EXPECT_EQ(one, 7);
    EXPECT_EQ(type, REG_BINARY);
    RegCloseKey(key);
}

TEST_F(Registry, TypesAndNamesKeepTheirFirstSpelling)
{
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela");
    set_dword(key, u"Alerts", 1);
    set_dword(key, u"ALERTS", 0xDEADBEEF);
    set_string(key, u"", u"default value");
    DWORD value = 0, type = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"alerts", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 0xDEADBEEFu);

    char16_t name[32];
    DWORD name_chars = 32;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &name_chars, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Alerts");
    EXPECT_EQ(name_chars, 6u);
    name_chars = 32;
    ASSERT_EQ(RegEnumValueW(key, 1, name, &name_chars, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(name_chars, 0u);
    EXPECT_EQ(type, REG_SZ);
    name_chars = 32;
    EXPECT_EQ(RegEnumValueW(key, 2, name, &name_chars, nullptr, &type, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    name_chars = 6; // no room for the terminator
    EXPECT_EQ(RegEnumValueW(key, 0, name, &name_chars, nullptr, &type, nullptr, nullptr), ERROR_MORE_DATA);

    // Bytes come back exactly, zeros included.
    BYTE const blob[] = { 0, 1, 0, 255, 0 };
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    BYTE back[8] {};
    size = sizeof back;
    ASSERT_EQ(RegQueryValueExW(key, u"blob", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(back, blob, sizeof blob), 0);
    RegCloseKey(key);
}

TEST_F(Registry, NamesFromOutsideAreData)
{
    // Quotes and SQL in names are stored as they are and do not disturb other keys.
    LPCWSTR hostile = u"x'); DROP TABLE reg_keys; --";
    HKEY key = create(HKEY_CURRENT_USER, hostile);
    set_string(key, u"a' OR '1'='1", u"v");
    RegCloseKey(key);
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"X'); drop table REG_KEYS; --", 0, KEY_READ, &again), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(again, u"A' or '1'='1", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(again, u"anything", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(again);
}

TEST_F(Registry, DeletesAndAccessRights)
{
    HKEY key = create(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela\\Templates");
    set_dword(key, u"Count", 3);
    RegCloseKey(key);

    // The access asked for is ignored, as on the phone: a key opened for reading, or with no
    // access at all, writes and deletes.
    for (REGSAM access : { REGSAM(KEY_READ), REGSAM(0) }) {
        HKEY reader = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela\\Templates", 0, access, &reader), ERROR_SUCCESS);
        DWORD one = 1;
        EXPECT_EQ(RegSetValueExW(reader, u"Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueW(reader, u"Count"), ERROR_SUCCESS);
        HKEY child = nullptr;
        EXPECT_EQ(RegCreateKeyExW(reader, u"Child", 0, nullptr, 0, 0, nullptr, &child, nullptr), ERROR_SUCCESS);
        RegCloseKey(child);
        RegCloseKey(reader);
    }
    DWORD one = 1;
    HKEY again = create(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela\\Templates");
    set_dword(again, u"Count", 3);
    RegCloseKey(again);

    HKEY writer = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela\\Templates", 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(writer, u"COUNT"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(writer, u"Count"), ERROR_FILE_NOT_FOUND);
    set_dword(writer, u"Count", 4);

    // Deleting a key takes its sub keys and values; a handle to it no longer works.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"software\\quor\\parvela"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela\\Templates", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(RegSetValueExW(writer, u"Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    RegCloseKey(writer);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor", 0, KEY_READ, &gone), ERROR_SUCCESS);
    RegCloseKey(gone);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, SubKeysAreCheckedNotMended)
{
    // Sixteen levels below the root are allowed, a seventeenth is not (counted from the root also
    // when opening below an open key).
    std::u16string deepest;
    for (int level = 1; level <= 16; ++level)
        deepest += (level > 1 ? u"\\" : u"") + std::u16string(u"k");
    RegCloseKey(create(HKEY_CURRENT_USER, deepest.c_str()));
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (deepest + u"\\k").c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    HKEY middle = create(HKEY_CURRENT_USER, u"k\\k\\k\\k\\k\\k\\k\\k");
    EXPECT_EQ(RegCreateKeyExW(middle, deepest.substr(0, 15).c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegCreateKeyExW(middle, deepest.substr(0, 17).c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    RegCloseKey(middle);

    LPCWSTR const refused[] = { u"\\Software", u"Software\\\\Quor", u"Software\\", u"\\" };
    for (LPCWSTR sub_key : refused) {
        SCOPED_TRACE(std::string(sub_key, sub_key + std::char_traits<char16_t>::length(sub_key)));
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, sub_key, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, sub_key, 0, 0, &key), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, sub_key), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, 0, &key), ERROR_FILE_NOT_FOUND) << "nothing was made";
}

TEST_F(Registry, DurableAcrossAReopenOfTheRoot)
{
    HKEY key = create(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Quor Parvela");
    set_string(key, u"InstallDir", u"\\Program Files\\Quor\\Parvela");
    // Closing everything (as a process end does) keeps what was written.
    device::set_root({});
    device::set_root(device.root());
    HKEY reopened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Quor Parvela", 0, KEY_READ, &reopened), ERROR_SUCCESS);
    char16_t text[64] {};
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueExW(reopened, u"InstallDir", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"\\Program Files\\Quor\\Parvela");
    RegCloseKey(reopened);
}

TEST_F(Registry, FailureSwitches)
{
    device::fail("RegOpenKeyExW", 1);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    device::fail("RegSetValueExW", 1);
    DWORD one = 1;
    EXPECT_NE(RegSetValueExW(HKEY_CURRENT_USER, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

} // namespace

#include "device/core/registry_watch.h"

namespace {

TEST_F(Registry, EveryValueChangeReachesTheHook)
{
    static std::vector<device::detail::RegistryChange>* seen = nullptr;
    std::vector<device::detail::RegistryChange> changes;
    seen = &changes;
    static bool added = false;
    if (!added) {
        device::detail::add_registry_change_hook([](device::detail::RegistryChange const& c) {
            if (seen)
                seen->push_back(c);
        });
        added = true;
    }
    RegCloseKey(create(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"system\\state\\messages\\sms\\unread", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    set_dword(key, u"count", 2);
    ASSERT_EQ(RegDeleteValueW(key, u"count"), ERROR_SUCCESS);
    RegCloseKey(key);
    seen = nullptr;
    ASSERT_EQ(changes.size(), 2u);
    for (auto const& c : changes) {
        EXPECT_EQ(c.root, HKEY_CURRENT_USER);
        EXPECT_EQ(c.sub_key, u"System\\State\\Messages\\SMS\\Unread"); // as stored
        EXPECT_EQ(c.value, u"count");
    }
}

} // namespace
