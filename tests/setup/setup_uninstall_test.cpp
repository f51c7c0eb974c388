#include "setup_fixture.h"

#include <foundation/platform/app_notification.h>
#include <foundation/registry/registry.h>

#include <device/control.h>
#include <device/notify.h>
#include <device/registry.h>

#include <filesystem>

namespace {

constexpr char16_t parvela_key[] = u"HKEY_CURRENT_USER\\Software\\Quor\\Parvela";
constexpr char16_t inbox_key[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings";
constexpr char16_t notification[] = u"Quor.Parvela.message";

class Uninstall : public test::SetupLibraryTest {
protected:
    // What a run of the program leaves, made with the program's own foundation: the notification,
    // the unread total, the store setting and the cache, and a setting the removal keeps.
    void leave_program_traces(std::u16string const& folder)
    {
        ASSERT_TRUE(set_app_notification(notification, u"\"" + folder + u"\\Parvela.exe\" message"));
        ASSERT_TRUE(reg_set_dword(parvela_key, u"Unread", 3));
        ASSERT_TRUE(reg_set_dword(inbox_key, u"SMSNoSentMsg", 1));
        ASSERT_TRUE(reg_set_string(parvela_key, u"Skin", u"default"));
        write(folder + u"\\cache", std::string("\x01\0\0\0", 4));
    }

    bool notification_registered()
    {
        HMODULE aygshell = LoadLibraryW(u"aygshell.dll");
        auto stop = reinterpret_cast<RegistryStopNotificationProc>(GetProcAddressW(aygshell, u"RegistryStopNotification"));
        HRESULT result = stop(notification);
        FreeLibrary(aygshell);
        return result == S_OK;
    }

    void expect_traces_gone(std::u16string const& folder)
    {
        DWORD value = 0;
        EXPECT_FALSE(reg_get_dword(parvela_key, u"Unread", value));
        EXPECT_FALSE(reg_get_dword(inbox_key, u"SMSNoSentMsg", value));
        EXPECT_FALSE(exists(folder + u"\\cache"));
        EXPECT_FALSE(notification_registered());
        std::u16string skin;
        EXPECT_TRUE(reg_get_string(parvela_key, u"Skin", skin));
    }

    static std::string stop_lines_result() { return "stop_app_notification result=" + std::to_string(HRESULT_FROM_WIN32(ERROR_NOT_FOUND)); }
};

TEST_F(Uninstall, RemovesTheNotificationTheTwoValuesAndTheCache)
{
    leave_program_traces(install_dir);
    log_on();
    load();
    EXPECT_EQ(uninstall_init(nullptr, install_dir), 0);
    EXPECT_EQ(uninstall_exit(nullptr), 0);
    expect_traces_gone(install_dir);
    EXPECT_EQ(log(), (std::vector<std::string> { "chinese.lng not found", "stop_app_notification Quor.Parvela.message",
                         "stop_app_notification fun good", "stop_app_notification result=0" }));
}

TEST_F(Uninstall, AProgramThatNeverRanLeavesNothingToRemoveAndOnlyTheseLines)
{
    log_on();
    load();
    EXPECT_EQ(install_init(nullptr, TRUE, FALSE, install_dir), 0);
    EXPECT_EQ(install_exit(nullptr, install_dir, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(uninstall_init(nullptr, install_dir), 0);
    EXPECT_EQ(uninstall_exit(nullptr), 0);
    EXPECT_EQ(log(), (std::vector<std::string> { "chinese.lng not found", "stop_app_notification Quor.Parvela.message",
                         "stop_app_notification fun good", stop_lines_result() }));
    // Nothing was made on the way: the folders hold what they held.
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Inbox\\Settings", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_empty(device.host(install_dir)));
}

TEST_F(Uninstall, WithoutAFolderTheCacheGoesFromTheRecordedFolderOrTheDefaultOne)
{
    std::u16string const elsewhere = u"\\Storage\\Parvela";
    std::filesystem::create_directories(device.host(elsewhere));
    ASSERT_TRUE(reg_set_string(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Parvela", u"InstallDir", elsewhere));
    leave_program_traces(elsewhere);
    write(std::u16string(install_dir) + u"\\cache", "default folder's");
    log_on();
    load();
    EXPECT_EQ(uninstall_init(nullptr, nullptr), 0);
    expect_traces_gone(elsewhere);
    EXPECT_EQ(read(std::u16string(install_dir) + u"\\cache"), "default folder's");
    EXPECT_EQ(log(), (std::vector<std::string> { "Dir is NULL", "stop_app_notification Quor.Parvela.message",
                         "stop_app_notification fun good", "stop_app_notification result=0" }));

    // No folder recorded: the default one; reading the missing value makes its key.
    HKEY key = nullptr;
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Quor Parvela"), ERROR_SUCCESS);
    EXPECT_EQ(uninstall_init(nullptr, nullptr), 0);
    EXPECT_FALSE(exists(std::u16string(install_dir) + u"\\cache"));
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Quor Parvela", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Uninstall, EachStepRunsWhateverTheOthersDid)
{
    // The shortcut cannot move back (the user removed it) and no notification is registered: the
    // values and the cache still go.
    write_language("PORTAL=KELMIR\nskin_ProgramName=X\n");
    ASSERT_TRUE(reg_set_dword(parvela_key, u"Unread", 3));
    ASSERT_TRUE(reg_set_dword(inbox_key, u"SMSNoSentMsg", 1));
    write(std::u16string(install_dir) + u"\\cache", "chats");
    log_on();
    load();
    EXPECT_EQ(uninstall_init(nullptr, install_dir), 0);
    DWORD value = 0;
    EXPECT_FALSE(reg_get_dword(parvela_key, u"Unread", value));
    EXPECT_FALSE(reg_get_dword(inbox_key, u"SMSNoSentMsg", value));
    EXPECT_FALSE(exists(std::u16string(install_dir) + u"\\cache"));
    EXPECT_EQ(log(), (std::vector<std::string> { "PORTAL is {KELMIR}", "static_capability_is_smartphone=PocketPC",
                         "isrc={\\Windows\\Start Menu\\Programs\\X.lnk} idst={\\Windows\\Start Menu\\Programs\\Parvela.lnk}",
                         "Move failed from {%programs%/X.lnk} to {%programs%/Parvela.lnk}",
                         "stop_app_notification Quor.Parvela.message", "stop_app_notification fun good", stop_lines_result() }));
}

} // namespace
