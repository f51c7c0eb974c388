// The window directory: system/run/windows/<handle> per window, system/run/procs/<token>.lock held
// for life by each process that has windows (a dead process's lock is free, its windows vanish),
// and the handle counter shared by every process of the root.
#include "directory.h"
#include "remote.h"

#include "../core/state.h"
#include "../core/utf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <mutex>
#include <sstream>

namespace device::detail {
namespace {

constexpr std::uintptr_t k_block = 64;            // handles a process takes from the counter at once
constexpr std::uintptr_t k_first_handle = 0x10000; // far from small integers and -1
constexpr std::size_t k_max_entry = 16384;

struct Registration {
    std::string root;
    std::uint64_t token = 0;
    int lock_fd = -1;
    std::uintptr_t next = 0;
    std::uintptr_t end = 0;
};

std::mutex g_lock;
Registration g_registration;
std::map<std::uintptr_t, DirectoryEntry> g_owners; // remote_owner's, for g_registration.root

std::string run_dir() { return system_dir() + "/run"; }
std::string windows_dir() { return run_dir() + "/windows"; }
std::string procs_dir() { return run_dir() + "/procs"; }
std::string lock_path(std::uint64_t token) { return procs_dir() + "/" + std::to_string(token) + ".lock"; }
std::string entry_path(std::uintptr_t handle) { return windows_dir() + "/" + std::to_string(handle); }
// A top-level window's place in the Z order: the stamp it got when it last came to the front.
std::string z_dir() { return run_dir() + "/z"; }
std::string z_path(std::uintptr_t handle) { return z_dir() + "/" + std::to_string(handle); }

std::uint64_t read_z(std::uintptr_t handle)
{
    int fd = ::open(z_path(handle).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[32] = {};
    ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return got > 0 ? std::strtoull(text, nullptr, 10) : 0;
}

void make_dirs()
{
    ::mkdir(run_dir().c_str(), 0755);
    ::mkdir(windows_dir().c_str(), 0755);
    ::mkdir(procs_dir().c_str(), 0755);
    ::mkdir(z_dir().c_str(), 0755);
}

// Takes `count` values from one of the root's counters (at least `first`); 0 on failure.
std::uintptr_t take_from_counter(char const* name, std::uintptr_t count, std::uintptr_t first)
{
    make_dirs();
    int fd = ::open((run_dir() + "/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
    char text[32] = {};
    ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    std::uintptr_t value = got > 0 ? std::strtoull(text, nullptr, 10) : 0;
    if (value < first)
        value = first;
    std::string next = std::to_string(value + count) + "\n";
    bool written = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, next.data(), next.size(), 0) == ssize_t(next.size());
    ::close(fd);
    return written ? value : 0;
}

void reset_locked()
{
    if (g_registration.lock_fd >= 0) {
        ::close(g_registration.lock_fd);
        if (!g_registration.root.empty())
            ::unlink((g_registration.root + "/system/run/procs/" + std::to_string(g_registration.token) + ".lock").c_str());
    }
    g_registration = Registration {};
    g_owners.clear();
}

// What this process knows of a root is dropped when the process moves to another.
void watch_root_locked()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    on_root_change([] {
        stop_listener();
        std::lock_guard<std::mutex> held(g_lock);
        reset_locked();
    });
}

// Registers on the current root when not yet done; the lock is taken before the file gets its
// name, so no other process ever sees the lock file free while this one lives.
bool ensure_registered_locked()
{
    std::string root = current_root();
    if (root.empty())
        return false;
    if (g_registration.token && g_registration.root == root)
        return true;
    reset_locked();
    watch_root_locked();
    std::uintptr_t token = take_from_counter("window_handles", 1, k_first_handle);
    if (!token)
        return false;
    std::string final_path = lock_path(token);
    std::string temporary = final_path + ".new";
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(temporary.c_str(), final_path.c_str()) != 0) {
        ::close(fd);
        return false;
    }
    g_registration.root = root;
    g_registration.token = token;
    g_registration.lock_fd = fd;
    if (!start_listener(socket_name(::getpid(), token)))
        return false;
    return true;
}

bool process_alive(std::uint64_t token)
{
    {
        std::lock_guard<std::mutex> held(g_lock);
        if (token == g_registration.token && g_registration.root == current_root())
            return true;
    }
    int fd = ::open(lock_path(token).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool alive = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (!alive)
        ::unlink(lock_path(token).c_str());
    return alive;
}

std::string hex(std::u16string const& text)
{
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (char16_t c : text) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(c >> shift) & 0xF];
    }
    return out;
}

bool unhex(std::string const& text, std::u16string& out)
{
    if (text.size() % 4)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        char16_t c = 0;
        for (std::size_t j = i; j < i + 4; ++j) {
            char d = text[j];
            int v = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
            if (v < 0)
                return false;
            c = static_cast<char16_t>(c << 4 | v);
        }
        out += c;
    }
    return true;
}

// Parses an entry file; another process wrote it, so every field is checked.
bool parse_entry(std::string const& text, std::uintptr_t handle, DirectoryEntry& entry)
{
    std::istringstream lines(text);
    std::string head, class_hex, title_hex;
    if (!std::getline(lines, head) || !std::getline(lines, class_hex) || !std::getline(lines, title_hex))
        return false;
    std::istringstream fields(head);
    unsigned long long token = 0, parent = 0;
    long long pid = 0;
    unsigned long thread = 0, style = 0;
    if (!(fields >> token >> pid >> thread >> parent >> style) || token == 0 || pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    entry.handle = handle;
    entry.token = token;
    entry.pid = static_cast<int>(pid);
    entry.thread_id = static_cast<DWORD>(thread);
    entry.parent = static_cast<std::uintptr_t>(parent);
    entry.style = static_cast<DWORD>(style);
    int active = 0;
    entry.active = (fields >> active) && active == 1;
    if (!unhex(class_hex, entry.class_name) || !unhex(title_hex, entry.title))
        return false;
    // The focus lines, only in the focus window's entry.
    std::string focus_head, focus_hex;
    if (!std::getline(lines, focus_head) || !std::getline(lines, focus_hex))
        return true;
    std::istringstream focus_fields(focus_head);
    std::string word;
    long left = 0, top = 0, right = 0, bottom = 0;
    unsigned long start = 0, end = 0;
    if (!(focus_fields >> word >> left >> top >> right >> bottom >> start >> end) || word != "focus")
        return true;
    if (!unhex(focus_hex, entry.focus_text))
        return false;
    entry.focus = true;
    entry.screen_rect = RECT { LONG(left), LONG(top), LONG(right), LONG(bottom) };
    entry.selection_start = DWORD(start);
    entry.selection_end = DWORD(end);
    return true;
}

bool read_entry_file(std::uintptr_t handle, DirectoryEntry& entry)
{
    int fd = ::open(entry_path(handle).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string text(k_max_entry, '\0');
    ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got <= 0 || std::size_t(got) >= k_max_entry)
        return false;
    text.resize(std::size_t(got));
    return parse_entry(text, handle, entry);
}

} // namespace

std::string socket_name(int pid, std::uint64_t token)
{
    return "parvela-windows-" + std::to_string(pid) + "-" + std::to_string(token);
}

std::uint64_t process_token()
{
    std::lock_guard<std::mutex> held(g_lock);
    return ensure_registered_locked() ? g_registration.token : 0;
}

std::uint64_t registered_token()
{
    std::lock_guard<std::mutex> held(g_lock);
    return g_registration.root == current_root() ? g_registration.token : 0;
}

std::uintptr_t allocate_handle()
{
    std::lock_guard<std::mutex> held(g_lock);
    if (ensure_registered_locked()) {
        if (g_registration.next == g_registration.end) {
            std::uintptr_t first = take_from_counter("window_handles", k_block, k_first_handle);
            if (first) {
                g_registration.next = first;
                g_registration.end = first + k_block;
            }
        }
        if (g_registration.next != g_registration.end)
            return g_registration.next++;
    }
    // Without a root the handle only has to be unique in this process.
    static std::uintptr_t local = 0x7F000000;
    return ++local;
}

void directory_write(DirectoryEntry const& entry)
{
    if (!process_token())
        return;
    make_dirs();
    std::ostringstream text;
    text << entry.token << ' ' << ::getpid() << ' ' << entry.thread_id << ' ' << entry.parent << ' ' << entry.style << ' '
         << (entry.active ? 1 : 0) << '\n'
         << hex(entry.class_name) << '\n'
         << hex(entry.title) << '\n';
    if (entry.focus) {
        RECT const& r = entry.screen_rect;
        text << "focus " << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << ' ' << entry.selection_start
             << ' ' << entry.selection_end << '\n'
             << hex(entry.focus_text) << '\n';
    }
    std::string path = entry_path(entry.handle);
    std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "we");
    if (!file)
        return;
    std::string body = text.str();
    bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
    written = std::fclose(file) == 0 && written;
    if (written)
        ::rename(temporary.c_str(), path.c_str());
    else
        ::unlink(temporary.c_str());
}

void directory_remove(std::uintptr_t handle)
{
    if (current_root().empty())
        return;
    ::unlink(entry_path(handle).c_str());
    ::unlink(z_path(handle).c_str());
}

void directory_raise(std::uintptr_t handle)
{
    if (current_root().empty())
        return;
    std::uintptr_t const stamp = take_from_counter("window_z", 1, 1);
    if (!stamp)
        return;
    std::string const path = z_path(handle);
    std::string const temporary = path + "." + std::to_string(::getpid());
    std::string const text = std::to_string(stamp);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    bool const written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
        ::unlink(temporary.c_str());
}

std::vector<DirectoryEntry> directory_z_order()
{
    std::vector<std::pair<std::uint64_t, DirectoryEntry>> stamped;
    for (auto& entry : directory_list()) {
        if (entry.parent)
            continue;
        std::uint64_t const z = read_z(entry.handle);
        stamped.push_back({ z, std::move(entry) });
    }
    // The latest stamp first; equal stamps (none yet) in creation order.
    std::stable_sort(stamped.begin(), stamped.end(), [](auto const& a, auto const& b) { return a.first > b.first; });
    std::vector<DirectoryEntry> ordered;
    ordered.reserve(stamped.size());
    for (auto& item : stamped)
        ordered.push_back(std::move(item.second));
    return ordered;
}

bool directory_read(std::uintptr_t handle, DirectoryEntry& entry)
{
    if (current_root().empty() || !read_entry_file(handle, entry))
        return false;
    if (process_alive(entry.token))
        return true;
    ::unlink(entry_path(handle).c_str());
    return false;
}

bool remote_owner(std::uintptr_t handle, DirectoryEntry& entry, bool confirm)
{
    {
        std::lock_guard<std::mutex> held(g_lock);
        auto known = g_owners.find(handle);
        if (known != g_owners.end() && g_registration.root == current_root()) {
            // The owner is known; the entry is still there while the window lives.
            struct stat info;
            if (!confirm || ::stat(entry_path(handle).c_str(), &info) == 0) {
                entry = known->second;
                return true;
            }
            g_owners.erase(known);
            return false;
        }
    }
    if (!directory_read(handle, entry))
        return false;
    std::lock_guard<std::mutex> held(g_lock);
    if (entry.token == g_registration.token && g_registration.root == current_root())
        return false; // this process's own, destroyed meanwhile
    if (g_registration.root != current_root()) {
        // Not registered here (a process that only sends): remember the root the cache is for.
        reset_locked();
        watch_root_locked();
        g_registration.root = current_root();
    }
    if (g_owners.size() > 4096)
        g_owners.clear();
    g_owners[handle] = entry;
    return true;
}

std::vector<DirectoryEntry> directory_list()
{
    std::vector<DirectoryEntry> entries;
    if (current_root().empty())
        return entries;
    std::vector<std::uintptr_t> handles;
    if (DIR* dir = ::opendir(windows_dir().c_str())) {
        while (dirent* item = ::readdir(dir)) {
            std::string name = item->d_name;
            if (name.empty() || name.size() > 20 || !std::all_of(name.begin(), name.end(), ::isdigit))
                continue;
            handles.push_back(static_cast<std::uintptr_t>(std::strtoull(name.c_str(), nullptr, 10)));
        }
        ::closedir(dir);
    }
    std::sort(handles.begin(), handles.end());
    std::map<std::uint64_t, bool> alive;
    for (auto handle : handles) {
        DirectoryEntry entry;
        if (!read_entry_file(handle, entry))
            continue;
        auto known = alive.find(entry.token);
        if (known == alive.end())
            known = alive.emplace(entry.token, process_alive(entry.token)).first;
        if (known->second) {
            entries.push_back(std::move(entry));
        } else {
            ::unlink(entry_path(handle).c_str());
            ::unlink(z_path(handle).c_str());
        }
    }
    return entries;
}

} // namespace device::detail
