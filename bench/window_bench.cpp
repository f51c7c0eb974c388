// SendMessageW to a window of another process, whose thread waits in GetMessageW, against one
// request and one reply of the same size over a Unix socket pair between the same two processes.
// The other process is bench/programs/window_peer.cpp, started on the run's own phone.
#include "bench_device.h"
#include "bench_process.h"
#include "compare.h"
#include "socket_transfer.h"

#include <device/window.h>

#include <sys/socket.h>
#include <csignal>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using bench::transfer;

constexpr UINT k_add = WM_USER + 1;
constexpr std::size_t k_frame = 56; // the size of a message frame and of its reply

// The phone, the peer and the socket pair to it; the peer is asked to end with the run.
class Peer {
public:
    Peer()
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            throw std::runtime_error("no socket pair for the peer");
        std::signal(SIGPIPE, SIG_IGN);
        m_socket = pair[0];
        try {
            m_process.emplace(PARVELA_BENCH_WINDOW_PEER, pair[1]);
        } catch (...) {
            ::close(pair[0]);
            ::close(pair[1]);
            throw;
        }
        ::close(pair[1]);
        std::uintptr_t value = 0;
        if (!transfer(m_socket, &value, sizeof value, false) || !value) {
            ::close(m_socket);
            throw std::runtime_error("the peer made no window");
        }
        m_window = reinterpret_cast<HWND>(value);
    }
    ~Peer()
    {
        PostMessageW(m_window, WM_CLOSE, 0, 0);
        ::close(m_socket);
        m_process.reset();
    }
    Peer(Peer const&) = delete;
    Peer& operator=(Peer const&) = delete;

    HWND window() const { return m_window; }
    int socket() const { return m_socket; }

private:
    bench::BenchPhone m_phone;
    std::optional<bench::PhoneProcess> m_process;
    int m_socket = -1;
    HWND m_window = nullptr;
};

void ours(benchmark::State& state)
{
    Peer peer;
    WPARAM i = 0;
    for (auto _ : state) {
        LRESULT result = SendMessageW(peer.window(), k_add, ++i, 1);
        if (result != static_cast<LRESULT>(i + 1)) {
            state.SkipWithError("wrong result");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void reference(benchmark::State& state)
{
    Peer peer;
    std::array<std::uint8_t, k_frame> frame {};
    std::uint64_t i = 0;
    for (auto _ : state) {
        ++i;
        std::copy_n(reinterpret_cast<std::uint8_t const*>(&i), sizeof i, frame.begin());
        if (!transfer(peer.socket(), frame.data(), frame.size(), true) || !transfer(peer.socket(), frame.data(), frame.size(), false)) {
            state.SkipWithError("the peer is gone");
            break;
        }
        benchmark::DoNotOptimize(frame);
    }
}

bench::Comparison const g_roundtrip("message_roundtrip", ours, reference);

} // namespace
