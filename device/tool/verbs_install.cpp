// `device install --from BUILD_FOLDER [--to DEVICE_FOLDER]`: installs the build's install folder
// as the phone's installer does. The setup library is kept in \Windows\AppMgr for the removal
// and called before (Install_Init) and after (Install_Exit) the files, InstallDir and the
// shortcut are put in place. One line a step; a missing or broken install folder fails before
// anything is put on the phone.
#include "install_record.h"
#include "installer.h"
#include "package.h"
#include "setup_library.h"
#include "verb.h"

#include "../core/utf.h"

#include <device/control.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace device::tool {
namespace {

namespace fs = std::filesystem;

std::string utf8(std::u16string const& text) { return detail::to_utf8(text); }

// A link stays a link (the installed Parvela.exe is a link to the built program).
bool copy_entry(fs::path const& from, std::u16string const& to)
{
    std::error_code error;
    auto target = device::host_path(to);
    if (fs::is_symlink(from, error))
        fs::create_symlink(fs::read_symlink(from, error), target, error);
    else
        fs::copy_file(from, target, error);
    return !error;
}

// Makes the folder and every missing one above it, noting those it made.
bool make_folders(std::u16string const& folder, InstallRecord& record)
{
    std::u16string path;
    std::size_t start = 1;
    while (start <= folder.size()) {
        auto end = folder.find(u'\\', start);
        if (end == std::u16string::npos)
            end = folder.size();
        path += u"\\" + folder.substr(start, end - start);
        start = end + 1;
        std::error_code error;
        auto host = device::host_path(path);
        if (fs::is_directory(host, error))
            continue;
        if (!fs::create_directory(host, error) || error)
            return false;
        record.folders.push_back(path);
    }
    return true;
}

// The install folder's files below `from`, in name order, into the device folder `to`.
bool copy_folder(fs::path const& from, std::u16string const& to, bool top, InstallRecord& record)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(from, error))
        entries.push_back(entry.path());
    if (error)
        return false;
    std::sort(entries.begin(), entries.end());
    for (auto const& entry : entries) {
        auto name = entry.filename().string();
        // The installer keeps these elsewhere.
        if (top && (name == k_setup_library_file || name == k_shortcut_file))
            continue;
        auto device_path = to + u"\\" + detail::to_utf16(name);
        if (fs::is_directory(entry, error) && !fs::is_symlink(entry, error)) {
            if (!fs::create_directory(device::host_path(device_path), error) || error)
                return false;
            record.folders.push_back(device_path);
            if (!copy_folder(entry, device_path, false, record))
                return false;
        } else {
            if (!copy_entry(entry, device_path))
                return false;
            record.files.push_back(device_path);
        }
    }
    return true;
}

// A device folder: absolute, with backslashes and no trailing separator.
std::u16string device_folder(std::string const& text)
{
    auto folder = detail::to_utf16(text);
    std::replace(folder.begin(), folder.end(), u'/', u'\\');
    while (folder.size() > 1 && folder.back() == u'\\')
        folder.pop_back();
    return folder;
}

int fail(std::string const& message)
{
    std::fprintf(stderr, "device: %s\n", message.c_str());
    return 1;
}

// Takes back what a failed install put on the phone.
void undo(InstallRecord const& record, std::u16string const& install_dir)
{
    remove_recorded(record, install_dir, false);
    std::error_code ignored;
    fs::remove(device::host_path(setup_library_path()), ignored);
}

int install(Args const& args)
{
    std::string from;
    std::string to = utf8(k_default_install_dir);
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size() || (args[i] != "--from" && args[i] != "--to"))
            return usage_error("install takes --from BUILD_FOLDER [--to DEVICE_FOLDER]");
        (args[i] == "--from" ? from : to) = args[i + 1];
    }
    if (from.empty())
        return usage_error("install takes --from BUILD_FOLDER [--to DEVICE_FOLDER]");
    auto const install_dir = device_folder(to);
    if (install_dir.size() < 2 || install_dir[0] != u'\\')
        return usage_error("--to takes an absolute device folder, such as \\Program Files\\Quor\\Parvela");
    if (device::root().empty())
        return usage_error("no device root: set DEVICE_ROOT");
    become_installer();

    Package package;
    std::string error;
    if (!read_package(from, package, error))
        return fail(error);
    std::u16string installed;
    if (read_install_dir(installed))
        return fail("Quor Parvela is installed already in " + utf8(installed) + "; run device uninstall first");

    InstallRecord record;
    // Not installed: a setup library left there belongs to no installation.
    std::error_code stale;
    fs::remove(device::host_path(setup_library_path()), stale);
    if (!copy_entry(package.setup_library, setup_library_path()))
        return fail("cannot copy the setup library to " + utf8(setup_library_path()));
    SetupLibrary library(setup_library_path());
    if (!library.usable()) {
        undo(record, install_dir);
        return fail(library.error());
    }
    std::printf("setup library %s\n", utf8(setup_library_path()).c_str());

    int result = library.install_init(nullptr, TRUE, FALSE, install_dir.c_str());
    std::printf("Install_Init returned %d\n", result);
    if (result != SETUP_CONTINUE) {
        undo(record, install_dir);
        return fail("the setup library cancelled the installation");
    }
    if (!make_folders(install_dir, record) || !copy_folder(package.folder, install_dir, true, record)) {
        undo(record, install_dir);
        return fail("cannot copy " + package.folder + " to " + utf8(install_dir));
    }
    std::printf("copied %zu files to %s\n", record.files.size(), utf8(install_dir).c_str());
    if (!write_install_dir(install_dir)) {
        undo(record, install_dir);
        return fail("cannot record InstallDir");
    }
    std::printf("InstallDir %s\n", utf8(install_dir).c_str());

    WORD failed_shortcuts = 0;
    auto shortcut = shortcut_folder() + u"\\" + detail::to_utf16(k_shortcut_file);
    auto shortcut_host = device::host_path(shortcut);
    std::error_code exists_error;
    if (fs::exists(fs::symlink_status(shortcut_host, exists_error))) {
        ++failed_shortcuts;
        std::printf("the shortcut %s exists already; it is left as it is\n", utf8(shortcut).c_str());
    } else {
        std::ofstream(shortcut_host, std::ios::binary) << shortcut_text(install_dir + u"\\" + package.program);
        record.shortcut = shortcut;
        std::printf("shortcut %s\n", utf8(shortcut).c_str());
    }
    if (!write_record(record)) {
        undo(record, install_dir);
        delete_install_dir();
        return fail("cannot write the installer's record " + utf8(record_path()));
    }

    result = library.install_exit(nullptr, install_dir.c_str(), 0, 0, 0, 0, failed_shortcuts);
    std::printf("Install_Exit returned %d\n", result);
    if (result != SETUP_CONTINUE) {
        std::printf("the setup library asked to take the installation back\n");
        uninstall_package();
        return 1;
    }
    return 0;
}

Verb const g_install("install", "--from BUILD_FOLDER [--to DEVICE_FOLDER]   installs the program, as \\Windows\\installer.exe",
    install);

} // namespace
} // namespace device::tool
