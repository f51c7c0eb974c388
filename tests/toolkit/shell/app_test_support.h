// Screens for the application's tests: solid colours, a popup box, and skins that give a screen a
// visibility animation.
#pragma once

#include "support/test_device.h"

#include <device/window_control.h>
#include "toolkit/skin/test_skin.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/shell/application.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace app_test {

// A full screen of one colour that records its ticks and keys.
class ColourScreen : public Form {
public:
    explicit ColourScreen(Pixel colour_)
        : colour(colour_)
    {
    }
    void paint(RenderSurface& surface, Point origin) override
    {
        surface.fill(origin, size(), SolidFillOp(colour));
        Element::paint(surface, origin);
    }
    void tick(double seconds) override
    {
        ticks.push_back(seconds);
        Element::tick(seconds);
    }
    bool on_key(KeyEvent const& event) override
    {
        keys.push_back(event);
        return take_keys;
    }
    bool on_pointer(PenEvent const& event) override
    {
        pen.push_back(event);
        return true;
    }
    bool on_pointer_move(PenEvent const& event) override
    {
        moves.push_back(event);
        return true;
    }
    bool on_char(std::u16string const& text) override
    {
        chars += text;
        return true;
    }

    Pixel colour;
    bool take_keys = true;
    std::vector<double> ticks;
    std::vector<KeyEvent> keys;
    std::vector<PenEvent> pen;
    std::vector<PenEvent> moves;
    std::u16string chars;
};

// A popup: a box of its colour in the middle quarter; the rest shows what lies under it.
class BoxPopup : public ColourScreen {
public:
    using ColourScreen::ColourScreen;
    void paint(RenderSurface& surface, Point origin) override
    {
        surface.fill(origin + box_origin(), box_size(), SolidFillOp(colour));
    }
    Point box_origin() const { return { width() / 4, height() / 4 }; }
    Size box_size() const { return { width() / 2, height() / 2 }; }
};

constexpr Pixel red = rgb_pixel(248, 0, 0);
constexpr Pixel green = rgb_pixel(0, 252, 0);
constexpr Pixel blue = rgb_pixel(0, 0, 248);
constexpr Pixel white = rgb_pixel(255, 255, 255);

// The pixel after FadeFillOp(level).
inline Pixel faded(Pixel pixel, int level)
{
    FadeFillOp(level).apply(&pixel, &pixel + 1);
    return pixel;
}

inline Pixel pixel_at(RenderSurface const& surface, int x, int y) { return pixel_row(*surface.target(), y)[x]; }

// A fresh phone with the application on it; the windows go with the phone.
class AppTest : public test::DeviceTest {
protected:
    Application& start(std::u16string const& name = u"ShellTest")
    {
        if (app) {
            // The main window outlives its host, as on the phone; a second one needs it gone.
            app.reset();
            device::destroy_process_windows();
        }
        app.emplace(name);
        return *app;
    }
    // A surface of the client area's size.
    std::unique_ptr<RenderSurface> frame_surface()
    {
        ScreenMetrics const area = app->get_client_area();
        return std::make_unique<RenderSurface>(Size { area.client_width, area.client_height });
    }
    // Gives the screen the visibility animation of the kind (a transition name).
    void animate(Element& screen, std::u16string const& kind)
    {
        if (!m_skin) {
            std::filesystem::create_directories(device.host(u"\\Skins"));
            std::u16string const path = u"\\Skins\\app.skin";
            std::vector<std::pair<std::u16string, skin_test::TestNode>> named;
            for (std::u16string_view name : transition_names)
                named.push_back({ std::u16string(name),
                    skin_test::TestNode(u"node").str(u"visibility_animation", std::u16string(name)) });
            std::ofstream(device.host(path), std::ios::binary) << skin_test::test_skin_bytes(named);
            ScreenMetrics metrics;
            metrics.dpi = 96;
            m_skin = std::make_unique<PropertiesImpl>(path, metrics);
            ASSERT_TRUE(m_skin->has_skin());
        }
        ASSERT_TRUE(screen.bind_to_node(*m_skin, kind));
        ASSERT_NE(screen.visibility_animation(), nullptr);
    }
    // Ticks until the running transition is over (at most 100 steps of 0.1 s).
    void finish_transition()
    {
        for (int i = 0; i < 100 && app->transition(); ++i)
            app->tick(0.1);
        ASSERT_EQ(app->transition(), nullptr);
    }
    void TearDown() override
    {
        app.reset();
        m_skin.reset();
    }

    std::optional<Application> app;

private:
    std::unique_ptr<PropertiesImpl> m_skin;
};

} // namespace app_test
