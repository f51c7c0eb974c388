// A started host process in the handle table: waitable until it ends.
#pragma once

#include "handles.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace device::detail {

class ProcessObject final : public Waitable {
public:
    // A process that is already over (a launch that was only recorded).
    ProcessObject() = default;
    // Watches `pid` from a reaper thread of its own, so no child is left a zombie.
    static std::shared_ptr<ProcessObject> watch(pid_t pid);

    bool wait(DWORD milliseconds) override;
    pid_t pid() const { return m_pid; }
    bool running();
    int exit_code();

private:
    void finished(int code);

    pid_t m_pid = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = true;
    int m_exit_code = 0;
};

// Splits a command line: blanks separate, double quotes group (and are dropped).
std::vector<std::string> split_command_line(std::string_view line);

// Starts a whole command line (its first word, quoted or not, names the program) as
// CreateProcessW does, or records it in launched.log; false when neither could be done.
bool start_command_line(std::u16string_view command_line);

// Writes one line to system/launched.log: the file, a tab, the parameters (both escaped).
bool record_launch(std::u16string_view file, std::u16string_view parameters);

} // namespace device::detail
