// thread_post: a ThreadMessage posted by a second thread, which waits on the message's event until
// the handler has run on the main loop (the window host's run loop, on a thread of its own here),
// against a plain program's round trip: PostMessageW to its main window, whose procedure sets an
// event the poster waits on. The benchmark's thread is the second thread in both; the phone's
// windows and classes go with the phone at the end of each run.
#include "bench_device.h"
#include "compare.h"

#include <toolkit/shell/application.h>
#include <toolkit/shell/message_scheduler.h>

#include <device/sync.h>
#include <device/window.h>

#include <atomic>
#include <thread>

namespace {

constexpr UINT k_ping = WM_USER + 1;

// Signalled by each one-shot hand-over from a loop thread to the benchmark.
class Signal {
public:
    Signal()
        : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~Signal() { CloseHandle(m_event); }
    Signal(Signal const&) = delete;
    Signal& operator=(Signal const&) = delete;
    void set() { SetEvent(m_event); }
    void wait() { WaitForSingleObject(m_event, INFINITE); }
    HANDLE handle() const { return m_event; }

private:
    HANDLE m_event;
};

class NoOp : public ThreadMessageHandler {
public:
    void on_thread_message(ThreadMessage&) override { ++runs; }
    int runs { 0 };
};

void ours(benchmark::State& state)
{
    bench::BenchPhone const phone;
    Signal ready;
    ThreadMessage* message = nullptr;
    HWND main_window = nullptr;
    std::thread main_loop([&] {
        {
            Application application(u"ThreadPost");
            // A program waiting for input draws no frames: only the posts wake the loop.
            application.set_idle();
            NoOp handler;
            ThreadMessage posted(handler);
            message = &posted;
            main_window = application.window().main_window();
            ready.set();
            application.run();
        }
    });
    ready.wait();
    MessageScheduler& scheduler = message->scheduler();
    message->event().wait(); // set at construction: no post outstanding
    for (auto _ : state) {
        scheduler.post(*message);
        message->event().wait();
    }
    PostMessageW(main_window, WM_CLOSE, 0, 0);
    main_loop.join();
}

LRESULT plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == k_ping) {
        SetEvent(reinterpret_cast<HANDLE>(lparam));
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void reference(benchmark::State& state)
{
    bench::BenchPhone const phone;
    Signal ready;
    Signal handled;
    HWND main_window = nullptr;
    std::thread main_loop([&] {
        WNDCLASSW window_class {};
        window_class.lpfnWndProc = plain_procedure;
        window_class.lpszClassName = u"ThreadPostPlain";
        RegisterClassW(&window_class);
        main_window = CreateWindowExW(0, u"ThreadPostPlain", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ready.set();
        MSG msg {};
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    ready.wait();
    LPARAM const event = reinterpret_cast<LPARAM>(handled.handle());
    for (auto _ : state) {
        PostMessageW(main_window, k_ping, 0, event);
        handled.wait();
    }
    PostMessageW(main_window, WM_CLOSE, 0, 0);
    main_loop.join();
}

bench::Comparison const g_thread_post("thread_post", ours, reference);

} // namespace
