#include "install_record.h"

#include "package.h"

#include "../core/utf.h"

#include <device/control.h>
#include <device/registry.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace device::tool {
namespace {

std::u16string const k_apps_key = std::u16string(u"Software\\Apps\\") + k_app_name;
constexpr char16_t k_install_dir_value[] = u"InstallDir";

std::string utf8(std::u16string const& text) { return detail::to_utf8(text); }

class Key {
public:
    explicit Key(bool create)
    {
        m_open = (create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, k_apps_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &m_key, &m_disposition)
                         : RegOpenKeyExW(HKEY_LOCAL_MACHINE, k_apps_key.c_str(), 0, KEY_ALL_ACCESS, &m_key))
            == ERROR_SUCCESS;
    }
    ~Key()
    {
        if (m_open)
            RegCloseKey(m_key);
    }
    Key(Key const&) = delete;
    Key& operator=(Key const&) = delete;

    bool open() const { return m_open; }
    bool made() const { return m_disposition == REG_CREATED_NEW_KEY; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key { nullptr };
    DWORD m_disposition { 0 };
    bool m_open { false };
};

bool remove_entry(std::u16string const& device_path)
{
    std::error_code error;
    return std::filesystem::remove(device::host_path(device_path), error) && !error;
}

} // namespace

std::u16string setup_library_path() { return std::u16string(u"\\Windows\\AppMgr\\") + k_app_name + u".dll"; }
std::u16string record_path() { return std::u16string(u"\\Windows\\AppMgr\\") + k_app_name + u".dat"; }

// One line per entry: "folder ", "file " or "shortcut " and the device path in UTF-8; first
// "state unfinished" until the install is done.
bool write_record(InstallRecord const& record)
{
    std::string text = record.finished ? "" : "state unfinished\n";
    for (auto const& folder : record.folders)
        text += "folder " + utf8(folder) + "\n";
    for (auto const& file : record.files)
        text += "file " + utf8(file) + "\n";
    if (!record.shortcut.empty())
        text += "shortcut " + utf8(record.shortcut) + "\n";
    auto const path = device::host_path(record_path());
    auto const temporary = path + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    int saved = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        saved = written ? errno : saved;
        ::unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    return true;
}

bool record_exists()
{
    std::error_code ignored;
    return std::filesystem::exists(device::host_path(record_path()), ignored);
}

void remove_installer_files()
{
    std::error_code ignored;
    std::filesystem::remove(device::host_path(setup_library_path()), ignored);
    std::filesystem::remove(device::host_path(record_path()), ignored);
    std::filesystem::remove(device::host_path(record_path()) + ".new", ignored);
}

bool read_record(InstallRecord& out)
{
    std::ifstream in(device::host_path(record_path()), std::ios::binary);
    if (!in)
        return false;
    out = {};
    out.finished = true;
    std::string line;
    while (std::getline(in, line)) {
        auto blank = line.find(' ');
        if (blank == std::string::npos)
            return false;
        auto kind = line.substr(0, blank);
        auto path = detail::to_utf16(line.substr(blank + 1));
        if (kind == "state" && path == u"unfinished")
            out.finished = false;
        else if (kind == "folder")
            out.folders.push_back(path);
        else if (kind == "file")
            out.files.push_back(path);
        else if (kind == "shortcut")
            out.shortcut = path;
        else
            return false;
    }
    return true;
}

bool read_install_dir(std::u16string& out)
{
    Key key(false);
    if (!key.open())
        return false;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), k_install_dir_value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::u16string text(size / 2 + 1, u'\0');
    if (RegQueryValueExW(key.get(), k_install_dir_value, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size)
        != ERROR_SUCCESS)
        return false;
    out.assign(text.c_str());
    return !out.empty();
}

bool write_install_dir(std::u16string const& folder)
{
    bool made = false;
    {
        Key key(true);
        if (!key.open())
            return false;
        if (RegSetValueExW(key.get(), k_install_dir_value, 0, REG_SZ, reinterpret_cast<BYTE const*>(folder.c_str()),
                static_cast<DWORD>((folder.size() + 1) * 2))
            == ERROR_SUCCESS)
            return true;
        made = key.made();
    }
    // A key made for a value that could not be written goes again.
    if (made)
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, k_apps_key.c_str());
    return false;
}

bool delete_install_dir()
{
    bool empty = false;
    {
        Key key(false);
        if (!key.open() || RegDeleteValueW(key.get(), k_install_dir_value) != ERROR_SUCCESS)
            return false;
        WCHAR name[256];
        DWORD chars = 256;
        empty = RegEnumValueW(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
    }
    if (empty)
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, k_apps_key.c_str());
    return true;
}

std::size_t remove_recorded(InstallRecord const& record, std::u16string const& install_dir, bool report)
{
    std::size_t removed = 0;
    for (auto const& file : record.files)
        removed += remove_entry(file) ? 1 : 0;
    if (report)
        std::printf("removed %zu of %zu files from %s\n", removed, record.files.size(), utf8(install_dir).c_str());
    if (!record.shortcut.empty()) {
        bool gone = remove_entry(record.shortcut);
        if (report)
            std::printf(gone ? "removed the shortcut %s\n" : "the shortcut %s was gone already\n", utf8(record.shortcut).c_str());
    }
    // Children before parents; a folder still holding something is kept.
    for (auto it = record.folders.rbegin(); it != record.folders.rend(); ++it) {
        std::error_code error;
        auto host = device::host_path(*it);
        if (std::filesystem::is_empty(host, error) && !error)
            std::filesystem::remove(host, error);
        else if (report)
            std::printf("kept the folder %s: it is not empty\n", utf8(*it).c_str());
    }
    return removed;
}

} // namespace device::tool
