// The test control that clears the process's windows and classes.
#include "core.h"
#include "directory.h"

#include <device/window_control.h>

using namespace device::detail;

void device::destroy_process_windows()
{
    auto queue = current_queue();
    std::vector<HWND> own;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        for (auto const& [value, window] : state.windows) {
            if (!window->destroyed && !window->parent && window->thread_id == queue->thread_id)
                own.push_back(window->handle);
        }
    }
    for (HWND window : own)
        DestroyWindow(window);
    std::vector<std::uintptr_t> others;
    {
        // Windows of other threads go without WM_DESTROY: their threads may be gone.
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        for (auto& [value, window] : state.windows) {
            window->destroyed = true;
            others.push_back(value);
        }
        state.windows.clear();
        state.classes.clear();
        queue->posted.clear();
        queue->timers.clear();
        queue->quit = false;
        queue->capture = queue->focus = queue->active = nullptr;
    }
    for (auto value : others)
        directory_remove(value);
}
