// Window classes, windows, per-thread message queues and timers of the emulated phone.
// Handles of windows are unique across every process of one device root, so a window handle
// written down by one process can be posted to by another.
#pragma once

#include <device/base.h>

using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

using HICON = struct HICON__*;
using HCURSOR = struct HCURSOR__*;
using HBRUSH = struct HBRUSH__*;
using HMENU = struct HMENU__*;
using ATOM = WORD;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM parameter);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // GetTickCount when the message was queued
    POINT pt;
};

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// lParam of WM_CREATE.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// lParam of WM_COPYDATA. Sent to another process, the cbData bytes at lpData are copied there.
struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    LPVOID lpData;
};

// Class styles (kept with the class, GetClassLongW is not served).
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_BORDER = 0x00800000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// PeekMessageW.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// GetWindowLongW / SetWindowLongW.
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWL_ID = -12;

// ShowWindow.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// GetLastError values of the window calls.
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

// The calling thread's id (a device-wide unique number; the thread's queue is found by it).
DWORD GetCurrentThreadId();

// Classes are per process. RegisterClassW fails with ERROR_CLASS_ALREADY_EXISTS for a second
// class of the same name (compared case-insensitively) and returns a nonzero atom otherwise.
ATOM RegisterClassW(const WNDCLASSW* window_class);
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);

// A top-level window (no parent) is entered in the device's window directory, where other
// processes find it. Only WM_CREATE is sent during creation; a result of -1 destroys the
// window and makes the call return null. CW_USEDEFAULT in x or width gives 0.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
// Sends WM_DESTROY to the window and then its children, kills its timers and drops its queued
// messages. Only the creating thread may destroy a window; a thread's windows end with it.
BOOL DestroyWindow(HWND window);
// True for a live window of any process of the device.
BOOL IsWindow(HWND window);

LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

// Served for windows of any process of the device (from its window directory).
HWND GetParent(HWND window);
int GetClassNameW(HWND window, LPWSTR name, int chars);
int GetWindowTextW(HWND window, LPWSTR text, int chars);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
DWORD GetWindowThreadProcessId(HWND window, DWORD* process_id);
// A null class or title matches any; top-level windows only.
HWND FindWindowW(LPCWSTR class_name, LPCWSTR title);
// Every top-level window of every live process of the device, in creation order.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter);

BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();

// Same thread: the procedure runs at once. Another thread or process: the message waits until
// the owning thread handles it inside GetMessageW/PeekMessageW, and the caller meanwhile handles
// messages sent to its own thread. 0 with GetLastError set when the window is gone or its
// process ended.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// SendMessageTimeoutW's flags. The device takes a receiver that has not answered within the
// time-out as hung: SMTO_ABORTIFHUNG returns then, as every send here does.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
// SendMessageW that waits at most `timeout_ms` on the tick count (so a test's clock moves it):
// nonzero with the procedure's result in *result, or 0 with ERROR_TIMEOUT when the owner did not
// answer in time (the message may still be handled later) or ERROR_INVALID_WINDOW_HANDLE when
// the window or its process is gone. A window of the calling thread runs at once, as with
// SendMessageW, whatever the time-out.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
    DWORD_PTR* result);
// Queues to the thread that owns the window, in this or another process. A null window posts
// to the calling thread, like PostThreadMessageW.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Queues a message without a window (hwnd null) for the thread, from any thread of the process.
// A thread has a queue from its first message call (PeekMessageW, GetMessageW, a window...):
// before that, or once it ended, the post fails with ERROR_INVALID_THREAD_ID.
BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);

// Order: sent messages are handled first (inside the call), then posted ones, then WM_QUIT once
// nothing else is posted, then WM_PAINT for an invalid window, then due WM_TIMERs. A window
// filter takes that window and its descendants; null takes any window of the thread and thread
// messages. first/last of 0/0 take every message.
// GetMessageW returns 0 for WM_QUIT (whatever the filter), -1 on a bad window.
BOOL GetMessageW(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessageW(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
// Runs the window's procedure (or the timer's procedure for WM_TIMER with one); exceptions thrown
// by the procedure pass through.
LRESULT DispatchMessageW(const MSG* msg);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
// The time of the message the thread last took off its queue with GetMessageW or PM_REMOVE.
DWORD GetMessageTime();

// The window's invalid flag: WM_PAINT comes while it is set, until ValidateRect (or
// DefWindowProcW of WM_PAINT) clears it. The rectangle is not kept (the whole window repaints).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL UpdateWindow(HWND window);

// Timers elapse on GetTickCount; a test that moves the tick count makes due timers fire.
// Setting an existing id on the same window re-arms it. Returns the id (nonzero).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// Resources of a module: the device serves icons and cursors by id only, as opaque handles.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id)); }
inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
// A nonzero handle for any id or name (the program's icons are not drawn here); null for a null
// name.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// IDC_ARROW with a null instance; null (ERROR_RESOURCE_NAME_NOT_FOUND) for anything else.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Position and size, in screen coordinates for top-level windows (the parent's client area for
// children). A window is made at its CreateWindowExW rectangle; MoveWindow sends WM_MOVE and
// WM_SIZE when they change and, with repaint, invalidates the window.
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// Activation and show state. ShowWindow returns whether the window was visible before. Showing a
// hidden top-level window (any command but SW_HIDE and SW_MINIMIZE) activates it unless
// SW_SHOWNA: the window that loses activation gets WM_ACTIVATE(WA_INACTIVE) and the new one
// WM_ACTIVATE(WA_ACTIVE), both sent. SW_MINIMIZE hides the window and deactivates it, as the
// phone's shell sends a minimized program to the background. SetForegroundWindow activates a
// window of this process the same way; for another process's window it asks that process.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
BOOL EnableWindow(HWND window, BOOL enable);

// The pen's capture (per thread). ReleaseCapture sends WM_CAPTURECHANGED (lParam null) to the
// window that had it before it returns; SetCapture on another window sends it to the old one.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Parts of lParam and wParam.
constexpr WORD LOWORD(std::uintptr_t value) { return WORD(value & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t value) { return WORD((value >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return LPARAM(DWORD(low) | DWORD(high) << 16); }

// Virtual keys that the phone's keys and the desktop keyboard give.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
// The phone's names: the soft keys, the call (talk) and end keys, the volume keys, * and #.
constexpr UINT VK_TSOFT1 = VK_F1;
constexpr UINT VK_TSOFT2 = VK_F2;
constexpr UINT VK_TTALK = VK_F3;
constexpr UINT VK_TEND = VK_F4;
constexpr UINT VK_TVOLUMEUP = VK_F6;
constexpr UINT VK_TVOLUMEDOWN = VK_F7;
constexpr UINT VK_TSTAR = VK_F8;
constexpr UINT VK_TPOUND = VK_F9;

// WM_HOTKEY of an overridden soft key: wParam the hot-key id, lParam's high word the virtual key,
// its low word MOD_KEYUP on the release (0 on the press).
constexpr UINT MOD_KEYUP = 0x1000;

// TranslateMessage posts WM_CHAR for a WM_KEYDOWN of a key that types a character (digits,
// letters, space, Enter as 13, Backspace as 8, the pad's * + - . /); WM_CHAR comes from nowhere
// else, so a key typed once gives its character once.

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32_CE = 3;
// From the configuration's os_version ("5.2.1236": major, minor, build). dwOSVersionInfoSize must
// be sizeof(OSVERSIONINFOW), else ERROR_INVALID_PARAMETER.
BOOL GetVersionExW(OSVERSIONINFOW* info);
