// Each process with windows listens on an abstract Unix socket named after its pid and token; a
// listener thread hands incoming messages to the queue of the thread that owns the window.
// Senders keep one connection per target process and thread, so their messages stay in order.
#include "remote.h"

#include "connection.h"
#include "core.h"
#include "wire.h"

#include <device/time.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

namespace device::detail {
namespace {

bool abstract_address(std::string const& name, sockaddr_un& address, socklen_t& length)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + 1, name.data(), name.size()); // leading NUL: the abstract namespace
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

// Returns the thread that owns the frame's window (0 when there is none).
DWORD deliver(std::shared_ptr<ServerConnection> const& connection, Frame& frame)
{
    HWND window = handle_of(static_cast<std::uintptr_t>(frame.window));
    if (frame.kind == FrameKind::post) {
        post_local(window, frame.message, static_cast<WPARAM>(frame.wparam), static_cast<LPARAM>(frame.lparam));
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto target = find_window_locked(window);
        return target ? target->thread_id : 0;
    }
    if (frame.kind != FrameKind::send)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->window = window;
    sent->message = frame.message;
    sent->wparam = static_cast<WPARAM>(frame.wparam);
    sent->lparam = static_cast<LPARAM>(frame.lparam);
    if (frame.message == WM_COPYDATA) {
        sent->copy_tag = static_cast<ULONG_PTR>(frame.lparam);
        sent->copy_data = std::move(frame.data);
    }
    std::uint64_t sequence = frame.sequence;
    std::weak_ptr<ServerConnection> weak = connection;
    sent->reply = [weak, sequence](LRESULT result, DWORD error) {
        if (auto alive = weak.lock())
            alive->reply(sequence, result, error);
    };
    auto& state = window_state();
    std::unique_lock<std::mutex> held(state.lock);
    auto target = find_window_locked(window);
    auto queue = target ? find_queue_locked(target->thread_id) : nullptr;
    if (!queue) {
        held.unlock();
        connection->reply(sequence, 0, ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    send_to_thread_locked(*queue, std::move(sent));
    return queue->thread_id;
}

// Hands the connection to the thread: from now on that thread reads it while it waits.
bool adopt(std::shared_ptr<ServerConnection> const& connection, DWORD thread)
{
    auto& state = window_state();
    std::lock_guard<std::mutex> held(state.lock);
    auto queue = find_queue_locked(thread);
    if (!queue || !queue->alive)
        return false;
    queue->connections.push_back(connection);
    queue->wake();
    return true;
}

} // namespace

ServerConnection::~ServerConnection() { ::close(fd); }

void ServerConnection::reply(std::uint64_t sequence, LRESULT result, DWORD error)
{
    Frame frame;
    frame.kind = FrameKind::reply;
    frame.sequence = sequence;
    frame.lparam = result;
    frame.error = error;
    std::lock_guard<std::mutex> held(write_lock);
    write_all(fd, encode_frame(frame));
}

bool read_connection(std::shared_ptr<ServerConnection> const& connection, DWORD& thread)
{
    thread = 0;
    if (!connection->reader.fill(connection->fd))
        return false;
    Frame frame;
    for (;;) {
        auto result = connection->reader.next(frame);
        if (result == FrameReader::Result::more)
            return true;
        if (result == FrameReader::Result::bad)
            return false;
        thread = deliver(connection, frame);
    }
}

bool wait_for_input(ThreadQueue& queue, int timeout_ms, int extra_fd)
{
    std::vector<std::shared_ptr<ServerConnection>> connections;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        connections = queue.connections;
    }
    std::vector<pollfd> waiting { { queue.wake_fd, POLLIN, 0 } };
    if (extra_fd >= 0)
        waiting.push_back({ extra_fd, POLLIN, 0 });
    for (auto const& connection : connections)
        waiting.push_back({ connection->fd, POLLIN, 0 });
    while (::poll(waiting.data(), waiting.size(), timeout_ms) < 0 && errno == EINTR) { }
    if (waiting[0].revents)
        queue.drain_wake();
    std::size_t first = extra_fd >= 0 ? 2 : 1;
    for (std::size_t i = first; i < waiting.size(); ++i) {
        if (!waiting[i].revents)
            continue;
        auto const& connection = connections[i - first];
        DWORD thread = 0;
        if (read_connection(connection, thread))
            continue;
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto& owned = queue.connections;
        owned.erase(std::remove(owned.begin(), owned.end(), connection), owned.end());
    }
    return extra_fd >= 0 && waiting[1].revents;
}

namespace {

class Listener {
public:
    bool start(std::string const& name)
    {
        sockaddr_un address;
        socklen_t length = 0;
        if (!abstract_address(name, address, length))
            return false;
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0)
            return false;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_socket, 64) != 0) {
            ::close(m_socket);
            m_socket = -1;
            return false;
        }
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop()
    {
        std::uint64_t one = 1;
        (void)!::write(m_stop, &one, sizeof one);
        m_thread.join();
        ::close(m_stop);
        ::close(m_socket);
    }

private:
    void run()
    {
        std::vector<std::shared_ptr<ServerConnection>> connections;
        std::vector<pollfd> waiting;
        for (;;) {
            waiting.assign({ { m_stop, POLLIN, 0 }, { m_socket, POLLIN, 0 } });
            for (auto const& connection : connections)
                waiting.push_back({ connection->fd, POLLIN, 0 });
            if (::poll(waiting.data(), waiting.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (waiting[0].revents)
                return;
            std::vector<std::shared_ptr<ServerConnection>> kept;
            for (std::size_t i = 0; i < connections.size(); ++i) {
                auto& connection = connections[i];
                DWORD thread = 0;
                if (waiting[i + 2].revents) {
                    if (!read_connection(connection, thread))
                        continue;
                    // A sender keeps one connection per window thread: its thread reads it on.
                    if (thread && adopt(connection, thread))
                        continue;
                }
                kept.push_back(connection);
            }
            connections.swap(kept);
            if (waiting[1].revents & POLLIN) {
                int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    auto connection = std::make_shared<ServerConnection>();
                    connection->fd = fd;
                    connections.push_back(connection);
                }
            }
        }
    }

    int m_socket = -1;
    int m_stop = -1;
    std::thread m_thread;
};

std::mutex g_listener_lock;
Listener* g_listener = nullptr; // left running at exit: the process's end closes it

// A sender's connection to one process.
struct ClientConnection {
    int fd = -1;
    bool busy = false;
    FrameReader reader;
    ClientConnection() = default;
    ClientConnection(ClientConnection const&) = delete;
    ClientConnection& operator=(ClientConnection const&) = delete;
    ~ClientConnection()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::unique_ptr<ClientConnection> connect_to(DirectoryEntry const& target)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!abstract_address(socket_name(target.pid, target.token), address, length))
        return nullptr;
    auto connection = std::make_unique<ClientConnection>();
    connection->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection->fd < 0)
        return nullptr;
    while (::connect(connection->fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        if (errno != EINTR)
            return nullptr;
    }
    return connection;
}

using Connections = std::map<std::pair<std::uint64_t, DWORD>, std::unique_ptr<ClientConnection>>;
Connections& thread_connections()
{
    thread_local Connections connections;
    return connections;
}

// The thread's connection to the target's process; a fresh one while the cached one waits for a
// reply further up this thread's stack.
ClientConnection* connection_for(DirectoryEntry const& target, std::unique_ptr<ClientConnection>& extra)
{
    auto key = std::make_pair(target.token, target.thread_id);
    auto& cached = thread_connections()[key];
    if (!cached) {
        cached = connect_to(target);
        if (!cached) {
            thread_connections().erase(key);
            return nullptr;
        }
    }
    if (!cached->busy)
        return cached.get();
    extra = connect_to(target);
    return extra.get();
}

void forget_connection(DirectoryEntry const& target, ClientConnection* connection)
{
    auto found = thread_connections().find(std::make_pair(target.token, target.thread_id));
    if (found != thread_connections().end() && found->second.get() == connection)
        thread_connections().erase(found);
}

std::atomic<std::uint64_t> g_sequence { 0 };

bool fail_gone()
{
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

} // namespace

bool start_listener(std::string const& name)
{
    std::lock_guard<std::mutex> held(g_listener_lock);
    if (g_listener)
        return true;
    auto listener = std::make_unique<Listener>();
    if (!listener->start(name))
        return false;
    g_listener = listener.release();
    return true;
}

void stop_listener()
{
    std::lock_guard<std::mutex> held(g_listener_lock);
    if (!g_listener)
        return;
    g_listener->stop();
    delete g_listener;
    g_listener = nullptr;
    thread_connections().clear();
}

bool remote_post(DirectoryEntry const& target, UINT message, WPARAM wparam, LPARAM lparam)
{
    std::unique_ptr<ClientConnection> extra;
    ClientConnection* connection = connection_for(target, extra);
    if (!connection)
        return fail_gone();
    Frame frame;
    frame.kind = FrameKind::post;
    frame.window = target.handle;
    frame.message = message;
    frame.wparam = wparam;
    frame.lparam = lparam;
    if (!write_all(connection->fd, encode_frame(frame))) {
        forget_connection(target, connection);
        return fail_gone();
    }
    return true;
}

bool remote_send(DirectoryEntry const& target, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result,
    DWORD timeout_ms)
{
    bool const limited = timeout_ms != INFINITE;
    DWORD const deadline = GetTickCount() + timeout_ms;
    Frame frame;
    frame.kind = FrameKind::send;
    frame.sequence = ++g_sequence;
    frame.window = target.handle;
    frame.message = message;
    frame.wparam = wparam;
    frame.lparam = lparam;
    if (message == WM_COPYDATA) {
        auto const* copy = reinterpret_cast<COPYDATASTRUCT const*>(lparam);
        if (!copy || copy->cbData > k_max_frame_data || (copy->cbData && !copy->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        auto const* bytes = static_cast<std::uint8_t const*>(copy->lpData);
        frame.data.assign(bytes, bytes + copy->cbData);
        frame.lparam = static_cast<LPARAM>(copy->dwData);
    }
    auto own = current_queue();
    std::unique_ptr<ClientConnection> extra;
    ClientConnection* connection = connection_for(target, extra);
    if (!connection)
        return fail_gone();
    if (!write_all(connection->fd, encode_frame(frame))) {
        forget_connection(target, connection);
        return fail_gone();
    }
    connection->busy = true;
    for (;;) {
        Frame reply;
        auto parsed = connection->reader.next(reply);
        if (parsed == FrameReader::Result::bad)
            break;
        if (parsed == FrameReader::Result::frame) {
            if (reply.kind != FrameKind::reply || reply.sequence != frame.sequence)
                break;
            connection->busy = false;
            result = static_cast<LRESULT>(reply.lparam);
            if (reply.error) {
                SetLastError(reply.error);
                return reply.error != ERROR_INVALID_WINDOW_HANDLE;
            }
            return true;
        }
        int left = -1;
        if (limited) {
            auto const remaining = static_cast<std::int32_t>(deadline - GetTickCount());
            if (remaining <= 0) {
                // The answer may still come: this connection is not used again.
                forget_connection(target, connection);
                result = 0;
                SetLastError(ERROR_TIMEOUT);
                return false;
            }
            left = remaining;
        }
        bool readable = wait_for_input(*own, left, connection->fd);
        {
            auto& state = window_state();
            std::unique_lock<std::mutex> held(state.lock);
            handle_sent_messages(held, *own);
        }
        if (readable && !connection->reader.fill(connection->fd))
            break;
    }
    // The process ended (or answered nonsense) before replying.
    forget_connection(target, connection);
    result = 0;
    return fail_gone();
}

} // namespace device::detail
