// The native edit box and the edit element:
//   edit_keystroke: a character typed into a focused single-line edit element holding 200
//     characters, and the Backspace that takes it out again, from WM_CHAR to the element's
//     listener; against the same two WM_CHARs to an Edit whose plain parent answers each EN_CHANGE
//     with one GetWindowTextW and a compare.
#include "bench_device.h"
#include "compare.h"

#include <toolkit/elements/edit_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/skin/form.h>

#include <device/control.h>
#include <device/window.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// Both sides start from this text and have to be back at it after each pair of keys.
std::u16string const start_text(200, u'a');

class CountingListener : public EditListener {
public:
    void on_text_changed(EditElement&) override { ++changes; }
    long changes = 0;
};

void ours_edit_keystroke(benchmark::State& state)
{
    bench::BenchPhone phone;
    std::optional<Application> app;
    app.emplace(u"Bench");
    {
        Form form;
        auto made = std::make_unique<EditElement>();
        // The form takes over the pointer below, so the element is reached through this reference
        // afterwards.
        EditElement& edit = *made;
        form.insert_child(std::move(made), 0, nullptr, nullptr, u"edit");
        form.place_x(0, 240);
        form.place_y(0, 30);
        CountingListener listener;
        edit.set_listener(&listener);
        edit.set_text(start_text);
        app->show_screen(form, false, false);
        edit.take_focus();
        HWND box = app->window().edit_window();
        for (auto _ : state) {
            // SendMessageW returns once the message has been handled, so the handling of each key
            // falls inside the timed loop.
            SendMessageW(box, WM_CHAR, u'b', 1);
            SendMessageW(box, WM_CHAR, 8, 1);
        }
        // The text alone would also match if no key had arrived; the listener's count shows that
        // changes were reported.
        if (edit.text() != start_text || listener.changes < 2)
            state.SkipWithError("the element did not follow the box");
        // The focus is given up and the screen closed while the form still exists, as it is
        // destroyed at the end of this block.
        app->set_edit_focus(nullptr, true);
        app->close_screen(form, false);
    }
    app.reset();
}

std::u16string g_reference_text;

LRESULT reference_parent(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // EN_CHANGE arrives in the high word of wparam, with the box's handle in lparam.
    if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
        // The text is at most 201 characters here, 200 and the typed one, so 512 leaves room for
        // the terminator.
        char16_t text[512];
        int length = GetWindowTextW(reinterpret_cast<HWND>(lparam), text, 512);
        std::u16string_view now(text, std::size_t(length));
        if (now != g_reference_text)
            g_reference_text = now;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void reference_edit_keystroke(benchmark::State& state)
{
    bench::BenchPhone phone;
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = reference_parent;
    window_class.lpszClassName = u"BenchEditParent";
    RegisterClassW(&window_class);
    HWND parent = CreateWindowExW(0, u"BenchEditParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr, nullptr, nullptr);
    HWND box = CreateWindowExW(0, u"Edit", nullptr, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 240, 30, parent, nullptr,
        nullptr, nullptr);
    SetWindowTextW(box, start_text.c_str());
    // An empty selection at 200 puts the caret behind the text, so the character is appended and
    // Backspace removes that same one.
    SendMessageW(box, EM_SETSEL, 200, 200);
    SetFocus(box);
    for (auto _ : state) {
        SendMessageW(box, WM_CHAR, u'b', 1);
        SendMessageW(box, WM_CHAR, 8, 1);
    }
    if (g_reference_text != start_text)
        state.SkipWithError("the parent did not follow the box");
    // Destroying the parent destroys the box with it, and the class can be unregistered only when
    // no window of it is left. The next run registers it again.
    DestroyWindow(parent);
    UnregisterClassW(u"BenchEditParent", nullptr);
}

bench::Comparison edit_keystroke("edit_keystroke", ours_edit_keystroke, reference_edit_keystroke);

} // namespace
