// Call counters and failure switches as the platform's calls meet them: counted by name, from
// every thread, and a switch fires whatever else is armed or spent.
#include "mapi_fixture.h"

#include <device/control.h>

#include <thread>

using namespace mapi_test;

namespace {

class CallCountsTest : public MapiTest { };

TEST_F(CallCountsTest, NamesPutTogetherAtRunTimeAreCountedApart)
{
    // Each folder's switch name is made when the folder opens, every time in the same place.
    device::reset_call_counts();
    for (ULONG tag : { PR_CE_IPM_INBOX_ENTRYID, PR_IPM_SENTMAIL_ENTRYID, PR_CE_IPM_DRAFTS_ENTRYID,
             PR_IPM_OUTBOX_ENTRYID, PR_IPM_SUBTREE_ENTRYID, PR_IPM_SENTMAIL_ENTRYID })
        EXPECT_TRUE(open_folder(store(), tag));
    struct Count {
        const char* call;
        std::uint64_t calls;
    };
    Count const counts[] = {
        { "folder:inbox", 1 },
        { "folder:sent", 2 },
        { "folder:drafts", 1 },
        { "folder:outbox", 1 },
        { "folder:root", 1 },
        { "IMsgStore::OpenEntry", 6 },
    };
    for (auto const& c : counts)
        EXPECT_EQ(device::call_count(c.call), c.calls) << c.call;

    // A reset starts the counts again, also of the calls this thread has made before.
    device::reset_call_counts();
    EXPECT_EQ(device::call_count("folder:sent"), 0u);
    EXPECT_TRUE(open_folder(store(), PR_IPM_SENTMAIL_ENTRYID));
    EXPECT_EQ(device::call_count("folder:sent"), 1u);
    EXPECT_EQ(device::call_count("folder:inbox"), 0u);
    EXPECT_EQ(device::call_count("IMsgStore::OpenEntry"), 1u);
}

TEST_F(CallCountsTest, CallsFromSeveralThreadsAllCount)
{
    constexpr int threads = 4;
    constexpr int calls = 2000;
    device::reset_call_counts();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < calls; ++i) {
                void* buffer = nullptr;
                if (MAPIAllocateBuffer(8, &buffer) == S_OK)
                    MAPIFreeBuffer(buffer);
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(device::call_count("MAPIAllocateBuffer"), std::uint64_t(threads) * calls);
}

TEST_F(CallCountsTest, ASwitchFiresWhileAnotherIsSpentOrCleared)
{
    auto allocate = [] {
        void* buffer = nullptr;
        HRESULT result = MAPIAllocateBuffer(8, &buffer);
        MAPIFreeBuffer(buffer);
        return result;
    };
    ASSERT_EQ(allocate(), S_OK);

    device::fail("IMAPIFolder::GetContentsTable", 1);
    device::fail("MAPIAllocateBuffer", 2);
    IMAPITable* table = nullptr;
    EXPECT_EQ(inbox()->GetContentsTable(0, &table), MAPI_E_CALL_FAILED);
    EXPECT_EQ(allocate(), MAPI_E_NOT_ENOUGH_MEMORY);
    device::fail("IMsgStore::OpenEntry", 0);
    EXPECT_EQ(allocate(), MAPI_E_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(allocate(), S_OK) << "the switch was for two calls";

    device::fail("MAPIAllocateBuffer");
    EXPECT_TRUE(device::should_fail("MAPIAllocateBuffer"));
    EXPECT_EQ(allocate(), MAPI_E_NOT_ENOUGH_MEMORY);
    device::clear_failures();
    EXPECT_FALSE(device::should_fail("MAPIAllocateBuffer"));
    EXPECT_EQ(allocate(), S_OK);
}

} // namespace
