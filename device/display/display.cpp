// The display kit's direct display: a back buffer presented whole on the device's screen.
#include "screen.h"

#include "../core/state.h"
#include "../window/core.h"

#include <device/display.h>

std::unique_ptr<Display> Display::Create(HWND window, DisplayParameters& parameters)
{
    if (device::detail::enter("Display::Create"))
        return nullptr;
    if (!device::detail::is_window_of_process(window))
        return nullptr;
    auto size = device::detail::screen_size();
    auto back = create_pixel_buffer(size.width, size.height);
    if (!back)
        return nullptr;
    parameters.width = size.width;
    parameters.height = size.height;
    if (parameters.orientation < 0 || parameters.orientation > 3)
        parameters.orientation = 0;
    parameters.swap_effect = 1;
    return std::unique_ptr<Display>(new Display(window, parameters, std::move(back)));
}

Display::Display(HWND window, DisplayParameters const& parameters, std::unique_ptr<PixelBuffer> back)
    : m_window(window)
    , m_parameters(parameters)
    , m_back(std::move(back))
{
}

Display::~Display() = default;

bool Display::begin_frame()
{
    if (device::detail::enter("Display::begin_frame"))
        return false;
    m_in_frame = true;
    return true;
}

PixelBuffer* Display::back_buffer() const { return m_back.get(); }

bool Display::swap(std::uint32_t)
{
    if (!m_in_frame)
        return false;
    m_in_frame = false;
    device::detail::present_pixels(m_window, 0, 0, m_back->width, m_back->height, m_back->pixels, m_back->pitch);
    return true;
}
