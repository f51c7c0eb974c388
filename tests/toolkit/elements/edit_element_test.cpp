// The edit elements and the native edit box over them: the box comes, moves and goes with the
// focus, mirrors its changes into the element with sentence capitals, keeps line ends and the
// caret across re-syncs, and the label edit shows its hint or its clear button.
#include "toolkit/shell/app_test_support.h"

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/label_edit_element.h>
#include <toolkit/skin/skin_exceptions.h>

#include <foundation/registry/registry.h>

#include <device/control.h>
#include <device/gdi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace app_test;
using skin_test::TestNode;

class CountingListener : public EditListener {
public:
    void on_text_changed(EditElement& edit) override { texts.push_back(edit.text()); }
    std::vector<std::u16string> texts;
};

constexpr Colour background { 0, 0, 255, 255 };

class EditElementTest : public AppTest {
protected:
    void SetUp() override
    {
        device::set_config("edit_font", "DeviceFixed");
        device::freeze_tick_count(true);
        start();
    }
    void TearDown() override
    {
        form.reset();
        AppTest::TearDown();
    }

    static TestNode edit_node(std::u16string const& id, int top, bool wrap, bool capitalize)
    {
        TestNode node(u"edit", id);
        node.font(u"font", skin_test::fixed_font_10).colour(u"color", Colour { 255, 0, 0, 255 });
        node.colour(u"background_color", background).integer(u"capitalize", capitalize ? 1 : 0);
        node.integer(u"wrap", wrap ? 1 : 0);
        node.str(u"anchor_x", u"BOTH_SIDE").str(u"anchor_y", u"MIN_SIDE");
        node.point(u"border_min", 10, std::int16_t(top)).point(u"design_size", 0, 30);
        return node;
    }
    // The form: "plain", "caps" (capitalising) and "lines" (multi-line) edits, and a label edit.
    void show(TestNode label = default_label())
    {
        TestNode root;
        root.child(edit_node(u"plain", 10, false, false));
        root.child(edit_node(u"caps", 50, false, true));
        root.child(edit_node(u"lines", 90, true, false));
        root.child(label);
        std::filesystem::create_directories(device.host(u"\\Skins"));
        std::ofstream(device.host(u"\\Skins\\edit.skin"), std::ios::binary)
            << skin_test::test_skin_bytes({ { u"Form", root } });
        ScreenMetrics metrics;
        metrics.dpi = 96;
        skin = std::make_unique<PropertiesImpl>(u"\\Skins\\edit.skin", metrics);
        ASSERT_TRUE(skin->has_skin());
        form = std::make_unique<Form>();
        ASSERT_TRUE(form->bind_to_node(*skin, u"Form"));
        app->show_screen(*form, false, false);
        form->place_x(0, 240);
        form->place_y(0, 260);
    }
    static TestNode default_label()
    {
        TestNode label(u"label_edit", u"label");
        label.str(u"text", u"Type here").str(u"anchor_y", u"MIN_SIDE").point(u"border_min", 0, 150).point(u"design_size", 0, 30);
        label.child(edit_node(u"#edit", 0, false, false));
        label.child(TestNode(u"text", u"#text"));
        label.child(TestNode(u"button", u"clear")
                        .str(u"anchor_x", u"MIN_SIDE")
                        .str(u"anchor_y", u"MIN_SIDE")
                        .point(u"border_min", 200, 0)
                        .point(u"design_size", 30, 30));
        return label;
    }
    EditElement& edit(std::u16string_view id) { return *find_child_as<EditElement>(*form, id); }
    HWND box() { return app->window().edit_window(); }
    void press(EditElement& element)
    {
        PenEvent down;
        down.x = element.x() + 1;
        down.y = element.y() + 1;
        down.down = true;
        element.on_pointer(down);
    }
    void type(std::u16string const& keys)
    {
        for (char16_t c : keys)
            SendMessageW(box(), WM_CHAR, c, 1);
    }
    std::u16string raw_box_text()
    {
        char16_t text[256] = {};
        GetWindowTextW(box(), text, 256);
        return text;
    }
    DWORD caret()
    {
        DWORD end = 0;
        SendMessageW(box(), EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
        return end;
    }
    RECT box_rect()
    {
        RECT rect {};
        GetWindowRect(box(), &rect);
        POINT corner { rect.left, rect.top };
        ScreenToClient(app->window().main_window(), &corner);
        return RECT { corner.x, corner.y, corner.x + rect.right - rect.left, corner.y + rect.bottom - rect.top };
    }
    static bool sip_up()
    {
        SIPINFO info {};
        info.cbSize = sizeof info;
        SHSipInfo(SPI_GETSIPINFO, 0, &info, 0);
        return (info.fdwFlags & SIPF_ON) != 0;
    }

    std::unique_ptr<PropertiesImpl> skin;
    std::unique_ptr<Form> form;
};

TEST_F(EditElementTest, APressOpensTheBoxOverTheEditAnotherMovesItAndNoneTakesItAway)
{
    show();
    EditElement& plain = edit(u"plain");
    EditElement& lines = edit(u"lines");
    app->use_direct_display(0);
    ASSERT_NE(app->window().display(), nullptr);
    press(plain);
    ASSERT_EQ(app->get_focused_edit(), &plain);
    HWND first = box();
    ASSERT_NE(first, nullptr);
    char16_t name[16] = {};
    GetClassNameW(first, name, 16);
    EXPECT_EQ(std::u16string(name), u"Edit");
    EXPECT_EQ(GetFocus(), first);
    EXPECT_EQ(app->window().display(), nullptr) << "GDI frames while the box is up";
    RECT rect = box_rect();
    EXPECT_EQ(rect.left, plain.x());
    EXPECT_EQ(rect.top, plain.y());
    EXPECT_EQ(rect.right - rect.left, plain.width());
    EXPECT_EQ(rect.bottom - rect.top, plain.height());
    EXPECT_EQ(plain.height(), 30);
    EXPECT_TRUE(sip_up()) << "the SIPPREF sibling raises the panel";
    // Asked for the direct display now, the host waits for the box to close.
    app->use_direct_display(1);
    EXPECT_EQ(app->window().display(), nullptr);

    press(plain);
    EditElement& caps = edit(u"caps");
    press(caps);
    EXPECT_EQ(box(), first) << "moved, not made again";
    EXPECT_EQ(app->get_focused_edit(), &caps);
    EXPECT_EQ(box_rect().top, caps.y());
    // A multi-line edit gets a multi-line box of its own; the mode and the panel stay.
    press(lines);
    ASSERT_NE(box(), nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetFocus(), box());
    EXPECT_EQ(app->get_focused_edit(), &lines);
    EXPECT_EQ(box_rect().top, lines.y());
    EXPECT_EQ(app->window().display(), nullptr);
    EXPECT_TRUE(sip_up());
    type(u"a\rb");
    EXPECT_EQ(lines.text(), u"a\nb");
    first = box();

    app->set_edit_focus(nullptr, true);
    EXPECT_EQ(app->get_focused_edit(), nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(app->window().sip_pref_window(), nullptr);
    EXPECT_NE(app->window().display(), nullptr) << "the direct display returns";
    DWORD preference = 7;
    ASSERT_TRUE(reg_get_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"SIPPreference", preference));
    EXPECT_EQ(preference, 1u);
}

TEST_F(EditElementTest, CapitalsOpenSentencesOnlyWithTheCaretAtTheEnd)
{
    struct Case {
        std::u16string keys;
        std::u16string text;
    };
    Case const cases[] = {
        { u"h", u"H" },
        { u"ok. t", u"Ok. T" },
        { u"ok.t", u"Ok.t" },
        { u"why? s", u"Why? S" },
        { u"wow! 1", u"Wow! 1" }, // nothing to make upper case
        { u"a  b", u"A  b" },
    };
    show();
    EditElement& caps = edit(u"caps");
    CountingListener listener;
    caps.set_listener(&listener);
    for (auto const& c : cases) {
        caps.set_text({});
        press(caps);
        type(c.keys);
        EXPECT_EQ(caps.text(), c.text) << "typed " << std::string(c.keys.begin(), c.keys.end());
        EXPECT_EQ(raw_box_text(), c.text);
        EXPECT_EQ(caret(), c.text.size()) << "the caret stays at the end";
        app->set_edit_focus(nullptr, true);
    }
    // Typed with the caret moved back into the text: no capital.
    caps.set_text({});
    press(caps);
    type(u"ok. ");
    SendMessageW(box(), EM_SETSEL, 0, 0);
    listener.texts.clear();
    type(u"t");
    EXPECT_EQ(caps.text(), u"tOk. ");
    EXPECT_EQ(caret(), 1u);
    EXPECT_EQ(listener.texts, std::vector<std::u16string> { u"tOk. " }) << "one notice for one key";
}

TEST_F(EditElementTest, LineFeedsGoInAsLineEndsAndAReSyncKeepsTheCaret)
{
    show();
    EditElement& lines = edit(u"lines");
    press(lines);
    lines.set_text(u"a\nb");
    EXPECT_EQ(raw_box_text(), u"a\r\nb");
    EXPECT_EQ(app->window().get_edit_text(), u"a\nb");
    EXPECT_EQ(caret(), 4u) << "a re-sync that writes the box puts the caret at the end";
    type(u"c");
    EXPECT_EQ(lines.text(), u"a\nbc");
    type(u"\r");
    EXPECT_EQ(lines.text(), u"a\nbc\n");
    // A text holding carriage returns equals the box's without them: no rewrite, the caret stays.
    lines.set_text(u"x\r\ny");
    SendMessageW(box(), EM_SETSEL, 1, 1);
    app->set_edit_focus(&lines, true);
    lines.layout_y();
    EXPECT_EQ(caret(), 1u);
    EXPECT_EQ(raw_box_text(), u"x\r\ny");
}

TEST_F(EditElementTest, SetTextTellsTheListenerOfChangesOnly)
{
    show();
    EditElement& plain = edit(u"plain");
    CountingListener listener;
    plain.set_listener(&listener);
    plain.set_text(u"one");
    plain.set_text(u"one");
    press(plain);
    EXPECT_EQ(raw_box_text(), u"one");
    plain.set_text(u"two");
    EXPECT_EQ(raw_box_text(), u"two");
    EXPECT_EQ(listener.texts, (std::vector<std::u16string> { u"one", u"two" }));
    // The host's own writes to the box are not taken for typing.
    EXPECT_EQ(plain.text(), u"two");
}

TEST_F(EditElementTest, TheBoxGoesWhenTheFocusedEditIsHiddenOrDeleted)
{
    show();
    EditElement& plain = edit(u"plain");
    press(plain);
    HWND first = box();
    plain.set_visible(false);
    EXPECT_EQ(app->get_focused_edit(), nullptr);
    EXPECT_FALSE(IsWindow(first));
    EditElement& caps = edit(u"caps");
    press(caps);
    HWND second = box();
    ASSERT_TRUE(IsWindow(second));
    app->close_screen(*form, false);
    form.reset();
    EXPECT_EQ(app->get_focused_edit(), nullptr);
    EXPECT_FALSE(IsWindow(second));
}

TEST_F(EditElementTest, TheBoxPaintsInTheElementsColours)
{
    show();
    EditElement& plain = edit(u"plain");
    press(plain);
    plain.set_text(u"W");
    UpdateWindow(box());
    HDC dc = GetDC(box());
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        SendMessageW(app->window().main_window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box())));
    ReleaseDC(box(), dc);
    EXPECT_NE(brush, nullptr);
    auto frame = device::last_presented_frame();
    RECT rect {};
    GetWindowRect(box(), &rect);
    ASSERT_GT(frame.pixels.size(), std::size_t(rect.bottom) * std::size_t(frame.width));
    auto at = [&](int x, int y) { return frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)]; };
    EXPECT_EQ(at(rect.right - 3, rect.top + 1), 0x001F) << "the element's background colour";
}

TEST_F(EditElementTest, TheLabelEditShowsItsHintWhileEmptyAndItsClearButtonOtherwise)
{
    show();
    auto& label = *find_child_as<LabelEditElement>(*form, u"label");
    CountingListener listener;
    label.set_listener(&listener);
    ASSERT_NE(label.clear_button(), nullptr);
    EXPECT_EQ(static_cast<TextElement*>(label.hint())->text(), u"Type here");
    EXPECT_TRUE(label.hint()->visible());
    EXPECT_FALSE(label.clear_button()->visible());
    press(*label.edit());
    type(u"x");
    EXPECT_FALSE(label.hint()->visible());
    EXPECT_TRUE(label.clear_button()->visible());
    // A tap on the clear button.
    ButtonElement& clear = *label.clear_button();
    PenEvent tap;
    tap.x = clear.x() + clear.width() / 2;
    tap.y = clear.y() + clear.height() / 2;
    tap.down = true;
    ASSERT_TRUE(form->on_pointer(tap));
    tap.down = false;
    form->on_pointer(tap);
    EXPECT_EQ(label.edit()->text(), u"");
    EXPECT_EQ(raw_box_text(), u"");
    EXPECT_TRUE(label.hint()->visible());
    EXPECT_FALSE(label.clear_button()->visible());
    EXPECT_EQ(listener.texts, (std::vector<std::u16string> { u"x", u"" }));
}

TEST_F(EditElementTest, LongTextsOddUnitsAndAFieldPartlyOffScreenStayDefined)
{
    show();
    form->place_x(-100, 240); // the fields begin left of the screen
    EditElement& plain = edit(u"plain");
    press(plain);
    EXPECT_EQ(box_rect().left, plain.x());
    EXPECT_LT(plain.x(), 0);
    std::u16string const long_text(100000, u'x');
    plain.set_text(long_text);
    EXPECT_EQ(GetWindowTextLengthW(box()), 100000);
    EXPECT_EQ(caret(), 100000u);
    // Past what the user may type: typing is refused, deleting is not.
    type(u"y");
    EXPECT_EQ(plain.text(), long_text);
    type(u"\b");
    EXPECT_EQ(plain.text().size(), 99999u);
    UpdateWindow(box());
    // A multi-line box of 100,000 characters in words: wrapped, scrolled to its end, painted.
    EditElement& lines = edit(u"lines");
    press(lines);
    std::u16string words;
    while (words.size() < 100000)
        words += u"word ";
    lines.set_text(words + u"\nend");
    EXPECT_EQ(app->window().get_edit_text(), words + u"\nend");
    EXPECT_EQ(caret(), words.size() + 5);
    UpdateWindow(box());
    press(plain);
    std::u16string const odd { u'a', char16_t(0xD800), u'b', char16_t(0xDC00) };
    plain.set_text(odd);
    UpdateWindow(box()); // drawn as they are
    type(u"\x01\x1F"); // controls type nothing
    EXPECT_EQ(plain.text(), odd);
    type(u"\b\b");
    EXPECT_EQ(plain.text(), u"a\xD800") << "a lone surrogate goes one unit at a time";
}

TEST_F(EditElementTest, ALabelEditWithoutItsEditOrHintIsASkinError)
{
    for (std::u16string missing : { u"#edit", u"#text" }) {
        TestNode label(u"label_edit", u"label");
        if (missing != u"#edit")
            label.child(edit_node(u"#edit", 0, false, false));
        if (missing != u"#text")
            label.child(TestNode(u"text", u"#text"));
        try {
            show(label);
            ADD_FAILURE() << "no error without " << std::string(missing.begin(), missing.end());
        } catch (tolvar::NodeNotFound const& error) {
            EXPECT_EQ(error.parent_id, u"label");
            EXPECT_EQ(error.child_id, missing);
        }
        form.reset();
    }
}

} // namespace
