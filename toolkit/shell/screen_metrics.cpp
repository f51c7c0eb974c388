#include "screen_metrics.h"

#include <device/display.h>
#include <device/gdi.h>

int dpi_class_of(int dpi) { return dpi >= 384 ? 2 : dpi >= 192 ? 1 : 0; }

ScreenMetrics get_screen_metrics()
{
    ScreenMetrics metrics;
    HDC dc = GetDC(nullptr);
    metrics.screen_width = GetDeviceCaps(dc, HORZRES);
    metrics.screen_height = GetDeviceCaps(dc, VERTRES);
    metrics.dpi = GetDeviceCaps(dc, LOGPIXELSY);
    if (dc)
        ReleaseDC(nullptr, dc);
    metrics.client_width = metrics.screen_width;
    metrics.client_height = metrics.screen_height;
    metrics.orientation = GetShellOrientation();
    metrics.dpi_class = dpi_class_of(metrics.dpi);
    return metrics;
}

bool same_screen_metrics(ScreenMetrics const& a, ScreenMetrics const& b)
{
    return a.screen_width == b.screen_width && a.screen_height == b.screen_height && a.orientation == b.orientation
        && a.dpi == b.dpi;
}
