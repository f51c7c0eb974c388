#include "screen.h"

#include "presenter.h"

#include "../core/state.h"
#include "../window/core.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace device::detail {
namespace {

constexpr char screen_magic[4] = { 'P', 'V', 'S', 'C' };

struct Header {
    char magic[4];
    std::uint32_t version;
    std::int32_t width;
    std::int32_t height;
    std::uint64_t serial;
    std::uint64_t window;
};

std::string screen_path()
{
    auto dir = system_dir();
    return dir.empty() ? dir : dir + "/run/screen";
}

// The screen file, locked; closed (and unlocked) with the object.
class LockedScreen {
public:
    LockedScreen(bool exclusive)
    {
        auto path = screen_path();
        if (path.empty())
            return;
        if (exclusive)
            ::mkdir((system_dir() + "/run").c_str(), 0755);
        m_fd = ::open(path.c_str(), (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0644);
        if (m_fd >= 0 && ::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedScreen()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedScreen(LockedScreen const&) = delete;
    LockedScreen& operator=(LockedScreen const&) = delete;

    int fd() const { return m_fd; }

    bool read_header(Header& header) const
    {
        return ::pread(m_fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header)
            && std::memcmp(header.magic, screen_magic, 4) == 0 && header.width >= 0 && header.height >= 0
            && header.width <= 16384 && header.height <= 16384;
    }

private:
    int m_fd = -1;
};

bool write_all(int fd, void const* data, std::size_t size, off_t offset)
{
    auto bytes = static_cast<char const*>(data);
    while (size > 0) {
        auto written = ::pwrite(fd, bytes, size, offset);
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
        offset += written;
    }
    return true;
}

} // namespace

ScreenSize screen_size()
{
    auto values = config_snapshot();
    auto width = config_int(*values, "screen_width", 480);
    auto height = config_int(*values, "screen_height", 640);
    return ScreenSize { std::int32_t(std::clamp<long long>(width, 1, 4096)), std::int32_t(std::clamp<long long>(height, 1, 4096)) };
}

void present_pixels(HWND window, int x, int y, int width, int height, std::uint16_t const* pixels, int pitch,
    std::vector<RECT> const& excluded)
{
    // A child paints inside its top-level window: that window is the frame's, and the pen goes
    // to it (and from it to the child under the pen).
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        if (HWND top = top_level_locked(window))
            window = top;
    }
    auto size = screen_size();
    {
        LockedScreen screen(true);
        if (screen.fd() < 0)
            return;
        Header header {};
        if (!screen.read_header(header) || header.width != size.width || header.height != size.height) {
            // A new screen (or a new size): black.
            std::memcpy(header.magic, screen_magic, 4);
            header.version = 1;
            header.width = size.width;
            header.height = size.height;
            if (::ftruncate(screen.fd(), 0) != 0
                || ::ftruncate(screen.fd(), off_t(sizeof header) + off_t(size.width) * size.height * 2) != 0)
                return;
        }
        int left = std::max(x, 0);
        int top = std::max(y, 0);
        int right = std::min(x + std::max(width, 0), size.width);
        int bottom = std::min(y + std::max(height, 0), size.height);
        if (pixels && right > left && bottom > top) {
            auto row_bytes = std::size_t(right - left) * 2;
            auto source_row = [&](int row) {
                return reinterpret_cast<char const*>(pixels) + std::ptrdiff_t(row - y) * pitch + std::ptrdiff_t(left - x) * 2;
            };
            // Under the excluded rectangles the screen keeps its pixels: they are read into a copy
            // of the rows, which is then written as the rows would have been.
            std::vector<char> staged;
            for (RECT const& cut : excluded) {
                int const cut_left = std::max(int(cut.left), left), cut_right = std::min(int(cut.right), right);
                int const cut_top = std::max(int(cut.top), top), cut_bottom = std::min(int(cut.bottom), bottom);
                if (cut_right <= cut_left || cut_bottom <= cut_top)
                    continue;
                if (staged.empty()) {
                    staged.resize(row_bytes * std::size_t(bottom - top));
                    for (int row = top; row < bottom; ++row)
                        std::memcpy(staged.data() + std::size_t(row - top) * row_bytes, source_row(row), row_bytes);
                }
                for (int row = cut_top; row < cut_bottom; ++row) {
                    auto const bytes = std::size_t(cut_right - cut_left) * 2;
                    char* into = staged.data() + std::size_t(row - top) * row_bytes + std::size_t(cut_left - left) * 2;
                    if (::pread(screen.fd(), into, bytes, off_t(sizeof header) + (off_t(row) * size.width + cut_left) * 2)
                        != static_cast<ssize_t>(bytes))
                        std::memset(into, 0, bytes);
                }
            }
            int const rows_pitch = staged.empty() ? pitch : int(row_bytes);
            auto row_at = [&](int row) {
                return staged.empty() ? source_row(row) : staged.data() + std::size_t(row - top) * row_bytes;
            };
            if (left == 0 && right == size.width && rows_pitch == size.width * 2) {
                write_all(screen.fd(), row_at(top), row_bytes * std::size_t(bottom - top),
                    off_t(sizeof header) + off_t(top) * size.width * 2);
            } else {
                for (int row = top; row < bottom; ++row)
                    write_all(screen.fd(), row_at(row), row_bytes, off_t(sizeof header) + (off_t(row) * size.width + left) * 2);
            }
        }
        ++header.serial;
        header.window = reinterpret_cast<std::uintptr_t>(window);
        write_all(screen.fd(), &header, sizeof header, 0);
    }
    frame_presented(window);
}

std::uint16_t desktop_pixel(int, int y, ScreenSize size)
{
    // A calm blue, a shade lighter towards the bottom: plain, and exact to compare.
    int const band = size.height > 0 ? y * 8 / size.height : 0;
    int const red = 0x20 + band * 2, green = 0x58 + band * 4, blue = 0x90 + band * 6;
    return std::uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

void show_desktop()
{
    auto size = screen_size();
    std::vector<std::uint16_t> pixels(std::size_t(size.width) * std::size_t(size.height));
    for (int y = 0; y < size.height; ++y) {
        auto row = pixels.begin() + std::ptrdiff_t(y) * size.width;
        std::fill(row, row + size.width, desktop_pixel(0, y, size));
    }
    present_pixels(nullptr, 0, 0, size.width, size.height, pixels.data(), size.width * 2);
}

ScreenFrame read_screen(HWND* presenter_window)
{
    ScreenFrame frame;
    if (presenter_window)
        *presenter_window = nullptr;
    LockedScreen screen(false);
    Header header {};
    if (screen.fd() < 0 || !screen.read_header(header))
        return frame;
    std::vector<std::uint16_t> pixels(std::size_t(header.width) * std::size_t(header.height));
    auto bytes = pixels.size() * 2;
    if (::pread(screen.fd(), pixels.data(), bytes, sizeof header) != static_cast<ssize_t>(bytes))
        return frame;
    frame.width = header.width;
    frame.height = header.height;
    frame.serial = header.serial;
    frame.pixels = std::move(pixels);
    if (presenter_window)
        *presenter_window = reinterpret_cast<HWND>(std::uintptr_t(header.window));
    return frame;
}

} // namespace device::detail

device::ScreenFrame device::last_presented_frame() { return detail::read_screen(); }
