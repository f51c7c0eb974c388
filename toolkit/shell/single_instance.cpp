#include <toolkit/shell/single_instance.h>

#include <foundation/log/log.h>
#include <foundation/text/number.h>

#include <device/sync.h>

#include <cstdint>

namespace {

// The check's state, for EnumProc.
struct InstanceCheck {
    std::u16string command_line;
    std::u16string program_name;
    std::u16string class_name;
    bool found = false;
    HANDLE mutex = nullptr;
};

InstanceCheck& check()
{
    static InstanceCheck state;
    return state;
}

constexpr int class_name_chars = 40;
// How long a running copy has to take the hand-over; one that does not answer is hung.
constexpr UINT handover_timeout_ms = 5000;
constexpr int title_chars = 261;

std::u16string window_text(HWND window, int (*read)(HWND, LPWSTR, int), int chars)
{
    std::u16string text(std::size_t(chars), u'\0');
    int const length = read(window, text.data(), chars);
    text.resize(length > 0 ? std::size_t(length) : 0);
    return text;
}

} // namespace

std::u16string main_class_name(std::u16string const& program_name) { return u"DravellClass_" + program_name; }

bool show_running_instance_open_bracket(std::u16string const& command_line, std::u16string const& program_name)
{
    get_log() << u"Application::show_running_instance_open_bracket cmd_line=" << command_line << u"\n";
    InstanceCheck& state = check();
    state.program_name = program_name;
    state.class_name = main_class_name(program_name);
    state.command_line = command_line;
    state.found = false;
    release_instance_mutex();
    state.mutex = CreateMutexW(nullptr, FALSE, state.class_name.c_str());
    if (!state.mutex) {
        get_log() << u"Application::show_running_instance_open_bracket mutex==0\n";
        return false;
    }
    // A copy still starting holds the mutex until its main window exists; an abandoned mutex
    // (its holder died) is ours all the same.
    WaitForSingleObject(state.mutex, INFINITE);
    EnumWindows(&EnumProc, 0);
    return state.found;
}

BOOL EnumProc(HWND window, LPARAM)
{
    InstanceCheck& state = check();
    std::u16string const class_name = window_text(window, &GetClassNameW, class_name_chars);
    if (GetParent(window))
        return TRUE;
    if (class_name == state.class_name) {
        get_log() << u"Application::EnumProc window found hwnd="
                  << format_int64(std::int64_t(reinterpret_cast<std::uintptr_t>(window))) << u" 1\n";
        state.found = true;
        std::u16string const& text = state.command_line.empty() ? std::u16string(command_line_empty) : state.command_line;
        COPYDATASTRUCT record {};
        record.dwData = 0;
        record.cbData = DWORD(text.size() * sizeof(char16_t));
        record.lpData = const_cast<char16_t*>(text.data());
        // A hung copy must not hold up the starts after this one, nor this one for ever.
        release_instance_mutex();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, LPARAM(&record), SMTO_ABORTIFHUNG, handover_timeout_ms, &result)
            && GetLastError() == ERROR_TIMEOUT) {
            get_log() << u"Application::EnumProc running copy does not answer\n";
            return FALSE;
        }
        get_log() << u"Application::EnumProc window found 2\n";
        return FALSE;
    }
    if (class_name == u"Dialog" && window_text(window, &GetWindowTextW, title_chars) == state.program_name) {
        get_log() << u"Application::EnumProc window found 2\n";
        state.found = true;
        SetForegroundWindow(window);
        return FALSE;
    }
    return TRUE;
}

void release_instance_mutex()
{
    InstanceCheck& state = check();
    if (!state.mutex)
        return;
    ReleaseMutex(state.mutex);
    CloseHandle(state.mutex);
    state.mutex = nullptr;
}
