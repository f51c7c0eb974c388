// GDI text on the emulated phone: device contexts, fonts, text metrics, measuring and drawing.
//
// Fonts are FreeType faces found through fontconfig. "Tahoma" is the Tahoma of Debian's
// fonts-wine when installed, else DejaVu Sans; a character the face lacks comes from another
// installed face that has it, else the face's missing-glyph box. "DeviceFixed" is a built-in
// font for tests: for h = |lfHeight| every character advances ceil(h / 2), the cell is h high,
// the descent floor(h / 4), and every visible character draws as a solid box of its cell.
//
// Advances are whole pixels, without kerning; a surrogate pair is one character. C0 control
// characters are invisible and take no room. Text is drawn grey anti-aliased.
#pragma once

#include <device/base.h>
#include <device/window.h>

struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HFONT = HGDIOBJ;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct SIZE {
    LONG cx;
    LONG cy;
};

constexpr int LF_FACESIZE = 32;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;

struct LOGFONTW {
    LONG lfHeight; // < 0: the em height; > 0: the cell height; 0: the default (an em of 12)
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight; // FW_BOLD and above is bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

// The cell is tmHeight = tmAscent + tmDescent; tmHeight - tmInternalLeading is the em.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
};

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawTextW formats.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSY = 90;

// A font for the description, or null (ERROR_INVALID_PARAMETER) for a null pointer or an
// |lfHeight| above 16384. The face name needs no terminator within its 32 units.
HFONT CreateFontIndirectW(LOGFONTW const* font);
// Deletes a font; false for an unknown handle. A context that has it selected keeps using it.
BOOL DeleteObject(HGDIOBJ object);
// Selects a font into the context and returns the one it replaces; null for an unknown context
// or font.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// The screen's context for a null window, else the window's context (ERROR_INVALID_WINDOW_HANDLE
// for a window that is not one of this process). A new context has a stock font selected, black
// text and an opaque white background. Text drawn on a screen or window context measures and
// lays out but changes no pixel; BitBlt is where pixels reach them (see BitBlt).
HDC GetDC(HWND window);
// 1 when the context came from GetDC and is now released, else 0.
int ReleaseDC(HWND window, HDC dc);

// The previous colour, or CLR_INVALID for an unknown context.
COLORREF SetTextColor(HDC dc, COLORREF colour);
// The colour behind text drawn in OPAQUE mode (white in a new context); the previous colour, or
// CLR_INVALID for an unknown context.
COLORREF SetBkColor(HDC dc, COLORREF colour);

// A solid brush of the colour (the Edit control fills itself with the one WM_CTLCOLOREDIT gives);
// deleted with DeleteObject.
HBRUSH CreateSolidBrush(COLORREF colour);
// Deletes a brush; false (ERROR_INVALID_HANDLE) for an unknown handle.
BOOL DeleteObject(HBRUSH brush);
// The previous mode, or 0 for an unknown context or mode.
int SetBkMode(HDC dc, int mode);

// HORZRES, VERTRES and LOGPIXELSY from the device configuration (screen_width, screen_height,
// dpi) for any context; 0 for other indices and unknown contexts.
int GetDeviceCaps(HDC dc, int index);

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The size of the first `count` units of the text. With partial_extents, element i receives the
// width of units 0..i; the high unit of a surrogate pair repeats the extent before it. With fit,
// it receives how many units fit in max_extent (a pair fits whole or not at all).
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, int* fit, int* partial_extents,
    SIZE* size);
// Draws one line (DT_SINGLELINE is assumed) inside the rectangle, clipped to it: left, centred
// or right, top, centred or bottom, centring rounding down. DT_END_ELLIPSIS (alone or with
// DT_WORD_ELLIPSIS) ends text that does not fit after the last character that fits with "…";
// DT_WORD_ELLIPSIS alone changes nothing.
// Prefix characters are drawn as they are. A count of -1 takes the text up to its terminator.
// Returns the height drawn, or with DT_VCENTER and DT_BOTTOM the offset from the rectangle's top
// to the bottom of the text; 0 on failure.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);

// Copies a rectangle of pixels. Sources: a GDI-backed pixel buffer's context, or the screen's
// (GetDC(null)), which reads the last frame presented on the device's screen (black where none
// was). Destinations: a GDI-backed pixel buffer's context, or a window's context (GetDC(window),
// BeginPaint): the copy lands in the window's place on the screen and is presented at once.
// Only SRCCOPY is served; parts outside either side are clipped.
constexpr DWORD SRCCOPY = 0x00CC0020;
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x, int source_y,
    DWORD rop);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
// BeginPaint validates the window (its invalid flag is cleared, so no further WM_PAINT comes until
// it is invalidated again) and gives the window's context for the paint; rcPaint is the whole
// client area. EndPaint releases the context.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
