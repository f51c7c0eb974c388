// The setup library's exports: the four entry points the phone's installer calls, and their
// ordinals. Each entry point returns 0 whatever happens inside, so the installer never stops
// because of this library.
#include "install_dir.h"
#include "portal_shortcut.h"

#include <foundation/log/log.h>
#include <foundation/path/file_ops.h>
#include <foundation/path/path_text.h>
#include <foundation/platform/app_notification.h>
#include <foundation/platform/flavour.h>
#include <foundation/registry/registry.h>

#include <device/modules.h>
#include <device/setup_entry.h>

namespace {

constexpr char16_t product_name[] = u"Parvela";
constexpr char16_t program_name_key[] = u"skin_ProgramName";

// Runs one entry point's work in the setup library's flavour of the foundation, chosen before the
// first registry read. Nothing the work throws reaches the installer. The log is closed again at
// the end: nothing but the library's constants lasts between calls, and an open log file must not
// outlive the platform services that the library's unloading takes down.
template<typename Work>
int run_entry_point(Work work)
{
    set_foundation_flavour(Flavour::SetupLibrary);
    try {
        work();
    } catch (...) {
    }
    release_log();
    return SETUP_CONTINUE;
}

// Removes what the program leaves on the phone that the installer does not know of: the names are
// those the program uses for its notification, its unread total, the store setting it writes at
// start and its cache file. Each step runs whatever the others did.
void remove_program_traces(char16_t const* install_folder)
{
    rename_portal_shortcut(install_folder, product_name, program_name_key, false);
    stop_app_notification(u"Quor.Parvela.message");
    reg_delete_value(u"HKEY_CURRENT_USER\\Software\\Quor\\Parvela", u"Unread");
    reg_delete_value(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings", u"SMSNoSentMsg");
    remove_file(join_path(get_install_dir(install_folder), u"cache"));
}

} // namespace

extern "C" {

[[gnu::visibility("default")]] int Install_Init(HWND, BOOL, BOOL, LPCWSTR)
{
    return run_entry_point([] { });
}

[[gnu::visibility("default")]] int Install_Exit(HWND, LPCWSTR install_dir, WORD, WORD, WORD, WORD, WORD)
{
    return run_entry_point([=] { rename_portal_shortcut(install_dir, product_name, program_name_key, true); });
}

[[gnu::visibility("default")]] int Uninstall_Init(HWND, LPCWSTR install_dir)
{
    return run_entry_point([=] { remove_program_traces(install_dir); });
}

[[gnu::visibility("default")]] int Uninstall_Exit(HWND)
{
    return run_entry_point([] { });
}

[[gnu::visibility("default")]] extern EXPORT_ORDINAL const ExportOrdinals[];
EXPORT_ORDINAL const ExportOrdinals[] = {
    { SETUP_ORDINAL_INSTALL_EXIT, "Install_Exit" },
    { SETUP_ORDINAL_INSTALL_INIT, "Install_Init" },
    { SETUP_ORDINAL_UNINSTALL_EXIT, "Uninstall_Exit" },
    { SETUP_ORDINAL_UNINSTALL_INIT, "Uninstall_Init" },
    { 0, nullptr },
};

} // extern "C"
