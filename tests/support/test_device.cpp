#include "support/test_device.h"

#include <device/control.h>
#include <device/time.h>
#include <device/window_control.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

TemporaryDevice::TemporaryDevice()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "parvela-device-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made)
        throw std::runtime_error("cannot make a temporary device root");
    m_root = made;
    if (!device::init_root(m_root))
        throw std::runtime_error("device::init_root failed for " + m_root);
    device::set_root(m_root);
    device::clear_failures();
    device::reset_call_counts();
    // The clock stands still: timers (the frame timer among them) fire only when a test moves it
    // with set_tick_offset, however slowly a busy machine runs the test.
    device::set_tick_offset(0);
    device::freeze_tick_count(true);
}

namespace {

// Ends every process still running on the phone at `root` but this one: programs a test started
// (or a notification started for it) and left behind would otherwise outlive their phone, and
// hold the test's output pipe open so that ctest waits for them.
void end_processes_of(std::string const& root)
{
    std::string const wanted = "DEVICE_ROOT=" + root;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::string const name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t const pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid())
            continue;
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        bool on_this_phone = false;
        for (std::string variable; std::getline(in, variable, '\0');)
            on_this_phone = on_this_phone || variable == wanted;
        if (on_this_phone)
            ::kill(pid, SIGKILL);
    }
}

} // namespace

TemporaryDevice::~TemporaryDevice()
{
    end_processes_of(m_root);
    device::clear_failures();
    device::restore_modules();
    device::set_tick_offset(0);
    device::freeze_tick_count(false);
    // Windows and classes made by the test (a program's main window outlives its host object).
    device::destroy_process_windows();
    device::set_root({});
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::string TemporaryDevice::host(std::u16string const& device_path) const { return device::host_path(device_path); }

std::string device_tool()
{
    char const* tool = std::getenv("PARVELA_DEVICE_TOOL");
    return tool ? tool : PARVELA_DEVICE_TOOL_PATH;
}

namespace {

// A temporary file holding `text`, removed with the object.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string const& text)
    {
        m_path = (std::filesystem::temp_directory_path() / "parvela-run-XXXXXX").string();
        int fd = mkstemp(m_path.data());
        if (fd < 0)
            throw std::runtime_error("cannot make a temporary file");
        for (std::size_t done = 0; done < text.size();) {
            ssize_t wrote = write(fd, text.data() + done, text.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        close(fd);
    }
    ~TemporaryFile() { std::remove(m_path.c_str()); }
    TemporaryFile(TemporaryFile const&) = delete;
    TemporaryFile& operator=(TemporaryFile const&) = delete;

    std::string const& path() const { return m_path; }
    std::string text() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

// Starts the program with DEVICE_ROOT set and its standard output on `out_fd`; standard input and
// error from and to the files named, when given. The pid or -1.
pid_t spawn_program(std::string const& root, std::vector<std::string> const& argv_strings,
    std::vector<std::string> const& env, int out_fd, int close_fd, char const* input_path = nullptr,
    char const* error_path = nullptr)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, close_fd);
    if (input_path)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_path, O_RDONLY, 0);
    if (error_path)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path, O_WRONLY, 0);

    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("DEVICE_ROOT=", 0) != 0)
            env_strings.emplace_back(*e);
    }
    env_strings.push_back("DEVICE_ROOT=" + root);
    env_strings.insert(env_strings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_copy = argv_strings;
    std::vector<char*> argv;
    for (auto& s : argv_copy)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

std::vector<std::string> with_tool(std::vector<std::string> const& args)
{
    std::vector<std::string> argv { device_tool() };
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace

ProgramRun run_program(std::string const& root, std::vector<std::string> const& argv_strings, std::string const& input)
{
    ProgramRun run;
    // Standard input and error are files, so that neither can block on a full pipe.
    TemporaryFile in(input);
    TemporaryFile err("");
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return run;
    pid_t const pid = spawn_program(root, argv_strings, {}, pipe_fds[1], pipe_fds[0], in.path().c_str(), err.path().c_str());
    close(pipe_fds[1]);
    std::array<char, 4096> buffer {};
    ssize_t got = 0;
    while ((got = read(pipe_fds[0], buffer.data(), buffer.size())) > 0)
        run.out.append(buffer.data(), static_cast<size_t>(got));
    close(pipe_fds[0]);
    if (pid < 0)
        return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.err = err.text();
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun run_tool_full(std::string const& root, std::vector<std::string> const& args, std::string const& input)
{
    return run_program(root, with_tool(args), input);
}

int run_tool(std::string const& root, std::vector<std::string> const& args, std::string* out)
{
    auto run = run_tool_full(root, args);
    // What the tool says on failure stays visible in the test's own output.
    std::fputs(run.err.c_str(), stderr);
    if (out)
        *out = run.out;
    return run.code;
}

ToolProcess::ToolProcess(std::string const& root, std::vector<std::string> const& args)
    : ToolProcess(root, with_tool(args), {})
{
}

ToolProcess::ToolProcess(
    std::string const& root, std::vector<std::string> const& argv, std::vector<std::string> const& env)
{
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return;
    m_pid = spawn_program(root, argv, env, pipe_fds[1], pipe_fds[0]);
    close(pipe_fds[1]);
    m_out = pipe_fds[0];
}

ToolProcess::~ToolProcess()
{
    kill();
    if (m_out >= 0)
        close(m_out);
}

bool ToolProcess::read_line(std::string& line, int timeout_ms)
{
    for (;;) {
        auto newline = m_pending.find('\n');
        if (newline != std::string::npos) {
            line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return true;
        }
        pollfd waiting { m_out, POLLIN, 0 };
        if (m_out < 0 || poll(&waiting, 1, timeout_ms) <= 0)
            return false;
        std::array<char, 4096> buffer {};
        ssize_t got = read(m_out, buffer.data(), buffer.size());
        if (got <= 0)
            return false;
        m_pending.append(buffer.data(), static_cast<size_t>(got));
    }
}

int ToolProcess::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ToolProcess::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    wait();
}

void use_central_european_time()
{
    device::set_config("time_zone_bias", "-60");
    device::set_config("time_zone_standard_bias", "0");
    device::set_config("time_zone_daylight_bias", "-60");
    device::set_config("time_zone_daylight_date", "3 5 0 02:00");
    device::set_config("time_zone_standard_date", "10 5 0 03:00");
}

bool wait_for_line(std::string const& path, std::string const& line, int tries)
{
    for (int i = 0; i < tries; ++i) {
        std::ifstream in(path);
        std::string got;
        while (std::getline(in, got))
            if (got == line)
                return true;
        usleep(10000);
    }
    return false;
}

std::uint32_t run_while_the_clock_moves(std::function<void()> const& call, std::uint32_t step_ms)
{
    device::freeze_tick_count(true);
    std::uint32_t const start = GetTickCount();
    std::atomic<bool> done { false };
    std::atomic<std::uint32_t> returned_at { 0 };
    std::thread worker([&] {
        call();
        returned_at = GetTickCount();
        done = true;
    });
    for (std::uint32_t moved = 0; !done;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        moved += step_ms;
        device::set_tick_offset(moved);
    }
    worker.join();
    device::freeze_tick_count(false);
    return returned_at - start;
}

} // namespace test
