#include "foundation/platform_test_log.h"
#include "support/test_device.h"

#include <toolkit/shell/input_events.h>
#include <toolkit/shell/key_codes.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

TEST(KeyCodes, EveryCodeHasItsName)
{
    std::map<int, std::string> const some { { 0, "None" }, { 6, "Up" }, { 8, "Esc" }, { 11, "Backspace" },
        { 19, "ContextMenu" }, { 20, "A" }, { 45, "Z" }, { 46, "0" }, { 55, "9" }, { 56, "*" }, { 57, "#" },
        { 58, "CALL_MAKE" }, { 59, "CALL_END" }, { 60, "SLIDE" }, { 68, "/" } };
    std::set<std::string> names;
    for (int code = 0; code <= 68; ++code) {
        KeyName const* row = key_name(code);
        ASSERT_NE(row, nullptr) << code;
        EXPECT_EQ(row->code, code);
        names.insert(row->name);
        if (auto it = some.find(code); it != some.end()) {
            EXPECT_EQ(row->name, it->second);
        }
    }
    EXPECT_EQ(names.size(), 69u) << "names are distinct";
    EXPECT_EQ(key_name(69), nullptr);
    EXPECT_EQ(key_name(-1), nullptr);
}

TEST(KeyCodes, NamesAreAppendedAndLogged)
{
    std::u16string text = u"dial ";
    append_key_name(text, key_0 + 1);
    append_key_name(text, 69);
    append_key_name(text, -7);
    append_key_name(text, key_hash);
    EXPECT_EQ(text, u"dial 1#");

    test::TemporaryDevice device;
    test::start_log();
    LogWriter& log = get_log();
    log << u"key:";
    log_key_name(log, key_soft_left);
    log_key_name(log, 500);
    log << u"\n";
    auto lines = test::log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"key:SOFT_LEFT");
}

TEST(KeyCodes, VirtualKeysMapByTheTable)
{
    std::map<int, int> expected { { 8, key_backspace }, { 27, key_backspace }, { 9, key_tab }, { 13, key_enter },
        { 16, key_shift }, { 17, key_ctrl }, { 18, key_alt }, { 32, key_space }, { 33, key_page_up },
        { 34, key_page_down }, { 35, key_end }, { 36, key_home }, { 37, key_left }, { 38, key_up }, { 39, key_right },
        { 40, key_down }, { 45, key_insert }, { 46, key_del }, { 93, key_context_menu }, { 106, key_star },
        { 119, key_star }, { 120, key_hash }, { 107, key_plus }, { 109, key_minus }, { 110, key_dot },
        { 111, key_slash }, { 112, key_soft_left }, { 113, key_soft_right }, { 114, key_call_make },
        { 115, key_call_end }, { 117, key_volume_up }, { 118, key_volume_down } };
    for (int i = 0; i < 10; ++i) {
        expected[48 + i] = key_0 + i;
        expected[96 + i] = key_0 + i;
    }
    for (int i = 0; i < 26; ++i)
        expected[65 + i] = key_a + i;
    for (int vk = 0; vk <= 300; ++vk) {
        auto it = expected.find(vk);
        EXPECT_EQ(key_code_from_virtual_key(WPARAM(vk)), it == expected.end() ? key_none : it->second) << vk;
    }
    EXPECT_EQ(key_code_from_virtual_key(116), key_none) << "F5";
    EXPECT_EQ(key_code_from_virtual_key(~WPARAM(0)), key_none);
    for (int vk = 0; vk <= 255; ++vk) {
        int code = key_code_from_virtual_key(WPARAM(vk));
        EXPECT_NE(code, key_esc);
        EXPECT_NE(code, key_slide);
    }
}

TEST(InputEvents, KeyMessagesTellRepeats)
{
    KeyEvent first = key_event_from_message(38, 0x00480001, true);
    EXPECT_EQ(first.key, key_up);
    EXPECT_TRUE(first.down);
    EXPECT_TRUE(first.first);
    KeyEvent repeat = key_event_from_message(38, 0x40480001, true);
    EXPECT_FALSE(repeat.first) << "bit 30: the key was already down";
    KeyEvent up = key_event_from_message(38, LPARAM(0xC0480001u), false);
    EXPECT_FALSE(up.down);
    EXPECT_TRUE(up.first) << "a release is always a first";
}

TEST(InputEvents, PenCoordinatesAreSigned16Bit)
{
    struct Case {
        std::uint32_t position;
        int x, y;
    } const cases[] = { { 0x00200010, 16, 32 }, { 0xFFFFFFFF, -1, -1 }, { 0x8000FFF6, -10, -32768 },
        { 0x7FFF8000, -32768, 32767 } };
    for (auto c : cases) {
        PenEvent e = pen_event_from_message(LPARAM(c.position), 1234, true, false);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(e.time, 1234);
        EXPECT_EQ(e.reserved, 0);
        EXPECT_TRUE(e.down);
        EXPECT_FALSE(e.cancelled);
    }
    PenEvent lost = pen_event_from_message(0, 5, false, true);
    EXPECT_TRUE(lost.cancelled);
}

} // namespace
