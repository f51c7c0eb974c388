// The POOM objects as COM objects: creation through the class table, interfaces, reference counts
// and the live-object count; logon and logoff; the folder, its items in oid order, and cards.
#include "pim_fixture.h"

#include <device/com_control.h>
#include <device/control.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace pim_test;

class PoomObjects : public PoomTest { };

TEST_F(PoomObjects, CreationNeedsComAndAKnownInProcessClass)
{
    void* object = nullptr;
    CLSID unknown = CLSID_Application;
    unknown.Data1 ^= 1;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_LOCAL_SERVER, IID_IPOutlookApp, &object),
        REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_Application, app.get(), CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &object),
        CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IItem, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    device::fail("CoCreateInstance", 1);
    EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_ALL, IID_IPOutlookApp, &object)));
    EXPECT_EQ(object, nullptr);

    // A thread that never initialised COM gets nothing.
    HRESULT other_thread = S_OK;
    std::thread([&] {
        void* made = nullptr;
        other_thread = CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &made);
    }).join();
    EXPECT_EQ(other_thread, CO_E_NOTINITIALIZED);
    EXPECT_EQ(device::com_live_objects(), 1u);
}

TEST_F(PoomObjects, ReferencesCountAndChildrenKeepTheApplicationAlive)
{
    EXPECT_EQ(device::com_live_objects(), 1u);
    EXPECT_EQ(app->AddRef(), 2u);
    EXPECT_EQ(app->Release(), 1u);

    auto second = app2();
    ASSERT_TRUE(second);
    // One object: the same identity through either interface.
    auto unknown_a = query<IUnknown>(app.get(), IID_IUnknown);
    auto unknown_b = query<IUnknown>(second.get(), IID_IUnknown);
    EXPECT_EQ(unknown_a.get(), unknown_b.get());
    EXPECT_EQ(device::com_live_objects(), 1u);

    auto folder = contacts_folder(app.get());
    ASSERT_TRUE(folder);
    auto folder_item = query<IItem>(folder.get(), IID_IItem);
    ASSERT_TRUE(folder_item);
    EXPECT_EQ(query<IUnknown>(folder_item.get(), IID_IUnknown).get(), query<IUnknown>(folder.get(), IID_IUnknown).get());
    EXPECT_FALSE(query<IPOlItems2>(folder.get(), IID_IPOlItems2));
    EXPECT_EQ(device::com_live_objects(), 2u);

    // Released by the program, the application lives on while its folder does.
    unknown_a.reset();
    unknown_b.reset();
    second.reset();
    auto* raw_app = app.release();
    EXPECT_EQ(raw_app->Release(), 1u); // the folder's reference
    IPOutlookItemCollection* items = nullptr;
    ASSERT_EQ(folder->get_Items(&items), S_OK);
    Ref<IPOutlookItemCollection> held(items);
    EXPECT_EQ(device::com_live_objects(), 3u);
    folder_item.reset();
    folder.reset();
    EXPECT_EQ(device::com_live_objects(), 2u);
    held.reset();
    EXPECT_EQ(device::com_live_objects(), 0u);
}

TEST_F(PoomObjects, TwoApplicationsLogOnAndOffOnTheirOwn)
{
    auto other = create_app();
    ASSERT_TRUE(other);
    IFolder* folder = nullptr;
    EXPECT_EQ(other->GetDefaultFolder(olFolderContacts, &folder), E_FAIL); // not logged on
    EXPECT_EQ(folder, nullptr);
    ASSERT_EQ(other->Logon(reinterpret_cast<HWND>(std::uintptr_t(0x5000))), S_OK);
    EXPECT_TRUE(contacts_folder(other.get()));
    EXPECT_TRUE(contacts_folder(app.get()));
    EXPECT_EQ(other->GetDefaultFolder(9, &folder), E_INVALIDARG);

    auto items = indexed_items(other.get());
    ASSERT_TRUE(items);
    ASSERT_EQ(other->Logoff(), S_OK);
    EXPECT_FALSE(contacts_folder(other.get()));
    // What it handed out before fails too.
    CEPROPID id = PIMPR_OID;
    HeapBuffer buffer;
    add({ text(PIMPR_FIRST_NAME, u"Anna") });
    EXPECT_EQ(items->GetProps(1, &id, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, nullptr), E_FAIL);
    EXPECT_TRUE(contacts_folder(app.get()));
    EXPECT_EQ(other->Logoff(), S_OK);

    device::fail("IPOutlookApp::Logon", 1);
    EXPECT_EQ(other->Logon(nullptr), E_FAIL);
    device::fail("IPOutlookApp::GetDefaultFolder", 1);
    EXPECT_FALSE(contacts_folder(app.get()));
    device::fail("IPOutlookApp::QueryInterface(IPOutlookApp2)", 1);
    EXPECT_FALSE(app2());
    EXPECT_TRUE(app2());
}

TEST_F(PoomObjects, FolderSwitchesGiveAFolderWithoutItemOrItems)
{
    auto folder = contacts_folder(app.get());
    ASSERT_TRUE(folder);
    device::fail("IFolder::QueryInterface(IItem)", 1);
    EXPECT_FALSE(query<IItem>(folder.get(), IID_IItem));
    EXPECT_TRUE(query<IItem>(folder.get(), IID_IItem));
    device::fail("IFolder::get_Items", 1);
    IPOutlookItemCollection* items = nullptr;
    EXPECT_EQ(folder->get_Items(&items), E_FAIL);
    EXPECT_EQ(items, nullptr);
    ASSERT_EQ(folder->get_Items(&items), S_OK);
    Ref<IPOutlookItemCollection> held(items);
    device::fail("IPOutlookItemCollection::QueryInterface(IPOlItems2)", 1);
    EXPECT_FALSE(query<IPOlItems2>(items, IID_IPOlItems2));
    device::fail("IPOutlookItemCollection::get_Count", 1);
    int count = -1;
    EXPECT_EQ(items->get_Count(&count), E_FAIL);
}

TEST_F(PoomObjects, ItemsComeInCreationOrderAndFollowChanges)
{
    auto first = add({ text(PIMPR_FIRST_NAME, u"Zoe") });
    auto second = add({ text(PIMPR_FIRST_NAME, u"Adam") });
    auto third = add({ text(PIMPR_FIRST_NAME, u"Mia") });
    auto folder = contacts_folder(app.get());
    ASSERT_TRUE(folder);
    IPOutlookItemCollection* raw = nullptr;
    ASSERT_EQ(folder->get_Items(&raw), S_OK);
    Ref<IPOutlookItemCollection> items(raw);
    auto indexed = query<IPOlItems2>(raw, IID_IPOlItems2);
    ASSERT_TRUE(indexed);

    auto oids_in_order = [&] {
        std::vector<CEOID> oids;
        int count = 0;
        EXPECT_EQ(items->get_Count(&count), S_OK);
        CEPROPID id = PIMPR_OID;
        HeapBuffer buffer;
        for (int i = 1; i <= count; ++i) {
            EXPECT_EQ(indexed->GetProps(i, &id, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, GetProcessHeap()),
                S_OK);
            oids.push_back(buffer.values[0].val.ulVal);
        }
        return oids;
    };
    EXPECT_EQ(oids_in_order(), (std::vector<CEOID> { first, second, third }));
    ASSERT_TRUE(device::remove_contact(second));
    auto fourth = add({ text(PIMPR_FIRST_NAME, u"Bob") });
    EXPECT_GT(fourth, third); // oids are never given again
    EXPECT_EQ(oids_in_order(), (std::vector<CEOID> { first, third, fourth }));
}

TEST_F(PoomObjects, ItemsByOidAndTheirCards)
{
    auto oid = add({ text(PIMPR_FIRST_NAME, u"Anna") });
    auto second = app2();
    ASSERT_TRUE(second);
    IItem* raw = nullptr;
    EXPECT_EQ(second->GetItemFromOidEx(oid + 100, 0, &raw), E_INVALIDARG);
    EXPECT_EQ(second->GetItemFromOidEx(oid, 1, &raw), E_INVALIDARG);
    device::fail("IPOutlookApp2::GetItemFromOidEx", 1);
    EXPECT_EQ(second->GetItemFromOidEx(oid, 0, &raw), E_FAIL);
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ(second->GetItemFromOidEx(oid, 0, &raw), S_OK);
    Ref<IItem> item(raw);
    device::fail("IItem::get_DefaultItemType", 1);
    int type = 0;
    EXPECT_EQ(item->get_DefaultItemType(&type), E_FAIL);

    EXPECT_EQ(item->Display(nullptr), S_OK);
    EXPECT_EQ(item->Edit(nullptr), S_OK);
    device::fail("IItem::Edit", 1);
    EXPECT_EQ(item->Edit(nullptr), E_FAIL);
    auto expected = "poutlook.exe\tcontact-display " + std::to_string(oid) + "\npoutlook.exe\tcontact-edit "
        + std::to_string(oid) + "\n";
    EXPECT_EQ(device::launched_log(), expected);
}

TEST(Heap, BlocksAreKnownByAddress)
{
    HANDLE heap = GetProcessHeap();
    ASSERT_TRUE(heap);
    auto before = device::heap_live_blocks();
    auto* block = static_cast<char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 16));
    ASSERT_TRUE(block);
    EXPECT_EQ(block[15], 0);
    std::memcpy(block, "0123456789abcdef", 16);
    block = static_cast<char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 4096));
    ASSERT_TRUE(block);
    EXPECT_EQ(std::string(block, 16), "0123456789abcdef");
    EXPECT_EQ(block[4095], 0);
    EXPECT_EQ(HeapSize(heap, 0, block), 4096u);
    int local = 0;
    EXPECT_EQ(HeapFree(heap, 0, nullptr), TRUE);
    EXPECT_EQ(device::heap_live_blocks(), before + 1);
    EXPECT_EQ(HeapFree(heap, 0, block), TRUE);
    EXPECT_EQ(HeapAlloc(reinterpret_cast<HANDLE>(&local), 0, 8), nullptr);
    EXPECT_EQ(device::heap_live_blocks(), before);
}

std::string address_of(void const* block)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%jx", std::uintmax_t(reinterpret_cast<std::uintptr_t>(block)));
    return text;
}

int g_foreign = 0;

// What a debug heap stops the program for; the phone would corrupt its heap instead.
struct InvalidFree {
    char const* name;
    char const* call;
    void* (*bad_block)();
    void (*act)(void* block);
};

class InvalidFrees : public ::testing::TestWithParam<InvalidFree> { };

INSTANTIATE_TEST_SUITE_P(Heap, InvalidFrees,
    ::testing::Values(
        InvalidFree { "DoubleHeapFree", "HeapFree",
            [] {
                void* block = HeapAlloc(GetProcessHeap(), 0, 16);
                HeapFree(GetProcessHeap(), 0, block);
                return block;
            },
            [](void* block) { HeapFree(GetProcessHeap(), 0, block); } },
        InvalidFree { "ForeignHeapFree", "HeapFree", [] { return static_cast<void*>(&g_foreign); },
            [](void* block) { HeapFree(GetProcessHeap(), 0, block); } },
        InvalidFree { "ReAllocOfAFreedBlock", "HeapReAlloc",
            [] {
                void* block = HeapAlloc(GetProcessHeap(), 0, 16);
                HeapFree(GetProcessHeap(), 0, block);
                return block;
            },
            [](void* block) { HeapReAlloc(GetProcessHeap(), 0, block, 32); } },
        InvalidFree { "DoubleCoTaskMemFree", "CoTaskMemFree",
            [] {
                void* block = CoTaskMemAlloc(16);
                CoTaskMemFree(block);
                return block;
            },
            [](void* block) { CoTaskMemFree(block); } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_P(InvalidFrees, AreAFatalDeviceErrorNamingTheBlock)
{
    // Forked, so the child sees the block at the address the line is expected to name.
    GTEST_FLAG_SET(death_test_style, "fast");
    void* const block = GetParam().bad_block();
    std::string const expected
        = std::string("device: fatal error: ") + GetParam().call + "\\(" + address_of(block) + "\\): not a block of";
    EXPECT_DEATH(GetParam().act(block), expected);
}

TEST(ComStrings, BstrAndVariant)
{
    auto before = device::com_live_strings();
    BSTR text = SysAllocString(u"Parvela");
    ASSERT_TRUE(text);
    EXPECT_EQ(SysStringLen(text), 7u);
    EXPECT_EQ(std::u16string(text), u"Parvela");
    BSTR cut = SysAllocStringLen(u"Parvela", 3);
    EXPECT_EQ(std::u16string(cut), u"Par");
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(device::com_live_strings(), before + 2);
    SysFreeString(cut);

    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    value.vt = VT_BSTR;
    value.bstrVal = text;
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(device::com_live_strings(), before);
}

} // namespace
