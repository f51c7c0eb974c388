// The phone's "Edit" control: a system window class, made with CreateWindowExW(.., u"Edit", ..).
//
// Single-line (ES_AUTOHSCROLL: scrolls sideways to the caret) or multi-line (ES_MULTILINE with
// ES_AUTOVSCROLL: wraps at word breaks and scrolls lines). Line ends are "\r\n" in the text; a
// position counts every unit, so "\r\n" counts two. WM_CHAR inserts a character over the
// selection, 8 (Backspace) deletes, 13 (Enter) breaks the line of a multi-line box only; WM_KEYDOWN
// moves the caret (arrows, Home, End) or deletes forward (Delete); a press places the caret and
// takes the focus. The user types at most 30,000 characters: a character that would make the text
// longer (WM_SETTEXT may have put more there) is refused with EN_MAXTEXT. Every change made by the
// user sends EN_CHANGE to the parent as WM_COMMAND (wParam MAKEWPARAM(id, EN_CHANGE), lParam the box); WM_SETTEXT puts the caret at 0 and sends
// EN_CHANGE only from a single-line box. Before painting the box sends its parent
// WM_CTLCOLOREDIT (wParam the DC, lParam the box): the brush returned fills it (none: white), the
// DC's text colour draws the text in the system font (Tahoma at an em of 12; the configuration's
// "edit_font" names another face, tests give "DeviceFixed"); the caret is a steady bar. While the
// box has the focus (always, with ES_NOHIDESEL) a selection is drawn inverted: white text on the
// phone's highlight colour (navy), and no caret.
#pragma once

#include <device/base.h>

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;

// Edit messages.
constexpr UINT EM_GETSEL = 0x00B0;        // wParam DWORD* start, lParam DWORD* end (either null);
                                          // returns MAKELONG(start, end), -1 past 65535
constexpr UINT EM_SETSEL = 0x00B1;        // wParam start, lParam end: 0, -1 all; start -1 no selection
constexpr UINT EM_SCROLLCARET = 0x00B7;   // scrolls the caret into view
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC; // wParam the character shown for each one, 0 the text

// Edit notices (WM_COMMAND's high word of wParam).
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_MAXTEXT = 0x0501;
