// "DeviceFixed": the built-in test font whose layout is the same on every machine.
#pragma once

#include "glyph_cache.h"

namespace device::gdi {

// For a cell of h pixels: every character advances ceil(h / 2), the descent is floor(h / 4),
// and every character but the blanks draws as a solid box filling its cell.
class FixedFont final : public RealizedFont {
public:
    FixedFont(std::int32_t cell_height, bool underline);

protected:
    void load(char32_t c, Glyph& glyph, bool render) override;
};

} // namespace device::gdi
