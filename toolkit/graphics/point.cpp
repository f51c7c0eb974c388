#include <toolkit/graphics/point.h>

#include <cmath>
#include <limits>

namespace {

// The double's integer part, held to the int32 range (a cast of an out-of-range double is undefined).
std::int32_t truncate(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

Point multiply_point(Point point, double factor) { return { truncate(point.x * factor), truncate(point.y * factor) }; }

Point divide_point(Point point, double divisor) { return { truncate(point.x / divisor), truncate(point.y / divisor) }; }

void multiply_point_in_place(Point& point, double factor) { point = multiply_point(point, factor); }

void divide_point_in_place(Point& point, double divisor) { point = divide_point(point, divisor); }
