#include <foundation/path/file_ops.h>

#include <foundation/log/log.h>
#include <foundation/path/file_info.h>
#include <foundation/path/path_macros.h>
#include <foundation/path/path_text.h>
#include <foundation/registry/registry.h>

#include <device/files.h>
#include <device/process.h>

namespace {

struct VolumeSpace {
    std::uint64_t free_to_caller { 0 };
    std::uint64_t total { 0 };
};

// The space of the volume that holds the path; zeros when the device cannot tell.
VolumeSpace volume_space(std::u16string const& path)
{
    ULARGE_INTEGER free_to_caller {};
    ULARGE_INTEGER total {};
    ULARGE_INTEGER total_free {};
    if (!GetDiskFreeSpaceExW(expand_path(path).c_str(), &free_to_caller, &total, &total_free))
        return {};
    return { free_to_caller.QuadPart, total.QuadPart };
}

}

bool remove_file(std::u16string const& path)
{
    return DeleteFileW(expand_path(path).c_str()) != FALSE;
}

std::uint64_t free_disk_space(std::u16string const& path)
{
    return volume_space(path).free_to_caller;
}

std::uint64_t total_disk_space(std::u16string const& path)
{
    return volume_space(path).total;
}

void create_directories(std::u16string const& path)
{
    create_directory_tree(expand_path(path));
}

void create_directory_tree(std::u16string const& path)
{
    if (path.empty())
        return;
    // Parents first, whatever their outcome; a level that exists already logs result=false.
    create_directory_tree(parent_directory(path));
    auto folder = strip_trailing_separator(path);
    bool created = CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
    get_log() << u"CreateDirectoryW {" << folder << u"} result=" << created << "\n";
}

bool find_install_dir(std::u16string const& app_key, std::u16string const& file_name, std::u16string& out)
{
    std::u16string folder;
    if (!reg_get_string(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\" + app_key, u"InstallDir", folder) || folder.empty())
        return false;
    out = folder + u'\\' + file_name;
    return FileInfo(out).exists();
}

bool execute_file(std::u16string const& file, std::u16string const& parameters)
{
    // A web address goes to the shell as it is: expanding it would turn its slashes around.
    bool const web_address = file.find(u"://") != std::u16string::npos;
    auto expanded = web_address ? file : expand_path(file);
    get_log() << u"execute_file(" << expanded << u"} {" << parameters << u")\n";

    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof(info);
    info.lpVerb = u"open";
    info.lpFile = expanded.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteEx(&info) != FALSE;
}
