// What an element needs along one axis: the size it asks for, and the size it can shrink to
// before it has to be squeezed. Element layout uses the preferred size; tables use both.
#pragma once

#include <cstdint>

struct Measure {
    std::int32_t preferred = 0;
    std::int32_t minimum = 0;
};
