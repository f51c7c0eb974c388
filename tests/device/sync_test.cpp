/*
 * Checks the device's Windows-style locks, events, atomic counters, last-error code and COM
 * set-up, and then the switches that make its calls fail on purpose. Each test makes what it needs
 * and judges by return values and the last error. Threads are joined before the plain locals they
 * wrote are read; a flag looked at earlier is atomic. The failure switches and call counts outlive
 * a single call, so the test that uses them clears them first.
 */
#include <device/base.h>
#include <device/com.h>
#include <device/control.h>
#include <device/sync.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION section {};
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section); // the owner may enter again
    std::atomic<bool> entered { false };
    std::thread other([&] {
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
    });
    // Gives the other thread time to start and block on the section. If it starts late the test
    // still passes, but proves less.
    Sleep(30);
    LeaveCriticalSection(&section);
    Sleep(30);
    EXPECT_FALSE(entered); // still held once
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&section);
}

TEST(Sync, AutoResetEventReleasesOneWaitAndTimesOut)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    // Nobody is waiting, so the signal is kept in the event until the next wait takes it, even one
    // with a timeout of 0.
    ASSERT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT); // consumed

    std::thread setter([&] {
        Sleep(20);
        SetEvent(event);
    });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Sync, ManualResetEventStaysSignalledUntilReset)
{
    // Manual reset and signalled from the start, so both waits below succeed without any SetEvent.
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // A pulse with nobody waiting leaves it non-signalled.
    EventModify(event, EVENT_PULSE);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Sync, InterlockedCountsFromManyThreads)
{
    LONG volatile count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(&count);
                InterlockedIncrement(&count);
                InterlockedDecrement(&count);
            }
        });
    for (auto& t : threads)
        t.join();
    // Each round adds 2 and takes 1 away, so 8 threads of 10000 rounds give 80000; one lost update
    // would show here.
    EXPECT_EQ(count, 80000);
    EXPECT_EQ(InterlockedExchange(&count, 5), 80000);
    EXPECT_EQ(count, 5);
}

TEST(Sync, LastErrorIsPerThread)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    DWORD seen = 0;
    std::thread other([&] {
        seen = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    other.join();
    // A new thread starts with error 0, not with this thread's value, and what it sets stays its
    // own.
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Sync, CloseHandleRefusesUnknownHandles)
{
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(std::uintptr_t(0x1234567))));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Com, InitialisationCountsPerThread)
{
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    HRESULT other_thread = E_FAIL;
    std::thread other([&] {
        other_thread = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    });
    other.join();
    EXPECT_EQ(other_thread, S_OK);
    // S_FALSE counted as well, so two calls are needed to get back to zero; the S_OK that follows
    // shows zero was reached.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
}

TEST(Controls, FailureSwitchesCountDownAndCallsAreCounted)
{
    device::clear_failures();
    device::reset_call_counts();
    // The next two calls fail and the third works. All three are counted, the failed ones too.
    device::fail("CreateEventW", 2);
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, nullptr), nullptr);
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, nullptr), nullptr);
    HANDLE third = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_NE(third, nullptr);
    CloseHandle(third);
    EXPECT_EQ(device::call_count("CreateEventW"), 3u);

    // With no count given the switch stays on until clear_failures, so a second allocation fails
    // as well.
    device::fail("CoTaskMemAlloc");
    EXPECT_EQ(CoTaskMemAlloc(8), nullptr);
    EXPECT_EQ(CoTaskMemAlloc(8), nullptr);
    device::clear_failures();
    void* memory = CoTaskMemAlloc(8);
    EXPECT_NE(memory, nullptr);
    CoTaskMemFree(memory);
    device::reset_call_counts();
    EXPECT_EQ(device::call_count("CreateEventW"), 0u);
}

} // namespace
