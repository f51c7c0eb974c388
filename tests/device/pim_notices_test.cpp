// Change notices: posted to each logged-on window whose folder asked for them, local or remote by
// the process that made the change, and never to one that did not ask.
#include "pim_fixture.h"

#include "device/pim/notices.h"

#include <device/control.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <tuple>

namespace {

using namespace pim_test;

using Notice = std::tuple<std::uintptr_t, UINT, WPARAM>;

HWND window(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

class PoomNotices : public PoomTest {
protected:
    void SetUp() override
    {
        PoomTest::SetUp();
        device::pim::set_notice_observer([this](HWND to, UINT message, WPARAM oid) {
            std::lock_guard guard(m_lock);
            m_notices.emplace_back(reinterpret_cast<std::uintptr_t>(to), message, oid);
        });
    }
    void TearDown() override
    {
        device::pim::set_notice_observer({});
        PoomTest::TearDown();
    }

    std::vector<Notice> take()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_notices, {});
    }

    // An application logged on with `to`, its folder asking for `flags` (none: not asked).
    Ref<IPOutlookApp> listener(std::uintptr_t to, std::optional<ULONG> flags)
    {
        auto made = create_app();
        EXPECT_EQ(made->Logon(window(to)), S_OK);
        if (flags) {
            auto folder = contacts_folder(made.get());
            auto item = query<IItem>(folder.get(), IID_IItem);
            EXPECT_TRUE(item);
            CEPROPVAL value {};
            value.propid = PIMPR_FOLDERNOTIFICATIONS;
            value.val.ulVal = *flags;
            EXPECT_EQ(item->SetProps(0, 1, &value), S_OK);
        }
        return made;
    }

    // A row of another process's window, written as that process would have.
    void other_process_window(pid_t pid, std::uintptr_t to, ULONG flags)
    {
        device::list_contacts(); // lays the database out
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((device.root() + "/system/contacts.db").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO notice_windows(pid, app, window, flags) VALUES(?1, 1, ?2, ?3)", -1,
                      &statement, nullptr),
            SQLITE_OK);
        sqlite3_bind_int64(statement, 1, pid);
        sqlite3_bind_int64(statement, 2, static_cast<sqlite3_int64>(to));
        sqlite3_bind_int64(statement, 3, flags);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

private:
    std::mutex m_lock;
    std::vector<Notice> m_notices;
};

TEST_F(PoomNotices, OnlyWindowsWhoseFolderAskedGetThem)
{
    auto all = listener(0x1001, PIMFOLDERNOTIFICATION_ALL);
    auto silent = listener(0x1002, std::nullopt);
    auto remote_only = listener(0x1003, PIMFOLDERNOTIFICATION_REMOTE);
    auto switched_off = listener(0x1004, 0);
    auto no_window = listener(0, PIMFOLDERNOTIFICATION_ALL);

    auto oid = add({ text(PIMPR_FIRST_NAME, u"Anna") });
    ASSERT_TRUE(device::change_contact(oid, { text(PIMPR_LAST_NAME, u"Smirnova") }));
    ASSERT_TRUE(device::remove_contact(oid));
    EXPECT_EQ(take(), (std::vector<Notice> { { 0x1001, PIM_ITEM_CREATED_LOCAL, oid },
                          { 0x1001, PIM_ITEM_CHANGED_LOCAL, oid }, { 0x1001, PIM_ITEM_DELETED_LOCAL, oid } }));

    // A change that did not happen posts nothing.
    EXPECT_FALSE(device::remove_contact(oid));
    EXPECT_FALSE(device::change_contact(oid, { text(PIMPR_LAST_NAME, u"X") }));
    EXPECT_TRUE(take().empty());
}

TEST_F(PoomNotices, LogoffAndReleaseStopThem)
{
    auto first = listener(0x2001, PIMFOLDERNOTIFICATION_LOCAL);
    auto second = listener(0x2002, PIMFOLDERNOTIFICATION_LOCAL);
    auto oid = add({ text(PIMPR_FIRST_NAME, u"Ben") });
    EXPECT_EQ(take().size(), 2u);
    ASSERT_EQ(first->Logoff(), S_OK);
    second.reset();
    ASSERT_TRUE(device::change_contact(oid, { text(PIMPR_LAST_NAME, u"Carter") }));
    EXPECT_TRUE(take().empty());

    // Logged on again, the folder's setting holds.
    ASSERT_EQ(first->Logon(window(0x2003)), S_OK);
    ASSERT_TRUE(device::remove_contact(oid));
    EXPECT_EQ(take(), (std::vector<Notice> { { 0x2003, PIM_ITEM_DELETED_LOCAL, oid } }));
}

TEST_F(PoomNotices, ContactItemChangesAreThisProcesssChanges)
{
    auto watcher = listener(0x3001, PIMFOLDERNOTIFICATION_LOCAL);
    auto oid = add({ text(PIMPR_FIRST_NAME, u"Mia") });
    take();
    IItem* raw = nullptr;
    ASSERT_EQ(app2()->GetItemFromOidEx(oid, 0, &raw), S_OK);
    Ref<IItem> item(raw);
    CEPROPVAL value {};
    value.propid = PIMPR_LAST_NAME;
    value.val.lpwstr = const_cast<LPWSTR>(u"Lee");
    ASSERT_EQ(item->SetProps(0, 1, &value), S_OK);
    EXPECT_EQ(take(), (std::vector<Notice> { { 0x3001, PIM_ITEM_CHANGED_LOCAL, oid } }));
    auto contacts = device::list_contacts();
    ASSERT_TRUE(contacts && contacts->size() == 1);
    EXPECT_EQ(contacts->front().values.back().text, u"Lee");
}

TEST_F(PoomNotices, OtherProcessesGetRemoteNoticesAndEndedOnesAreDropped)
{
    auto here = listener(0x4001, PIMFOLDERNOTIFICATION_ALL);
    other_process_window(::getppid(), 0x4002, PIMFOLDERNOTIFICATION_REMOTE);
    pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    other_process_window(ended, 0x4003, PIMFOLDERNOTIFICATION_ALL);

    auto oid = add({ text(PIMPR_FIRST_NAME, u"Zoe") });
    auto notices = take();
    std::sort(notices.begin(), notices.end());
    EXPECT_EQ(notices, (std::vector<Notice> { { 0x4001, PIM_ITEM_CREATED_LOCAL, oid },
                           { 0x4002, PIM_ITEM_CREATED_REMOTE, oid } }));

    // The ended process's row is gone from the database.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((device.root() + "/system/contacts.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM notice_windows WHERE pid = ?1", -1, &statement, nullptr);
    sqlite3_bind_int64(statement, 1, ended);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(statement, 0), 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(PoomNotices, FolderSettingIsReadBackAndOnlyItIsWritable)
{
    auto folder = contacts_folder(app.get());
    auto item = query<IItem>(folder.get(), IID_IItem);
    ASSERT_TRUE(item);
    CEPROPVAL value {};
    value.propid = PIMPR_FIRST_NAME;
    EXPECT_EQ(item->SetProps(0, 1, &value), E_INVALIDARG);
    value.propid = PIMPR_FOLDERNOTIFICATIONS;
    value.val.ulVal = PIMFOLDERNOTIFICATION_ALL;
    device::fail("IItem::SetProps", 1);
    EXPECT_EQ(item->SetProps(0, 1, &value), E_FAIL);
    ASSERT_EQ(item->SetProps(0, 1, &value), S_OK);
    CEPROPID id = PIMPR_FOLDERNOTIFICATIONS;
    HeapBuffer buffer;
    ASSERT_EQ(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, GetProcessHeap()), S_OK);
    EXPECT_EQ(buffer.values[0].val.ulVal, PIMFOLDERNOTIFICATION_ALL);
}

} // namespace
