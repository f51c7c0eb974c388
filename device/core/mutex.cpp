// Mutexes, named ones shared by every process of the device root.
//
// A named mutex is a lock file under system/run/mutex/: the owning process holds flock on it, so
// the kernel releases it when the process dies. The file's content says whether the owner let go:
// an owner writes its mark on taking it and clears it on release, so a taker that finds a mark
// knows its owner ended without ReleaseMutex and reports WAIT_ABANDONED. Whether the mutex exists
// elsewhere (ERROR_ALREADY_EXISTS) is a shared lock every handle-holding process keeps on a second
// file. Within a process the threads share one object per name, which is recursive for its owner.
#include "handles.h"
#include "host_errors.h"
#include "state.h"

#include <device/sync.h>
#include <device/window.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace device::detail {
namespace {

std::string hex_name(std::u16string const& name)
{
    static char const digits[] = "0123456789abcdef";
    std::string out;
    for (char16_t c : name) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(c >> shift) & 0xF];
    }
    return out;
}

class MutexState {
public:
    // `path` empty: an unnamed mutex of this process only.
    explicit MutexState(std::string path)
        : m_path(std::move(path))
    {
    }
    ~MutexState()
    {
        if (m_lock_fd >= 0)
            ::close(m_lock_fd);
        if (m_open_fd >= 0)
            ::close(m_open_fd);
    }
    MutexState(MutexState const&) = delete;
    MutexState& operator=(MutexState const&) = delete;

    // Opens the files; `existed` tells whether another process has the mutex open.
    bool open(bool& existed)
    {
        existed = false;
        if (m_path.empty())
            return true;
        m_lock_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        m_open_fd = ::open((m_path + ".open").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_lock_fd < 0 || m_open_fd < 0)
            return false;
        if (::flock(m_open_fd, LOCK_EX | LOCK_NB) == 0) {
            // Nobody has it open: a new mutex, whatever an ended owner left in the file.
            if (::flock(m_lock_fd, LOCK_EX | LOCK_NB) == 0) {
                if (::ftruncate(m_lock_fd, 0) != 0) { }
                ::flock(m_lock_fd, LOCK_UN);
            }
        } else {
            existed = true;
        }
        for (int tries = 0; tries < 1000; ++tries) {
            if (::flock(m_open_fd, LOCK_SH) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    DWORD acquire(DWORD milliseconds)
    {
        DWORD self = GetCurrentThreadId();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::unique_lock<std::mutex> held(m_lock);
        auto free = [&] { return m_owner == self || (m_owner == 0 && !m_taking); };
        if (milliseconds == INFINITE)
            m_changed.wait(held, free);
        else if (!m_changed.wait_until(held, deadline, free))
            return WAIT_TIMEOUT;
        if (m_owner == self) {
            ++m_count;
            return WAIT_OBJECT_0;
        }
        if (m_path.empty()) {
            m_owner = self;
            m_count = 1;
            return WAIT_OBJECT_0;
        }
        // Across processes: the file lock, polled so that the wait keeps its time limit.
        m_taking = true;
        held.unlock();
        bool got = false;
        for (;;) {
            if (::flock(m_lock_fd, LOCK_EX | LOCK_NB) == 0) {
                got = true;
                break;
            }
            if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bool abandoned = false;
        if (got) {
            struct stat info {};
            abandoned = ::fstat(m_lock_fd, &info) == 0 && info.st_size > 0;
            auto mark = std::to_string(::getpid()) + "\n";
            if (::ftruncate(m_lock_fd, 0) != 0 || ::pwrite(m_lock_fd, mark.data(), mark.size(), 0) < 0) { }
        }
        held.lock();
        m_taking = false;
        if (got) {
            m_owner = self;
            m_count = 1;
        }
        m_changed.notify_all();
        if (!got)
            return WAIT_TIMEOUT;
        return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
    }

    bool release()
    {
        std::lock_guard<std::mutex> held(m_lock);
        if (m_owner != GetCurrentThreadId())
            return false;
        if (--m_count > 0)
            return true;
        if (!m_path.empty()) {
            if (::ftruncate(m_lock_fd, 0) != 0) { }
            ::flock(m_lock_fd, LOCK_UN);
        }
        m_owner = 0;
        m_changed.notify_all();
        return true;
    }

private:
    std::string m_path;
    int m_lock_fd = -1;
    int m_open_fd = -1;
    std::mutex m_lock;
    std::condition_variable m_changed;
    DWORD m_owner = 0;
    int m_count = 0;
    bool m_taking = false;
};

class MutexHandle final : public Waitable {
public:
    explicit MutexHandle(std::shared_ptr<MutexState> state)
        : m_state(std::move(state))
    {
    }
    bool wait(DWORD milliseconds) override { return m_state->acquire(milliseconds) != WAIT_TIMEOUT; }
    DWORD wait_result(DWORD milliseconds) override { return m_state->acquire(milliseconds); }
    MutexState& state() { return *m_state; }

private:
    std::shared_ptr<MutexState> m_state;
};

// This process's open named mutexes, by lock-file path.
std::mutex g_named_lock;
std::map<std::string, std::weak_ptr<MutexState>> g_named;

} // namespace
} // namespace device::detail

using namespace device::detail;

HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL initial_owner, LPCWSTR name)
{
    if (enter("CreateMutexW")) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::shared_ptr<MutexState> state;
    bool existed = false;
    if (name) {
        std::u16string text(name);
        if (text.size() > MAX_PATH || text.find(u'\\') != std::u16string::npos) {
            SetLastError(ERROR_INVALID_NAME);
            return nullptr;
        }
        auto dir = system_dir();
        if (dir.empty()) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return nullptr;
        }
        ::mkdir((dir + "/run").c_str(), 0755);
        ::mkdir((dir + "/run/mutex").c_str(), 0755);
        auto path = dir + "/run/mutex/" + hex_name(text);
        std::lock_guard<std::mutex> held(g_named_lock);
        state = g_named[path].lock();
        if (state) {
            existed = true;
        } else {
            state = std::make_shared<MutexState>(path);
            if (!state->open(existed)) {
                fail_with_errno();
                return nullptr;
            }
            g_named[path] = state;
        }
    } else {
        state = std::make_shared<MutexState>(std::string());
        state->open(existed);
    }
    if (initial_owner && !existed)
        state->acquire(INFINITE);
    HANDLE handle = add_handle(std::make_shared<MutexHandle>(state));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : 0);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto handle = find_handle_as<MutexHandle>(mutex);
    if (!handle)
        return fail_with(ERROR_INVALID_HANDLE);
    if (!handle->state().release())
        return fail_with(ERROR_NOT_OWNER);
    return TRUE;
}
