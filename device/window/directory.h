// The device-wide window directory under system/run/: one entry per window of every process, with
// its owner process, so that other processes find, name and reach it. Internal to device/.
#pragma once

#include <device/window.h>

#include <cstdint>
#include <string>
#include <vector>

namespace device::detail {

struct DirectoryEntry {
    std::uintptr_t handle = 0;
    std::uint64_t token = 0; // the owner process's registration, unique on the device root
    int pid = 0;
    DWORD thread_id = 0;
    std::uintptr_t parent = 0;
    DWORD style = 0;
    std::u16string class_name;
    std::u16string title;
    bool active = false; // the active window of its thread
    // Only for the window that has its thread's focus: where it lies on the screen, its text (an
    // Edit's, else its title) and an Edit's selection, as it last painted.
    bool focus = false;
    RECT screen_rect {};
    DWORD selection_start = 0;
    DWORD selection_end = 0;
    std::u16string focus_text;
};

// This process's registration on the current root (its token, the lock file that shows it alive
// and the listener for messages from other processes), made on first use.
std::uint64_t process_token();
// The token when this process is registered on the current root, else 0 (registers nothing).
std::uint64_t registered_token();
// A window handle no process of the root has used.
std::uintptr_t allocate_handle();

void directory_write(DirectoryEntry const& entry);
void directory_remove(std::uintptr_t handle);
// False when there is no such window or its process has ended (the entry is then removed).
bool directory_read(std::uintptr_t handle, DirectoryEntry& entry);
// The owner of a window of another process, remembered once seen (a window never changes its
// process). False when unknown, or with `confirm` when its entry has gone; without, a send to a
// window that has gone fails at its process, which answers so.
bool remote_owner(std::uintptr_t handle, DirectoryEntry& entry, bool confirm);
// Every window of every live process, in creation order.
std::vector<DirectoryEntry> directory_list();
// Brings a top-level window to the front of the device's Z order (any process's window).
void directory_raise(std::uintptr_t handle);
// The top-level windows of every live process, front to back.
std::vector<DirectoryEntry> directory_z_order();

// The name of a process's socket for window messages.
std::string socket_name(int pid, std::uint64_t token);

} // namespace device::detail
