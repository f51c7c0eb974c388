#include <foundation/platform/flavour.h>
#include <foundation/registry/registry.h>

#include "support/test_device.h"

#include <device/control.h>
#include <device/registry.h>

#include <cstdint>
#include <vector>

namespace {

std::u16string const app_key = u"HKEY_CURRENT_USER\\Software\\Quor\\Parvela";

class RegistryTest : public test::DeviceTest {
protected:
    ~RegistryTest() override { set_foundation_flavour(Flavour::Program); }

    // Stores raw data of any type and size, as another program on the phone could.
    static void put_raw(std::u16string const& sub_key, std::u16string const& name, DWORD type,
        std::vector<BYTE> const& data)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, sub_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }

    static bool key_exists(HKEY root, std::u16string const& sub_key)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, sub_key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    static std::vector<BYTE> utf16_bytes(std::u16string const& text)
    {
        std::vector<BYTE> bytes;
        for (char16_t unit : text) {
            bytes.push_back(static_cast<BYTE>(unit & 0xFF));
            bytes.push_back(static_cast<BYTE>(unit >> 8));
        }
        return bytes;
    }
};

TEST_F(RegistryTest, StringsRoundTripWithTheirTerminatorStored)
{
    for (std::u16string text : std::vector<std::u16string> { u"", u"x", u"default.skin", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u00E9",
             std::u16string(3000, u'w') }) {
        SCOPED_TRACE(std::string(text.begin(), text.end()).substr(0, 20));
        ASSERT_TRUE(reg_set_string(app_key, u"Skin", text));
        std::u16string read = u"preset";
        ASSERT_TRUE(reg_get_string(app_key, u"Skin", read));
        EXPECT_EQ(read, text);

        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela", 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD type = 0;
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(key, u"Skin", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(size, (text.size() + 1) * 2);
    }
}

TEST_F(RegistryTest, DwordsRoundTripAndCreateTheKey)
{
    EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Quor Parvela"));
    for (DWORD value : { 0u, 1u, 0x80000000u, 0xFFFFFFFFu }) {
        ASSERT_TRUE(reg_set_dword(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Parvela", u"Options", value));
        DWORD read = 12345;
        ASSERT_TRUE(reg_get_dword(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Parvela", u"Options", read));
        EXPECT_EQ(read, value);
    }
    EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Quor Parvela"));
}

TEST_F(RegistryTest, FailedReadsLeaveTheCallersDefault)
{
    ASSERT_TRUE(reg_set_string(app_key, u"Text", u"abc"));
    ASSERT_TRUE(reg_set_dword(app_key, u"Number", 7));

    std::u16string text = u"default";
    EXPECT_FALSE(reg_get_string(app_key, u"Missing", text));
    EXPECT_FALSE(reg_get_string(u"HKEY_CURRENT_USER\\Software\\Nobody", u"Text", text));
    EXPECT_FALSE(reg_get_string(app_key, u"Number", text));
    EXPECT_EQ(text, u"default");

    DWORD number = 99;
    EXPECT_FALSE(reg_get_dword(app_key, u"Missing", number));
    EXPECT_FALSE(reg_get_dword(app_key, u"Text", number));
    EXPECT_EQ(number, 99u);

    bool flag = true;
    EXPECT_FALSE(reg_get_bool(app_key, u"Text", &flag));
    EXPECT_FALSE(reg_get_bool(app_key, u"Missing", &flag));
    EXPECT_TRUE(flag);
}

TEST_F(RegistryTest, BoolIsAnyNonZeroDword)
{
    struct Case {
        DWORD stored;
        bool expected;
    };
    for (auto c : { Case { 0, false }, Case { 1, true }, Case { 2, true }, Case { 0xFFFFFFFF, true } }) {
        ASSERT_TRUE(reg_set_dword(app_key, u"Alerts", c.stored));
        bool flag = !c.expected;
        EXPECT_TRUE(reg_get_bool(app_key, u"Alerts", &flag));
        EXPECT_EQ(flag, c.expected) << c.stored;
    }
    EXPECT_TRUE(reg_get_bool(app_key, u"Alerts", nullptr));
}

TEST_F(RegistryTest, DwordOfAnotherSizeIsRejected)
{
    // Another program may store a REG_DWORD of 2 or 8 bytes: it must not overflow a DWORD.
    put_raw(u"Software\\Quor\\Parvela", u"Short", REG_DWORD, { 1, 2 });
    put_raw(u"Software\\Quor\\Parvela", u"Long", REG_DWORD, { 1, 2, 3, 4, 5, 6, 7, 8 });
    put_raw(u"Software\\Quor\\Parvela", u"Exact", REG_DWORD, { 1, 2, 3, 4 });

    DWORD value = 42;
    EXPECT_FALSE(reg_get_dword(app_key, u"Short", value));
    EXPECT_FALSE(reg_get_dword(app_key, u"Long", value));
    EXPECT_EQ(value, 42u);
    EXPECT_TRUE(reg_get_dword(app_key, u"Exact", value));
    EXPECT_EQ(value, 0x04030201u);
}

TEST_F(RegistryTest, StringsStoredByOthersAreReadUpToTheirFirstZero)
{
    auto unterminated = utf16_bytes(u"no end");
    put_raw(u"Software\\Quor\\Parvela", u"Unterminated", REG_SZ, unterminated);
    auto odd = utf16_bytes(u"odd");
    odd.push_back('!');
    put_raw(u"Software\\Quor\\Parvela", u"Odd", REG_SZ, odd);
    put_raw(u"Software\\Quor\\Parvela", u"Embedded", REG_SZ, utf16_bytes(std::u16string(u"one\0two", 7)));
    // Data that fits the one-byte probe reads as an empty text, whatever its type.
    put_raw(u"Software\\Quor\\Parvela", u"Tiny", REG_BINARY, { 7 });
    put_raw(u"Software\\Quor\\Parvela", u"Blob", REG_BINARY, { 'a', 0, 'b', 0 });

    std::u16string text;
    EXPECT_TRUE(reg_get_string(app_key, u"Unterminated", text));
    EXPECT_EQ(text, u"no end");
    EXPECT_TRUE(reg_get_string(app_key, u"Odd", text));
    EXPECT_EQ(text.substr(0, 3), u"odd");
    EXPECT_TRUE(reg_get_string(app_key, u"Embedded", text));
    EXPECT_EQ(text, u"one");
    text = u"x";
    EXPECT_TRUE(reg_get_string(app_key, u"Tiny", text));
    EXPECT_EQ(text, u"");
    text = u"x";
    EXPECT_FALSE(reg_get_string(app_key, u"Blob", text));
    EXPECT_EQ(text, u"x");
}

TEST_F(RegistryTest, DeleteValue)
{
    ASSERT_TRUE(reg_set_dword(app_key, u"Unread", 3));
    EXPECT_TRUE(reg_delete_value(app_key, u"Unread"));
    DWORD value = 0;
    EXPECT_FALSE(reg_get_dword(app_key, u"Unread", value));

    // A value already gone fails; a key that does not exist counts as deleted.
    EXPECT_FALSE(reg_delete_value(app_key, u"Unread"));
    EXPECT_TRUE(reg_delete_value(u"HKEY_CURRENT_USER\\Software\\Nobody", u"Unread"));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, u"Software\\Nobody"));
}

TEST_F(RegistryTest, SplitKeyPath)
{
    struct Case {
        std::u16string path;
        bool known;
        HKEY root;
        std::u16string sub_key;
    };
    Case const cases[] = {
        { u"HKEY_CLASSES_ROOT\\.txt", true, HKEY_CLASSES_ROOT, u".txt" },
        { u"HKEY_LOCAL_MACHINE\\Software\\Apps", true, HKEY_LOCAL_MACHINE, u"Software\\Apps" },
        { u"HKEY_USERS\\Default", true, HKEY_USERS, u"Default" },
        { u"HKEY_CURRENT_USER\\Software\\Quor", true, HKEY_CURRENT_USER, u"Software\\Quor" },
        { u"HKEY_LOCAL_MACHINE", true, HKEY_LOCAL_MACHINE, u"" },
        { u"HKEY_LOCAL_MACHINE\\", true, HKEY_LOCAL_MACHINE, u"" },
        // The one character after the root name is skipped without a look.
        { u"HKEY_CURRENT_USERXabc", true, HKEY_CURRENT_USER, u"abc" },
        { u"HKEY_CURRENT_USERX\\abc", true, HKEY_CURRENT_USER, u"\\abc" },
        { u"hkey_current_user\\Software", false, nullptr, u"" },
        { u"HKEY_CURRENT_CONFIG\\System", false, nullptr, u"" },
        { u"HKEY_LOCAL", false, nullptr, u"" },
        { u"", false, nullptr, u"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        std::u16string sub_key = u"stale";
        HKEY root = HKEY_CLASSES_ROOT;
        EXPECT_EQ(split_key_path(c.path, sub_key, root), c.known);
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(sub_key, c.sub_key);
    }
}

TEST_F(RegistryTest, ARootNameWithOneCharacterMoreLeavesABackslashTheRegistryRefuses)
{
    // "HKEY_CURRENT_USERX\abc" splits into the sub key "\abc", which the phone's registry refuses
    // (a sub key must not begin with a backslash): every call on it fails, and a delete counts
    // as done because the key cannot be opened.
    std::u16string text = u"kept";
    EXPECT_FALSE(reg_set_string(u"HKEY_CURRENT_USERX\\abc", u"A", u"b"));
    EXPECT_FALSE(reg_set_dword(u"HKEY_CURRENT_USERX\\abc", u"A", 1));
    EXPECT_FALSE(reg_get_string(u"HKEY_CURRENT_USERX\\abc", u"A", text));
    EXPECT_TRUE(reg_delete_value(u"HKEY_CURRENT_USERX\\abc", u"A"));
    EXPECT_EQ(text, u"kept");
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, u"abc"));
    // Without the backslash the skipped character leaves a sound sub key.
    ASSERT_TRUE(reg_set_string(u"HKEY_CURRENT_USERXabc", u"A", u"b"));
    EXPECT_TRUE(reg_get_string(u"HKEY_CURRENT_USER\\abc", u"A", text));
    EXPECT_EQ(text, u"b");
}

TEST_F(RegistryTest, RootKeyItselfCanHoldValues)
{
    ASSERT_TRUE(reg_set_dword(u"HKEY_LOCAL_MACHINE", u"AtRoot", 5));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof(value);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"AtRoot", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(value, 5u);
}

TEST_F(RegistryTest, UnknownRootNeverTouchesTheRegistry)
{
    device::reset_call_counts();
    std::u16string text = u"kept";
    DWORD value = 1;
    EXPECT_FALSE(reg_set_string(u"HKEY_CURRENT_CONFIG\\X", u"A", u"b"));
    EXPECT_FALSE(reg_set_dword(u"Software\\Quor", u"A", 1));
    EXPECT_FALSE(reg_get_string(u"HKEY_CURRENT_CONFIG\\X", u"A", text));
    EXPECT_FALSE(reg_get_dword(u"Software\\Quor", u"A", value));
    EXPECT_TRUE(reg_delete_value(u"Software\\Quor", u"A"));
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(device::call_count("RegCreateKeyExW") + device::call_count("RegOpenKeyExW"), 0u);
}

TEST_F(RegistryTest, PlatformFailuresAreFalseResults)
{
    device::fail("RegCreateKeyExW");
    EXPECT_FALSE(reg_set_string(app_key, u"A", u"b"));
    EXPECT_FALSE(reg_set_dword(app_key, u"A", 1));
    device::clear_failures();

    ASSERT_TRUE(reg_set_dword(app_key, u"A", 1));
    device::fail("RegSetValueExW");
    EXPECT_FALSE(reg_set_dword(app_key, u"A", 2));
    device::clear_failures();

    device::fail("RegOpenKeyExW");
    DWORD value = 0;
    EXPECT_FALSE(reg_get_dword(app_key, u"A", value));
    EXPECT_TRUE(reg_delete_value(app_key, u"A"));
    device::clear_failures();

    device::fail("RegDeleteValueW");
    EXPECT_FALSE(reg_delete_value(app_key, u"A"));
    device::clear_failures();
    EXPECT_TRUE(reg_get_dword(app_key, u"A", value));
    EXPECT_EQ(value, 1u);
}

TEST_F(RegistryTest, EveryOpenedKeyIsClosed)
{
    ASSERT_TRUE(reg_set_string(app_key, u"Text", u"abc"));
    device::reset_call_counts();
    std::u16string text;
    DWORD value = 0;
    reg_get_string(app_key, u"Text", text);
    reg_get_string(app_key, u"Missing", text);
    reg_get_dword(app_key, u"Text", value);
    reg_get_bool(app_key, u"Missing", nullptr);
    reg_set_dword(app_key, u"Number", 1);
    reg_set_string(app_key, u"Other", u"x");
    reg_delete_value(app_key, u"Missing");
    reg_delete_value(app_key, u"Number");
    EXPECT_EQ(device::call_count("RegCloseKey"), 8u);
    EXPECT_EQ(device::call_count("RegOpenKeyExW") + device::call_count("RegCreateKeyExW"), 8u);
}

TEST_F(RegistryTest, SetupLibraryReadsCreateTheKeyTheyRead)
{
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, u"Software\\Quor"));
    DWORD value = 0;
    EXPECT_FALSE(reg_get_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", value));
    EXPECT_FALSE(key_exists(HKEY_CURRENT_USER, u"Software\\Quor"));

    set_foundation_flavour(Flavour::SetupLibrary);
    EXPECT_FALSE(reg_get_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", value));
    EXPECT_TRUE(key_exists(HKEY_CURRENT_USER, u"Software\\Quor"));

    std::u16string folder = u"none";
    EXPECT_FALSE(reg_get_string(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Parvela", u"InstallDir", folder));
    EXPECT_EQ(folder, u"none");
    EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Quor Parvela"));

    // The rest of the read is the program's: types are still checked.
    ASSERT_TRUE(reg_set_string(app_key, u"Text", u"abc"));
    EXPECT_FALSE(reg_get_dword(app_key, u"Text", value));
    EXPECT_TRUE(reg_get_string(app_key, u"Text", folder));
    EXPECT_EQ(folder, u"abc");
}

} // namespace
