#include "app_test_support.h"

#include <toolkit/shell/key_codes.h>

#include <device/control.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace app_test;

class ApplicationKeysTest : public AppTest {
protected:
    void type(std::string const& digits)
    {
        for (char digit : digits) {
            app->dispatch_key({ key_0 + (digit - '0'), true, true });
            app->dispatch_key({ key_0 + (digit - '0'), false, true });
        }
    }
    int call_key() { return app->dispatch_key({ key_call_make, true, true }); }
};

TEST_F(ApplicationKeysTest, TheCallKeyAfterAnEmergencyNumberDialsItInsteadOfReachingTheScreen)
{
    device::set_config("emergency_numbers", "112,911 08");
    Application& application = start();
    EXPECT_EQ(application.emergency_numbers(), (std::vector<std::u16string> { u"112", u"911", u"08" }));
    ColourScreen screen(red);
    screen.take_keys = false;
    application.show_screen(screen, false, false);

    struct Case {
        std::string typed;
        bool dials;
        std::string number;
    };
    Case const cases[] = {
        { "112", true, "112" },
        { "9112", true, "112" }, // the typed digits end with the number
        { "911", true, "911" },
        { "11", false, "" },
        { "1108", true, "08" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        screen.keys.clear();
        type(c.typed);
        std::string const before = device::launched_log();
        int const result = call_key();
        if (c.dials) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(screen.keys.size() == c.typed.size() * 2) << "the call key is consumed";
            EXPECT_TRUE(application.typed_digits().empty());
            EXPECT_NE(device::launched_log().find("emergency:" + c.number), std::string::npos) << device::launched_log();
            EXPECT_FALSE(application.is_animating()) << "idle after dialling";
        } else {
            EXPECT_EQ(result, 0) << "the screen did not take it";
            EXPECT_EQ(screen.keys.back().key, key_call_make);
            EXPECT_EQ(device::launched_log(), before);
        }
    }
}

TEST_F(ApplicationKeysTest, AnotherKeyClearsTheDigitsAndOnlyTheLast64AreKept)
{
    device::set_config("emergency_numbers", "112");
    Application& application = start();
    type("11");
    application.dispatch_key({ key_left, true, true });
    type("2");
    EXPECT_EQ(application.typed_digits(), u"2");
    EXPECT_EQ(call_key(), 1) << "no screen";
    EXPECT_EQ(device::launched_log().find("emergency"), std::string::npos);

    type(std::string(200, '7') + "112");
    EXPECT_EQ(application.typed_digits().size(), typed_digits_limit);
    EXPECT_EQ(application.typed_digits().substr(61), u"112");
    call_key();
    EXPECT_NE(device::launched_log().find("emergency:112"), std::string::npos);
}

TEST_F(ApplicationKeysTest, WithoutEmergencyNumbersTheCallKeyReachesTheScreen)
{
    device::fail("SHGetEmergencyCallList");
    Application& application = start();
    EXPECT_TRUE(application.emergency_numbers().empty());
    ColourScreen screen(red);
    application.show_screen(screen, false, false);
    type("112");
    EXPECT_EQ(call_key(), 1);
    EXPECT_EQ(screen.keys.back().key, key_call_make);
    EXPECT_EQ(device::launched_log().find("phone:"), std::string::npos);
}

TEST_F(ApplicationKeysTest, MakePhoneCallNeedsPhoneDllAndItsFunction)
{
    EXPECT_TRUE(make_phone_call(u"+4930123"));
    EXPECT_NE(device::launched_log().find("phone:+4930123"), std::string::npos);
    device::fail("PhoneMakeCall");
    EXPECT_FALSE(make_phone_call(u"+4930123"));
    device::clear_failures();
    device::remove_export(u"phone.dll", "PhoneMakeCall");
    EXPECT_FALSE(make_phone_call(u"+4930123"));
    device::restore_modules();
    device::remove_module(u"phone.dll");
    EXPECT_FALSE(make_phone_call(u"+4930123"));
}

} // namespace
