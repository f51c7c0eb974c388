/*
 * Checks how a listener list delivers notices while listeners are registered twice, removed, added
 * or destroyed. Probes write their name and the event code into one journal, so comparing that
 * vector shows who was called, in what order and for which event. Actions attached to a probe
 * change the list from inside a running notice, which is where the delivery rules matter.
 */
#include <chat/chats/chat_event.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records every notice in a shared journal and runs an optional action when called.
class Probe : public DocumentListener {
public:
    Probe(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name))
        , m_journal(journal)
    {
    }

    std::function<void()> action;

    // The entry is written before the action runs, so whatever a nested notice records comes after
    // it.
    void on_document_refresh(ChatEvent const& event) override
    {
        m_journal.push_back(m_name + ":" + std::to_string(event.code));
        if (action)
            action();
    }

private:
    std::string m_name;
    // Held by reference, so the journal has to be declared before the probes that use it.
    std::vector<std::string>& m_journal;
};

using Journal = std::vector<std::string>;

TEST(ChatEvents, NoticesGoToListenersInRegistrationOrder)
{
    Journal journal;
    DocumentListenerList list;
    list.notify_listeners({ chat_event_inserted, 0, nullptr }); // nobody there: nothing happens

    Probe a("a", journal), b("b", journal);
    list.add(b);
    list.add(a);
    // The journal shows the event code, 4 here; the 3 in the second place is not recorded.
    list.notify_listeners({ chat_event_message_added, 3, nullptr });
    EXPECT_EQ(journal, (Journal { "b:4", "a:4" }));
}

TEST(ChatEvents, DestroyedListenerLeavesEveryRegistration)
{
    Journal journal;
    DocumentListenerList list;
    Probe a("a", journal);
    {
        Probe twice("t", journal);
        list.add(twice);
        list.add(a);
        list.add(twice);
        list.notify_listeners({ chat_event_removed, 1, nullptr });
        EXPECT_EQ(journal, (Journal { "t:3", "a:3", "t:3" }));
    }
    // Both registrations of the destroyed probe are gone, not just the first.
    EXPECT_EQ(list.size(), 1u);
    journal.clear();
    list.notify_listeners({ chat_event_removed, 1, nullptr });
    EXPECT_EQ(journal, (Journal { "a:3" }));
}

TEST(ChatEvents, ListenersMayLeaveOrJoinDuringANotice)
{
    Journal journal;
    DocumentListenerList list;
    Probe first("first", journal);
    auto doomed = std::make_unique<Probe>("doomed", journal);
    Probe quitter("quitter", journal);
    Probe late("late", journal);
    Probe last("last", journal);

    // The first listener destroys a later one, the quitter removes itself and registers the late one.
    first.action = [&] { doomed.reset(); };
    quitter.action = [&] {
        list.remove(quitter);
        list.add(late);
    };
    list.add(first);
    list.add(*doomed);
    list.add(quitter);
    list.add(last);

    // The doomed one has no entry because it was destroyed before its turn. The last one is still
    // reached although two registrations ahead of it went away, and the late one has to wait for
    // the next notice.
    list.notify_listeners({ chat_event_message_erased, 0, nullptr });
    EXPECT_EQ(journal, (Journal { "first:6", "quitter:6", "last:6" }));

    first.action = nullptr;
    journal.clear();
    list.notify_listeners({ chat_event_name_changed, 2, nullptr });
    EXPECT_EQ(journal, (Journal { "first:2", "last:2", "late:2" }));
}

TEST(ChatEvents, NestedNoticeSeesRemovalsOfTheOuterOne)
{
    Journal journal;
    DocumentListenerList list;
    Probe outer("outer", journal), victim("victim", journal);
    // The nested notice calls the outer probe again; this flag stops the recursion after one
    // level.
    bool nested = false;
    outer.action = [&] {
        if (nested)
            return;
        nested = true;
        list.remove(victim);
        list.notify_listeners({ chat_event_refresh_row, 0, nullptr });
    };
    list.add(outer);
    list.add(victim);
    list.notify_listeners({ chat_event_inserted, 0, nullptr });
    EXPECT_EQ(journal, (Journal { "outer:1", "outer:5" }));
    EXPECT_EQ(list.size(), 1u);
}

TEST(ChatEvents, ListenerOutlivingItsListIsSafe)
{
    Journal journal;
    Probe survivor("s", journal);
    {
        DocumentListenerList list;
        list.add(survivor);
    }
    // The first list died before the probe, so the probe must have dropped its tie to it before
    // joining another.
    DocumentListenerList other;
    other.add(survivor);
    other.notify_listeners({ chat_event_inserted, 0, nullptr });
    EXPECT_EQ(journal, (Journal { "s:1" }));
}

} // namespace
