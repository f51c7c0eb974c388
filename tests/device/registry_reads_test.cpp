// Reads group their statements into one snapshot; the snapshot must end with the call, so that
// what another process writes afterwards is seen by the next read.
#include "support/test_device.h"

#include <device/registry.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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

TEST_F(RegistryReads, AKeyDeletedByAnotherProcessIsGone)
{
    // Read twice first, so that whatever a read may remember is remembered.
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela\\Skin", "Name", "--dword", "3" }), 0);
    HKEY kept = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela\\Skin", 0, KEY_READ, &kept), ERROR_SUCCESS);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(read_dword(u"Software\\Quor\\Parvela\\Skin", u"Name"), 3);
    ASSERT_EQ(tool({ "reg", "delete-key", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela" }), 0);
    EXPECT_EQ(read_dword(u"Software\\Quor\\Parvela\\Skin", u"Name"), -1);
    EXPECT_EQ(read_dword(u"Software\\Quor\\Parvela", u"Name"), -1);
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(kept, u"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), 1018); // ERROR_KEY_DELETED
    RegCloseKey(kept);
    // Made again, it is found again, with what is written now.
    ASSERT_EQ(tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela\\Skin", "Name", "--dword", "4" }), 0);
    EXPECT_EQ(read_dword(u"Software\\Quor\\Parvela\\Skin", u"Name"), 4);
}

TEST_F(RegistryReads, ThisProcessWritesAndDeletesAreSeenAtOnce)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Gone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr),
        ERROR_SUCCESS);
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<BYTE const*>(&one), 4), ERROR_SUCCESS);
    ASSERT_EQ(read_dword(u"Software\\Quor\\Gone", u"v"), 1);
    ASSERT_EQ(RegDeleteValueW(key, u"V"), ERROR_SUCCESS);
    EXPECT_EQ(read_dword(u"Software\\Quor\\Gone", u"V"), -1);
    RegCloseKey(key);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Quor\\Gone"), ERROR_SUCCESS);
    HKEY reopened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Gone", 0, KEY_READ, &reopened), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryReads, ReadersOnThreadsFollowAWriter)
{
    // Each reader sees the counter only rise, and sees the last value once the writer is done.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr),
        ERROR_SUCCESS);
    constexpr DWORD last = 200;
    std::atomic<bool> done { false };
    std::atomic<int> went_back { 0 };
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            long long seen = -1;
            for (bool finished = false; !finished;) {
                finished = done.load();
                auto now = read_dword(u"Software\\Quor", u"Count");
                if (now < seen)
                    ++went_back;
                seen = now;
                if (finished && now != last)
                    ++went_back;
            }
        });
    }
    for (DWORD value = 1; value <= last; ++value) {
        if (RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<BYTE const*>(&value), 4) != ERROR_SUCCESS) {
            ADD_FAILURE() << "write " << value << " failed";
            break;
        }
    }
    done = true;
    for (auto& reader : readers)
        reader.join();
    RegCloseKey(key);
    EXPECT_EQ(went_back.load(), 0);
}

} // namespace
