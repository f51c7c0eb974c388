// Thread-local slots: one index for every thread, each thread its own value, usable from static
// initialisers; and thread messages, which need the receiving thread's queue.
#include <device/control.h>
#include <device/process.h>
#include <device/sync.h>
#include <device/window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

int before_entry_value = 17;
// Allocated and filled before main runs, as a program's static initialiser would.
DWORD const before_entry_slot = TlsAlloc();
bool const before_entry_stored = TlsSetValue(before_entry_slot, &before_entry_value) != FALSE;

TEST(ThreadSlots, AreUsableBeforeTheEntryFunction)
{
    ASSERT_NE(before_entry_slot, TLS_OUT_OF_INDEXES);
    ASSERT_TRUE(before_entry_stored);
    EXPECT_EQ(TlsGetValue(before_entry_slot), &before_entry_value);
}

TEST(ThreadSlots, EachThreadHasItsOwnValueStartingNull)
{
    DWORD const slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    EXPECT_NE(slot, before_entry_slot);
    int mine = 1;
    int theirs = 2;
    ASSERT_TRUE(TlsSetValue(slot, &mine));
    LPVOID seen_first = &mine;
    LPVOID seen_after = nullptr;
    DWORD error = 1;
    std::thread other([&] {
        // A stored null and a failure both read 0: the error code tells them apart.
        SetLastError(1234);
        seen_first = TlsGetValue(slot);
        error = GetLastError();
        TlsSetValue(slot, &theirs);
        seen_after = TlsGetValue(slot);
    });
    other.join();
    EXPECT_EQ(seen_first, nullptr);
    EXPECT_EQ(error, NO_ERROR);
    EXPECT_EQ(seen_after, &theirs);
    EXPECT_EQ(TlsGetValue(slot), &mine) << "the other thread's store left ours alone";
}

TEST(ThreadSlots, AnIndexPastTheTableFails)
{
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(TLS_MINIMUM_AVAILABLE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TlsSetValue(TLS_OUT_OF_INDEXES, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ThreadSlots, RunOutAfterTheMinimumAndNeverRepeat)
{
    // In a child: the slots are not given back, and other tests of this program need some.
    EXPECT_EXIT(
        {
            std::set<DWORD> given { before_entry_slot };
            for (;;) {
                DWORD const slot = TlsAlloc();
                if (slot == TLS_OUT_OF_INDEXES)
                    break;
                if (slot >= TLS_MINIMUM_AVAILABLE || !given.insert(slot).second)
                    std::_Exit(100);
            }
            std::_Exit(GetLastError() == ERROR_NO_MORE_ITEMS ? int(given.size()) : 101);
        },
        ::testing::ExitedWithCode(int(TLS_MINIMUM_AVAILABLE)), "");
}

TEST(ThreadSlots, AllocationHasAFailureSwitch)
{
    device::fail("TlsAlloc", 1);
    EXPECT_EQ(TlsAlloc(), TLS_OUT_OF_INDEXES);
    EXPECT_NE(TlsAlloc(), TLS_OUT_OF_INDEXES);
}

TEST(ThreadMessages, NeedTheThreadsQueue)
{
    HANDLE const started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE const queued = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE const go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    MSG taken {};
    std::atomic<DWORD> id { 0 };
    std::thread other([&] {
        id = GetCurrentThreadId();
        SetEvent(started);
        WaitForSingleObject(go, INFINITE);
        // The first message call makes the queue.
        PeekMessageW(&taken, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        SetEvent(queued);
        GetMessageW(&taken, nullptr, 0, 0);
    });
    WaitForSingleObject(started, INFINITE);
    EXPECT_NE(id.load(), GetCurrentThreadId());
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER + 3, 4, 5)) << "no queue yet";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    SetEvent(go);
    WaitForSingleObject(queued, INFINITE);
    EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 3, 4, 5));
    other.join();
    EXPECT_EQ(taken.hwnd, nullptr);
    EXPECT_EQ(taken.message, WM_USER + 3);
    EXPECT_EQ(taken.wParam, 4u);
    EXPECT_EQ(taken.lParam, 5);
    // The thread has ended, and its queue with it.
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(id, WM_USER + 3, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    for (HANDLE event : { started, queued, go })
        CloseHandle(event);
}

} // namespace
