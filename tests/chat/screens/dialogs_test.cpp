/*
 * These tests build small skins in memory from TestNode trees, bind MessageDialog or FormLink to
 * them, show the dialog over a base form and tap its buttons through the application. Owner takes
 * the clicks that come out and notes whether the dialog was still the top screen at that moment,
 * so the order of closing and notifying can be checked. The last test does the same with the
 * installed default skin and its English texts, and also checks the layout. A dialog has to be
 * shown and settled before a tap, because the tap is aimed at the place the button has then.
 */
#include "screens_fixture.h"

#include <chat/screens/form_link.h>
#include <chat/screens/message_dialog.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/skin/form.h>

#include "support/png_565.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace screens_test;

TestNode button(std::u16string const& id, int y)
{
    TestNode node(u"button", id);
    node.str(u"anchor_y", u"MIN_SIDE").point(u"border_min", 0, std::int16_t(y)).point(u"design_size", 0, 30);
    return node;
}

// A dialog node holding the text at the top and the buttons one under another.
TestNode dialog_node(std::vector<std::u16string> const& buttons)
{
    TestNode dialog(u"node");
    dialog.child(text(u"text").str(u"anchor_y", u"MIN_SIDE").point(u"design_size", 0, 40));
    // The text takes 0 to 40, so the first button starts at 40. A step of 40 with a height of 30
    // leaves gaps of 10: three buttons cover 40 to 70, 80 to 110 and 120 to 150, and a tap on the
    // middle of one cannot land on another.
    int y = 40;
    for (auto const& id : buttons) {
        dialog.child(button(id, y));
        y += 40;
    }
    return dialog;
}

// Records each click with whether the dialog was still on the screen stack.
struct Owner : ButtonListener {
    void on_click(ButtonElement& button, ButtonEvent const&) override
    {
        clicks.push_back(button.id());
        // Without a dialog set this records false, the same value as for a closed dialog. A test
        // that checks for false must therefore set the dialog before the tap, or the check proves
        // nothing.
        dialog_shown_then.push_back(dialog && Application::instance()->top_screen() == dialog);
    }
    Element* dialog = nullptr;
    std::vector<std::u16string> clicks;
    std::vector<bool> dialog_shown_then;
};

class DialogsTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        app->show_screen(base, false, false);
    }
    void TearDown() override
    {
        // The base form is a member of the fixture and outlives this call, so it is taken off the
        // stack while the application of the parent fixture is still up.
        app->close_screen(base, false);
        ScreensTest::TearDown();
    }

    // A tap through the application on the button's middle.
    void tap(ButtonElement const& target)
    {
        PenEvent event;
        event.x = target.x() + target.width() / 2;
        event.y = target.y() + target.height() / 2;
        // The clock is shared by all taps of a test and only moves forward: the first tap presses
        // at 1100 and releases at 1150, the next one presses at 1250.
        event.time = time += 100;
        event.down = true;
        app->on_pen_button(event);
        event.time = time += 50;
        event.down = false;
        app->on_pen_button(event);
    }

    Form base;
    Owner owner;
    std::uint32_t time = 1000;
};

TEST_F(DialogsTest, MessageDialogWithTextAndOkClosesBeforeItsOwnerHears)
{
    // The tree has neither a cancel button nor a caption, so those two accessors must give null
    // while the dialog still binds.
    auto skin = load_skin({ { u"FormMessage", dialog_node({ u"btnOk" }) } });
    MessageDialog dialog(*skin, &owner, u"FormMessage");
    owner.dialog = &dialog;
    ASSERT_NE(dialog.text(), nullptr);
    ASSERT_NE(dialog.ok_button(), nullptr);
    EXPECT_EQ(dialog.cancel_button(), nullptr);
    EXPECT_EQ(dialog.caption(), nullptr);

    dialog.text()->set_text(u"Saved to \\My Documents");
    app->show_screen(dialog, true, true);
    settle();
    ASSERT_EQ(app->top_screen(), &dialog);
    tap(*dialog.ok_button());
    EXPECT_EQ(owner.clicks, std::vector<std::u16string> { u"btnOk" });
    // False here means the dialog had already left the stack when the owner was called, so an
    // owner may show another screen from its click handler.
    EXPECT_EQ(owner.dialog_shown_then, std::vector<bool> { false });
    EXPECT_EQ(app->top_screen(), &base);
}

TEST_F(DialogsTest, ADialogWithoutOwnerOnlyCloses)
{
    auto skin = load_skin({ { u"FormMessage", dialog_node({ u"btnCancel", u"btnOk" }) } });
    // With a null owner there is nobody to pass the click to, and the tap must still close the
    // dialog.
    MessageDialog dialog(*skin, nullptr, u"FormMessage");
    ASSERT_NE(dialog.cancel_button(), nullptr);
    app->show_screen(dialog, true, false);
    settle();
    tap(*dialog.cancel_button());
    EXPECT_EQ(app->top_screen(), &base);
}

TEST_F(DialogsTest, DialogsRebindOnASkinReload)
{
    auto skin = load_skin({ { u"FormLink", dialog_node({ u"btnInstall", u"btnAbout", u"btnCancel" }) } });
    FormLink link(*skin, &owner);
    // Kept only to compare addresses. The old button may be gone after the reload, so it must not
    // be dereferenced.
    ButtonElement* const before = &link.install_button();
    skin->send_reload_skin();
    EXPECT_NE(&link.install_button(), before) << "bound to the new tree";
    EXPECT_NE(link.cancel_button(), nullptr);
    app->show_screen(link, true, false);
    settle();
    tap(link.about_button());
    // The tap hits a button of the new tree, so this also shows that the click path to the owner
    // was set up again after the reload.
    EXPECT_EQ(owner.clicks, std::vector<std::u16string> { u"btnAbout" });
}

TEST_F(DialogsTest, MissingNodesAndRequiredChildrenAreNamed)
{
    // FormMessage is left out altogether, FormLink lacks btnAbout, and Other has the text but no
    // buttons, one tree for each case below.
    auto skin = load_skin({ { u"FormLink", dialog_node({ u"btnInstall" }) }, { u"Other", dialog_node({}) } });
    try {
        MessageDialog dialog(*skin, nullptr, u"FormMessage");
        // Reached only if the constructor did not throw. An exception of another type passes the
        // catch and fails the test as well.
        ADD_FAILURE() << "bound without its node";
    } catch (tolvar::NodeNotFoundInSkin const& e) {
        EXPECT_EQ(e.name, u"FormMessage");
    }
    try {
        FormLink link(*skin, nullptr);
        ADD_FAILURE() << "bound without btnAbout";
    } catch (tolvar::NodeNotFound const& e) {
        EXPECT_EQ(e.child_id, u"btnAbout");
    }
    // The optional children may all be missing.
    MessageDialog bare(*skin, nullptr, u"Other");
    EXPECT_EQ(bare.ok_button(), nullptr);
}

// The link form of the default skin with the English texts, as the chat screen shows it.
TEST_F(DialogsTest, LinkFormOfTheDefaultSkin)
{
    std::filesystem::path const built = std::string(PARVELA_INSTALL_DIR);
    // The skin is opened by a device path, so the installed files are first copied into the host
    // folder that stands behind \Skins.
    for (auto const& entry : std::filesystem::directory_iterator(built / "skins" / "bin"))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(device.host(u"\\Skins")) / entry.path().filename());
    std::filesystem::copy_file(built / "english.lng", device.host(u"\\Skins\\english.lng"));
    PropertiesImpl skin(u"\\Skins\\default.skin", app->get_client_area());
    ASSERT_TRUE(skin.has_skin());
    ASSERT_TRUE(skin.parse_file(u"\\Skins\\english.lng"));
    // A search backwards from position 0 can only succeed at 0, so this asks whether the text
    // starts with the address.
    EXPECT_EQ(skin.translate(u"InstallKavindoLink").rfind(u"http://kavindo.example/", 0), 0u);
    EXPECT_EQ(skin.translate(u"AboutKavindoLink").rfind(u"http://kavindo.example/", 0), 0u);

    FormLink link(skin, &owner);
    owner.dialog = &link;
    ASSERT_NE(link.text(), nullptr);
    link.text()->set_text(skin.translate(u"NoKavindo"));
    link.install_button().set_text(skin.translate(u"InstallKavindo"));
    link.about_button().set_text(skin.translate(u"AboutKavindo"));
    ASSERT_NE(link.cancel_button(), nullptr);
    // The test sets the texts of the other two buttons but not this one, so it must already be in
    // place after the binding.
    EXPECT_EQ(link.cancel_button()->text(), u"Cancel");
    app->show_screen(link, true, true);
    settle();

    ScreenMetrics const area = app->get_client_area();
    RenderSurface frame(Size { area.client_width, area.client_height });
    app->paint(frame);
    if (char const* folder = std::getenv("PARVELA_SCREENSHOTS"))
        test::write_png_565(std::string(folder) + "/form_link.png", test::picture_of(*frame.target()));

    // The three buttons lie inside the card, one under another, none over the text.
    TextElement const& message = *link.text();
    ButtonElement const* buttons[] = { &link.install_button(), &link.about_button(), link.cancel_button() };
    // The lower edge of the last element seen. It starts at the end of the text and moves to the
    // end of each button, so touching is allowed and overlapping is not; after the loop it is the
    // end of the last button, which must still fit the client area.
    int bottom = message.y() + message.height();
    for (ButtonElement const* b : buttons) {
        EXPECT_GE(b->y(), bottom) << std::string(b->id().begin(), b->id().end());
        EXPECT_GT(b->width(), 0);
        bottom = b->y() + b->height();
    }
    EXPECT_LE(bottom, area.client_height);

    tap(link.install_button());
    EXPECT_EQ(owner.clicks, std::vector<std::u16string> { u"btnInstall" });
    EXPECT_EQ(owner.dialog_shown_then, std::vector<bool> { false });
}

}
