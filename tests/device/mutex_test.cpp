// Mutexes, within a process and across the processes of one device.
#include "support/test_device.h"

#include <device/sync.h>
#include <device/window.h>

#include <atomic>
#include <thread>

namespace test {
namespace {

using MutexTest = DeviceTest;

TEST_F(MutexTest, ANamedMutexIsOneForTheDeviceAndRecursiveForItsOwner)
{
    HANDLE first = CreateMutexW(nullptr, FALSE, u"DravellClass_Test");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE second = CreateMutexW(nullptr, TRUE, u"DravellClass_Test"); // not owned: it existed
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE other = CreateMutexW(nullptr, FALSE, u"dravellclass_test"); // names compare exactly
    EXPECT_EQ(GetLastError(), 0u);

    EXPECT_FALSE(ReleaseMutex(first));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0); // the same mutex, again
    std::atomic<DWORD> seen { 1 };
    std::thread([&] { seen = WaitForSingleObject(second, 30); }).join();
    EXPECT_EQ(seen.load(), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(first));
    std::thread([&] { seen = WaitForSingleObject(second, 30); }).join();
    EXPECT_EQ(seen.load(), WAIT_TIMEOUT); // taken twice, released once
    EXPECT_TRUE(ReleaseMutex(second));
    std::thread([&] {
        seen = WaitForSingleObject(second, 1000);
        ReleaseMutex(second);
    }).join();
    EXPECT_EQ(seen.load(), WAIT_OBJECT_0);
    for (HANDLE h : { first, second, other })
        EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"a\\b"), nullptr);
}

TEST_F(MutexTest, AnotherProcessHoldsItUntilKilledAndTheNextWaitTakesItAbandoned)
{
    ToolProcess holder(device.root(), { "mutex-holder", "Parvela single" });
    std::string line;
    ASSERT_TRUE(holder.read_line(line));
    EXPECT_EQ(line, "held 0");
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Parvela single");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
    std::atomic<DWORD> result { WAIT_FAILED };
    std::thread waiter([&] {
        result = WaitForSingleObject(mutex, INFINITE);
        ReleaseMutex(mutex);
    });
    holder.kill();
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_ABANDONED);
    // Released properly this time: the next taker finds it in order.
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);

    // With every handle gone the mutex is new again, and not abandoned.
    ToolProcess next(device.root(), { "mutex-holder", "Parvela single" });
    ASSERT_TRUE(next.read_line(line));
    EXPECT_EQ(line, "held 0");
}

} // namespace
} // namespace test
