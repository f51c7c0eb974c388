// The screen and the client area, as the device reports them.
#pragma once

struct ScreenMetrics {
    int screen_width = 0;
    int screen_height = 0;
    int client_left = 0;
    int client_top = 0;
    int client_width = 0;
    int client_height = 0;
    int orientation = 4; // 0 to 3 from the shell; 4 until measured
    int dpi = 0;
    int dpi_class = 0; // 0 below 192 dpi, 1 from 192, 2 from 384
};

// The screen's size and dpi from its device context, the shell's orientation; the client area
// is the whole screen.
ScreenMetrics get_screen_metrics();
// Equal width, height, orientation and dpi.
bool same_screen_metrics(ScreenMetrics const& a, ScreenMetrics const& b);
// 0 below 192 dpi, 1 from 192, 2 from 384.
int dpi_class_of(int dpi);
