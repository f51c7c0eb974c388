// Solid brushes and the context's background colour.
#include "objects.h"

#include "../core/state.h"

using namespace device::gdi;

HBRUSH CreateSolidBrush(COLORREF colour)
{
    if (device::detail::enter("CreateSolidBrush"))
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), nullptr;
    std::lock_guard guard(gdi_lock());
    return static_cast<HBRUSH>(add_object(std::make_shared<BrushObject>(colour)));
}

BOOL DeleteObject(HBRUSH brush)
{
    std::lock_guard guard(gdi_lock());
    if (!find_as<BrushObject>(brush))
        return SetLastError(ERROR_INVALID_HANDLE), FALSE;
    remove_object(brush);
    return TRUE;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    if (device::detail::enter("SetBkColor"))
        return CLR_INVALID;
    std::lock_guard guard(gdi_lock());
    auto context = find_as<DeviceContext>(dc);
    if (!context)
        return SetLastError(ERROR_INVALID_HANDLE), CLR_INVALID;
    COLORREF previous = context->background_colour;
    context->background_colour = colour & 0x00FFFFFF;
    return previous;
}

namespace device::gdi {

bool context_text_colour(HDC dc, COLORREF& colour)
{
    std::lock_guard guard(gdi_lock());
    auto context = find_as<DeviceContext>(dc);
    if (context)
        colour = context->text_colour;
    return context != nullptr;
}

bool brush_colour(HBRUSH brush, COLORREF& colour)
{
    std::lock_guard guard(gdi_lock());
    auto found = find_as<BrushObject>(brush);
    if (found)
        colour = found->colour;
    return found != nullptr;
}

} // namespace device::gdi
