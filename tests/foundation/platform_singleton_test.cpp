#include <foundation/path/path_macros.h>
#include <foundation/platform/singleton.h>

#include "platform_test_log.h"
#include "support/test_device.h"

#include <memory>

namespace {

std::string narrow(std::u16string const& text)
{
    return std::string(text.begin(), text.end());
}

// A polymorphic class, as the system's singletons are, with its base not first.
struct Store : Singleton<Store> {
    virtual ~Store() = default;
    int value { 17 };
};

struct Other : Singleton<Other> { };

TEST(SingletonTest, InstanceIsSetForTheObjectsLifetime)
{
    EXPECT_EQ(Store::instance(), nullptr);
    {
        Store store;
        EXPECT_EQ(Store::instance(), &store);
        EXPECT_EQ(Store::instance()->value, 17);
        // Each class has its own instance.
        EXPECT_EQ(Other::instance(), nullptr);
        Other other;
        EXPECT_EQ(Other::instance(), &other);
    }
    EXPECT_EQ(Store::instance(), nullptr);
    EXPECT_EQ(Other::instance(), nullptr);

    // A new one after the first is gone is fine.
    auto again = std::make_unique<Store>();
    EXPECT_EQ(Store::instance(), again.get());
    again.reset();
    EXPECT_EQ(Store::instance(), nullptr);
}

class SingletonDeathTest : public test::DeviceTest { };

TEST_F(SingletonDeathTest, SecondLiveInstanceEndsTheProcess)
{
    ASSERT_FALSE(expand_path(u"%app_name%").empty());
    test::start_log();
    Store first;
    EXPECT_EXIT({ Store second; }, ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Store::instance(), &first);
    auto lines = test::log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(narrow(lines.back()), "Gluck: Singleton is already instantiated @ Singleton::Singleton()");
}

} // namespace
