// Every screen of the program in both built skins at both screen sizes (480 x 640 at 192 dpi,
// 240 x 320 at 96 dpi), drawn on a phone with a few chats and contacts. Each drawn frame holds
// what keeps a style readable: every text stands out from the pixels behind it, nothing reaches
// past the screen's width, and a full screen's title and buttons lie inside the screen. With
// PARVELA_SCREENSHOTS set to a folder, each frame is written there as SKIN-WIDTHxHEIGHT-SCREEN.png.
#include "screen_fixture.h"

#include <chat/screens/form_contacts.h>
#include <chat/screens/form_link.h>
#include <chat/screens/form_templates.h>
#include <chat/screens/message_dialog.h>

#include <foundation/log/log.h>
#include <foundation/path/path_macros.h>
#include <foundation/registry/registry.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/shell/screen_metrics.h>

#include <device/control.h>
#include <device/pim.h>
#include <device/pim_control.h>

#include "support/png_565.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

struct Look {
    char const* skin;
    int width;
    int height;
    int dpi;
};

std::string look_name(Look const& look)
{
    return std::string(look.skin) + "-" + std::to_string(look.width) + "x" + std::to_string(look.height);
}

// The relative luminance of a 565 pixel, from its 8-bit widening.
double luminance(std::uint16_t pixel)
{
    auto linear = [](int value) {
        double const c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    int const r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
    return 0.2126 * linear((r << 3) | (r >> 2)) + 0.7152 * linear((g << 2) | (g >> 4)) + 0.0722 * linear((b << 3) | (b >> 2));
}

double contrast(std::uint16_t a, std::uint16_t b)
{
    double const la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint16_t pixel_565(Colour c)
{
    return std::uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

std::string utf8(std::u16string const& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

struct Rect {
    int left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
    Rect clipped(Rect const& to) const
    {
        return { std::max(left, to.left), std::max(top, to.top), std::min(right, to.right), std::min(bottom, to.bottom) };
    }
};

// A visible text of the frame: where it is drawn (clipped to its list, if any), its colour.
struct ShownText {
    std::string path;
    Rect box;
    Colour colour;
};

// A visible element of the frame, for the bounds: where it lies and whether it is in a list row
// (a row may lie above or below the screen, scrolled out).
struct ShownElement {
    std::string path;
    Rect box;
    bool in_row;
};

class FrameWalk {
public:
    std::vector<ShownText> texts;
    std::vector<ShownElement> elements;
    std::vector<std::string> cut;

    void walk(Element const& element, Point offset, Rect clip, bool in_row, std::string const& path)
    {
        if (!element.effectively_visible() || element.width() <= 0 || element.height() <= 0)
            return;
        std::string const here = path + "/" + (element.id().empty() ? std::string("_") : utf8(element.id()));
        Rect const box { offset.x + element.x(), offset.y + element.y(), offset.x + element.x() + element.width(),
            offset.y + element.y() + element.height() };
        elements.push_back({ here, box, in_row });
        if (auto const* rich = dynamic_cast<RichTextElement const*>(&element)) {
            if (!rich->rows().empty())
                texts.push_back({ here, box.clipped(clip), rich->color() });
        } else if (auto const* text = dynamic_cast<TextElement const*>(&element)) {
            if (!text->text().empty())
                texts.push_back({ here, box.clipped(clip), text->color() });
            // A line that neither wraps nor ends in an ellipsis is cut where its box ends.
            if (!text->wrap() && !text->ellipsis() && text->text_extent().x > element.width())
                cut.push_back(here + " \"" + utf8(text->text()) + "\" " + std::to_string(text->text_extent().x) + " in "
                    + std::to_string(element.width()));
        }
        // A rich text's runs are its own to clip: they may run past its box, which cuts them.
        if (dynamic_cast<RichTextElement const*>(&element))
            return;
        for (std::size_t i = 0; i < element.child_count(); ++i)
            walk(*element.child(i), offset, clip, in_row, here);
        if (auto const* list = dynamic_cast<VListElement const*>(&element)) {
            Rect const list_clip = box.clipped(clip);
            double y = offset.y + list->y() + std::floor(list->scroll_position());
            for (auto const& row : list->rows()) {
                walk(*row, Point(offset.x + list->x(), std::int32_t(y)), list_clip, true, here + "[row]");
                y += std::trunc(row->animated_height());
            }
        }
    }
};

class AllScreensTest : public screen_test::ScreenTest, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        Look const look = GetParam();
        device::set_config("screen_width", std::to_string(look.width));
        device::set_config("screen_height", std::to_string(look.height));
        device::set_config("dpi", std::to_string(look.dpi));
        chat_test::ChatStoreTest::SetUp();
        std::filesystem::create_directories(device.host(u"\\Skins"));
        std::filesystem::path const built = std::string(PARVELA_INSTALL_DIR);
        std::string const file = std::string(look.skin) + ".skin";
        for (auto const& entry : std::filesystem::directory_iterator(built / "skins" / "bin"))
            std::filesystem::copy_file(entry.path(), std::filesystem::path(device.host(u"\\Skins")) / entry.path().filename());
        std::filesystem::copy_file(built / "english.lng", device.host(u"\\Skins\\english.lng"));
        std::filesystem::copy(built / "smiles", device.host(expand_path(u"%app_path%/smiles")),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        app.emplace(u"AllScreensTest");
        properties = std::make_unique<PropertiesImpl>();
        std::u16string const path = u"\\Skins\\" + std::u16string(file.begin(), file.end());
        ASSERT_TRUE(Properties::load_skin(*properties, path, get_screen_metrics()));
        ASSERT_TRUE(properties->reload(u"\\Skins\\english.lng"));
        add_contact(u"Anna", u"+79001112233");
        add_contact(u"Boris", u"+79004445566");
        add_contact(u"Viktor", u"+79007778899");
        deliver(u"+79001112233", u"Hello! Are you coming tonight? :)", day);
        store_sent(folder_sent, { u"+79001112233" }, u"Yes, see www.example.com for the place", day + 600000);
        deliver(u"+79001112233", u"Call me on +7 916 123-45-67 when you are there, it is a long text that wraps",
            day + 86400000);
        deliver(u"+79004445566", u"See you at the station at seven", day + 3600000);
        deliver(u"+79123456789", u"A number without a contact", day + 7200000);
        start();
        store->load_all();
        settle();
    }

    void add_contact(std::u16string const& name, std::u16string const& number)
    {
        auto const oid = device::add_contact(
            { device::ContactValue { PIMPR_FIRST_NAME, name, 0 }, device::ContactValue { PIMPR_MOBILE_TELEPHONE_NUMBER, number, 0 } });
        EXPECT_TRUE(oid.has_value());
    }

    // Draws the top screen, writes it when asked and checks what every frame must hold.
    void check_frame(std::string const& screen_name, bool full_screen)
    {
        SCOPED_TRACE(screen_name);
        ScreenMetrics const area = app->get_client_area();
        int const width = area.client_width, height = area.client_height;
        // The log off, so that no frame-time overlay covers a corner; a full screen that came back
        // from under a popup brightens a step a frame, so the frame is drawn until it no longer does.
        reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 0);
        get_log();
        RenderSurface frame(Size { width, height });
        for (int i = 0; i < 10; ++i)
            app->paint(frame);
        test::Picture565 const picture = test::picture_of(*frame.target());
        if (char const* folder = std::getenv("PARVELA_SCREENSHOTS"))
            test::write_png_565(std::string(folder) + "/" + look_name(GetParam()) + "-" + screen_name + ".png", picture);

        Element const* top = app->top_screen();
        ASSERT_NE(top, nullptr);
        Rect const screen { 0, 0, width, height };
        FrameWalk walk;
        walk.walk(*top, Point(0, 0), screen, false, "");
        ASSERT_FALSE(walk.texts.empty());

        for (ShownElement const& shown : walk.elements) {
            EXPECT_GE(shown.box.left, 0) << shown.path;
            EXPECT_LE(shown.box.right, width) << shown.path;
            if (full_screen && !shown.in_row) {
                EXPECT_GE(shown.box.top, 0) << shown.path;
                EXPECT_LE(shown.box.bottom, height) << shown.path;
            }
        }
        EXPECT_EQ(walk.cut, std::vector<std::string> {});
        // The text's colour against what most of its box shows: the background it is drawn on.
        for (ShownText const& text : walk.texts) {
            if (text.box.empty())
                continue;
            std::map<std::uint16_t, int> counts;
            for (int y = text.box.top; y < text.box.bottom; ++y) {
                for (int x = text.box.left; x < text.box.right; ++x)
                    ++counts[picture.pixels[std::size_t(y * width + x)]];
            }
            auto const background = std::max_element(
                counts.begin(), counts.end(), [](auto const& a, auto const& b) { return a.second < b.second; });
            EXPECT_GE(contrast(pixel_565(text.colour), background->first), minimum_contrast)
                << text.path << " colour " << std::hex << pixel_565(text.colour) << " on " << background->first;
        }
    }

    void show(Element& screen, bool popup)
    {
        app->show_screen(screen, popup, true);
        settle();
    }

    // Below this a text does not stand out on a phone's screen (white on white is 1; the default
    // skin's faintest, a message's time on the outgoing bubble, is 2.19).
    static constexpr double minimum_contrast = 2.0;
    static constexpr std::int64_t day = 1699956000000; // 2023-11-14 10:00 UTC
};

TEST_P(AllScreensTest, EveryScreenStaysReadableAndInsideTheScreen)
{
    check_frame("main", true);

    main->on_click(*main->menu_button(), ButtonEvent {});
    settle();
    check_frame("menu", false);
    app->close_screen(main->popup_menu(), false);
    settle();

    FormChat& chat = chat_screen();
    chat.set_chat(&chat_of(u"9001112233"));
    show(chat, false);
    check_frame("chat", true);

    chat.set_chat(&chat_of(u"9123456789"));
    settle();
    chat.show_contact();
    settle();
    ASSERT_EQ(app->top_screen(), chat.link_form());
    check_frame("link", false);
    app->close_screen(*chat.link_form(), false);
    app->close_screen(chat, false);
    settle();

    MessageDialog& message = *main->message_screen();
    ASSERT_NE(message.text(), nullptr);
    message.text()->set_text(u"The messages are saved in the backup file.");
    show(message, true);
    check_frame("message", false);
    app->close_screen(message, false);

    main->show_templates(false);
    settle();
    check_frame("templates", true);
    app->close_screen(*main->templates_screen(), false);

    main->open_contacts_chooser(false);
    settle();
    ASSERT_EQ(app->top_screen(), main->contacts_screen());
    check_frame("picker", true);
    app->close_screen(*main->contacts_screen(), false);

    show(main->about_screen(), false);
    check_frame("about", true);
    app->close_screen(main->about_screen(), false);
    settle();
}

INSTANTIATE_TEST_SUITE_P(BothSkinsBothSizes, AllScreensTest,
    ::testing::Values(Look { "default", 480, 640, 192 }, Look { "default", 240, 320, 96 }, Look { "night", 480, 640, 192 },
        Look { "night", 240, 320, 96 }),
    [](::testing::TestParamInfo<Look> const& info) {
        std::string name = look_name(info.param);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
