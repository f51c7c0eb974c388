// The system class "Edit": a box of text with a caret, typed into, drawn with the device's fonts.
#include "core.h"
#include "edit_lines.h"
#include "input_panel.h"

#include "../core/state.h"
#include "../gdi/objects.h"

#include <device/display.h>
#include <device/gdi.h>

#include <algorithm>
#include <cstring>
#include <map>

using namespace device::detail;

namespace {

// Used on the left and right: lines_of takes it off the wrapping width twice, paint starts the
// text after it, and on_press takes it off x again.
constexpr int margin = 2; // pixels between the box's edge and its text
// Counted in UTF-16 units and applied by fits to typing only; WM_SETTEXT and the text given at
// creation are not held to it.
constexpr std::size_t typed_limit = 30000; // what the user may type, as a new box of the phone has
// The phone's colours of a selection (its system colours for selected items and their text).
constexpr COLORREF highlight_colour = RGB(0, 0, 128);
constexpr COLORREF highlight_text_colour = RGB(255, 255, 255);

// The state of one box. Anchor, caret and line ranges are UTF-16 unit indices into text, with
// lines parted by "\r\n". Anchor and caret must never exceed text.size(), since replace_selection
// and the measuring take substrings from them; code that shortens text must move both.
struct EditBox {
    std::u16string text;
    bool multi_line = false;
    bool keep_selection = false; // ES_NOHIDESEL: the selection shows without the focus too
    // The end of the selection that stays put; it may lie after the caret, so readers take min and
    // max. Equal values mean no selection.
    std::size_t anchor = 0; // the selection is [min, max) of anchor and caret
    std::size_t caret = 0;
    // The character shown in place of each unit of text; 0 shows the text itself.
    char16_t password = 0;
    std::size_t top_line = 0; // multi-line: the first line shown
    int scroll_x = 0;         // single-line: pixels scrolled sideways
    // Owned by the box: made in create, deleted in destroy.
    HFONT font = nullptr;
};

// Only the box's own thread reaches its box; the lock guards the table.
std::mutex g_lock;
// An entry is added on WM_CREATE and taken out on WM_DESTROY; messages outside that span find no
// box.
std::map<HWND, std::shared_ptr<EditBox>> g_boxes;

// Returns shared ownership and drops the lock at once, so the caller can send messages that come
// back into edit_procedure without locking the mutex twice.
std::shared_ptr<EditBox> box_of(HWND window)
{
    std::lock_guard held(g_lock);
    auto found = g_boxes.find(window);
    return found == g_boxes.end() ? nullptr : found->second;
}

// The mask has one character per unit of text, so positions in text and in the shown string are
// interchangeable. Measuring and drawing must both use this string, or the caret would drift from
// the glyphs.
std::u16string shown_text(EditBox const& box)
{
    if (!box.password)
        return box.text;
    return std::u16string(box.text.size(), box.password);
}

// Measures through a context of the window with the box's font.
class Measurer {
public:
    Measurer(HWND window, EditBox const& box)
        : m_window(window)
        , m_dc(GetDC(window))
    {
        if (m_dc && box.font)
            SelectObject(m_dc, box.font);
        // The height stays 12 if the metrics can't be had and is never below 1, as scroll_to_caret
        // and on_press divide by it.
        TEXTMETRICW metrics {};
        if (m_dc && GetTextMetricsW(m_dc, &metrics))
            m_line_height = std::max<LONG>(metrics.tmHeight, 1);
    }
    ~Measurer()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    // A copy would release the same context twice.
    Measurer(Measurer const&) = delete;
    Measurer& operator=(Measurer const&) = delete;

    // Gives running widths: out[i] is the width of the piece up to and including unit i, so widths
    // of 6 and 8 pixels give 6, 14. With a null fit count the maximum extent of 0 is ignored and
    // the whole piece is measured. Without a context all entries stay 0.
    std::vector<int> extents(std::u16string const& piece) const
    {
        std::vector<int> out(piece.size(), 0);
        SIZE size {};
        if (m_dc && !piece.empty())
            GetTextExtentExPointW(m_dc, piece.data(), int(piece.size()), 0, nullptr, out.data(), &size);
        return out;
    }
    int width(std::u16string const& piece) const
    {
        auto all = extents(piece);
        return all.empty() ? 0 : all.back();
    }
    int line_height() const { return m_line_height; }
    // The returned function holds a pointer to this Measurer and must not outlive it.
    MeasureText measure() const
    {
        return [this](std::u16string const& piece) { return extents(piece); };
    }

private:
    HWND m_window;
    HDC m_dc;
    int m_line_height = 12;
};

RECT client_of(HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    return client;
}

std::vector<EditLine> lines_of(HWND window, EditBox const& box, Measurer const& measurer)
{
    // Can be zero or negative in a very narrow window; lay_out_lines raises it to at least 1 when
    // it wraps.
    int width = int(client_of(window).right) - 2 * margin;
    return lay_out_lines(shown_text(box), box.multi_line, width, measurer.measure());
}

// The caret's x within its line, before scrolling.
int caret_x(EditBox const& box, std::vector<EditLine> const& lines, Measurer const& measurer)
{
    auto const& line = lines[line_of(lines, box.caret)];
    auto shown = shown_text(box);
    // A caret between the "\r" and "\n" of a break lies past the line's end and is measured as if
    // at the end.
    std::size_t end = std::min(box.caret, line.end);
    return end > line.start ? measurer.width(shown.substr(line.start, end - line.start)) : 0;
}

// Moves the view by the least that brings the caret into it, changing top_line or scroll_x. It
// doesn't repaint; callers that need that invalidate the window themselves.
void scroll_to_caret(HWND window, EditBox& box)
{
    Measurer measurer(window, box);
    auto lines = lines_of(window, box, measurer);
    RECT client = client_of(window);
    if (box.multi_line) {
        std::size_t line = line_of(lines, box.caret);
        std::size_t visible = std::max<std::size_t>(std::size_t(std::max<LONG>(client.bottom, 0)) / measurer.line_height(), 1);
        if (line < box.top_line)
            box.top_line = line;
        else if (line >= box.top_line + visible)
            box.top_line = line - visible + 1;
        box.top_line = std::min(box.top_line, lines.size() - 1);
        return;
    }
    // One more pixel is kept for the caret itself. In a client 100 wide room is 95; a caret at x
    // 120 gives scroll_x 25, and paint draws it at 2 - 25 + 120 = 97, just inside the right
    // margin.
    int room = std::max<int>(int(client.right) - 2 * margin - 1, 0);
    int x = caret_x(box, lines, measurer);
    if (x - box.scroll_x > room)
        box.scroll_x = x - room;
    else if (x < box.scroll_x)
        box.scroll_x = x;
}

void notify(HWND window, WORD code)
{
    HWND parent = GetParent(window);
    if (!parent)
        return;
    auto id = WORD(GetWindowLongW(window, GWL_ID));
    // The low word holds the control's id and the high word the code: id 5 with EN_CHANGE (0x0300)
    // gives 0x03000005. The parent's handler runs before this returns and may send messages back
    // to the box.
    SendMessageW(parent, WM_COMMAND, WPARAM(id) | WPARAM(code) << 16, reinterpret_cast<LPARAM>(window));
}

void notify_change(HWND window) { notify(window, EN_CHANGE); }

// A change made by the user: shown, then told.
void user_changed(HWND window, EditBox& box)
{
    // The view is settled and marked for painting before the parent hears of the change, since its
    // handler runs inside notify_change and may itself alter the box.
    scroll_to_caret(window, box);
    InvalidateRect(window, nullptr, FALSE);
    notify_change(window);
}

// Whether typing the insert over the selection keeps the text within what the user may type.
bool fits(EditBox const& box, std::size_t insert)
{
    std::size_t const selected = std::max(box.anchor, box.caret) - std::min(box.anchor, box.caret);
    std::size_t const after = box.text.size() - selected + insert;
    // An edit that doesn't lengthen the text passes even above the limit: in a text of 40000
    // units, typing one character over five selected gives 39996 and is allowed, while typing with
    // no selection is refused.
    return after <= box.text.size() || after <= typed_limit;
}

// Every typed or deleted change goes through here. With no selection it inserts at the caret; with
// an empty insert it deletes. The caret ends after the insert with nothing selected.
void replace_selection(EditBox& box, std::u16string const& insert)
{
    std::size_t low = std::min(box.anchor, box.caret), high = std::max(box.anchor, box.caret);
    box.text.replace(low, high - low, insert);
    box.anchor = box.caret = low + insert.size();
}

bool has_selection(EditBox const& box) { return box.anchor != box.caret; }

void on_char(HWND window, EditBox& box, char16_t c)
{
    if (c == 8) {
        if (!has_selection(box)) {
            if (box.caret == 0)
                return;
            // Backspace without a selection first selects the character before the caret, then
            // deletes it like a selection. step_back makes that a whole "\r\n" or surrogate pair,
            // so no half is left behind.
            box.anchor = step_back(box.text, box.caret);
        }
        replace_selection(box, {});
    } else if (c == 13) {
        if (!box.multi_line)
            return;
        // A line break is stored as two units, so both must fit. On refusal the text and selection
        // stay as they were and the parent gets EN_MAXTEXT instead of EN_CHANGE.
        if (!fits(box, 2))
            return notify(window, EN_MAXTEXT);
        replace_selection(box, u"\r\n");
    } else if (c < 0x20 || c == 0x7F) {
        return; // other control characters type nothing
    } else {
        if (!fits(box, 1))
            return notify(window, EN_MAXTEXT);
        replace_selection(box, std::u16string(1, c));
    }
    user_changed(window, box);
}

// The position on a line nearest to x (pixels from the line's start).
std::size_t position_at(EditBox const& box, EditLine const& line, int x, Measurer const& measurer)
{
    auto shown = shown_text(box);
    auto extents = measurer.extents(shown.substr(line.start, line.end - line.start));
    int before = 0;
    for (std::size_t i = 0; i < extents.size(); ++i) {
        // Compares x with the middle of each character, rounded up. With running widths 6 and 14,
        // x = 2 lies before the first middle (3) and gives the line's start; x = 3 gives the
        // position after the first character. Past the last middle the line's end is returned.
        if (x < (before + extents[i] + 1) / 2)
            return line.start + i;
        before = extents[i];
    }
    return line.end;
}

// The caret to another line at the same x (multi-line), or the line's start or end.
void move_line(HWND window, EditBox& box, int delta)
{
    Measurer measurer(window, box);
    auto lines = lines_of(window, box, measurer);
    std::size_t line = line_of(lines, box.caret);
    if ((delta < 0 && line == 0) || (delta > 0 && line + 1 >= lines.size()))
        return;
    // The x is taken afresh from the present caret at each move, so passing through a short line
    // loses the earlier column.
    int x = caret_x(box, lines, measurer);
    box.caret = position_at(box, lines[std::size_t(std::ptrdiff_t(line) + delta)], x, measurer);
}

void line_edge(HWND window, EditBox& box, bool end)
{
    Measurer measurer(window, box);
    auto lines = lines_of(window, box, measurer);
    auto const& line = lines[line_of(lines, box.caret)];
    box.caret = end ? line.end : line.start;
}

// Movement keys change only the caret in the switch and then share the end, which drops the
// selection, scrolls and repaints. Delete returns early because user_changed has done that and
// told the parent; keys not handled leave the box alone.
void on_key(HWND window, EditBox& box, UINT key)
{
    std::size_t low = std::min(box.anchor, box.caret), high = std::max(box.anchor, box.caret);
    switch (key) {
    // With a selection, left and right go to its near edge instead of stepping on from the caret.
    case VK_LEFT: box.caret = has_selection(box) ? low : step_back(box.text, box.caret); break;
    case VK_RIGHT: box.caret = has_selection(box) ? high : step_forward(box.text, box.caret); break;
    case VK_UP: if (box.multi_line) move_line(window, box, -1); break;
    case VK_DOWN: if (box.multi_line) move_line(window, box, 1); break;
    case VK_HOME: line_edge(window, box, false); break;
    case VK_END: line_edge(window, box, true); break;
    case VK_DELETE:
        if (!has_selection(box)) {
            if (box.caret >= box.text.size())
                return;
            box.anchor = step_forward(box.text, box.caret);
        }
        replace_selection(box, {});
        user_changed(window, box);
        return;
    default: return;
    }
    box.anchor = box.caret;
    scroll_to_caret(window, box);
    InvalidateRect(window, nullptr, FALSE);
}

void on_press(HWND window, EditBox& box, int x, int y)
{
    // Focus messages run inside this call, so it comes before the lines are laid out and the caret
    // is set.
    SetFocus(window);
    Measurer measurer(window, box);
    auto lines = lines_of(window, box, measurer);
    std::size_t line = box.top_line + std::size_t(std::max(y, 0) / measurer.line_height());
    // A press below the text lands on the last line; lay_out_lines gives at least one line, so the
    // subtraction can't wrap.
    line = std::min(line, lines.size() - 1);
    // Undoes the shift paint applies: text is drawn at margin less scroll_x, so both are reversed
    // to get x from the line's start.
    box.caret = box.anchor = position_at(box, lines[line], x - margin + box.scroll_x, measurer);
    InvalidateRect(window, nullptr, FALSE);
}

// Right and bottom are exclusive. The rectangle is clipped to the buffer, so callers may pass
// parts scrolled out of view.
void fill(PixelBuffer& buffer, int left, int top, int right, int bottom, std::uint16_t pixel)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, int(buffer.width));
    bottom = std::min(bottom, int(buffer.height));
    for (int y = top; y < bottom; ++y) {
        // The pitch is in bytes, not pixels, hence the step through char*.
        auto* row = reinterpret_cast<std::uint16_t*>(reinterpret_cast<char*>(buffer.pixels) + std::ptrdiff_t(y) * buffer.pitch);
        std::fill(row + std::max(left, 0), row + std::max(right, left), pixel);
    }
}

// The part of the selection on the line, inverted: its band in the highlight colour, its text
// over it in the highlight's text colour (the context's colours are put back).
void paint_selection(HDC dc, PixelBuffer& buffer, EditBox const& box, std::u16string const& shown, EditLine const& line,
    RECT const& place, Measurer const& measurer)
{
    // Cuts the selection down to this line. With lines [0, 5) and [7, 15), a selection [3, 12)
    // gives [3, 5) on the first and [7, 12) on the second; the break between them gets no band.
    std::size_t const low = std::max(std::min(box.anchor, box.caret), line.start);
    std::size_t const high = std::min(std::max(box.anchor, box.caret), line.end);
    if (high <= low)
        return;
    int const left = int(place.left) + (low > line.start ? measurer.width(shown.substr(line.start, low - line.start)) : 0);
    int const right = int(place.left) + measurer.width(shown.substr(line.start, high - line.start));
    int const clip_right = std::min(right, int(place.right));
    fill(buffer, std::max(left, int(place.left)), int(place.top), clip_right, int(place.bottom), device::gdi::pixel_of(highlight_colour));
    COLORREF const ink = SetTextColor(dc, highlight_text_colour);
    COLORREF const paper = SetBkColor(dc, highlight_colour);
    RECT piece { left, place.top, clip_right, place.bottom };
    DrawTextW(dc, shown.data() + low, int(high - low), &piece, DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, ink);
    SetBkColor(dc, paper);
}

// Draws the whole client area into an off-screen buffer and copies it over in one go, so
// half-drawn text never shows. The order inside is background, line text, selection over it, then
// the caret.
void paint(HWND window, EditBox& box)
{
    publish_edit_state(window, box.text, DWORD(std::min(box.anchor, box.caret)), DWORD(std::max(box.anchor, box.caret)));
    PAINTSTRUCT paint_info {};
    HDC target = BeginPaint(window, &paint_info);
    if (!target)
        return;
    RECT client = client_of(window);
    auto buffer = create_gdi_pixel_buffer(client.right, client.bottom);
    if (buffer && buffer->pixels) {
        HDC dc = buffer->dc();
        // Sent before any text is drawn, so colours the parent sets on the context apply to it;
        // the brush returned gives the background, which starts as white.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLOREDIT,
            reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
        COLORREF background = RGB(255, 255, 255);
        device::gdi::brush_colour(brush, background);
        fill(*buffer, 0, 0, buffer->width, buffer->height, device::gdi::pixel_of(background));
        if (box.font)
            SelectObject(dc, box.font);
        Measurer measurer(window, box);
        auto lines = lines_of(window, box, measurer);
        auto shown = shown_text(box);
        int height = measurer.line_height();
        // Only a single-line box shifts sideways; a multi-line one starts at top_line instead.
        int offset = box.multi_line ? 0 : -box.scroll_x;
        int top = 1; // the text's first line at the top, as a tall single-line box has it too
        bool const focused = GetFocus() == window;
        bool const selection_shown = has_selection(box) && (focused || box.keep_selection);
        for (std::size_t i = box.top_line; i < lines.size() && top < client.bottom; ++i, top += height) {
            auto const& line = lines[i];
            RECT place { margin + offset, top, client.right - margin, top + height };
            if (line.end > line.start)
                DrawTextW(dc, shown.data() + line.start, int(line.end - line.start), &place, DT_SINGLELINE | DT_NOPREFIX);
            if (selection_shown)
                paint_selection(dc, *buffer, box, shown, line, place, measurer);
            // The caret shows only with the focus and no selection. Asking line_of, rather than
            // testing the line's range, draws it once when it stands where one wrapped line ends
            // and the next starts.
            if (focused && !has_selection(box) && line_of(lines, box.caret) == i) {
                COLORREF ink = RGB(0, 0, 0);
                device::gdi::context_text_colour(dc, ink);
                int x = margin + offset + caret_x(box, lines, measurer);
                fill(*buffer, x, top, x + 1, top + height, device::gdi::pixel_of(ink));
            }
        }
        BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    }
    // Also reached when no buffer could be made, as each successful BeginPaint needs its EndPaint.
    EndPaint(window, &paint_info);
}

LRESULT get_text(EditBox const& box, WPARAM chars, LPARAM out)
{
    auto* text = reinterpret_cast<char16_t*>(out);
    if (!text || chars == 0)
        return 0;
    // The size given includes the terminating zero: for ten units of text and chars 5, four are
    // copied and 4 is returned. The test for 0 above keeps chars - 1 from wrapping.
    std::size_t count = std::min<std::size_t>(box.text.size(), chars - 1);
    std::copy_n(box.text.begin(), count, text);
    text[count] = 0;
    return LRESULT(count);
}

void set_selection(EditBox& box, WPARAM start, LPARAM end)
{
    // Narrowing to int first makes -1 negative whatever the width of the parameter. Start 0 with
    // end -1 selects all the text; a start past the end is cut to the text's size.
    auto first = static_cast<std::intptr_t>(static_cast<int>(start));
    auto last = static_cast<std::intptr_t>(static_cast<int>(end));
    auto size = std::intptr_t(box.text.size());
    if (first < 0) {
        box.anchor = box.caret; // no selection, the caret stays
        return;
    }
    if (last < 0)
        last = size;
    box.anchor = std::size_t(std::min(first, size));
    // The caret goes to the given end even when that is before the start, so the selection can run
    // backwards.
    box.caret = std::size_t(std::min(last, size));
}

LRESULT get_selection(EditBox const& box, WPARAM start, LPARAM end)
{
    auto low = DWORD(std::min(box.anchor, box.caret)), high = DWORD(std::max(box.anchor, box.caret));
    if (auto* out = reinterpret_cast<DWORD*>(start))
        *out = low;
    if (auto* out = reinterpret_cast<DWORD*>(end))
        *out = high;
    // The result packs both ends in 16 bits each, so 3 and 7 give 0x00070003. Larger positions
    // return -1 and are had only through the two pointers, either of which may be null.
    if (low > 0xFFFF || high > 0xFFFF)
        return -1;
    return LRESULT(low | high << 16);
}

HFONT make_font()
{
    LOGFONTW description {};
    // A negative height asks for characters 12 pixels high, not for a line cell of 12.
    description.lfHeight = -12;
    description.lfWeight = FW_NORMAL;
    auto face = config_text(*config_snapshot(), "edit_font", "Tahoma");
    // Stops one short of the array, whose zeroed last element then ends the name. The cast through
    // unsigned char keeps bytes above 0x7F from turning into large values by sign extension.
    for (std::size_t i = 0; i < face.size() && i + 1 < std::size_t(LF_FACESIZE); ++i)
        description.lfFaceName[i] = char16_t(static_cast<unsigned char>(face[i]));
    return CreateFontIndirectW(&description);
}

LRESULT create(HWND window, CREATESTRUCTW const& create_info)
{
    auto box = std::make_shared<EditBox>();
    box->multi_line = (DWORD(create_info.style) & ES_MULTILINE) != 0;
    box->keep_selection = (DWORD(create_info.style) & ES_NOHIDESEL) != 0;
    if (create_info.lpszName)
        box->text = create_info.lpszName;
    if (DWORD(create_info.style) & ES_PASSWORD)
        box->password = u'*';
    box->font = make_font();
    // Taken only once the box is complete, so the table never holds a half-made one.
    std::lock_guard held(g_lock);
    g_boxes[window] = std::move(box);
    return 0;
}

void destroy(HWND window)
{
    // Done first, while the window still counts as focused, so the input panel is told even when a
    // focused box is destroyed.
    if (GetFocus() == window)
        sip_pref_focus_changed(window, false);
    std::shared_ptr<EditBox> box;
    {
        std::lock_guard held(g_lock);
        auto found = g_boxes.find(window);
        if (found == g_boxes.end())
            return;
        box = found->second;
        g_boxes.erase(found);
    }
    // After the lock is released; the local pointer has kept the box alive beyond its table entry.
    if (box->font)
        DeleteObject(box->font);
}

} // namespace

namespace device::detail {

// A window whose own procedure has been replaced still counts through its class, and one of
// another class counts when it uses edit_procedure directly.
bool is_edit_locked(Window const& window) { return window.procedure == edit_procedure || (window.window_class && window.window_class->procedure == edit_procedure); }

// WM_CREATE and WM_DESTROY are handled before the lookup because they make and remove the box.
// Without a box, all other messages get the default handling.
LRESULT edit_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE)
        return create(window, *reinterpret_cast<CREATESTRUCTW const*>(lparam));
    if (message == WM_DESTROY) {
        destroy(window);
        return 0;
    }
    // This pointer keeps the box alive for the whole message, even if a parent's handler called
    // through notify destroys the window.
    auto box = box_of(window);
    if (!box)
        return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
    case WM_SETTEXT: {
        auto const* text = reinterpret_cast<char16_t const*>(lparam);
        // A null text empties the box. The positions are reset with it, as the old ones could lie
        // past the new end.
        box->text = text ? text : u"";
        box->anchor = box->caret = 0;
        box->top_line = 0;
        box->scroll_x = 0;
        InvalidateRect(window, nullptr, FALSE);
        if (!box->multi_line)
            notify_change(window);
        return TRUE;
    }
    case WM_GETTEXT: return get_text(*box, wparam, lparam);
    case WM_GETTEXTLENGTH: return LRESULT(box->text.size());
    case WM_CHAR: on_char(window, *box, char16_t(wparam)); return 0;
    case WM_KEYDOWN: on_key(window, *box, UINT(wparam)); return 0;
    case WM_LBUTTONDOWN:
        // The signed 16-bit casts keep coordinates left of or above the client area negative:
        // 0xFFFE becomes -2, not 65534.
        on_press(window, *box, std::int16_t(LOWORD(std::uintptr_t(lparam))), std::int16_t(HIWORD(std::uintptr_t(lparam))));
        return 0;
    case WM_SETFOCUS:
        // Publishes the text and selection as soon as the focus arrives, without waiting for the
        // next paint.
        publish_edit_state(window, box->text, DWORD(std::min(box->anchor, box->caret)), DWORD(std::max(box->anchor, box->caret)));
        InvalidateRect(window, nullptr, FALSE);
        sip_pref_focus_changed(window, true);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        sip_pref_focus_changed(window, false);
        return 0;
    case WM_SIZE:
        // A new size changes both the wrapping and how much is visible, so the caret may have left
        // the view.
        scroll_to_caret(window, *box);
        return 0;
    case WM_PAINT: paint(window, *box); return 0;
    case EM_SETSEL: set_selection(*box, wparam, lparam); InvalidateRect(window, nullptr, FALSE); return 0;
    case EM_GETSEL: return get_selection(*box, wparam, lparam);
    case EM_SCROLLCARET: scroll_to_caret(window, *box); InvalidateRect(window, nullptr, FALSE); return TRUE;
    case EM_SETPASSWORDCHAR: box->password = char16_t(wparam); InvalidateRect(window, nullptr, FALSE); return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

} // namespace device::detail
