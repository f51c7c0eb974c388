// The skins the build compiles into the install folder build their element trees.
#include "toolkit/skin/test_skin.h"

#include <toolkit/elements/text_element.h>
#include <toolkit/skin/form.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace skin_test;

class FirstSkins : public SkinTreeTest { };

TEST_F(FirstSkins, TheSplashFormBindsInBoth)
{
    // Copied onto the phone as the installer will.
    std::filesystem::path const built = std::string(PARVELA_INSTALL_DIR) + "/skins/bin";
    for (auto const& entry : std::filesystem::directory_iterator(built))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(device.host(u"\\Skins")) / entry.path().filename());
    for (char16_t const* name : { u"\\Skins\\default.skin", u"\\Skins\\splash.skin" }) {
        ScreenMetrics metrics;
        PropertiesImpl properties(name, metrics);
        ASSERT_TRUE(properties.has_skin());
        Form splash;
        ASSERT_TRUE(splash.bind_to_node(properties, u"FormSplash"));
        TextElement* title = nullptr;
        bind_required_child(title, splash, u"splash_title", nullptr);
        // No language is loaded: the program skin's key stays itself, the splash skin (which is
        // shown before any language) names the program as it is.
        EXPECT_EQ(title->text(), std::u16string(name).find(u"splash") != std::u16string::npos ? u"Parvela" : u"AppName");
        EXPECT_GT(title->font().height(), 0);
        splash.place_x(0, 240);
        splash.place_y(0, 320);
        EXPECT_EQ(title->width(), 240);
        EXPECT_GT(title->height(), 0);
    }
}

} // namespace
