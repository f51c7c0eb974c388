// The phone's "Edit" control: typing, the caret and selection, its notices and its paint, the
// pen and the focus among child windows, and the input panel that a "SIPPREF" sibling moves.
#include "support/test_device.h"

#include <device/aygshell.h>
#include <device/control.h>
#include <device/display.h>
#include <device/gdi.h>
#include <device/window.h>
#include <device/window_control.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace test {
namespace {

// DeviceFixed at an em of 12: every character 6 px wide, lines 12 px high; text starts 2 px in.
constexpr int advance = 6;
constexpr int margin = 2;

class EditControlTest : public DeviceTest {
protected:
    void SetUp() override
    {
        device::set_config("edit_font", "DeviceFixed");
        device::freeze_tick_count(true);
        WNDCLASSW window_class {};
        window_class.lpfnWndProc = parent_procedure;
        window_class.lpszClassName = u"EditParent";
        ASSERT_NE(RegisterClassW(&window_class), 0);
        parent = CreateWindowExW(0, u"EditParent", u"", WS_POPUP | WS_VISIBLE, 0, 20, 240, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        s_changes = 0;
        s_full = 0;
        s_brush = CreateSolidBrush(RGB(0, 0, 255));
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        DeleteObject(s_brush);
        UnregisterClassW(u"EditParent", nullptr);
        pump();
    }

    HWND make_edit(DWORD style, int width = 240, int height = 20, int x = 0, int y = 0)
    {
        return CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent, nullptr,
            nullptr, nullptr);
    }
    static void type(HWND edit, std::u16string const& keys)
    {
        for (char16_t c : keys)
            SendMessageW(edit, WM_CHAR, c, 1);
    }
    static void key(HWND edit, UINT vk) { SendMessageW(edit, WM_KEYDOWN, vk, 1); }
    static std::u16string text_of(HWND edit)
    {
        std::u16string text(std::size_t(GetWindowTextLengthW(edit)) + 1, u'\0');
        text.resize(std::size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
        return text;
    }
    static std::pair<DWORD, DWORD> selection(HWND edit)
    {
        DWORD start = 99, end = 99;
        LRESULT packed = SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (packed != -1) {
            EXPECT_EQ(LOWORD(std::uintptr_t(packed)), start);
            EXPECT_EQ(HIWORD(std::uintptr_t(packed)), end);
        }
        return { start, end };
    }
    static void pump()
    {
        MSG msg {};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    void advance_clock(std::uint32_t ms)
    {
        offset += ms;
        device::set_tick_offset(offset);
    }
    static bool sip_up()
    {
        SIPINFO info {};
        info.cbSize = sizeof info;
        SHSipInfo(SPI_GETSIPINFO, 0, &info, 0);
        return (info.fdwFlags & SIPF_ON) != 0;
    }

    static LRESULT parent_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
            ++s_changes;
            return 0;
        }
        if (message == WM_COMMAND && HIWORD(wparam) == EN_MAXTEXT) {
            ++s_full;
            return 0;
        }
        if (message == WM_CTLCOLOREDIT) {
            SetTextColor(reinterpret_cast<HDC>(wparam), RGB(255, 0, 0));
            SetBkColor(reinterpret_cast<HDC>(wparam), RGB(0, 0, 255));
            return reinterpret_cast<LRESULT>(s_brush);
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    HWND parent = nullptr;
    std::uint32_t offset = 0;
    static inline int s_changes = 0;
    static inline int s_full = 0;
    static inline HBRUSH s_brush = nullptr;
};

TEST_F(EditControlTest, TypingEditsAtTheCaretAndEachChangeIsTold)
{
    struct Case {
        DWORD style;
        std::u16string keys;
        std::u16string text;
        DWORD caret;
        int changes;
    };
    Case const cases[] = {
        { ES_AUTOHSCROLL, u"ab\bc", u"ac", 2, 4 },
        { ES_AUTOHSCROLL, u"a\rb", u"ab", 2, 2 },                // Enter breaks no single line
        { ES_MULTILINE | ES_AUTOVSCROLL, u"a\rb", u"a\r\nb", 4, 3 }, // the line end counts two
        { ES_MULTILINE | ES_AUTOVSCROLL, u"a\r\b", u"a", 1, 3 },     // Backspace takes it whole
        { ES_AUTOHSCROLL, u"\b\x01x", u"x", 1, 1 },               // nothing to delete, a control types nothing
    };
    for (auto const& c : cases) {
        HWND edit = make_edit(c.style);
        s_changes = 0;
        type(edit, c.keys);
        EXPECT_EQ(text_of(edit), c.text);
        EXPECT_EQ(selection(edit), std::make_pair(c.caret, c.caret));
        EXPECT_EQ(s_changes, c.changes);
        DestroyWindow(edit);
    }
}

TEST_F(EditControlTest, SetTextPutsTheCaretAtTheStartAndOnlyASingleLineTellsIt)
{
    HWND single = make_edit(ES_AUTOHSCROLL);
    HWND multi = make_edit(ES_MULTILINE | ES_AUTOVSCROLL, 240, 60, 0, 30);
    for (HWND edit : { single, multi }) {
        type(edit, u"xyz");
        s_changes = 0;
        ASSERT_TRUE(SetWindowTextW(edit, u"one\r\ntwo"));
        EXPECT_EQ(text_of(edit), u"one\r\ntwo");
        EXPECT_EQ(GetWindowTextLengthW(edit), 8);
        EXPECT_EQ(selection(edit), std::make_pair(DWORD(0), DWORD(0)));
        EXPECT_EQ(s_changes, edit == single ? 1 : 0);
    }
    // A buffer too short gets what fits and the terminator.
    char16_t small[4] = { u'?', u'?', u'?', u'?' };
    EXPECT_EQ(GetWindowTextW(single, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"one");
}

TEST_F(EditControlTest, SelectionIsSetReadAndTypedOver)
{
    HWND edit = make_edit(ES_AUTOHSCROLL);
    type(edit, u"hello");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(0), DWORD(5)));
    SendMessageW(edit, EM_SETSEL, 4, 1); // the end is the caret, whichever is greater
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(1), DWORD(4)));
    type(edit, u"E");
    EXPECT_EQ(text_of(edit), u"hEo");
    SendMessageW(edit, EM_SETSEL, 0, 3);
    SendMessageW(edit, EM_SETSEL, WPARAM(-1), 0); // no selection, the caret stays
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(3), DWORD(3)));
    SendMessageW(edit, EM_SETSEL, 50, 70); // beyond the text: its end
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(3), DWORD(3)));
    // Either pointer may be null.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), LRESULT(3 | 3 << 16));
    // Positions past 65535 come through the pointers; the packed result is -1.
    std::u16string big(100000, u'a');
    SetWindowTextW(edit, big.c_str());
    SendMessageW(edit, EM_SETSEL, 70000, 100000);
    DWORD start = 0, end = 0;
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)), -1);
    EXPECT_EQ(start, 70000u);
    EXPECT_EQ(end, 100000u);
}

TEST_F(EditControlTest, TheUserTypesAtMost30000CharactersWhateverWasSetBefore)
{
    for (DWORD style : { ES_AUTOHSCROLL, ES_MULTILINE | ES_AUTOVSCROLL }) {
        s_changes = s_full = 0;
        HWND edit = make_edit(style);
        SetWindowTextW(edit, std::u16string(29998, u'a').c_str());
        SendMessageW(edit, EM_SETSEL, 29998, 29998);
        s_changes = 0;
        type(edit, u"bcd");
        EXPECT_EQ(GetWindowTextLengthW(edit), 30000);
        EXPECT_EQ(text_of(edit).substr(29997), u"abc");
        EXPECT_EQ(s_changes, 2);
        EXPECT_EQ(s_full, 1) << "the refused character is told";
        type(edit, u"\r"); // a line end is two units: refused in either kind of box
        EXPECT_EQ(GetWindowTextLengthW(edit), 30000);
        SendMessageW(edit, EM_SETSEL, 0, 1); // typed over a selection the length stays
        type(edit, u"z");
        EXPECT_EQ(text_of(edit)[0], u'z');
        // More than that set by the program is kept whole and edited, but never grows.
        SetWindowTextW(edit, std::u16string(100000, u'x').c_str());
        SendMessageW(edit, EM_SETSEL, 100000, 100000);
        type(edit, u"y");
        EXPECT_EQ(GetWindowTextLengthW(edit), 100000);
        type(edit, u"\b");
        EXPECT_EQ(GetWindowTextLengthW(edit), 99999);
        SendMessageW(edit, EM_SETSEL, 0, 2);
        type(edit, u"q");
        EXPECT_EQ(GetWindowTextLengthW(edit), 99998);
        EXPECT_EQ(text_of(edit).substr(0, 2), u"qx");
        DestroyWindow(edit);
    }
}

TEST_F(EditControlTest, KeysMoveTheCaretOverWrappedLinesAndDeleteForward)
{
    // Ten characters fit a line: "hello " and "world " wrap at their spaces.
    HWND edit = make_edit(ES_MULTILINE | ES_AUTOVSCROLL, 2 * margin + 10 * advance, 60);
    SetWindowTextW(edit, u"hello world again\r\nend");
    struct Step {
        UINT key;
        DWORD caret;
    };
    Step const steps[] = {
        { VK_DOWN, 6 }, { VK_DOWN, 12 }, { VK_END, 17 }, { VK_RIGHT, 19 }, { VK_LEFT, 17 },
        { VK_DOWN, 22 }, { VK_HOME, 19 }, { VK_UP, 12 }, { VK_UP, 6 }, { VK_UP, 0 }, { VK_LEFT, 0 },
    };
    for (auto const& step : steps) {
        key(edit, step.key);
        EXPECT_EQ(selection(edit).second, step.caret) << "key " << step.key;
    }
    s_changes = 0;
    SendMessageW(edit, EM_SETSEL, 17, 17);
    key(edit, VK_DELETE); // the line end goes whole
    EXPECT_EQ(text_of(edit), u"hello world againend");
    SendMessageW(edit, EM_SETSEL, 20, 20);
    key(edit, VK_DELETE); // nothing after the end
    EXPECT_EQ(s_changes, 1);
}

TEST_F(EditControlTest, ThePenGoesToTheChildUnderItAndPlacesTheCaret)
{
    HWND edit = make_edit(ES_AUTOHSCROLL, 120, 20, 10, 40);
    SetWindowTextW(edit, u"abcdef");
    RECT rect {};
    ASSERT_TRUE(GetWindowRect(edit, &rect));
    EXPECT_EQ(rect.left, 10); // on the screen: the parent lies at (0, 20)
    EXPECT_EQ(rect.top, 60);
    POINT point { 15, 65 };
    ASSERT_TRUE(ScreenToClient(edit, &point));
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 5);
    // A tap just right of the middle of the third character puts the caret after it.
    int x = 10 + margin + 2 * advance + advance / 2 + 1;
    device::send_pen(parent, device::PenAction::down, x, 65);
    device::send_pen(parent, device::PenAction::up, x, 65);
    pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(selection(edit), std::make_pair(DWORD(3), DWORD(3)));
    // Gone, it leaves the focus to its parent.
    DestroyWindow(edit);
    EXPECT_EQ(GetFocus(), parent);
}

TEST_F(EditControlTest, ItPaintsWithTheParentsBrushAndColours)
{
    HWND edit = make_edit(ES_AUTOHSCROLL, 100, 20, 10, 40);
    SetWindowTextW(edit, u"W");
    UpdateWindow(edit);
    pump();
    auto frame = device::last_presented_frame();
    ASSERT_GE(frame.height, 80);
    auto at = [&](int x, int y) { return frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)]; };
    std::uint16_t const blue = 0x001F, red = 0xF800;
    // The box lies at (10, 60) on the screen; its text begins a row below its top.
    EXPECT_EQ(at(10 + 90, 60 + 2), blue);
    EXPECT_EQ(at(10 + margin + 2, 60 + 10), red);
    // The frame is the parent's: the pen goes to it, not to the child that painted last.
    EXPECT_EQ(device::main_window(), parent);
    // The parent draws black over its whole client area: the phone's windows always clip their
    // children, so the box stays as it is in every frame, and only the rest turns black.
    auto black = create_gdi_pixel_buffer(240, 300);
    ASSERT_TRUE(black);
    HDC dc = GetDC(parent);
    BitBlt(dc, 0, 0, 240, 300, black->dc(), 0, 0, SRCCOPY);
    ReleaseDC(parent, dc);
    frame = device::last_presented_frame();
    EXPECT_EQ(at(10 + 90, 60 + 2), blue);
    EXPECT_EQ(at(10 + margin + 2, 60 + 10), red);
    EXPECT_EQ(at(5, 30), 0);
    EXPECT_EQ(at(10 + 90, 60 + 20 + 1), 0) << "just below the box";
    EXPECT_EQ(at(10 + 100 + 1, 60 + 2), 0) << "just right of the box";
}

TEST_F(EditControlTest, TheSelectionIsDrawnInvertedWhileTheBoxHasTheFocus)
{
    // DeviceFixed's glyphs fill their cells: a character cell reads as one colour, its glyph's or
    // the space's background. The box lies at (10, 60); its line starts a row below its top.
    constexpr std::uint16_t blue = 0x001F, red = 0xF800, navy = 0x0010, white = 0xFFFF;
    auto cells = [&](int count) {
        auto frame = device::last_presented_frame();
        std::vector<std::uint16_t> out;
        for (int i = 0; i < count; ++i) {
            int const x = 10 + margin + i * advance + advance / 2;
            out.push_back(frame.pixels[std::size_t(60 + 1 + 6) * std::size_t(frame.width) + std::size_t(x)]);
        }
        return out;
    };
    for (DWORD style : { DWORD(0), ES_NOHIDESEL }) {
        HWND edit = make_edit(ES_AUTOHSCROLL | style, 100, 20, 10, 40);
        SetWindowTextW(edit, u"W W ");
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 1, 3);
        UpdateWindow(edit);
        pump();
        // Selected: the space shows the band, the glyph is drawn in the band's text colour.
        EXPECT_EQ(cells(4), (std::vector<std::uint16_t> { red, navy, white, blue }));
        // No caret while text is selected: the cell after the selection is whole.
        auto frame = device::last_presented_frame();
        int const after = 10 + margin + 3 * advance;
        EXPECT_EQ(frame.pixels[std::size_t(60 + 4) * std::size_t(frame.width) + std::size_t(after)], blue);
        // Without the focus the selection hides, unless the style keeps it.
        SetFocus(parent);
        UpdateWindow(edit);
        pump();
        EXPECT_EQ(cells(4), style == ES_NOHIDESEL ? (std::vector<std::uint16_t> { red, navy, white, blue })
                                                 : (std::vector<std::uint16_t> { red, blue, red, blue }));
        DestroyWindow(edit);
        pump();
    }
}

TEST_F(EditControlTest, AMultiLineBoxScrollsItsLinesToTheCaret)
{
    // Two lines of 12 rows show; the text has four, of one to four characters.
    HWND edit = make_edit(ES_MULTILINE | ES_AUTOVSCROLL, 100, 26, 10, 40);
    SetWindowTextW(edit, u"a\r\nbb\r\nccc\r\ndddd");
    SetFocus(edit);
    auto ink_at = [&](int line, int character) {
        UpdateWindow(edit);
        pump();
        auto frame = device::last_presented_frame();
        int x = 10 + margin + character * advance + advance / 2, y = 60 + 1 + line * 12 + 6;
        return frame.pixels[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)] == 0xF800;
    };
    EXPECT_TRUE(ink_at(0, 0));
    EXPECT_FALSE(ink_at(0, 1)) << "the first line, \"a\", shows";
    SendMessageW(edit, EM_SETSEL, 15, 15);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    EXPECT_TRUE(ink_at(0, 2));
    EXPECT_FALSE(ink_at(0, 3)) << "\"ccc\" on top";
    EXPECT_TRUE(ink_at(1, 3)) << "\"dddd\" below it";
    key(edit, VK_UP);
    key(edit, VK_UP); // onto "bb": the view follows
    EXPECT_TRUE(ink_at(0, 1));
    EXPECT_FALSE(ink_at(0, 2));
}

TEST_F(EditControlTest, ASipPrefSiblingRaisesThePanelAndLowersItAfterADelay)
{
    ASSERT_TRUE(SHInitExtraControls());
    HWND first = make_edit(ES_AUTOHSCROLL);
    HWND second = make_edit(ES_AUTOHSCROLL, 240, 20, 0, 30);
    HWND preference = CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(preference, nullptr);
    ASSERT_FALSE(sip_up());
    SetFocus(first);
    EXPECT_TRUE(sip_up());
    SetFocus(second); // down then up again before the delay: it stays
    advance_clock(1000);
    pump();
    EXPECT_TRUE(sip_up());
    SetFocus(parent);
    pump();
    EXPECT_TRUE(sip_up());
    advance_clock(1000);
    pump();
    EXPECT_FALSE(sip_up());
    // Asked directly: SIP_DOWN waits, SIP_FORCEDOWN does not.
    SHSipPreference(parent, SIP_UP);
    SHSipPreference(parent, SIP_DOWN);
    EXPECT_TRUE(sip_up());
    SHSipPreference(parent, SIP_FORCEDOWN);
    EXPECT_FALSE(sip_up());
}

TEST_F(EditControlTest, ThePanelIsThePhonesAndTheToolPressesItsButton)
{
    ASSERT_EQ(run_tool(device.root(), { "sip", "up" }), 0);
    EXPECT_TRUE(sip_up()); // raised by another process
    // The tool's notice comes through this process's listener: it may not be queued yet.
    MSG msg {};
    bool told = false;
    for (int i = 0; i < 1000 && !told; ++i) {
        told = PeekMessageW(&msg, parent, WM_SETTINGCHANGE, WM_SETTINGCHANGE, PM_REMOVE);
        if (!told)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(told);
    EXPECT_EQ(msg.wParam, WPARAM(SPI_SETSIPINFO));
    ASSERT_EQ(run_tool(device.root(), { "sip", "down" }), 0);
    EXPECT_FALSE(sip_up());
    EXPECT_NE(run_tool(device.root(), { "sip", "sideways" }), 0);
}

TEST_F(EditControlTest, TheFocusVerbReadsTheFocusWindowFromTheDirectory)
{
    HWND edit = make_edit(ES_MULTILINE | ES_AUTOVSCROLL, 100, 40, 10, 40);
    SetWindowTextW(edit, u"a\\b\r\nc");
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 1, 3);
    UpdateWindow(edit); // published as it paints
    std::string out;
    ASSERT_EQ(run_tool(device.root(), { "focus" }, &out), 0);
    EXPECT_EQ(out, "class Edit\nrect 10 60 110 100\ntext a\\\\b\\r\\nc\nselection 1 3\n");
    MoveWindow(edit, 0, 0, 50, 20, FALSE);
    SetFocus(parent);
    ASSERT_EQ(run_tool(device.root(), { "focus" }, &out), 0);
    EXPECT_EQ(out, "class EditParent\nrect 0 20 240 320\ntext \nselection 0 0\n");
}

} // namespace
} // namespace test
