// The native edit box: the phone's own "Edit" window laid over the focused edit element in GDI
// mode, with the input panel, mirroring each change of the box back into the element.
#include <toolkit/shell/app_window.h>

#include <toolkit/elements/edit_element.h>
#include <toolkit/shell/application.h>

#include <foundation/registry/registry.h>

#include <device/gx.h>
#include <device/text.h>

#include <algorithm>

namespace {

constexpr char16_t const* preference_key = u"HKEY_CURRENT_USER\\Software\\Quor";
constexpr char16_t const* preference_value = u"SIPPreference";

std::u16string without_returns(std::u16string const& text)
{
    std::u16string out = text;
    out.erase(std::remove(out.begin(), out.end(), u'\r'), out.end());
    return out;
}

// The box's form: every "\n" becomes "\r\n" (the text has no "\r").
std::u16string with_returns(std::u16string const& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\n')
            out += u'\r';
        out += c;
    }
    return out;
}

std::u16string raw_text(HWND box)
{
    if (!box)
        return {};
    std::u16string text(std::size_t(std::max(GetWindowTextLengthW(box), 0)) + 1, u'\0');
    text.resize(std::size_t(std::max(GetWindowTextW(box, text.data(), int(text.size())), 0)));
    return text;
}

void put_caret(HWND box, std::size_t position)
{
    SendMessageW(box, EM_SETSEL, WPARAM(position), LPARAM(position));
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

// Whether the last character opens a sentence: the first one, or one after ".", "!" or "?" and
// a space.
bool opens_sentence(std::u16string const& text)
{
    std::size_t n = text.size();
    if (n == 1)
        return true;
    if (n < 3 || text[n - 2] != u' ')
        return false;
    char16_t mark = text[n - 3];
    return mark == u'.' || mark == u'!' || mark == u'?';
}

} // namespace

std::u16string AppWindow::get_edit_text() const { return without_returns(raw_text(m_edit_window)); }

void AppWindow::set_edit_focus(EditElement* element, bool create_window)
{
    EditElement* previous = m_focused_edit;
    m_focused_edit = element;
    if (previous && !element) {
        close_edit_box();
        return;
    }
    if (!previous && element)
        open_edit_box(*element, create_window);
    if (previous && element && element != previous && m_edit_window && element->wrap() != m_edit_multi_line) {
        // A box keeps its line mode for life: the other kind of edit gets a box of its own,
        // with the display mode and the input panel as they are.
        DestroyWindow(m_edit_window);
        m_edit_window = nullptr;
        if (create_edit_window(*element))
            SetFocus(m_edit_window);
    }
    if (m_application)
        m_application->set_dirty();
    if (element && m_edit_window)
        sync_edit_box(*element, previous);
}

void AppWindow::close_edit_box()
{
    destroy_edit_box();
    if (!m_gdi_mode) {
        m_display = Display::Create(m_main_window, m_display_params);
        if (m_main_window)
            KillTimer(m_main_window, frame_timer_id);
        if (!m_gapi_input_wanted)
            GXCloseInput();
    }
    update_layout();
    SIPINFO sip {};
    sip.cbSize = sizeof sip;
    if (SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0))
        m_sip_preference = (sip.fdwFlags & SIPF_ON) ? 1 : 0;
    reg_set_dword(preference_key, preference_value, m_sip_preference);
    if (m_main_window)
        SHSipPreference(m_main_window, SIP_DOWN);
}

void AppWindow::destroy_edit_box()
{
    m_focused_edit = nullptr;
    if (m_edit_window)
        DestroyWindow(m_edit_window);
    if (m_sip_pref_window)
        DestroyWindow(m_sip_pref_window);
    if (m_edit_brush)
        DeleteObject(m_edit_brush);
    m_edit_window = nullptr;
    m_sip_pref_window = nullptr;
    m_edit_brush = nullptr;
}

void AppWindow::open_edit_box(EditElement& element, bool create_window)
{
    destroy_display();
    if (m_main_window)
        SetTimer(m_main_window, frame_timer_id, frame_timer_ms, nullptr);
    update_layout();
    if (m_sip_preference && m_main_window)
        SHSipPreference(m_main_window, SIP_UP);
    if (!create_window || !m_main_window)
        return;
    if (!create_edit_window(element))
        return; // the element keeps the focus; nothing is typed
    SHInitExtraControls();
    m_sip_pref_window = CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, 0, 0, 0, 0, m_main_window, nullptr, m_instance, nullptr);
    SetFocus(m_edit_window);
}

bool AppWindow::create_edit_window(EditElement const& element)
{
    m_edit_multi_line = element.wrap();
    DWORD style = WS_CHILD | WS_VISIBLE | (m_edit_multi_line ? ES_MULTILINE | ES_AUTOVSCROLL : ES_AUTOHSCROLL);
    m_edit_window = CreateWindowExW(0, u"Edit", nullptr, style, element.x(), element.y(), element.width(),
        element.height(), m_main_window, nullptr, m_instance, nullptr);
    m_edit_text.clear();
    return m_edit_window != nullptr;
}

void AppWindow::sync_edit_box(EditElement& element, EditElement* previous)
{
    std::u16string const text = without_returns(element.display_text());
    RECT rect {};
    GetWindowRect(m_edit_window, &rect);
    POINT corner { rect.left, rect.top };
    ScreenToClient(m_main_window, &corner);
    // The box's own notices while it is written are not the user's.
    m_focused_edit = nullptr;
    if (corner.x != element.x() || corner.y != element.y() || rect.right - rect.left != element.width()
        || rect.bottom - rect.top != element.height())
        MoveWindow(m_edit_window, element.x(), element.y(), element.width(), element.height(), TRUE);
    if (m_edit_text != text) {
        std::u16string const boxed = with_returns(text);
        SendMessageW(m_edit_window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(boxed.c_str()));
        put_caret(m_edit_window, boxed.size());
        m_edit_text = text;
    }
    m_focused_edit = &element;
    if (&element == previous)
        return;
    std::size_t const end = std::size_t(std::max(GetWindowTextLengthW(m_edit_window), 0));
    if (m_edit_brush)
        DeleteObject(m_edit_brush);
    Colour const background = element.background_color();
    m_edit_brush = CreateSolidBrush(RGB(background.r, background.g, background.b));
    put_caret(m_edit_window, end);
    SendMessageW(m_edit_window, EM_SETPASSWORDCHAR, 0, 0);
    InvalidateRect(m_edit_window, nullptr, FALSE);
}

bool AppWindow::on_edit_command(WPARAM wparam, LPARAM lparam)
{
    if (!m_edit_window || reinterpret_cast<HWND>(lparam) != m_edit_window || HIWORD(wparam) != EN_CHANGE)
        return false;
    if (m_focused_edit)
        on_edit_change();
    return true;
}

void AppWindow::on_edit_change()
{
    EditElement& element = *m_focused_edit;
    std::u16string const raw = raw_text(m_edit_window);
    std::u16string text = without_returns(raw);
    m_edit_text = text;
    if (element.capitalize()) {
        DWORD start = 0, end = 0;
        SendMessageW(m_edit_window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // The caret's place counted without the carriage returns before it.
        auto plain = [&](DWORD position) {
            std::size_t returns = 0;
            for (std::size_t i = 0; i < std::min<std::size_t>(position, raw.size()); ++i)
                returns += raw[i] == u'\r';
            return std::size_t(position) - returns;
        };
        if (plain(start) == text.size() && plain(end) == text.size() && opens_sentence(text)) {
            char16_t last = text.back();
            CharUpperBuffW(&text.back(), 1);
            if (text.back() != last) {
                std::u16string const boxed = with_returns(text);
                m_focused_edit = nullptr; // the box's notice of this write is ours
                SendMessageW(m_edit_window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(boxed.c_str()));
                put_caret(m_edit_window, boxed.size());
                m_edit_text = text;
                m_focused_edit = &element;
            }
        }
    }
    element.set_text(text);
}

HBRUSH AppWindow::on_edit_colours(HDC dc)
{
    if (m_focused_edit) {
        Colour const ink = m_focused_edit->color();
        Colour const background = m_focused_edit->background_color();
        SetTextColor(dc, RGB(ink.r, ink.g, ink.b));
        SetBkColor(dc, RGB(background.r, background.g, background.b));
    }
    return m_edit_brush;
}
