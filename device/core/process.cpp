// The current process, and host processes started by the device.
#include "host_errors.h"
#include "process_object.h"
#include "state.h"

#include <device/process.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace device::detail {

std::shared_ptr<ProcessObject> ProcessObject::watch(pid_t pid)
{
    auto process = std::make_shared<ProcessObject>();
    process->m_pid = pid;
    process->m_done = false;
    std::thread([process] {
        int status = 0;
        while (::waitpid(process->m_pid, &status, 0) < 0 && errno == EINTR) { }
        process->finished(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }).detach();
    return process;
}

void ProcessObject::finished(int code)
{
    std::lock_guard guard(m_lock);
    m_done = true;
    m_exit_code = code;
    m_changed.notify_all();
}

bool ProcessObject::wait(DWORD milliseconds)
{
    std::unique_lock guard(m_lock);
    if (milliseconds == INFINITE) {
        m_changed.wait(guard, [this] { return m_done; });
        return true;
    }
    return m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_done; });
}

bool ProcessObject::running()
{
    std::lock_guard guard(m_lock);
    return !m_done;
}

int ProcessObject::exit_code()
{
    std::lock_guard guard(m_lock);
    return m_exit_code;
}

std::vector<std::string> split_command_line(std::string_view line)
{
    std::vector<std::string> args;
    std::string current;
    bool in_arg = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            in_arg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_arg)
                args.push_back(std::move(current));
            current.clear();
            in_arg = false;
        } else {
            current += c;
            in_arg = true;
        }
    }
    if (in_arg)
        args.push_back(std::move(current));
    return args;
}

} // namespace device::detail

namespace {
// Not a handle-table value: the table starts above it.
HANDLE const k_current_process = reinterpret_cast<HANDLE>(std::uintptr_t(0x0F00));
} // namespace

HANDLE GetCurrentProcess() { return k_current_process; }

BOOL TerminateProcess(HANDLE process, UINT exit_code)
{
    if (device::detail::enter("TerminateProcess"))
        return device::detail::fail_with(ERROR_ACCESS_DENIED);
    if (process == k_current_process)
        ::_exit(static_cast<int>(exit_code));
    auto other = device::detail::find_handle_as<device::detail::ProcessObject>(process);
    if (!other)
        return device::detail::fail_with(ERROR_INVALID_HANDLE);
    if (other->running() && ::kill(other->pid(), SIGKILL) != 0)
        return device::detail::fail_with_errno();
    return TRUE;
}
