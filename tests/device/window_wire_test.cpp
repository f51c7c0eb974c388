// The frames between processes come from outside: every malformed frame is refused, and a peer
// that was sent garbage goes on serving other senders.
#include "device/window/directory.h"
#include "device/window/wire.h"

#include "window_fixture.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace test {
namespace {

using device::detail::Frame;
using device::detail::FrameKind;
using device::detail::FrameReader;

std::vector<std::uint8_t> valid_frame()
{
    Frame frame;
    frame.kind = FrameKind::send;
    frame.message = WM_COPYDATA;
    frame.sequence = 9;
    frame.data = { 1, 2, 3 };
    return device::detail::encode_frame(frame);
}

// Feeds bytes through a socket pair into a reader.
FrameReader::Result read_bytes(std::vector<std::uint8_t> const& bytes, Frame& frame)
{
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(write(pair[0], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    FrameReader reader;
    EXPECT_TRUE(reader.fill(pair[1]));
    close(pair[0]);
    close(pair[1]);
    return reader.next(frame);
}

template <typename T> void patch(std::vector<std::uint8_t>& bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(WindowWireTest, MalformedFramesAreRefusedAndShortOnesWait)
{
    Frame frame;
    ASSERT_EQ(read_bytes(valid_frame(), frame), FrameReader::Result::frame);
    EXPECT_EQ(frame.sequence, 9u);
    EXPECT_EQ(frame.data, (std::vector<std::uint8_t> { 1, 2, 3 }));

    struct Case {
        char const* what;
        std::size_t at;
        std::uint32_t value;
        FrameReader::Result expected;
    };
    Case const cases[] = {
        { "wrong magic", 0, 0x12345678, FrameReader::Result::bad },
        { "body shorter than its fixed part", 4, 10, FrameReader::Result::bad },
        { "body beyond the limit", 4, 0x7FFFFFFF, FrameReader::Result::bad },
        { "body longer than what came", 4, 48 + 3 + 100, FrameReader::Result::more },
        { "unknown kind", 8, 77, FrameReader::Result::bad },
        { "data length past the body", 52, 4, FrameReader::Result::bad },
        { "data length short of the body", 52, 2, FrameReader::Result::bad },
    };
    for (auto const& c : cases) {
        auto bytes = valid_frame();
        patch(bytes, c.at, c.value);
        EXPECT_EQ(read_bytes(bytes, frame), c.expected) << c.what;
    }
    auto cut = valid_frame();
    cut.resize(5);
    EXPECT_EQ(read_bytes(cut, frame), FrameReader::Result::more);
}

class WindowGarbageTest : public WindowTest { };

TEST_F(WindowGarbageTest, APeerSentGarbageStillServesOthers)
{
    ToolProcess peer(device.root(), { "window-peer", "PeerClass", "peer" });
    std::string line;
    ASSERT_TRUE(peer.read_line(line));
    HWND theirs = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(line.substr(7))));
    device::detail::DirectoryEntry entry;
    ASSERT_TRUE(device::detail::directory_read(reinterpret_cast<std::uintptr_t>(theirs), entry));

    std::string name = device::detail::socket_name(entry.pid, entry.token);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())), 0);
    auto bytes = valid_frame();
    patch<std::uint32_t>(bytes, 4, 0x7FFFFFFF);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    char ignored = 0;
    EXPECT_EQ(read(fd, &ignored, 1), 0); // the peer hung up on it
    close(fd);

    EXPECT_EQ(SendMessageW(theirs, k_add, 4, 0), 8);
}

} // namespace
} // namespace test
