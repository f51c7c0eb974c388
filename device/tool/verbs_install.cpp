// `device install --from BUILD_FOLDER [--to DEVICE_FOLDER]`: installs the build's install folder
// as the phone's installer does. The setup library is kept in \Windows\AppMgr for the removal
// and called before (Install_Init) and after (Install_Exit) the files, InstallDir and the
// shortcut are put in place. One line a step; a missing or broken install folder fails before
// anything is put on the phone.
#include "install_record.h"
#include "installer.h"
#include "package.h"
#include "phone_checks.h"
#include "setup_library.h"
#include "verb.h"

#include "../core/utf.h"

#include <device/control.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace device::tool {
namespace {

namespace fs = std::filesystem;

std::string utf8(std::u16string const& text) { return detail::to_utf8(text); }

// A link stays a link (the installed Parvela.exe is a link to the built program). Never over
// something there: the plan has made sure nothing is.
std::error_code copy_entry(fs::path const& from, std::u16string const& to)
{
    std::error_code error;
    auto target = device::host_path(to);
    if (fs::is_symlink(from, error))
        fs::create_symlink(fs::read_symlink(from, error), target, error);
    else
        fs::copy_file(from, target, error);
    if (!error)
        device::record_host_creation(target);
    return error;
}

bool exists(std::u16string const& device_path)
{
    std::error_code ignored;
    return fs::exists(fs::symlink_status(device::host_path(device_path), ignored));
}

// What the install will put where, before anything is put there: the folders it must make (parents
// first), the install folder's files below `from` in name order, each with its source.
struct Plan {
    InstallRecord record;
    std::vector<fs::path> sources; // of record.files, in the same order
};

// Notes the missing folders of the chain down to `folder`.
void plan_folder_chain(std::u16string const& folder, Plan& plan)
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
        if (!fs::is_directory(device::host_path(path), error))
            plan.record.folders.push_back(path);
    }
}

bool plan_folder(fs::path const& from, std::u16string const& to, bool top, Plan& plan)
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
            std::error_code ignored;
            if (!fs::is_directory(device::host_path(device_path), ignored))
                plan.record.folders.push_back(device_path);
            if (!plan_folder(entry, device_path, false, plan))
                return false;
        } else {
            plan.record.files.push_back(device_path);
            plan.sources.push_back(entry);
        }
    }
    return true;
}

// Makes the planned folders and copies the planned files; the reason when one fails.
std::string put_in_place(Plan const& plan)
{
    for (auto const& folder : plan.record.folders) {
        std::error_code error;
        if (!fs::create_directory(device::host_path(folder), error) || error)
            return "cannot make the folder " + utf8(folder) + ": " + error.message();
        device::record_host_creation(device::host_path(folder));
    }
    for (std::size_t i = 0; i < plan.sources.size(); ++i) {
        if (auto error = copy_entry(plan.sources[i], plan.record.files[i]))
            return "cannot copy " + plan.sources[i].string() + " to " + utf8(plan.record.files[i]) + ": " + error.message();
    }
    return {};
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

// A failed step, said with the phone's storage when that is what ran out.
int fail(std::string const& message)
{
    auto full = storage_full();
    return failure(full.empty() ? message : full + ": " + message);
}

// Takes back what a failed install put on the phone: everything its record lists, the setup
// library and the record.
void undo(InstallRecord const& record)
{
    remove_recorded(record, k_default_install_dir, false);
    remove_installer_files();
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
        return failure(error);
    // An install that stopped part way (killed, or the disk full) goes first: one that recorded
    // InstallDir as a whole installation, with the setup library's removal.
    InstallRecord earlier;
    bool unfinished = read_record(earlier) && !earlier.finished;
    std::u16string installed;
    if (read_install_dir(installed)) {
        if (!unfinished)
            return failure("Quor Parvela is installed already in " + utf8(installed) + "; run device uninstall first");
        std::printf("removing an unfinished installation:\n");
        if (int code = uninstall_package())
            return code;
    }
    if (record_exists() && !remove_unfinished(true))
        return failure("the installer's record " + utf8(record_path()) + " is broken");

    Plan plan;
    plan_folder_chain(install_dir, plan);
    if (!plan_folder(package.folder, install_dir, true, plan))
        return failure("cannot read " + package.folder);
    for (auto const& file : plan.record.files) {
        if (exists(file))
            return failure("cannot install: " + utf8(file) + " is on the phone already");
    }
    auto shortcut = shortcut_folder() + u"\\" + detail::to_utf16(k_shortcut_file);
    WORD failed_shortcuts = 0;
    if (exists(shortcut))
        ++failed_shortcuts;
    else
        plan.record.shortcut = shortcut;
    if (!write_record(plan.record)) {
        auto reason = std::string(std::strerror(errno));
        remove_installer_files();
        return fail("cannot write the installer's record " + utf8(record_path()) + ": " + reason);
    }
    auto const& record = plan.record;

    if (auto copied = copy_entry(package.setup_library, setup_library_path())) {
        undo(record);
        return fail("cannot copy the setup library to " + utf8(setup_library_path()) + ": " + copied.message());
    }
    SetupLibrary library(setup_library_path());
    if (!library.usable()) {
        undo(record);
        return fail(library.error());
    }
    std::printf("setup library %s\n", utf8(setup_library_path()).c_str());

    int result = library.install_init(nullptr, TRUE, FALSE, install_dir.c_str());
    std::printf("Install_Init returned %d\n", result);
    if (result != SETUP_CONTINUE) {
        undo(record);
        return failure("the setup library cancelled the installation");
    }
    if (auto problem = put_in_place(plan); !problem.empty()) {
        undo(record);
        return fail(problem);
    }
    std::printf("copied %zu files to %s\n", record.files.size(), utf8(install_dir).c_str());
    if (!record.shortcut.empty()) {
        std::ofstream out(device::host_path(shortcut), std::ios::binary);
        if (!(out << shortcut_text(install_dir + u"\\" + package.program) << std::flush)) {
            undo(record);
            return fail("cannot write the shortcut " + utf8(shortcut));
        }
    }
    if (!write_install_dir(install_dir)) {
        undo(record);
        return fail("cannot record InstallDir");
    }
    std::printf("InstallDir %s\n", utf8(install_dir).c_str());
    if (record.shortcut.empty())
        std::printf("the shortcut %s exists already; it is left as it is\n", utf8(shortcut).c_str());
    else
        std::printf("shortcut %s\n", utf8(shortcut).c_str());

    result = library.install_exit(nullptr, install_dir.c_str(), 0, 0, 0, 0, failed_shortcuts);
    std::printf("Install_Exit returned %d\n", result);
    if (result != SETUP_CONTINUE) {
        std::printf("the setup library asked to take the installation back\n");
        uninstall_package();
        return 1;
    }
    plan.record.finished = true;
    if (!write_record(plan.record))
        std::fprintf(stderr, "device: warning: installed, but the record is not marked finished: %s\n", std::strerror(errno));
    return 0;
}

Verb const g_install("install", "--from BUILD_FOLDER [--to DEVICE_FOLDER]   installs the program, as \\Windows\\installer.exe",
    install);

} // namespace
} // namespace device::tool
