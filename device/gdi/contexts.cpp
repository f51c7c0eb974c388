// Device contexts: the screen's, and those of the display kit's GDI-backed buffers.
#include "objects.h"

#include "../core/state.h"
#include "../display/screen.h"
#include "../window/core.h"

using namespace device::gdi;

namespace {

constexpr DWORD error_invalid_window_handle = 1400;

} // namespace

HDC GetDC(HWND window)
{
    if (device::detail::enter("GetDC"))
        return nullptr;
    if (window && !device::detail::is_window_of_process(window)) {
        SetLastError(error_invalid_window_handle);
        return nullptr;
    }
    std::lock_guard guard(gdi_lock());
    HDC dc = create_context(nullptr, true);
    find_as<DeviceContext>(dc)->window = window;
    return dc;
}

int ReleaseDC(HWND, HDC dc)
{
    if (device::detail::enter("ReleaseDC"))
        return 0;
    std::lock_guard guard(gdi_lock());
    auto context = find_as<DeviceContext>(dc);
    if (!context || !context->from_get_dc)
        return 0;
    remove_object(dc);
    return 1;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    if (device::detail::enter("SetTextColor"))
        return CLR_INVALID;
    std::lock_guard guard(gdi_lock());
    auto context = find_as<DeviceContext>(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    COLORREF previous = context->text_colour;
    context->text_colour = colour & 0x00FFFFFF;
    return previous;
}

int SetBkMode(HDC dc, int mode)
{
    if (device::detail::enter("SetBkMode"))
        return 0;
    std::lock_guard guard(gdi_lock());
    auto context = find_as<DeviceContext>(dc);
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) {
        SetLastError(context ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    int previous = context->background_mode;
    context->background_mode = mode;
    return previous;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (device::detail::enter("GetDeviceCaps"))
        return 0;
    {
        std::lock_guard guard(gdi_lock());
        if (!find_as<DeviceContext>(dc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    auto values = device::detail::config_snapshot();
    switch (index) {
    case HORZRES:
        return int(device::detail::screen_size().width); // the screen as the display has it
    case VERTRES:
        return int(device::detail::screen_size().height);
    case LOGPIXELSY:
        return int(device::detail::config_int(*values, "dpi", 192));
    default:
        return 0;
    }
}
