// Reads group their statements into one snapshot; the snapshot must end with the call, so that
// what another process writes afterwards is seen by the next read.
#include "support/test_device.h"

#include <device/registry.h>

#include <string>

namespace {

class RegistryReads : public test::DeviceTest {
protected:
    int tool(std::vector<std::string> const& args) { return test::run_tool(device.root(), args); }

    // The value's DWORD, or -1 when the key or the value cannot be read.
    long long read_dword(LPCWSTR sub_key, LPCWSTR name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, sub_key, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -1;
        DWORD value = 0, type = 0, size = sizeof value;
        LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? static_cast<long long>(value) : -1;
    }
};

TEST_F(RegistryReads, LaterWritesOfAnotherProcessAreSeen)
{
    // Missing key, then missing value, then a value that changes and goes: each read after the
    // other process's step.
    EXPECT_EQ(read_dword(u"Software\\Quor\\Parvela", u"Alerts"), -1);
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Other", "x" }), 0);
    EXPECT_EQ(read_dword(u"Software\\Quor\\Parvela", u"Alerts"), -1);
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Alerts", "--dword", "1" }), 0);
    EXPECT_EQ(read_dword(u"Software\\Quor\\Parvela", u"Alerts"), 1);
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Alerts", "--dword", "7" }), 0);
    EXPECT_EQ(read_dword(u"Software\\Quor\\Parvela", u"Alerts"), 7);
    ASSERT_EQ(tool({ "reg", "delete", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Alerts" }), 0);
    EXPECT_EQ(read_dword(u"Software\\Quor\\Parvela", u"Alerts"), -1);
}

TEST_F(RegistryReads, ReadsLeaveTheDatabaseFreeForWriters)
{
    // A snapshot left open would make this process's next write fail (no transaction starts
    // inside another) and keep the other process's write out of sight.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr),
        ERROR_SUCCESS);
    for (DWORD value = 1; value <= 3; ++value) {
        EXPECT_EQ(read_dword(u"Software\\Quor", u"Log"), value == 1 ? -1 : static_cast<long long>(value - 1));
        ASSERT_EQ(RegSetValueExW(key, u"Log", 0, REG_DWORD, reinterpret_cast<BYTE const*>(&value), 4), ERROR_SUCCESS);
    }
    RegCloseKey(key);
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Log", "--dword", "9" }), 0);
    EXPECT_EQ(read_dword(u"Software\\Quor", u"Log"), 9);
}

} // namespace
