// The shell's bars drawn over a GDI frame: the phone's screen shows the menu bar and the input
// panel on top of whatever the program paints under them.
#include "core.h"
#include "input_panel.h"
#include "shell_metrics.h"

#include "../display/screen.h"

#include <cstdint>
#include <vector>

namespace device::detail {

namespace {

constexpr std::uint16_t menu_bar_colour = 0x2124; // RGB565 of a dark grey, (32, 36, 32)
constexpr std::uint16_t input_panel_colour = 0xC618; // RGB565 of a light grey, (192, 192, 192)

// One row of the colour, given with a pitch of 0: every row of the band reads the same pixels.
void present_band(HWND window, RECT const& band, std::uint16_t colour)
{
    int const width = int(band.right - band.left);
    if (width <= 0 || band.bottom <= band.top)
        return;
    std::vector<std::uint16_t> const row(std::size_t(width), colour);
    present_pixels(window, int(band.left), int(band.top), width, int(band.bottom - band.top), row.data(), 0);
}

} // namespace

void present_shell_bands(HWND window)
{
    RECT bar {};
    bool bar_shown = false;
    {
        auto& state = window_state();
        std::lock_guard<std::mutex> held(state.lock);
        auto top = find_window_locked(top_level_locked(window));
        auto menu = top && top->menu_bar ? find_window_locked(top->menu_bar) : nullptr;
        if (menu && !menu->destroyed && (menu->style & WS_VISIBLE)) {
            bar = menu->rect;
            bar_shown = true;
        }
    }
    if (bar_shown)
        present_band(window, bar, menu_bar_colour);
    if (sip_is_up())
        present_band(window, input_panel_rect(), input_panel_colour);
}

} // namespace device::detail
