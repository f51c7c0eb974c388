#include <toolkit/shell/frame_time_label.h>

#include <foundation/text/append.h>

namespace {

Colour frame_time_colour(double average)
{
    if (average >= 60)
        return { 255, 64, 64, 255 };
    if (average >= 40)
        return { 255, std::uint8_t(64 + int(191 * (1 - (average - 40) / 20))), 64, 255 };
    if (average >= 20)
        return { std::uint8_t(64 + int(191 * (average - 20) / 20)), 255, 64, 255 };
    return { 64, 255, 64, 255 };
}

} // namespace

FrameTimeLabel frame_time_label(std::deque<std::uint32_t> const& times, bool idle, std::int64_t surface_pixels)
{
    std::uint32_t const span = times.back() - times.front();
    // In floating point: an integer division would always show ".0".
    double const average = double(span) / double(times.size() - 1);
    int const tenths = int(average * 10);
    FrameTimeLabel label;
    if (idle)
        label.text << u"[";
    label.text << tenths / 10 << u"." << tenths % 10 << u" ms";
    if (idle)
        label.text << u"]";
    label.text << u" " << std::int64_t(double(surface_pixels) / 1000.0) << u" Kp";
    label.colour = frame_time_colour(average);
    return label;
}
