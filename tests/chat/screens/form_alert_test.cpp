// The new-message alert: its binding to the default skin (and the exceptions of a skin without
// it), how a message fills it (the title from a contact only when a phone matches by key), and
// the picture of the card, compared with the committed one.
#include "chat/chats/chat_store_fixture.h"
#include "support/png_565.h"

#include <chat/screens/form_alert.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/shell/screen_metrics.h>

#include <device/control.h>
#include <device/pim_control.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace chat_test;

namespace {

constexpr std::int64_t t0 = 1700000000000;

class Clicks : public ButtonListener {
public:
    void on_click(ButtonElement& button, ButtonEvent const&) override { ids.push_back(button.id()); }
    std::vector<std::u16string> ids;
};

class FormAlertTest : public ChatStoreTest {
protected:
    void SetUp() override
    {
        ChatStoreTest::SetUp();
        // Set before any skin is loaded, so that all tests here, the picture comparison included,
        // run with the same font setting.
        device::set_config("fonts", "fixed");
        auto const skins = std::filesystem::path(device.root()) / "fs" / "Temp" / "skins";
        std::filesystem::create_directories(skins);
        // This is the host side of \Temp\skins, the folder that skin() loads from.
        std::filesystem::copy(std::filesystem::path(PARVELA_INSTALL_DIR) / "skins" / "bin", skins);
    }

    // Loads the named skin into the one shared properties object, so a form bound to an earlier
    // load should be gone before the next call. The metrics are read anew each time, which lets a
    // test change the screen settings in between. A failed load is recorded but does not stop the
    // test, since an ASSERT cannot be used in a function that returns a value.
    PropertiesImpl& skin(char16_t const* name = u"default")
    {
        ScreenMetrics const metrics = get_screen_metrics();
        EXPECT_TRUE(Properties::load_skin(properties, std::u16string(u"\\Temp\\skins\\") + name + u".skin", metrics));
        return properties;
    }

    // The message a poll keeps for the alert after the delivery.
    std::unique_ptr<ChatMessage> alerted(std::u16string const& from, std::u16string const& name, std::u16string const& text)
    {
        // The store is opened on the first call only, so a test adds its contacts before it. The
        // update made here comes before the delivery, and the one after the delivery then finds
        // the message as new and keeps it for the alert.
        if (!store) {
            open_store();
            store->set_alerts(true);
            store->update_chats(false, false);
        }
        device::deliver_sms(from, name, text, t0);
        store->update_chats(true, false);
        return store->take_pending_alert();
    }

    // Declared before the properties, so the node types are constructed first and destroyed last.
    BuiltinNodeTypes types;
    PropertiesImpl properties;
    Clicks clicks;
};

TEST_F(FormAlertTest, TheTitleIsTheContactOnlyWhenOneOfItsPhonesMatchesByKey)
{
    // The contact's phone is written with 8, brackets and hyphens, while the first case sends from
    // +79123456789. A plain text comparison would miss it.
    device::add_contact({ { PIMPR_FIRST_NAME, u"Anna", 0 }, { PIMPR_LAST_NAME, u"Berg", 0 },
        { PIMPR_MOBILE_TELEPHONE_NUMBER, u"8 (912) 345-67-89", 0 } });
    FormAlert alert(skin(), clicks);
    struct Case {
        std::u16string from, name, title, command;
    } const cases[] = {
        { u"+79123456789", u"", u"Berg Anna", u"open:+79123456789" },
        { u"+79990001122", u"Boris", u"Boris", u"open:+79990001122" },
        { u"+79990001133", u"", u"+79990001133", u"open:+79990001133" },
        { u"", u"Operator", u"Operator", u"open:Operator" },
    };
    // One alert serves all the cases, so each message must replace the title, command and entry id
    // the previous one left.
    for (auto const& c : cases) {
        auto message = alerted(c.from, c.name, u"Hello :-) see http://example.com");
        ASSERT_TRUE(message) << std::string(c.title.begin(), c.title.end());
        form_alert(alert, *message, *store);
        EXPECT_EQ(alert.title().text(), c.title);
        EXPECT_EQ(alert.command(), c.command);
        EXPECT_EQ(alert.entry_id(), message->entry_id);
        EXPECT_FALSE(alert.body().fragments().empty());
    }
}

TEST_F(FormAlertTest, TheCardDrawsAsCommittedAtBothSizes)
{
    device::add_contact({ { PIMPR_FIRST_NAME, u"Anna", 0 }, { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79123456789", 0 } });
    auto message = alerted(u"+79123456789", u"", u"Are we still on for tonight? :-) The table is booked for eight.");
    ASSERT_TRUE(message);
    for (auto const& [width, height, dpi] : { std::tuple { 240, 320, 96 }, std::tuple { 480, 640, 192 } }) {
        // The three settings must be in place before skin() reads the metrics. The second size
        // doubles both the pixels and the dpi of the first.
        device::set_config("screen_width", std::to_string(width));
        device::set_config("screen_height", std::to_string(height));
        device::set_config("dpi", std::to_string(dpi));
        FormAlert alert(skin(), clicks);
        form_alert(alert, *message, *store);
        Size const size(width, height);
        // No application lays the alert out here, so it is placed by hand on the whole surface
        // before it is drawn.
        alert.place_x(0, size.x);
        alert.place_y(0, size.y);
        RenderSurface surface(size);
        // Gives the pixels the card leaves uncovered a fixed value, so they compare equal from run
        // to run.
        surface.fill({}, size, SolidFillOp(0x7BEF));
        alert.draw(surface, {});
        std::string const file = std::string(PARVELA_TEST_SOURCE_DIR) + "/chat/screens/pictures/alert_" + std::to_string(width) + ".png";
        // An empty result means the pictures agree; otherwise the returned text appears in the
        // failure message.
        EXPECT_EQ(test::compare_with_picture(*surface.target(), file), "") << width;
    }
}

TEST_F(FormAlertTest, ASkinWithoutTheAlertOrOneOfItsChildrenThrows)
{
    EXPECT_THROW(FormAlert(skin(u"splash"), clicks), tolvar::NodeNotFoundInSkin);
    // Built a second time because EXPECT_THROW does not hand out the exception, and the name it
    // carries is checked too. The check above already fails if nothing is thrown.
    try {
        FormAlert alert(skin(u"splash"), clicks);
    } catch (tolvar::NodeNotFoundInSkin const& missing) {
        EXPECT_EQ(missing.name, u"FormAlert");
    }
}

} // namespace
