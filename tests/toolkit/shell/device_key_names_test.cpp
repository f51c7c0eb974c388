// The device tool's key names press the key that the program's key-code table names so.
#include <toolkit/shell/key_codes.h>

#include <device/window_control.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(DeviceKeyNamesTest, EachNamePressesTheKeyOfThatNameAndEveryReachableNameIsThere)
{
    std::set<std::string> device_names;
    for (auto const& row : device::key_name_table()) {
        device_names.insert(row.name);
        KeyName const* named = key_name(key_code_from_virtual_key(row.virtual_key));
        ASSERT_NE(named, nullptr) << row.name;
        EXPECT_EQ(std::string(named->name), row.name);
    }
    // Every code that some virtual key gives has its name in the device's table.
    for (WPARAM key = 0; key <= 120; ++key) {
        int code = key_code_from_virtual_key(key);
        if (code == key_none)
            continue;
        KeyName const* named = key_name(code);
        ASSERT_NE(named, nullptr);
        EXPECT_TRUE(device_names.count(named->name)) << named->name;
    }
}

} // namespace
