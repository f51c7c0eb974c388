#include <foundation/log/log.h>
#include <foundation/path/path_macros.h>
#include <foundation/platform/app_notification.h>
#include <foundation/platform/smartphone.h>

#include "platform_fresh_process.h"
#include "platform_test_log.h"
#include "support/test_device.h"

#include <device/control.h>
#include <device/notify.h>

#include <string>
#include <vector>

namespace {

std::string narrow(std::u16string const& text)
{
    return std::string(text.begin(), text.end());
}

std::vector<std::string> narrow_log()
{
    std::vector<std::string> lines;
    for (auto const& line : test::log_lines())
        lines.push_back(narrow(line));
    return lines;
}

constexpr char16_t name[] = u"Quor.Parvela.message";
constexpr char unread_key[] = "HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread";

class AppNotification : public test::DeviceTest {
protected:
    // The command line the chat store registers.
    std::u16string command() const { return u"\"" + expand_path(u"%app_path%/Parvela.exe") + u"\" message"; }

    void set_count_elsewhere(int count)
    {
        ASSERT_EQ(test::run_tool(device.root(), { "reg", "set", unread_key, "Count", "--dword", std::to_string(count) }), 0);
    }
};

TEST_F(AppNotification, RegisteringTwiceSucceedsAndTheSystemStartsTheCommandWhenCountBecomesNonZero)
{
    test::start_log();
    EXPECT_TRUE(set_app_notification(name, command()));
    EXPECT_TRUE(set_app_notification(name, command()));
    std::string const registering = "set_app_notification Quor.Parvela.message \"\\Program Files\\Quor\\Parvela\\Parvela.exe\" message";
    EXPECT_EQ(narrow_log(), (std::vector<std::string> { registering, "set_app_notification fun good", "set_app_notification result=0",
                                registering, "set_app_notification fun good",
                                "set_app_notification result=-2147023654" }));

    // The command line is started unchanged, by whichever process writes the count.
    set_count_elsewhere(0);
    set_count_elsewhere(2);
    set_count_elsewhere(2);
    EXPECT_EQ(device::launched_log(), "\\\\Program Files\\\\Quor\\\\Parvela\\\\Parvela.exe\tmessage\n");

    EXPECT_TRUE(stop_app_notification(name));
    set_count_elsewhere(0);
    set_count_elsewhere(5);
    EXPECT_EQ(device::launched_log(), "\\\\Program Files\\\\Quor\\\\Parvela\\\\Parvela.exe\tmessage\n");
}

TEST_F(AppNotification, StoppingANameNeverRegisteredIsTrueAndAPlatformFailureIsFalse)
{
    test::start_log();
    EXPECT_TRUE(stop_app_notification(u"Never.Registered"));
    auto not_found = std::to_string(static_cast<int>(HRESULT_FROM_WIN32(ERROR_NOT_FOUND)));
    EXPECT_EQ(narrow_log(), (std::vector<std::string> { "stop_app_notification Never.Registered", "stop_app_notification fun good",
                                "stop_app_notification result=" + not_found }));

    ASSERT_TRUE(set_app_notification(name, command()));
    device::fail("RegistryStopNotification", 1);
    EXPECT_FALSE(stop_app_notification(name));
    EXPECT_EQ(narrow_log().back(), "stop_app_notification result=" + std::to_string(static_cast<int>(E_FAIL)));
    // Still registered: the failed stop removed nothing.
    EXPECT_TRUE(stop_app_notification(name));
    EXPECT_EQ(narrow_log().back(), "stop_app_notification result=0");
}

TEST_F(AppNotification, ARegistrationErrorIsFalseWithItsResultLogged)
{
    test::start_log();
    device::fail("RegistryNotifyApp", 1);
    EXPECT_FALSE(set_app_notification(name, command()));
    EXPECT_EQ(narrow_log().back(), "set_app_notification result=" + std::to_string(static_cast<int>(E_FAIL)));
}

TEST_F(AppNotification, WithoutThePlatformFunctionsOnlyTheFirstLineIsWritten)
{
    test::start_log();
    device::remove_export(u"aygshell.dll", "RegistryNotifyApp");
    device::remove_export(u"aygshell.dll", "RegistryStopNotification");
    EXPECT_FALSE(set_app_notification(name, u"x.exe"));
    EXPECT_FALSE(stop_app_notification(name));
    EXPECT_EQ(narrow_log(), (std::vector<std::string> { "set_app_notification Quor.Parvela.message x.exe",
                                "stop_app_notification Quor.Parvela.message" }));
    device::restore_modules();
    set_count_elsewhere(3);
    EXPECT_EQ(device::launched_log(), "");
}

// The answer is computed once per process, so each platform type is asked in a process of its own.
TEST(PlatformDetection, OnlyTheExactTypeSmartphoneInAnyLetterCaseIsASmartphone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::SharedDeviceRoot device;
    struct Case {
        char const* type;
        bool smartphone;
    };
    Case const cases[] = {
        { "SmartPhone", true },
        { "smartphone", true },
        { "PocketPC", false },
        { "Smartphone2003", false },
        { "", false },
        // Longer than the 200-character buffer: cut and terminated, never read beyond it.
        { "SmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhone"
          "SmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneSmartPhoneX",
            false },
    };
    for (auto const& c : cases) {
        device::set_config("platform", c.type);
        EXPECT_EXIT(
            {
                // Only the child opens the log: a writer open in this process would shut it out of the file.
                test::start_log();
                bool first = static_capability_is_smartphone();
                // Reused: a later change of the platform is not asked again.
                device::set_config("platform", first ? "PocketPC" : "SmartPhone");
                bool same = first == static_capability_is_smartphone();
                // The log is buffered and never destroyed: written out before the process ends.
                get_log().flush();
                std::exit(same ? (first ? 1 : 2) : 3);
            },
            ::testing::ExitedWithCode(c.smartphone ? 1 : 2), "")
            << c.type;
        auto lines = test::log_lines();
        ASSERT_EQ(lines.size(), 1u) << c.type;
        std::string type = c.type;
        // The type is logged as the system gave it; a text too long for the buffer is empty.
        EXPECT_EQ(narrow(lines[0]), "static_capability_is_smartphone=" + (type.size() >= 200 ? std::string() : type));
    }
}

TEST(PlatformDetection, AFailingSystemCallMeansNotASmartphone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::SharedDeviceRoot device;
    device::set_config("platform", "SmartPhone");
    EXPECT_EXIT(
        {
            device::fail("SystemParametersInfoW", 1);
            std::exit(static_capability_is_smartphone() ? 1 : 2);
        },
        ::testing::ExitedWithCode(2), "");
}

} // namespace
