// BitBlt between pixel buffers, the device's screen and windows, and the paint bracket.
#include "objects.h"

#include "../core/state.h"
#include "../display/screen.h"
#include "../window/core.h"
#include "../window/shell_metrics.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace device::gdi;

namespace {

// What a context reads or writes: a buffer's pixels, or the screen at a window's place.
struct Side {
    PixelBuffer* buffer = nullptr;
    bool screen = false;
    HWND window = nullptr;
    POINT origin {}; // where (0, 0) of the context lies on the screen
};

bool side_of(HDC dc, Side& side)
{
    std::lock_guard guard(gdi_lock());
    auto context = find_as<DeviceContext>(dc);
    if (!context)
        return false;
    side.buffer = context->target;
    side.window = context->window;
    side.screen = !context->target;
    return true;
}

// The screen rectangles of the window's visible children: the phone's windows always clip their
// children, so what the window draws leaves them as they are.
std::vector<RECT> visible_children(HWND parent)
{
    std::vector<HWND> children;
    {
        auto& state = device::detail::window_state();
        std::lock_guard<std::mutex> held(state.lock);
        for (auto const& [value, child] : state.windows) {
            if (!child->destroyed && child->parent == parent && (child->style & WS_CHILD) && (child->style & WS_VISIBLE))
                children.push_back(child->handle);
        }
    }
    std::vector<RECT> rects;
    for (HWND child : children) {
        RECT rect {};
        if (GetWindowRect(child, &rect))
            rects.push_back(rect);
    }
    return rects;
}

POINT window_origin(HWND window)
{
    RECT rect {};
    if (window && GetWindowRect(window, &rect))
        return POINT { rect.left, rect.top };
    return POINT {};
}

} // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x, int source_y, DWORD rop)
{
    if (device::detail::enter("BitBlt"))
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    Side to, from;
    if (!side_of(destination, to) || !side_of(source, from))
        return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    if (rop != SRCCOPY)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    if (width <= 0 || height <= 0)
        return TRUE;
    to.origin = window_origin(to.window);
    from.origin = window_origin(from.window);

    // The source as rows: a buffer's own, or a copy of the screen.
    device::ScreenFrame screen;
    std::uint16_t const* pixels = nullptr;
    int source_width = 0, source_height = 0, pitch = 0;
    if (from.screen) {
        screen = device::detail::read_screen();
        pixels = screen.pixels.empty() ? nullptr : screen.pixels.data();
        source_width = screen.width;
        source_height = screen.height;
        pitch = screen.width * 2;
        source_x += from.origin.x;
        source_y += from.origin.y;
    } else {
        pixels = from.buffer->pixels;
        source_width = from.buffer->width;
        source_height = from.buffer->height;
        pitch = from.buffer->pitch;
    }
    // Clip to the source; what lies outside it is not copied.
    int left = std::max(0, -source_x);
    int top = std::max(0, -source_y);
    int right = std::min(width, source_width - source_x);
    int bottom = std::min(height, source_height - source_y);
    if (!pixels || right <= left || bottom <= top)
        return TRUE;
    auto row = [&](int r) {
        return reinterpret_cast<std::uint16_t const*>(reinterpret_cast<char const*>(pixels) + std::ptrdiff_t(source_y + r) * pitch) + source_x;
    };

    if (to.screen && to.window) {
        // A window draws only inside itself.
        RECT client {};
        GetClientRect(to.window, &client);
        left = std::max(left, -x);
        top = std::max(top, -y);
        right = std::min(right, int(client.right) - x);
        bottom = std::min(bottom, int(client.bottom) - y);
        if (right <= left || bottom <= top)
            return TRUE;
    }
    if (to.screen) {
        // Onto the screen at the window's place; presented at once.
        device::detail::present_pixels(to.window, to.origin.x + x + left, to.origin.y + y + top, right - left,
            bottom - top, row(top) + left, pitch, to.window ? visible_children(to.window) : std::vector<RECT> {});
        if (to.window)
            device::detail::present_shell_bands(to.window);
        return TRUE;
    }
    PixelBuffer& target = *to.buffer;
    int first_x = std::max(left, -x), last_x = std::min(right, target.width - x);
    int first_y = std::max(top, -y), last_y = std::min(bottom, target.height - y);
    if (last_x <= first_x || !target.pixels)
        return TRUE;
    for (int r = first_y; r < last_y; ++r) {
        auto* out = reinterpret_cast<std::uint16_t*>(reinterpret_cast<char*>(target.pixels) + std::ptrdiff_t(y + r) * target.pitch) + x;
        std::memmove(out + first_x, row(r) + first_x, std::size_t(last_x - first_x) * 2);
    }
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    if (!paint)
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    RECT client {};
    if (!GetClientRect(window, &client))
        return nullptr;
    HDC dc = GetDC(window);
    if (!dc)
        return nullptr;
    ValidateRect(window, nullptr);
    *paint = PAINTSTRUCT {};
    paint->hdc = dc;
    paint->rcPaint = client;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}
