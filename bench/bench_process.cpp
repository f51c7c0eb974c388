/*
 * Starts programs as child processes on the selected phone by passing them an environment in which
 * DEVICE_ROOT names its root. PhoneProcess keeps the child's pid, with -1 meaning that nothing is
 * left to signal or reap, while run_on_phone waits for its child before it returns. Both take the
 * root at the moment of starting, so the phone must be selected first.
 */
#include "bench_process.h"

#include <device/control.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

namespace {

// This process's environment with DEVICE_ROOT naming the selected phone; `root` keeps that entry.
std::vector<char*> phone_environment(std::string& root)
{
    root = "DEVICE_ROOT=" + device::root();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        // An inherited DEVICE_ROOT is left out, so the child sees a single entry; 12 is the length
        // of the name with its equals sign.
        if (std::strncmp(*e, "DEVICE_ROOT=", 12) != 0)
            env.push_back(*e);
    }
    env.push_back(root.data());
    env.push_back(nullptr);
    return env;
}

} // namespace

PhoneProcess::PhoneProcess(std::string const& program, int channel)
{
    std::string root;
    std::vector<char*> env = phone_environment(root);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (channel >= 0)
        posix_spawn_file_actions_adddup2(&actions, channel, 3);
    std::string path = program;
    char* argv[] = { path.data(), nullptr };
    int const spawned = ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + program);
    }
}

bool PhoneProcess::running()
{
    if (m_pid < 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == 0)
        return true;
    // Once the child is reaped its pid may go to another process, so it is forgotten before the
    // destructor could signal it.
    m_pid = -1;
    return false;
}

PhoneProcess::~PhoneProcess()
{
    // 500 waits of 10 ms make the five seconds; running() reaps a child that has ended.
    for (int i = 0; i < 500 && running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_pid < 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

int run_on_phone(std::string const& program, std::vector<std::string> args)
{
    std::string root;
    std::vector<char*> env = phone_environment(root);
    std::string path = program;
    std::vector<char*> argv { path.data() };
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int const spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace bench
