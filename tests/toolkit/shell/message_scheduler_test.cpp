#include <toolkit/shell/application.h>
#include <toolkit/shell/message_scheduler.h>

#include "foundation/platform_test_log.h"
#include "support/test_device.h"

#include <device/sync.h>
#include <device/window.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs an action for each message it handles and notes the message's id.
class Handler : public ThreadMessageHandler {
public:
    void on_thread_message(ThreadMessage& message) override
    {
        ran.push_back(message.id());
        if (action)
            action(message);
    }
    std::vector<int> ran;
    std::function<void(ThreadMessage&)> action;
};

bool signalled(ThreadMessage& message) { return WaitForSingleObject(message.event().handle(), 0) == WAIT_OBJECT_0; }

// The next 0x407 waiting in the calling thread's queue, taken off it.
std::optional<MSG> take_thread_message()
{
    MSG msg {};
    if (!PeekMessageW(&msg, nullptr, MessageScheduler::thread_message, MessageScheduler::thread_message, PM_REMOVE))
        return std::nullopt;
    return msg;
}

class MessageSchedulerTest : public test::DeviceTest {
protected:
    // Delivers whatever 0x407 messages are queued, as the owner thread's loop would.
    int deliver()
    {
        int handled = 0;
        while (auto msg = take_thread_message())
            handled += scheduler.dispatch(msg->message, msg->wParam, msg->lParam) ? 1 : 0;
        return handled;
    }

    MessageScheduler scheduler;
    Handler handler;
};

TEST_F(MessageSchedulerTest, IdsCountFromZeroAndAreNeverReused)
{
    EXPECT_EQ(MessageScheduler::current(), &scheduler);
    auto first = std::make_unique<ThreadMessage>(handler);
    ThreadMessage second(handler);
    EXPECT_EQ(first->id(), 0);
    EXPECT_EQ(second.id(), 1);
    EXPECT_EQ(&first->scheduler(), &scheduler);
    first.reset();
    EXPECT_FALSE(scheduler.is_registered(0));
    ThreadMessage third(handler);
    EXPECT_EQ(third.id(), 2);
    scheduler.remove(second);
    scheduler.add(second);
    EXPECT_EQ(second.id(), 3) << "registering again takes a new id";
    EXPECT_FALSE(scheduler.is_registered(1));
}

TEST_F(MessageSchedulerTest, WithoutAWindowPostsGoToTheOwnerThreadsQueue)
{
    ThreadMessage message(handler);
    ASSERT_EQ(scheduler.owner_window(), nullptr);
    EXPECT_TRUE(signalled(message)) << "no post is outstanding at construction";
    EXPECT_FALSE(signalled(message)) << "auto-reset: the wait took the signal";

    scheduler.post(message);
    auto const msg = take_thread_message();
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->hwnd, nullptr);
    EXPECT_EQ(msg->wParam, WPARAM(message.id()));
    EXPECT_TRUE(handler.ran.empty()) << "posting runs nothing";
    EXPECT_TRUE(scheduler.dispatch(msg->message, msg->wParam, msg->lParam));
    EXPECT_EQ(handler.ran, std::vector<int> { message.id() });
    EXPECT_TRUE(signalled(message)) << "set again after the run";
}

TEST_F(MessageSchedulerTest, OnlyA0x407OfARegisteredIdRunsAHandler)
{
    ThreadMessage kept(handler);
    auto removed = std::make_unique<ThreadMessage>(handler);
    int const removed_id = removed->id();
    scheduler.post(*removed);
    removed.reset(); // before its post arrives
    EXPECT_EQ(deliver(), 0);

    struct Case {
        UINT message;
        WPARAM wparam;
    };
    Case const ignored[] = {
        { MessageScheduler::thread_message, WPARAM(removed_id) },
        { MessageScheduler::thread_message, 99 },
        { MessageScheduler::thread_message, WPARAM(kept.id()) + (WPARAM(1) << 32) },
        { WM_USER, WPARAM(kept.id()) },
        { MessageScheduler::thread_message - 1, WPARAM(kept.id()) },
    };
    for (Case const& c : ignored)
        EXPECT_FALSE(scheduler.dispatch(c.message, c.wparam, 0)) << c.message << " " << c.wparam;
    EXPECT_TRUE(handler.ran.empty());
}

TEST_F(MessageSchedulerTest, AHandlerThatRemovesItsMessageLeavesTheEventUnset)
{
    ThreadMessage message(handler);
    ThreadMessage other(handler);
    handler.action = [&](ThreadMessage& ran) {
        if (&ran == &message)
            scheduler.remove(message);
    };
    ASSERT_TRUE(signalled(message));
    ASSERT_TRUE(signalled(other));
    scheduler.post(message);
    scheduler.post(other);
    scheduler.post(message); // arrives after the removal: ignored
    EXPECT_EQ(deliver(), 2);
    EXPECT_EQ(handler.ran, (std::vector<int> { message.id(), other.id() }));
    EXPECT_FALSE(signalled(message));
    EXPECT_TRUE(signalled(other));
}

TEST_F(MessageSchedulerTest, AHandlerMayDestroyItsOwnMessage)
{
    auto message = std::make_unique<ThreadMessage>(handler);
    handler.action = [&](ThreadMessage&) { message.reset(); };
    scheduler.post(*message);
    EXPECT_EQ(deliver(), 1);
    EXPECT_EQ(message, nullptr);
}

// The window host's scheduler, with the main window as its owner window.
class HostedSchedulerTest : public test::DeviceTest { };

// Notes the order in which the handler and the window's default path see a 0x407.
class OrderNotifier : public ContactNotifier {
public:
    explicit OrderNotifier(std::vector<std::string>& order)
        : m_order(order)
    {
    }
    bool open_contacts(HWND) override { return true; }
    LRESULT on_pim_notification(UINT message, WPARAM, LPARAM) override
    {
        if (message == MessageScheduler::thread_message)
            m_order.push_back("window procedure");
        return 0;
    }

private:
    std::vector<std::string>& m_order;
};

TEST_F(HostedSchedulerTest, TheWindowProcedureHandsItEveryMessageFirst)
{
    Application application(u"Parvela");
    AppWindow& host = application.window();
    MessageScheduler& scheduler = host.message_scheduler();
    EXPECT_EQ(MessageScheduler::current(), &scheduler);
    EXPECT_EQ(scheduler.owner_window(), host.main_window());
    std::vector<std::string> order;
    OrderNotifier notifier(order);
    host.attach_contact_notifier(notifier);
    Handler handler;
    handler.action = [&](ThreadMessage&) { order.push_back("handler"); };
    ThreadMessage message(handler);
    scheduler.post(message);
    MSG queued {};
    ASSERT_TRUE(PeekMessageW(&queued, nullptr, MessageScheduler::thread_message, MessageScheduler::thread_message, PM_NOREMOVE));
    EXPECT_EQ(queued.hwnd, host.main_window()) << "posted to the main window, not to the thread";
    application.pump_messages();
    EXPECT_EQ(order, (std::vector<std::string> { "handler", "window procedure" }));
    host.detach_contact_notifier(notifier);
}

TEST_F(HostedSchedulerTest, EightPostingThreadsHaveEveryHandlerRunOnTheMainThread)
{
    constexpr int threads = 8;
    constexpr int posts = 200;
    Application application(u"Parvela");
    MessageScheduler& scheduler = application.window().message_scheduler();
    DWORD const main_thread = GetCurrentThreadId();

    // Main thread only: each handler counts its runs and checks where it runs.
    struct Counting : ThreadMessageHandler {
        void on_thread_message(ThreadMessage&) override
        {
            ++runs;
            if (GetCurrentThreadId() != main_thread)
                ++elsewhere;
            if (++*total == threads * posts)
                PostQuitMessage(0);
        }
        DWORD main_thread {};
        int* total {};
        int runs {};
        int elsewhere {};
    };
    int total = 0;
    std::vector<Counting> handlers(threads);
    std::vector<std::unique_ptr<ThreadMessage>> messages;
    for (Counting& handler : handlers) {
        handler.main_thread = main_thread;
        handler.total = &total;
        messages.push_back(std::make_unique<ThreadMessage>(handler));
    }
    std::vector<std::thread> posters;
    for (auto& message : messages) {
        posters.emplace_back([&scheduler, m = message.get()] {
            for (int i = 0; i < posts; ++i) {
                // The signal says no post of this message is outstanding.
                m->event().wait();
                scheduler.post(*m);
            }
            m->event().wait(); // the last run is over
        });
    }
    EXPECT_EQ(application.run(), 0);
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(total, threads * posts);
    for (Counting const& handler : handlers) {
        EXPECT_EQ(handler.runs, posts);
        EXPECT_EQ(handler.elsewhere, 0);
    }
}

// Each broken invariant ends the process with its line last in the log.
struct Fatal {
    char const* name;
    std::function<void()> act;
    std::string line;
};

class MessageSchedulerDeathTest : public test::DeviceTest, public ::testing::WithParamInterface<Fatal> { };

TEST_P(MessageSchedulerDeathTest, EndsTheProcessWithItsLine)
{
    // Forked, so the child writes its last line through the log this process has open.
    GTEST_FLAG_SET(death_test_style, "fast");
    test::start_log();
    EXPECT_EXIT(GetParam().act(), ::testing::ExitedWithCode(0), "");
    auto lines = test::log_lines();
    ASSERT_FALSE(lines.empty());
    std::string const last(lines.back().begin(), lines.back().end());
    EXPECT_EQ(last, GetParam().line);
}

Handler fatal_handler;

INSTANTIATE_TEST_SUITE_P(Invariants, MessageSchedulerDeathTest,
    ::testing::Values(
        Fatal { "SecondSchedulerOnAThread",
            [] {
                MessageScheduler first;
                MessageScheduler second;
            },
            "Gluck: MessageScheduler already instantiate @ MessageScheduler" },
        Fatal { "SchedulerEndingWithMessages",
            [] {
                auto scheduler = std::make_unique<MessageScheduler>();
                new ThreadMessage(fatal_handler); // still registered when the scheduler goes
                scheduler.reset();
            },
            "Gluck: Messages are not empty @ MessageScheduler" },
        Fatal { "MessageOfAnotherThreadsScheduler",
            [] {
                MessageScheduler mine;
                ThreadMessage* theirs = nullptr;
                // The other thread's scheduler and message outlive it, registered.
                std::thread other([&theirs] {
                    new MessageScheduler;
                    theirs = new ThreadMessage(fatal_handler);
                });
                other.join();
                mine.add(*theirs);
                mine.dispatch(MessageScheduler::thread_message, WPARAM(theirs->id()), 0);
            },
            "Gluck: Messages is sent on another thread @ MessageScheduler" },
        Fatal { "MessageOnAThreadWithoutScheduler",
            [] {
                ASSERT_EQ(MessageScheduler::current(), nullptr);
                ThreadMessage orphan(fatal_handler);
            },
            "Gluck: No MessageScheduler on this thread @ ThreadMessage" }),
    [](::testing::TestParamInfo<Fatal> const& info) { return std::string(info.param.name); });

} // namespace
