// SendMessageW to a window of another process, whose thread waits in GetMessageW, against one
// request and one reply of the same size over a Unix socket pair between the same two processes.
#include "bench_device.h"
#include "compare.h"

#include <device/control.h>
#include <device/window.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace {

constexpr UINT k_add = WM_USER + 1;
constexpr std::size_t k_frame = 56; // the size of a message frame and of its reply

LRESULT peer_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == k_add)
        return static_cast<LRESULT>(wparam) + lparam;
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool transfer(int fd, void* bytes, std::size_t count, bool write)
{
    auto* at = static_cast<std::uint8_t*>(bytes);
    while (count) {
        ssize_t done = write ? ::write(fd, at, count) : ::read(fd, at, count);
        if (done <= 0)
            return false;
        at += done;
        count -= std::size_t(done);
    }
    return true;
}

// The peer: a window pumped by its main thread, and a thread that answers on the socket pair.
[[noreturn]] void run_peer(int handle_pipe, int socket)
{
    std::thread echo([socket] {
        std::array<std::uint8_t, k_frame> frame {};
        while (transfer(socket, frame.data(), frame.size(), false) && transfer(socket, frame.data(), frame.size(), true)) { }
        ::_exit(0); // the benchmark closed its end: it is over
    });
    echo.detach();
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = peer_procedure;
    window_class.lpszClassName = u"BenchPeer";
    RegisterClassW(&window_class);
    HWND window = CreateWindowExW(0, u"BenchPeer", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    auto value = reinterpret_cast<std::uintptr_t>(window);
    transfer(handle_pipe, &value, sizeof value, true);
    MSG msg {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    ::_exit(0);
}

class PeerFixture {
public:
    static PeerFixture& instance()
    {
        static PeerFixture fixture;
        return fixture;
    }

    ~PeerFixture()
    {
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        ::close(m_socket);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

    HWND window() const { return m_window; }
    int socket() const { return m_socket; }

private:
    PeerFixture()
    {
        bench::device_root();
        int pipe_fds[2];
        int pair[2];
        if (::pipe(pipe_fds) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            throw std::runtime_error("no pipe for the peer");
        std::signal(SIGPIPE, SIG_IGN);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pair[0]);
            run_peer(pipe_fds[1], pair[1]);
        }
        ::close(pair[1]);
        m_socket = pair[0];
        std::uintptr_t value = 0;
        if (!transfer(pipe_fds[0], &value, sizeof value, false) || !value)
            throw std::runtime_error("the peer made no window");
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        m_window = reinterpret_cast<HWND>(value);
    }

    pid_t m_pid = -1;
    int m_socket = -1;
    HWND m_window = nullptr;
};

void ours(benchmark::State& state)
{
    auto& peer = PeerFixture::instance();
    WPARAM i = 0;
    for (auto _ : state) {
        LRESULT result = SendMessageW(peer.window(), k_add, ++i, 1);
        if (result != static_cast<LRESULT>(i + 1))
            state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(result);
    }
}

void reference(benchmark::State& state)
{
    auto& peer = PeerFixture::instance();
    std::array<std::uint8_t, k_frame> frame {};
    std::uint64_t i = 0;
    for (auto _ : state) {
        ++i;
        std::copy_n(reinterpret_cast<std::uint8_t const*>(&i), sizeof i, frame.begin());
        if (!transfer(peer.socket(), frame.data(), frame.size(), true) || !transfer(peer.socket(), frame.data(), frame.size(), false))
            state.SkipWithError("the peer is gone");
        benchmark::DoNotOptimize(frame);
    }
}

bench::Comparison const g_roundtrip("message_roundtrip", ours, reference);

} // namespace
