// Points and sizes: two signed 32-bit integers, with the component-wise helpers drawing uses.
#pragma once

#include <cstdint>

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(std::int32_t x_, std::int32_t y_)
        : x(x_)
        , y(y_)
    {
    }

    constexpr Point operator+(Point other) const { return { x + other.x, y + other.y }; }
    constexpr Point operator-(Point other) const { return { x - other.x, y - other.y }; }
    constexpr bool operator==(Point other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(Point other) const { return !(*this == other); }
};

// A size is a point read as (width, height).
using Size = Point;

constexpr Point point_max(Point a, Point b) { return { a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y }; }
constexpr Point point_min(Point a, Point b) { return { a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y }; }

// a + b per component, held to the 32-bit range instead of overflowing.
constexpr std::int32_t saturating_add(std::int32_t a, std::int32_t b)
{
    std::int64_t const sum = std::int64_t(a) + b;
    if (sum > INT32_MAX)
        return INT32_MAX;
    return sum < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(sum);
}
constexpr Point saturating_add(Point a, Point b) { return { saturating_add(a.x, b.x), saturating_add(a.y, b.y) }; }

// Each component goes through a double and back, truncating toward zero.
Point multiply_point(Point point, double factor);
Point divide_point(Point point, double divisor);
void multiply_point_in_place(Point& point, double factor);
void divide_point_in_place(Point& point, double divisor);
