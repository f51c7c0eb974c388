#include <foundation/lock/critical_section.h>
#include <foundation/lock/event.h>

#include "support/test_device.h"

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A wait that cannot hang the test run: whether the task finished within a generous time.
template<typename Future>
bool finishes(Future& future)
{
    return future.wait_for(10s) == std::future_status::ready;
}

TEST(CriticalSectionTest, ExcludesOtherThreads)
{
    CriticalSection lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.enter();
                ScopedLock guard(lock);
                long seen = counter;
                std::this_thread::yield();
                counter = seen + 1;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}

TEST(CriticalSectionTest, RecursiveForItsOwner)
{
    CriticalSection lock;
    lock.enter();
    lock.enter();
    lock.leave();
    // Still held once: another thread must wait until the last leave.
    auto other = std::async(std::launch::async, [&] {
        lock.enter();
        lock.leave();
    });
    EXPECT_EQ(other.wait_for(50ms), std::future_status::timeout);
    lock.leave();
    EXPECT_TRUE(finishes(other));
}

TEST(CriticalSectionTest, ScopedLockLeavesOnAnException)
{
    CriticalSection lock;
    try {
        lock.enter();
        ScopedLock guard(lock);
        throw std::runtime_error("inside");
    } catch (std::runtime_error const&) {
    }
    auto other = std::async(std::launch::async, [&] {
        lock.enter();
        ScopedLock guard(lock);
    });
    EXPECT_TRUE(finishes(other));
}

TEST(EventTest, WakesAWaitingThread)
{
    Event event(false);
    auto waiter = std::async(std::launch::async, [&] { return event.wait(); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    event.set();
    ASSERT_TRUE(finishes(waiter));
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
}

TEST(EventTest, AutoResetLetsOneWaitThrough)
{
    Event event(false);
    EXPECT_EQ(WaitForSingleObject(event.handle(), 0), WAIT_TIMEOUT);
    event.set();
    EXPECT_EQ(event.wait(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.handle(), 0), WAIT_TIMEOUT);
}

TEST(EventTest, ManualResetStaysSignalled)
{
    Event event(true);
    event.set();
    EXPECT_EQ(event.wait(), WAIT_OBJECT_0);
    EXPECT_EQ(event.wait(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.handle(), 0), WAIT_OBJECT_0);
}

} // namespace
