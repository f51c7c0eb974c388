#include "device/display/screen_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenScale, AJunkScaleIsNamedAndTheScreenShownAtOne)
{
    struct Case {
        char const* text;
        int scale;
        bool named;
    } const cases[] = {
        { nullptr, 1, false }, { "1", 1, false }, { "2", 2, false }, { "8", 8, false },
        { "", 1, true }, { "0", 1, true }, { "9", 1, true }, { "-2", 1, true }, { "2x", 1, true }, { "abc", 1, true },
        { " 2", 1, true },
        { "99999999999999999999", 1, true },
    };
    for (auto const& c : cases) {
        std::string problem;
        EXPECT_EQ(device::detail::screen_scale(c.text, problem), c.scale) << (c.text ? c.text : "(unset)");
        EXPECT_EQ(!problem.empty(), c.named) << problem;
        if (c.named) {
            EXPECT_EQ(problem, "DEVICE_SCALE=" + std::string(c.text) + " is no scale: it takes a whole number from 1 to 8; "
                                                                        "the screen is shown at 1");
        }
    }
}

} // namespace
