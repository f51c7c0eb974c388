// The phone shell's window services (aygshell.dll): the menu bar with its soft keys, full-screen
// windows, the input panel (SIP), the emergency numbers and the extra controls.
#pragma once

#include <device/gdi.h>
#include <device/window.h>

// Structure sizes (cbSize) are this platform's own sizeof: a call with another size fails with
// ERROR_INVALID_PARAMETER.

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB; // set by SHCreateMenuBar
    COLORREF clrBk;
};
constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;
constexpr DWORD SHCMBF_HIDDEN = 0x0002;

// The menu bar: a child-less top-level window of class "menu_worker" owned by hwndParent's
// thread, at the bottom of the screen (the configuration's menu_bar_height, 26 by default, times
// dpi / 96 rounded), one per parent; it ends with its parent. False (ERROR_INVALID_PARAMETER) for a
// bad size or parent, or with the failure switch "SHCreateMenuBar".
BOOL SHCreateMenuBar(SHMENUBARINFO* info);
// The menu bar of a parent window, or null.
HWND SHFindMenuBar(HWND parent);

// Sent to the menu bar: wParam the key (VK_TSOFT1, VK_TSOFT2, VK_TTALK, ...), lParam's low word
// the mask of the bits to change, its high word the bits. With SHMBOF_NOTIFY the key comes to the
// bar's owner as WM_HOTKEY (wParam the key, lParam MAKELPARAM(0 or MOD_KEYUP, key)) instead of
// key messages. Returns the previous bits.
constexpr UINT SHCMBM_OVERRIDEKEY = WM_USER + 403; // 0x593
constexpr WORD SHMBOF_NODEFAULT = 0x0001;
constexpr WORD SHMBOF_NOTIFY = 0x0002;

// SHFullScreen states: whether the shell's task bar (the top bar), the input panel button and the
// start icon show for the window. Kept per window; the layout is the program's.
constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;
BOOL SHFullScreen(HWND window, DWORD state);

struct SIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop; // the part of the screen the panel leaves free
    RECT rcSipRect;        // where the panel is
    DWORD dwImDataSize;
    void* pvImData;
};
constexpr DWORD SIPF_OFF = 0x00000000;
constexpr DWORD SIPF_ON = 0x00000001;
constexpr DWORD SIPF_DOCKED = 0x00000002;
constexpr DWORD SIPF_LOCKED = 0x00000004;

constexpr UINT SPI_SETSIPINFO = 224; // 0xE0
constexpr UINT SPI_GETSIPINFO = 225;
constexpr UINT SPI_SETWORKAREA = 47; // 0x2F
constexpr WPARAM SETTINGCHANGE_RESET = 0x3002;

// SPI_GETSIPINFO fills the SIPINFO at `data` (param and win_ini 0): the panel (the
// configuration's sip_height, 80 by default, times dpi / 96) docked at the bottom of the screen
// above the menu bar when it is up. SPI_SETSIPINFO sets SIPF_ON from fdwFlags. Only these two;
// the failure switch is "SHSipInfo".
BOOL SHSipInfo(UINT action, UINT param, void* data, UINT win_ini);

// Asks for the input panel up or down for the window. A change of the panel's state sends
// WM_SETTINGCHANGE(SPI_SETSIPINFO) to every top-level window of the process.
enum SIPSTATE : int {
    SIP_UP = 0,
    SIP_DOWN = 1,
    SIP_FORCEDOWN = 2,
    SIP_UNCHANGED = 3,
    SIP_INPUTDIALOG = 4,
};
BOOL SHSipPreference(HWND window, SIPSTATE state);

// The emergency numbers of the configuration's emergency_numbers (blank or comma separated), each
// ended by a NUL, the list by a second NUL. `size` is the buffer's length in characters: S_OK, or
// E_INVALIDARG when the list does not fit (nothing is written) or the buffer is null. The failure
// switch is "SHGetEmergencyCallList" (E_FAIL).
HRESULT SHGetEmergencyCallList(WCHAR* buffer, UINT size);

// Registers the shell's extra window classes ("SIPPREF": a hidden child that tells the shell the
// panel preference of its parent). True; repeated calls are harmless.
BOOL SHInitExtraControls();
