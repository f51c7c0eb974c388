#include <foundation/path/path_macros.h>

#include <foundation/log/fatal.h>
#include <foundation/path/path_text.h>
#include <foundation/platform/flavour.h>
#include <foundation/platform/library.h>
#include <foundation/text/convert.h>

#include <device/com.h>
#include <device/modules.h>
#include <device/shell.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string_view>

namespace {

constexpr DWORD app_path_chars = 1024;
constexpr std::size_t folder_path_chars = 1024;

// The running program's path and its two parts, computed once.
struct ProgramPaths {
    std::u16string full_name;
    std::u16string folder;
    std::u16string file_name;
};

// Set just before a too long program path ends the process: the fatal error's own log line
// needs "%app_name%", which must not try to read the path again. It then gives the program's
// file name alone (read with a buffer large enough for it), so the line lands in the program's
// own log file; a name too long for a file name of its own is left out too (the log is then
// "\Temp\.txt").
std::atomic<bool> s_app_path_unusable { false };
constexpr DWORD whole_path_chars = 32768;

ProgramPaths const& fatal_paths()
{
    static ProgramPaths const paths = [] {
        ProgramPaths result;
        std::u16string whole(whole_path_chars, u'\0');
        DWORD length = GetModuleFileNameW(nullptr, whole.data(), whole_path_chars);
        if (length > 0 && length < whole_path_chars) {
            whole.resize(length);
            result.file_name = file_name_part(whole);
            if (result.file_name.size() >= MAX_PATH)
                result.file_name.clear();
        }
        return result;
    }();
    return paths;
}

ProgramPaths const& program_paths()
{
    static std::recursive_mutex lock;
    static ProgramPaths paths;
    static bool computed = false;
    static bool computing = false;

    std::lock_guard<std::recursive_mutex> guard(lock);
    // Reached again while the path is read (only on the way to a fatal error).
    if (computing || s_app_path_unusable)
        return fatal_paths();
    if (!computed) {
        computing = true;
        paths.full_name = get_app_path();
        paths.folder = strip_trailing_separator(directory_part(paths.full_name));
        paths.file_name = file_name_part(paths.full_name);
        computing = false;
        computed = true;
    }
    return paths;
}

enum class MacroValue {
    AppFullName,
    AppPath,
    AppName,
    SpecialFolder,
};

struct Macro {
    std::u16string_view text;
    MacroValue value;
    int csidl;
    bool in_setup_library;
};

// In the order they are tested.
std::array<Macro, 11> const s_macros { {
    { u"%app_full_name%", MacroValue::AppFullName, 0, true },
    { u"%app_path%", MacroValue::AppPath, 0, true },
    { u"%app_name%", MacroValue::AppName, 0, true },
    { u"%my_documents%", MacroValue::SpecialFolder, CSIDL_PERSONAL, true },
    { u"%windows%", MacroValue::SpecialFolder, CSIDL_WINDOWS, true },
    { u"%startup%", MacroValue::SpecialFolder, CSIDL_STARTUP, true },
    { u"%favorites%", MacroValue::SpecialFolder, CSIDL_FAVORITES, false },
    { u"%programs%", MacroValue::SpecialFolder, CSIDL_PROGRAMS, true },
    { u"%start_menu%", MacroValue::SpecialFolder, CSIDL_STARTMENU, true },
    { u"%appdata%", MacroValue::SpecialFolder, CSIDL_APPDATA, false },
    { u"%program_files%", MacroValue::SpecialFolder, CSIDL_PROGRAM_FILES, true },
} };

std::u16string macro_value(Macro const& macro)
{
    switch (macro.value) {
    case MacroValue::AppFullName:
        return program_paths().full_name;
    case MacroValue::AppPath:
        return program_paths().folder;
    case MacroValue::AppName:
        return program_paths().file_name;
    case MacroValue::SpecialFolder:
        return special_folder_path(macro.csidl);
    }
    return {};
}

// Text up to the first zero of a fixed buffer, never past its end.
template<typename Buffer>
std::u16string text_of(Buffer const& buffer)
{
    return std::u16string(buffer.data(), std::find(buffer.begin(), buffer.end(), u'\0') - buffer.begin());
}

}

std::u16string get_app_path()
{
    std::array<char16_t, app_path_chars> buffer {};
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), app_path_chars);
    if (length >= app_path_chars) {
        s_app_path_unusable = true;
        fatal_error(u"get_app_path()", u"path is more then MAX_PATH long");
    }
    return std::u16string(buffer.data(), std::min(length, app_path_chars));
}

std::u16string special_folder_path(int csidl)
{
    Library shell(u"ceshell.dll");
    if (!shell.handle())
        return {};
    auto location = reinterpret_cast<SpecialFolderLocationProc>(
        GetProcAddressW(shell.handle(), ordinal_name(CESHELL_SPECIAL_FOLDER_LOCATION)));
    auto path_from_list = reinterpret_cast<PathFromIdListProc>(
        GetProcAddressW(shell.handle(), ordinal_name(CESHELL_PATH_FROM_ID_LIST)));
    if (!location || !path_from_list)
        return {};

    ITEMIDLIST* list = nullptr;
    if (FAILED(location(nullptr, csidl, &list)) || !list)
        return {};
    // Zeroed first: a failed conversion must not leave garbage to be read as a path.
    std::array<char16_t, folder_path_chars> buffer {};
    BOOL converted = path_from_list(list, buffer.data());
    CoTaskMemFree(list);
    if (!converted)
        return {};
    return text_of(buffer);
}

std::u16string expand_path_macros(std::u16string const& path)
{
    bool setup_library = foundation_flavour() == Flavour::SetupLibrary;
    std::u16string result;
    std::size_t consumed = 0;
    for (auto const& macro : s_macros) {
        if (setup_library && !macro.in_setup_library)
            continue;
        if (path.compare(0, macro.text.size(), macro.text) == 0) {
            result = macro_value(macro);
            consumed = macro.text.size();
            break;
        }
    }
    result.reserve(result.size() + path.size() - consumed);
    for (std::size_t i = consumed; i < path.size(); ++i)
        result += path[i] == u'/' ? u'\\' : path[i];
    return result;
}

std::u16string expand_path(std::u16string const& path)
{
    return expand_path_macros(path);
}

std::string expand_path_narrow(std::u16string const& path)
{
    auto expanded = expand_path_macros(path);
    std::string narrow;
    to_narrow(expanded.data(), expanded.size(), narrow);
    return narrow;
}
