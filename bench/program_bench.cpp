// The installed Parvela.exe in a process of its own, launched by its phone path as the shell
// launches it, headless, on the benchmark phone's 10,000 SMS in 200 chats and 1,000 contacts:
//   startup_warm: from the process's start to the first frame presented after the start step
//     logged "start time2:" (the frame with the chat list), less the start timer's 0.5 s, with a
//     warm cache (a first, untimed run writes it); against bench/programs/startup_plain.cpp
//     launched the same way, the same work without toolkit, MAPI or POOM: the cache file parsed,
//     the four SMS folders' row ids, the contacts' names and numbers and the visible chats' last
//     messages read with SQLite, the skin's pictures decoded and its fonts opened, the screen's
//     title bar, visible rows (text measured and drawn by GDI, icons blended by their masks) and
//     bar drawn into one buffer and copied to its window once.
//   peak_memory: the program's peak resident memory (VmHWM) through the start, a fling of the
//     chat list, a chat opened (by a hand-over: every chat holds 50) and scrolled, an alert over
//     the desktop and its View, templates, and a backup, against a budget of 24 MB; beside it the
//     peak of the plain program above, the share that starting the device and reading costs, and
//     the peak once the chat list is shown, the start's own share.
#include "bench_device.h"
#include "bench_process.h"
#include "compare.h"

#include <device/control.h>
#include <device/process.h>
#include <device/sync.h>
#include <device/window_control.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::u16string const program_path = u"\\Program Files\\Quor\\Parvela\\Parvela.exe";
std::u16string const plain_path = u"\\Program Files\\Quor\\Parvela\\startup_plain.exe";
std::u16string const log_path = u"\\Temp\\Parvela.exe.txt";
constexpr double start_delay = 0.5;
constexpr double budget_mb = 24.0;

// Runs the device tool on the selected phone; its exit code.
int tool(std::vector<std::string> args) { return bench::run_on_phone(PARVELA_DEVICE_TOOL, std::move(args)); }

// The benchmark phone with Parvela installed and logging (the start step's lines mark the
// start), and the plain program beside it.
class InstalledPhone {
public:
    InstalledPhone()
        : m_phone(bench::sms_messages | bench::phone_contacts)
    {
        if (tool({ "install", "--from", PARVELA_INSTALL_DIR }) != 0
            || tool({ "reg", "set", "HKEY_CURRENT_USER\\Software\\Quor", "Log", "--dword", "1" }) != 0)
            throw std::runtime_error("cannot install Parvela on the benchmark phone");
        std::filesystem::copy_file(PARVELA_BENCH_STARTUP_PLAIN, device::host_path(plain_path));
        std::filesystem::permissions(device::host_path(plain_path), std::filesystem::perms::owner_all);
    }

private:
    bench::BenchPhone m_phone;
};

// A program started by its phone path; on destruction asked to close, waited for and its handles
// closed (the device ends what outlives the phone).
class Launched {
public:
    explicit Launched(std::u16string const& path)
    {
        std::u16string line = path.find(u'"') == std::u16string::npos ? u"\"" + path + u"\"" : u"\"" + path;
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &m_info))
            throw std::runtime_error("cannot launch a program on the benchmark phone");
    }
    ~Launched()
    {
        if (WaitForSingleObject(m_info.hProcess, 0) != WAIT_OBJECT_0)
            tool({ "close" });
        WaitForSingleObject(m_info.hProcess, 20000);
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
    }
    Launched(Launched const&) = delete;
    Launched& operator=(Launched const&) = delete;

    bool ended(DWORD ms) { return WaitForSingleObject(m_info.hProcess, ms) == WAIT_OBJECT_0; }
    // The peak resident memory in MB from /proc, 0 once the process is gone.
    double peak_mb() const
    {
        std::ifstream status("/proc/" + std::to_string(m_info.dwProcessId) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stod(line.substr(6)) / 1024.0;
        }
        return 0.0;
    }

private:
    PROCESS_INFORMATION m_info {};
};

// Whether the program's log (UTF-16) holds the text yet.
bool log_holds(std::string const& text)
{
    std::ifstream in(device::host_path(log_path), std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string wide;
    for (char c : text)
        wide += c, wide += '\0';
    return bytes.find(wide) != std::string::npos;
}

// Waits for the condition, polling every millisecond, up to 60 s; false when it never held.
template <typename Condition>
bool wait_until(Condition condition)
{
    auto const deadline = Clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits for the start step's end, then for the next frame presented: its time.
bool wait_for_list_frame(Clock::time_point& at)
{
    std::uint64_t before = 0;
    if (!wait_until([&] {
            before = device::last_presented_frame().serial;
            return log_holds("start time2:");
        }))
        return false;
    bool const presented = wait_until([&] { return device::last_presented_frame().serial > before; });
    at = Clock::now();
    return presented;
}

void ours_startup(benchmark::State& state)
{
    InstalledPhone phone;
    {
        // The first run writes the cache file.
        Launched first(program_path);
        Clock::time_point at;
        if (!wait_for_list_frame(at) || !wait_until([] { return std::filesystem::exists(device::host_path(u"\\Program Files\\Quor\\Parvela\\cache")); })) {
            state.SkipWithError("the first run showed no chat list");
            return;
        }
    }
    for (auto _ : state) {
        std::filesystem::remove(device::host_path(log_path));
        auto const start = Clock::now();
        Launched run(program_path);
        Clock::time_point at;
        if (!wait_for_list_frame(at)) {
            state.SkipWithError("no chat list");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(at - start).count() - start_delay);
    }
}

void reference_startup(benchmark::State& state)
{
    InstalledPhone phone;
    {
        Launched first(program_path);
        Clock::time_point at;
        if (!wait_for_list_frame(at)) {
            state.SkipWithError("the first run showed no chat list");
            return;
        }
    }
    for (auto _ : state) {
        std::uint64_t const before = device::last_presented_frame().serial;
        auto const start = Clock::now();
        Launched run(plain_path);
        if (!wait_until([&] { return device::last_presented_frame().serial > before; })) {
            state.SkipWithError("the plain program presented nothing");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!run.ended(20000))
            state.SkipWithError("the plain program did not end");
    }
}

int const startup_warm_registered = (bench::compare_timed_by_body("startup_warm", ours_startup, reference_startup), 0);

// Steps the running program through its screens, each given time to draw.
void drive(std::vector<std::vector<std::string>> const& steps)
{
    for (auto const& step : steps) {
        tool(step);
        tool({ "settle", "--ms", "100", "--timeout", "20000" });
    }
}

void peak_memory(benchmark::State& state)
{
    InstalledPhone phone;
    double peak = 0.0, start = 0.0, device_share = 0.0;
    for (auto _ : state) {
        {
            Launched run(program_path);
            Clock::time_point at;
            if (!wait_for_list_frame(at)) {
                state.SkipWithError("no chat list");
                return;
            }
            start = run.peak_mb();
            // The chats all hold 50 messages; the first one's is opened by a hand-over.
            std::string const open = "\"\\Program Files\\Quor\\Parvela\\Parvela.exe\" open:+79120001000";
            drive({ { "drag", "240", "560", "240", "120", "100", "--steps", "10" },
                { "drag", "240", "560", "240", "120", "100", "--steps", "10" },
                { "launch", "--wait", open },
                { "drag", "240", "200", "240", "560", "100", "--steps", "10" },
                { "drag", "240", "200", "240", "560", "100", "--steps", "10" },
                { "desktop" },
                { "deliver", "--from", "+79990001122", "--text", "Peak memory" } });
            bool const alerted = wait_until([] { return log_holds("show_alert view_action:"); });
            drive({ { "tap", "146", "434" }, // View
                { "tap", "40", "24" }, // the chat's Back
                { "tap", "400", "610" }, { "tap", "240", "328" }, // Menu, Templates
                { "tap", "414", "24" }, // Close
                { "tap", "400", "610" }, { "tap", "240", "388" }, { "tap", "240", "218" }, // Menu, Options, Backup
                { "tap", "240", "386" } }); // OK
            if (!alerted || !std::filesystem::exists(device::host_path(u"\\My Documents\\Parvela backup.html"))) {
                state.SkipWithError("the run did not reach the alert and the backup");
                return;
            }
            peak = run.peak_mb();
        }
        {
            std::uint64_t const before = device::last_presented_frame().serial;
            Launched plain(plain_path + u"\" hold");
            wait_until([&] { return device::last_presented_frame().serial > before; });
            // Its peak just before it ends: the share of the device and of the reads.
            device_share = plain.peak_mb();
        }
    }
    state.counters["peak_mb"] = peak;
    state.counters["start_mb"] = start;
    state.counters["budget_mb"] = budget_mb;
    state.counters["ratio"] = peak / budget_mb;
    state.counters["device_mb"] = device_share;
}

BENCHMARK(peak_memory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
