// Notices through the window core: posted into the logged-on window's queue (never sent), from
// this process as LOCAL and from the `device` tool as REMOTE, only to windows whose folder asked.
#include "window_fixture.h"

#include <device/com.h>
#include <device/com_control.h>
#include <device/pim.h>
#include <device/pim_control.h>
#include <device/window.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template<typename T>
using Ref = std::unique_ptr<T, Releaser>;

class PoomWindowNotices : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    }
    void TearDown() override
    {
        apps.clear();
        EXPECT_EQ(device::com_live_objects(), 0u);
        CoUninitialize();
        WindowTest::TearDown();
    }

    // An application logged on with the window; its folder asks for `flags` unless none.
    void log_on(HWND window, std::optional<ULONG> flags)
    {
        void* object = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &object), S_OK);
        apps.emplace_back(static_cast<IPOutlookApp*>(object));
        ASSERT_EQ(apps.back()->Logon(window), S_OK);
        if (!flags)
            return;
        IFolder* folder = nullptr;
        ASSERT_EQ(apps.back()->GetDefaultFolder(olFolderContacts, &folder), S_OK);
        Ref<IFolder> held(folder);
        void* item = nullptr;
        ASSERT_EQ(folder->QueryInterface(IID_IItem, &item), S_OK);
        Ref<IItem> folder_item(static_cast<IItem*>(item));
        CEPROPVAL value {};
        value.propid = PIMPR_FOLDERNOTIFICATIONS;
        value.val.ulVal = *flags;
        ASSERT_EQ(folder_item->SetProps(0, 1, &value), S_OK);
    }

    // The next notice queued for the window, waiting up to a few seconds for another process's.
    std::optional<MSG> next_notice(HWND window, std::chrono::milliseconds wait = std::chrono::milliseconds(3000))
    {
        auto deadline = std::chrono::steady_clock::now() + wait;
        MSG msg {};
        while (!PeekMessageW(&msg, window, PIM_ITEM_CREATED_LOCAL, PIM_ITEM_CHANGED_REMOTE, PM_REMOVE)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return msg;
    }

    std::vector<Ref<IPOutlookApp>> apps;
};

TEST_F(PoomWindowNotices, ThisProcesssChangeIsPostedToTheQueue)
{
    HWND window = make_window(u"main");
    log_on(window, PIMFOLDERNOTIFICATION_ALL);
    auto oid = device::add_contact({ device::ContactValue { PIMPR_FIRST_NAME, u"Anna", 0 } });
    ASSERT_TRUE(oid);
    // Posted, not sent: the procedure has not seen it yet.
    for (auto const& received : received())
        EXPECT_NE(received.message, PIM_ITEM_CREATED_LOCAL);
    auto notice = next_notice(window, std::chrono::milliseconds(0));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->message, PIM_ITEM_CREATED_LOCAL);
    EXPECT_EQ(notice->wParam, *oid);
    EXPECT_EQ(notice->lParam, 0);
    EXPECT_FALSE(next_notice(window, std::chrono::milliseconds(0)));
}

TEST_F(PoomWindowNotices, TheToolsChangesArriveAsRemoteNoticesOnlyWhereAsked)
{
    HWND asked = make_window(u"asked");
    HWND silent = make_window(u"silent");
    HWND local_only = make_window(u"local only");
    log_on(asked, PIMFOLDERNOTIFICATION_ALL);
    log_on(silent, std::nullopt);
    log_on(local_only, PIMFOLDERNOTIFICATION_LOCAL);

    std::string out;
    ASSERT_EQ(test::run_tool(device.root(), { "contacts", "add", "--first", "Ben", "--home", "+44 20 7946 0018" }, &out),
        0);
    auto oid = static_cast<WPARAM>(std::stoul(out));
    ASSERT_EQ(test::run_tool(device.root(), { "contacts", "change", out.substr(0, out.size() - 1), "--last", "Carter" }),
        0);
    ASSERT_EQ(test::run_tool(device.root(), { "contacts", "remove", out.substr(0, out.size() - 1) }), 0);

    for (UINT expected : { PIM_ITEM_CREATED_REMOTE, PIM_ITEM_CHANGED_REMOTE, PIM_ITEM_DELETED_REMOTE }) {
        auto notice = next_notice(asked);
        ASSERT_TRUE(notice) << expected;
        EXPECT_EQ(notice->message, expected);
        EXPECT_EQ(notice->wParam, oid);
    }
    EXPECT_FALSE(next_notice(silent, std::chrono::milliseconds(200)));
    EXPECT_FALSE(next_notice(local_only, std::chrono::milliseconds(0)));
}

} // namespace
