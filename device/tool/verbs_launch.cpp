// `device launch COMMAND-LINE`: starts a program of the phone as its shell does, from a watcher
// process that waits for the program's end and keeps its exit code for `device close`.
#include "phone_checks.h"
#include "program_end.h"
#include "verb.h"

#include "../core/process_object.h"
#include "../core/utf.h"

#include <device/control.h>
#include <device/process.h>
#include <device/sync.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace device::tool {
namespace {

// The words of the command line as one line again, each quoted when it has a blank.
std::string command_line_of(Args const& args)
{
    std::string line;
    for (auto const& arg : args) {
        if (!line.empty())
            line += ' ';
        bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + arg + "\"" : arg;
    }
    return line;
}

// The phone's own programs, which start without a file of the phone behind them (recorded in
// launched.log): the browser, the dialler, the contacts, the help, the messaging program.
bool is_phone_program(std::u16string const& file)
{
    static char16_t const* const k_names[]
        = { u"iexplore.exe", u"cprog.exe", u"poutlook.exe", u"peghelp.exe", u"tmail.exe", u"ctlpnl.exe" };
    std::u16string name = file;
    auto slash = name.find_last_of(u"\\/");
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : name.substr(0, slash);
    if (slash != std::u16string::npos)
        name = name.substr(slash + 1);
    auto lower = [](std::u16string text) {
        for (auto& c : text)
            c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
        return text;
    };
    if (!folder.empty() && lower(folder) != u"\\windows" && lower(folder) != u"/windows")
        return false;
    for (auto const* known : k_names) {
        if (lower(name) == known)
            return true;
    }
    return false;
}

// The program a command line names: its first word, quoted or not.
std::u16string program_of(std::u16string const& line)
{
    auto start = line.find_first_not_of(u" \t");
    if (start == std::u16string::npos)
        return {};
    if (line[start] == u'"') {
        auto end = line.find(u'"', start + 1);
        return line.substr(start + 1, end == std::u16string::npos ? std::u16string::npos : end - start - 1);
    }
    auto end = line.find_first_of(u" \t", start);
    return line.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// Started from a watcher process of its own, which outlives this tool: it waits for the program
// and writes its exit code where `device close` finds it. The first line through `report` is
// "started PID", "recorded" or "failed ERROR"; with `tell_end` a second one, "exit CODE", follows
// when the program ends.
[[noreturn]] void watch(std::u16string const& line, int report, bool tell_end)
{
    ::setsid();
    // Nothing of the starter's stays open here (a pipe its caller reads to the end), but
    // standard error, for diagnostics, and the report.
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != report)
            ::close(fd);
    }
    PROCESS_INFORMATION info {};
    std::string said;
    if (!CreateProcessW(nullptr, line.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info))
        said = "failed " + std::to_string(GetLastError());
    else if (!info.dwProcessId)
        said = "recorded";
    else
        said = "started " + std::to_string(info.dwProcessId);
    int pid = static_cast<int>(info.dwProcessId);
    if (pid)
        std::ofstream(watch_marker_path(pid)) << "watched\n";
    said += "\n";
    (void)!::write(report, said.data(), said.size());
    if (!tell_end || !pid)
        ::close(report);
    if (!pid)
        ::_exit(0);
    WaitForSingleObject(info.hProcess, INFINITE);
    auto process = detail::find_handle_as<detail::ProcessObject>(info.hProcess);
    int code = process ? process->exit_code() : -1;
    auto const path = exit_code_path(pid);
    std::ofstream(path + ".new") << code << "\n";
    std::rename((path + ".new").c_str(), path.c_str());
    std::remove(watch_marker_path(pid).c_str());
    if (tell_end) {
        std::string const end = "exit " + std::to_string(code) + "\n";
        (void)!::write(report, end.data(), end.size());
        ::close(report);
    }
    ::_exit(0);
}

int launch(Args const& given)
{
    Args args = given;
    bool wait = !args.empty() && args[0] == "--wait";
    if (wait)
        args.erase(args.begin());
    if (args.empty())
        return usage_error("launch [--wait] COMMAND-LINE (a device program and its parameters)");
    // One argument is a whole command line; several are its words.
    auto line = detail::to_utf16(args.size() == 1 ? args[0] : command_line_of(args));
    auto program = program_of(line);
    if (program.empty())
        return usage_error("launch: the command line names no program");
    std::error_code error;
    if (!is_phone_program(program) && !std::filesystem::exists(device::host_path(program), error))
        return failure("cannot start " + detail::to_utf8(program) + ": no such file on the phone, and no program of "
                       "the phone's own (the error is " + std::to_string(ERROR_FILE_NOT_FOUND) + ", as the phone's shell gives)");
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return failure(std::string("cannot start ") + detail::to_utf8(line) + ": " + std::strerror(errno));
    pid_t watcher = ::fork();
    if (watcher < 0)
        return failure(std::string("cannot start ") + detail::to_utf8(line) + ": " + std::strerror(errno));
    if (watcher == 0) {
        ::close(report[0]);
        watch(line, report[1], wait);
    }
    ::close(report[1]);
    auto read_line = [&] {
        std::string text;
        char c = 0;
        while (::read(report[0], &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    };
    std::string said = read_line();
    if (said.rfind("started ", 0) == 0) {
        std::printf("%s\n", said.c_str());
        std::fflush(stdout);
        if (!wait)
            return ::close(report[0]), 0;
        // The watcher tells the end itself, so `device close` may take the code meanwhile.
        std::string const end = read_line();
        ::close(report[0]);
        if (end.rfind("exit ", 0) != 0)
            return failure("the watcher of process " + said.substr(8) + " ended before the program");
        std::printf("exit code %s\n", end.substr(5).c_str());
        return 0;
    }
    ::close(report[0]);
    if (said == "recorded") {
        std::printf("recorded in launched.log\n");
        return 0;
    }
    ::waitpid(watcher, nullptr, 0);
    return failure("cannot start " + detail::to_utf8(line) + " (error "
        + (said.rfind("failed ", 0) == 0 ? said.substr(7) : std::string("unknown")) + ")");
}

Verb const g_launch("launch",
    "[--wait] COMMAND-LINE  starts a program of the phone as the shell would: a file of the phone, or one of the "
    "phone's own programs (iexplore.exe, cprog.exe, ...: recorded in launched.log); --wait waits for its end and "
    "prints its exit code",
    launch);

} // namespace
} // namespace device::tool
