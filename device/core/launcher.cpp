// ShellExecuteEx and CreateProcessW: a device program with a host program behind it is started
// with an argument vector (never through a shell); anything else is recorded in launched.log.
#include "host_errors.h"
#include "paths.h"
#include "process_object.h"
#include "state.h"
#include "utf.h"

#include <device/control.h>
#include <device/process.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace device::detail {
namespace {

std::string launched_log_path()
{
    auto dir = system_dir();
    return dir.empty() ? dir : dir + "/launched.log";
}

// One field of a launched.log line: backslash, tab, newline and carriage return escaped, so a
// line is always one record of two fields.
std::string escape_field(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

bool record_launch(std::u16string_view file, std::u16string_view parameters)
{
    auto path = launched_log_path();
    if (path.empty())
        return fail_with(ERROR_PATH_NOT_FOUND);
    auto line = escape_field(to_utf8(file)) + "\t" + escape_field(to_utf8(parameters)) + "\n";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail_with_errno();
    // One write per line: appends of several processes never interleave inside a line.
    auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size()))
        return fail_with(ERROR_WRITE_FAULT);
    return true;
}

namespace {

// The host program behind a device path: an executable regular file, or a link to one.
bool host_program(std::u16string_view file, ResolvedPath& resolved)
{
    if (resolve_path(file, resolved) != 0 || !resolved.exists || resolved.is_directory)
        return false;
    struct stat info {};
    return ::stat(resolved.host.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(resolved.host.c_str(), X_OK) == 0;
}

std::shared_ptr<ProcessObject> spawn(const ResolvedPath& program, std::u16string_view parameters)
{
    // argv[0] is the name on the phone, which the multi-call device tool goes by.
    std::vector<std::string> args { program.host };
    for (auto& arg : split_command_line(to_utf8(parameters)))
        args.push_back(std::move(arg));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        if (entry.rfind("DEVICE_ROOT=", 0) != 0 && entry.rfind("DEVICE_MODULE=", 0) != 0
            && entry.rfind("DEVICE_COMMAND_LINE=", 0) != 0)
            env.emplace_back(entry);
    }
    // The parameters exactly as given (blanks included) for WinMain; a line too long for one
    // environment string goes by the arguments alone.
    auto exact = to_utf8(parameters);
    if (exact.size() < 120000)
        env.push_back("DEVICE_COMMAND_LINE=" + exact);
    // A program the device starts shows the screen where device.conf says, unless told otherwise.
    if (!std::getenv("DEVICE_PRESENTER")) {
        auto presenter = config_text(*config_snapshot(), "presenter", "");
        if (!presenter.empty())
            env.push_back("DEVICE_PRESENTER=" + presenter);
    }
    env.push_back("DEVICE_ROOT=" + current_root());
    env.push_back("DEVICE_MODULE=" + to_utf8(device_path_of(program.components)));
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // A phone program has no console: standard input and output are /dev/null (standard error
    // stays, for diagnostics), and no other descriptor of the starter leaks into it, so a starter
    // whose output is read to its end is never held open by what it started.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, program.host.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        SetLastError(error_from_errno(error));
        return nullptr;
    }
    return ProcessObject::watch(pid);
}

// Starts or records; the process object of a started program, else a finished one.
std::shared_ptr<ProcessObject> launch(std::u16string_view file, std::u16string_view parameters)
{
    ResolvedPath program;
    if (host_program(file, program))
        return spawn(program, parameters);
    if (!record_launch(file, parameters))
        return nullptr;
    return std::make_shared<ProcessObject>();
}

std::u16string_view text_or_empty(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// A command line's first word (quoted or not) names the program; the rest are its parameters.
// False for a line of blanks only.
bool split_program(std::u16string_view command_line, std::u16string& file, std::u16string& parameters)
{
    auto line = to_utf8(command_line);
    auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    bool quoted = line[start] == '"';
    auto end = quoted ? line.find('"', start + 1) : line.find_first_of(" \t", start);
    file = to_utf16(quoted ? line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1)
                           : line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    auto rest = end == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", end + 1);
    parameters = rest == std::string::npos ? std::u16string() : to_utf16(line.substr(rest));
    return true;
}

} // namespace

bool start_command_line(std::u16string_view command_line)
{
    std::u16string file, parameters;
    return split_program(command_line, file, parameters) && launch(file, parameters) != nullptr;
}

} // namespace device::detail

using namespace device::detail;

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info)
{
    if (enter("ShellExecuteEx"))
        return fail_with(ERROR_FILE_NOT_FOUND);
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFO) || !info->lpFile)
        return fail_with(ERROR_INVALID_PARAMETER);
    auto process = launch(info->lpFile, text_or_empty(info->lpParameters));
    if (!process)
        return FALSE;
    info->hInstApp = reinterpret_cast<HINSTANCE>(std::uintptr_t(33)); // above 32: started
    info->hProcess = (info->fMask & SEE_MASK_NOCLOSEPROCESS) ? add_handle(process) : nullptr;
    return TRUE;
}

BOOL CreateProcessW(LPCWSTR program, LPCWSTR command_line, void*, void*, BOOL, DWORD, void*, LPCWSTR, void*,
    PROCESS_INFORMATION* info)
{
    if (enter("CreateProcessW"))
        return fail_with(ERROR_FILE_NOT_FOUND);
    std::u16string file;
    std::u16string parameters(text_or_empty(command_line));
    if (program) {
        file = program;
    } else if (!split_program(std::u16string(parameters), file, parameters)) {
        return fail_with(ERROR_INVALID_PARAMETER);
    }
    auto process = launch(file, parameters);
    if (!process)
        return FALSE;
    if (info) {
        info->hProcess = add_handle(process);
        info->hThread = nullptr;
        info->dwProcessId = static_cast<DWORD>(process->pid());
        info->dwThreadId = 0;
    }
    return TRUE;
}

std::string device::launched_log()
{
    std::ifstream in(launched_log_path());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
