#include "mount_namespace.h"
#include "phone_snapshot.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/modules.h>
#include <device/notify.h>
#include <device/registry.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

constexpr char16_t install_dir[] = u"\\Program Files\\Quor\\Parvela";
constexpr char programs[] = "\\Windows\\Start Menu\\Programs";

class InstallVerbs : public test::DeviceTest {
protected:
    InstallVerbs()
    {
        // A copy of the build's install folder that a test may change; links stay links.
        fs::copy(PARVELA_INSTALL_DIR, package, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }

    int run(std::vector<std::string> const& args, std::string* out = nullptr) { return test::run_tool(device.root(), args, out); }
    int install(std::string* out = nullptr) { return run({ "install", "--from", package }, out); }

    void set_dword(HKEY root, char16_t const* sub_key, char16_t const* name, DWORD value)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(root, sub_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<BYTE const*>(&value), sizeof value);
        RegCloseKey(key);
    }

    // What a run of the program leaves: the new-SMS notification, the unread total, the store
    // setting, the cleared bit of the SMS notification options and the cache.
    void run_program()
    {
        HMODULE aygshell = LoadLibraryW(u"aygshell.dll");
        auto notify = reinterpret_cast<RegistryNotifyAppProc>(GetProcAddressW(aygshell, u"RegistryNotifyApp"));
        NOTIFICATIONCONDITION condition { REG_CT_NOT_EQUAL, 0xFFFFFFFF, {} };
        ASSERT_EQ(notify(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread", u"Count", u"Quor.Parvela.message",
                      u"\"\\Program Files\\Quor\\Parvela\\Parvela.exe\" message", nullptr, nullptr, 0, RNAF_NONAMEONCMDLINE,
                      &condition),
            S_OK);
        FreeLibrary(aygshell);
        set_dword(HKEY_CURRENT_USER, u"Software\\Quor\\Parvela", u"Unread", 2);
        set_dword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Inbox\\Settings", u"SMSNoSentMsg", 1);
        set_dword(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}", u"Options", 0);
        std::ofstream(device.host(std::u16string(install_dir) + u"\\cache"), std::ios::binary) << std::string("\x01\0\0\0", 4);
    }

    std::string read(std::u16string const& path) const
    {
        std::ifstream in(device.host(path), std::ios::binary);
        if (!in)
            return "<missing>";
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool exists(std::u16string const& path) const
    {
        std::error_code ignored;
        return fs::exists(fs::symlink_status(device.host(path), ignored));
    }

    std::string package = device.root() + "/package";
};

std::string const installed_lines = "setup library \\Windows\\AppMgr\\Quor Parvela.dll\n"
                                    "Install_Init returned 0\n";

TEST_F(InstallVerbs, InstallsAsThePhonesInstallerAndUninstallLeavesOnlyWhatTheProgramKeeps)
{
    set_dword(HKEY_CURRENT_USER, u"Software\\Quor", u"Log", 1);
    auto const before = test::phone_snapshot(device.root());

    std::string out;
    ASSERT_EQ(install(&out), 0);
    EXPECT_EQ(out.substr(0, installed_lines.size()), installed_lines);
    EXPECT_NE(out.find("\nInstallDir \\Program Files\\Quor\\Parvela\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nshortcut \\Windows\\Start Menu\\Programs\\Parvela.lnk\nInstall_Exit returned 0\n"), std::string::npos) << out;
    EXPECT_EQ(read(u"\\Windows\\Start Menu\\Programs\\Parvela.lnk"), "41#\"\\Program Files\\Quor\\Parvela\\Parvela.exe\"");
    std::ifstream names(package + "/smiles/names.txt", std::ios::binary);
    EXPECT_EQ(read(std::u16string(install_dir) + u"\\smiles\\names.txt"),
        std::string((std::istreambuf_iterator<char>(names)), std::istreambuf_iterator<char>()));
    EXPECT_FALSE(exists(std::u16string(install_dir) + u"\\Parvela.lnk"));
    EXPECT_FALSE(exists(std::u16string(install_dir) + u"\\ParvelaSetup.dll"));
    ASSERT_EQ(run({ "reg", "get", "HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Parvela", "InstallDir" }, &out), 0);
    EXPECT_EQ(out, "\\Program Files\\Quor\\Parvela\n") << "printed as stored";

    run_program();
    ASSERT_EQ(run({ "uninstall" }, &out), 0);
    EXPECT_EQ(out.substr(0, out.find('\n')), "Uninstall_Init returned 0");
    EXPECT_NE(out.find("\nremoved the shortcut \\Windows\\Start Menu\\Programs\\Parvela.lnk\nremoved InstallDir\nUninstall_Exit returned 0\n"),
        std::string::npos)
        << out;

    // What stays: the installer's log and the keys that were made on the way; the program's
    // notification options keep the bit it cleared.
    EXPECT_EQ(test::snapshot_changes(before, test::phone_snapshot(device.root())),
        (std::set<std::string> {
            "file Temp/installer.exe.txt " + std::to_string(fs::file_size(device.host(u"\\Temp\\installer.exe.txt"))),
            "key HKEY_CURRENT_USER\\ControlPanel",
            "key HKEY_CURRENT_USER\\ControlPanel\\Notifications",
            "key HKEY_CURRENT_USER\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}",
            "value HKEY_CURRENT_USER\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}\\Options 4:00000000",
            "key HKEY_CURRENT_USER\\Software\\Quor\\Parvela",
            // Made by the installer first, so spelled as it spells it.
            "key HKEY_LOCAL_MACHINE\\Software",
            "key HKEY_LOCAL_MACHINE\\Software\\Apps",
            "key HKEY_LOCAL_MACHINE\\Software\\Microsoft",
            "key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Inbox",
            "key HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Inbox\\Settings",
        }));
}

TEST_F(InstallVerbs, APortalEditionRenamesItsShortcutAndTheUninstallPutsItBackBeforeRemovingIt)
{
    struct Platform {
        char const* type;
        std::u16string folder;
    };
    std::ofstream(package + "/chinese.lng", std::ios::binary) << "PORTAL=KELMIR\r\nskin_ProgramName=X\r\n";
    for (auto const& platform : { Platform { "PocketPC", u"\\Windows\\Start Menu\\Programs" }, Platform { "SmartPhone", u"\\Windows\\Start Menu" } }) {
        SCOPED_TRACE(platform.type);
        device::set_config("platform", platform.type);
        std::string out;
        ASSERT_EQ(install(&out), 0);
        EXPECT_FALSE(exists(platform.folder + u"\\Parvela.lnk"));
        EXPECT_EQ(read(platform.folder + u"\\X.lnk"), "41#\"\\Program Files\\Quor\\Parvela\\Parvela.exe\"");
        EXPECT_EQ(read(std::u16string(install_dir) + u"\\chinese.lng"), "PORTAL=KELMIR\r\nskin_ProgramName=X\r\n");

        run_program();
        ASSERT_EQ(run({ "uninstall" }, &out), 0);
        std::string folder(platform.folder.begin(), platform.folder.end());
        EXPECT_NE(out.find("\nremoved the shortcut " + folder + "\\Parvela.lnk\n"), std::string::npos) << out;
        EXPECT_FALSE(exists(platform.folder + u"\\X.lnk"));
        EXPECT_FALSE(exists(platform.folder + u"\\Parvela.lnk"));
        EXPECT_FALSE(exists(std::u16string(install_dir) + u"\\cache"));
        EXPECT_FALSE(exists(install_dir));
        EXPECT_EQ(run({ "reg", "get", "HKEY_CURRENT_USER\\Software\\Quor\\Parvela", "Unread" }), 1);
        EXPECT_EQ(run({ "reg", "get", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings", "SMSNoSentMsg" }), 1);
        HMODULE aygshell = LoadLibraryW(u"aygshell.dll");
        auto stop = reinterpret_cast<RegistryStopNotificationProc>(GetProcAddressW(aygshell, u"RegistryStopNotification"));
        EXPECT_EQ(stop(u"Quor.Parvela.message"), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
        FreeLibrary(aygshell);
    }
}

TEST_F(InstallVerbs, AnotherFolderIsRecordedAndTheShortcutPointsThere)
{
    std::string out;
    ASSERT_EQ(run({ "install", "--from", package, "--to", "/Storage Card/Apps/Parvela/" }, &out), 0);
    EXPECT_NE(out.find("\nInstallDir \\Storage Card\\Apps\\Parvela\n"), std::string::npos) << out;
    EXPECT_EQ(read(u"\\Windows\\Start Menu\\Programs\\Parvela.lnk"), "40#\"\\Storage Card\\Apps\\Parvela\\Parvela.exe\"");
    EXPECT_TRUE(exists(u"\\Storage Card\\Apps\\Parvela\\smiles\\names.txt"));
    ASSERT_EQ(run({ "uninstall" }, &out), 0);
    EXPECT_FALSE(exists(u"\\Storage Card"));

    // What the user put into the program's folder stays, and so does the folder.
    ASSERT_EQ(install(), 0);
    std::ofstream(device.host(std::u16string(install_dir) + u"\\notes.txt")) << "mine";
    ASSERT_EQ(run({ "uninstall" }, &out), 0);
    EXPECT_NE(out.find("\nkept the folder \\Program Files\\Quor\\Parvela: it is not empty\n"), std::string::npos) << out;
    EXPECT_EQ(read(std::u16string(install_dir) + u"\\notes.txt"), "mine");
    EXPECT_FALSE(exists(std::u16string(install_dir) + u"\\smiles"));
}

TEST_F(InstallVerbs, AMissingOrBrokenInstallFolderFailsAndPutsNothingOnThePhone)
{
    auto const before = test::phone_snapshot(device.root());
    EXPECT_EQ(run({ "install", "--from", device.root() + "/nowhere" }), 1);
    struct Breakage {
        char const* what;
        void (*apply)(std::string const& folder);
    };
    for (auto breakage : {
             Breakage { "no setup library", [](std::string const& folder) { fs::remove(folder + "/ParvelaSetup.dll"); } },
             Breakage { "a setup library that is no library",
                 [](std::string const& folder) {
                     fs::remove(folder + "/ParvelaSetup.dll");
                     std::ofstream(folder + "/ParvelaSetup.dll") << "not a library";
                 } },
             Breakage { "no shortcut", [](std::string const& folder) { fs::remove(folder + "/Parvela.lnk"); } },
             Breakage { "a shortcut of the wrong count",
                 [](std::string const& folder) { std::ofstream(folder + "/Parvela.lnk") << "40#\"\\Program Files\\Quor\\Parvela\\Parvela.exe\""; } },
             Breakage { "a shortcut without a count", [](std::string const& folder) { std::ofstream(folder + "/Parvela.lnk") << "Parvela.exe"; } },
         }) {
        SCOPED_TRACE(breakage.what);
        auto broken = device.root() + "/broken";
        fs::remove_all(broken);
        fs::copy(package, broken, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        breakage.apply(broken);
        std::string out;
        EXPECT_EQ(run({ "install", "--from", broken }, &out), 1);
        fs::remove_all(broken);
        EXPECT_EQ(test::snapshot_changes(before, test::phone_snapshot(device.root())), std::set<std::string> {});
    }
    EXPECT_EQ(run({ "install" }), 2);
    EXPECT_EQ(run({ "install", "--from", package, "--to", "relative" }), 2);
}

TEST_F(InstallVerbs, InstallingTwiceAndRemovingWhatIsNotInstalledFail)
{
    EXPECT_EQ(run({ "uninstall" }), 1);
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(install(), 1);
    EXPECT_EQ(run({ "uninstall" }), 0);
    EXPECT_EQ(run({ "uninstall" }), 1);
    EXPECT_EQ(install(), 0);
}

// An install killed as it goes, after each of the lines it prints (a line a step): whatever it
// left, `uninstall` takes it all away, and so does the next `install` before it installs.
TEST_F(InstallVerbs, AnInstallKilledAtAnyStepLeavesAPhoneThatUninstallOrInstallMakesClean)
{
    set_dword(HKEY_CURRENT_USER, u"Software\\Quor", u"Log", 0); // the key the setup library reads
    auto const before = test::phone_snapshot(device.root());
    // Besides the installer's log, which grows with every run, and the keys above the installer's
    // own, which stay (see the first test).
    auto changes = [&] {
        auto changed = test::snapshot_changes(before, test::phone_snapshot(device.root()));
        for (auto it = changed.begin(); it != changed.end();)
            it = it->rfind("file Temp/installer.exe.txt ", 0) == 0 || it->rfind("key HKEY_LOCAL_MACHINE\\Software", 0) == 0
                ? changed.erase(it)
                : std::next(it);
        return changed;
    };
    int unfinished = 0;
    for (int lines = 0; lines <= 5; ++lines) {
        for (bool by_install : { false, true }) {
            SCOPED_TRACE("killed after " + std::to_string(lines) + " lines, then " + (by_install ? "install" : "uninstall"));
            {
                test::ToolProcess installing(device.root(), { "install", "--from", package });
                ASSERT_TRUE(installing.started());
                std::string line;
                for (int i = 0; i < lines && installing.read_line(line); ++i) {
                }
                installing.kill();
            }
            if (by_install) {
                std::string out;
                ASSERT_EQ(install(&out), 0) << out;
                EXPECT_TRUE(exists(std::u16string(install_dir) + u"\\smiles\\names.txt"));
            }
            std::string out;
            int code = run({ "uninstall" }, &out);
            unfinished += out.find("removed what an unfinished installation left") != std::string::npos;
            // Killed before its record, an install has left nothing to remove.
            EXPECT_TRUE(code == 0 || (!by_install && out.empty())) << code << " " << out;
            EXPECT_EQ(changes(), std::set<std::string> {});
            EXPECT_EQ(run({ "uninstall" }), 1) << "nothing is left to remove";
        }
    }
    EXPECT_GT(unfinished, 0) << "some kill came in the middle of the copy";
}

// The phone on a small tmpfs of its own (in a mount namespace), filled to leave 0 to 400 KiB:
// an install either succeeds or says the storage is full and takes back what it put there;
// once there is room, uninstall, or install and uninstall, leave the phone as it was.
TEST_F(InstallVerbs, AnInstallOnAFullPhoneSaysSoAndLeavesItRecoverable)
{
    std::string const list = "(cd \"$DEVICE_ROOT/fs\" && find . \\( -type f -printf 'f %p %s\\n' \\) -o \\( ! -type f "
                             "-printf '%y %p\\n' \\) | grep -v installer.exe.txt | sort); "
                             "\"$tool\" reg get 'HKEY_LOCAL_MACHINE\\Software\\Apps\\Quor Parvela' InstallDir 2>/dev/null; "
                             "echo \"installdir $?\"";
    for (int free_kib = 0; free_kib <= 400; free_kib += 40) {
        for (bool reinstall : { false, true }) {
            SCOPED_TRACE(std::to_string(free_kib) + " KiB free, then " + (reinstall ? "install and uninstall" : "uninstall"));
            // An install that succeeded is removed; one that failed must leave a phone that the
            // next install takes.
            std::string const recover = std::string("if [ $code = 0 ]; then \"$tool\" uninstall >/dev/null; fi") + (reinstall
                ? " && \"$tool\" install --from \"$1\" >/dev/null && \"$tool\" uninstall >/dev/null"
                : "");
            auto result = test::in_mount_namespace(device.root(),
                "full=\"$DEVICE_ROOT/full\"; mkdir -p \"$full\" && mount -t tmpfs -o size=4m tmpfs \"$full\" || exit 99; "
                "cp -a \"$DEVICE_ROOT/fs\" \"$DEVICE_ROOT/system\" \"$full/\" && export DEVICE_ROOT=\"$full\" || exit 98; "
                    + list + "; echo ===; dd if=/dev/zero of=\"$full/filler\" bs=4k 2>/dev/null; truncate -s -" + std::to_string(free_kib)
                    + "K \"$full/filler\"; \"$tool\" install --from \"$1\" >/dev/null; code=$?; echo \"install $code\"; "
                      "rm \"$full/filler\"; "
                    + recover + "; echo \"recovered $?\"; echo ===; " + list,
                { package });
            if (result.code == 99)
                GTEST_SKIP() << "no tmpfs mount here";
            auto first = result.out.find("===\n");
            auto second = result.out.rfind("===\n");
            ASSERT_NE(first, second) << result.out << result.err;
            auto const before = result.out.substr(0, first);
            auto const outcome = result.out.substr(first + 4, second - first - 4);
            EXPECT_NE(before.find("installdir 1\n"), std::string::npos) << before;
            EXPECT_EQ(result.out.substr(second + 4), before) << outcome;
            if (outcome.rfind("install 1\n", 0) == 0)
                EXPECT_NE(result.err.find("device: the phone's storage is full ("), std::string::npos) << result.err;
            else
                EXPECT_EQ(outcome.rfind("install 0\n", 0), 0u) << outcome;
            EXPECT_NE(outcome.find("recovered 0\n"), std::string::npos) << outcome << result.err;
        }
    }
}

} // namespace
