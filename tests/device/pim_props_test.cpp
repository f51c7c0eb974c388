// GetProps of the items collection and of an item: values in the order asked, PROPNOTFOUND for
// what a contact lacks, and the buffer allocated and grown on the caller's heap.
#include "pim_fixture.h"

#include <device/com_control.h>
#include <device/control.h>

#include <vector>

namespace {

using namespace pim_test;

class PoomProps : public PoomTest { };

std::u16string text_of(CEPROPVAL const& value) { return value.val.lpwstr ? value.val.lpwstr : u"(null)"; }

TEST_F(PoomProps, CollectionAllocatesOnTheCallersHeapThenReusesAndGrowsTheBlock)
{
    auto anna = add({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+7 912 345-67-89") });
    std::u16string long_street(3000, u'x');
    add({ text(PIMPR_COMPANY_NAME, u"Acme"), text(PIMPR_HOME_ADDRESS_STREET, long_street) });
    auto items = indexed_items(app.get());
    ASSERT_TRUE(items);
    auto const& ids = contact_ids();
    auto blocks_before = device::heap_live_blocks();

    HeapBuffer buffer;
    ASSERT_EQ(items->GetProps(1, ids.data(), CEDB_ALLOWREALLOC, static_cast<WORD>(ids.size()), &buffer.values,
                  &buffer.bytes, GetProcessHeap()),
        S_OK);
    ASSERT_TRUE(buffer.values);
    EXPECT_EQ(device::heap_live_blocks(), blocks_before + 1);
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, buffer.values), buffer.bytes);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(buffer.values[i].propid, ids[i]) << i;
    EXPECT_EQ(buffer.values[0].wFlags, 0);
    EXPECT_EQ(buffer.values[0].val.ulVal, anna);
    EXPECT_EQ(buffer.values[1].wFlags, 0);
    EXPECT_EQ(text_of(buffer.values[1]), u"Anna");
    EXPECT_EQ(buffer.values[2].wFlags & CEDB_PROPNOTFOUND, CEDB_PROPNOTFOUND); // no last name
    EXPECT_EQ(buffer.values[3].wFlags & CEDB_PROPNOTFOUND, CEDB_PROPNOTFOUND);
    EXPECT_EQ(text_of(buffer.values[4]), u"+7 912 345-67-89");
    // The strings live inside the block.
    auto* begin = reinterpret_cast<char*>(buffer.values);
    auto* string = reinterpret_cast<char*>(buffer.values[1].val.lpwstr);
    EXPECT_TRUE(string > begin && string < begin + buffer.bytes);

    // The second contact needs more: the same block grows.
    ULONG first_size = buffer.bytes;
    ASSERT_EQ(items->GetProps(2, ids.data(), CEDB_ALLOWREALLOC, static_cast<WORD>(ids.size()), &buffer.values,
                  &buffer.bytes, GetProcessHeap()),
        S_OK);
    EXPECT_GT(buffer.bytes, first_size);
    EXPECT_EQ(buffer.bytes, ids.size() * sizeof(CEPROPVAL) + sizeof(u"Acme") + (long_street.size() + 1) * sizeof(WCHAR));
    EXPECT_EQ(device::heap_live_blocks(), blocks_before + 1);
    EXPECT_EQ(text_of(buffer.values[3]), u"Acme");
    EXPECT_EQ(buffer.values[1].wFlags & CEDB_PROPNOTFOUND, CEDB_PROPNOTFOUND);
    auto street = std::find(ids.begin(), ids.end(), PIMPR_HOME_ADDRESS_STREET) - ids.begin();
    EXPECT_EQ(text_of(buffer.values[street]), long_street);

    // A smaller read fits: the block and its size stay.
    auto* kept = buffer.values;
    ULONG grown = buffer.bytes;
    ASSERT_EQ(items->GetProps(1, ids.data(), CEDB_ALLOWREALLOC, static_cast<WORD>(ids.size()), &buffer.values,
                  &buffer.bytes, GetProcessHeap()),
        S_OK);
    EXPECT_EQ(buffer.values, kept);
    EXPECT_EQ(buffer.bytes, grown);
    EXPECT_EQ(text_of(buffer.values[1]), u"Anna");

    EXPECT_EQ(HeapFree(GetProcessHeap(), 0, buffer.values), TRUE);
    buffer.values = nullptr;
    EXPECT_EQ(device::heap_live_blocks(), blocks_before);
}

TEST_F(PoomProps, WithoutReallocationTheCallersBlockMustHoldEverything)
{
    add({ text(PIMPR_FIRST_NAME, u"Ben"), text(PIMPR_LAST_NAME, u"Carter") });
    auto items = indexed_items(app.get());
    ASSERT_TRUE(items);
    CEPROPID ids[] = { PIMPR_FIRST_NAME, PIMPR_LAST_NAME };
    HeapBuffer buffer;
    buffer.bytes = sizeof(CEPROPVAL);
    buffer.values = static_cast<CEPROPVAL*>(HeapAlloc(GetProcessHeap(), 0, buffer.bytes));
    auto* original = buffer.values;
    EXPECT_EQ(items->GetProps(1, ids, 0, 2, &buffer.values, &buffer.bytes, GetProcessHeap()),
        HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(buffer.values, original);
    EXPECT_EQ(buffer.bytes, 2 * sizeof(CEPROPVAL) + sizeof(u"Ben") + sizeof(u"Carter"));

    buffer.values = static_cast<CEPROPVAL*>(HeapReAlloc(GetProcessHeap(), 0, buffer.values, buffer.bytes));
    ASSERT_TRUE(buffer.values);
    ASSERT_EQ(items->GetProps(1, ids, 0, 2, &buffer.values, &buffer.bytes, GetProcessHeap()), S_OK);
    EXPECT_EQ(text_of(buffer.values[0]), u"Ben");
    EXPECT_EQ(text_of(buffer.values[1]), u"Carter");
}

TEST_F(PoomProps, AFailedGrowthLeavesTheOldBlockToTheCaller)
{
    add({ text(PIMPR_FIRST_NAME, u"A") });
    add({ text(PIMPR_FIRST_NAME, std::u16string(500, u'b')) });
    auto items = indexed_items(app.get());
    ASSERT_TRUE(items);
    CEPROPID ids[] = { PIMPR_FIRST_NAME };
    HeapBuffer buffer;
    ASSERT_EQ(items->GetProps(1, ids, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, GetProcessHeap()), S_OK);
    auto* old_block = buffer.values;
    ULONG old_size = buffer.bytes;
    device::fail("HeapReAlloc", 1);
    EXPECT_EQ(items->GetProps(2, ids, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, GetProcessHeap()),
        E_OUTOFMEMORY);
    EXPECT_EQ(buffer.values, old_block);
    EXPECT_EQ(buffer.bytes, old_size);
    EXPECT_EQ(text_of(buffer.values[0]), u"A");
}

TEST_F(PoomProps, BadArgumentsAndSwitchesFail)
{
    add({ text(PIMPR_FIRST_NAME, u"Anna") });
    auto items = indexed_items(app.get());
    ASSERT_TRUE(items);
    CEPROPID ids[] = { PIMPR_FIRST_NAME };
    HeapBuffer buffer;
    for (int index : { 0, -1, 2 })
        EXPECT_EQ(items->GetProps(index, ids, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, nullptr),
            E_INVALIDARG)
            << index;
    EXPECT_EQ(items->GetProps(1, nullptr, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, nullptr), E_INVALIDARG);
    EXPECT_EQ(items->GetProps(1, ids, CEDB_ALLOWREALLOC, 0, &buffer.values, &buffer.bytes, nullptr), E_INVALIDARG);
    EXPECT_FALSE(buffer.values);
    device::fail("IPOlItems2::GetProps", 1);
    EXPECT_EQ(items->GetProps(1, ids, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, nullptr), E_FAIL);
    device::fail("HeapAlloc", 1);
    EXPECT_EQ(items->GetProps(1, ids, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, nullptr), E_OUTOFMEMORY);
    EXPECT_FALSE(buffer.values);
    // A null heap is the process heap.
    ASSERT_EQ(items->GetProps(1, ids, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, nullptr), S_OK);
    EXPECT_NE(HeapSize(GetProcessHeap(), 0, buffer.values), static_cast<std::size_t>(-1));
}

TEST_F(PoomProps, AnItemByOidGivesTheSameValuesAndTheBirthdayAsFiletime)
{
    // 2001-09-09 01:46:40.500 UTC.
    std::int64_t birthday = 116444736000000000LL + 1000000000500LL * 10000;
    auto oid = add({ text(PIMPR_LAST_NAME, u"Smirnova"), ContactValue { PIMPR_BIRTHDAY, {}, birthday } });
    IItem* raw = nullptr;
    ASSERT_EQ(app2()->GetItemFromOidEx(oid, 0, &raw), S_OK);
    Ref<IItem> item(raw);
    int type = 0;
    ASSERT_EQ(item->get_DefaultItemType(&type), S_OK);
    EXPECT_EQ(type, olContactItem);
    CEPROPID ids[] = { PIMPR_OID, PIMPR_LAST_NAME, PIMPR_BIRTHDAY, 0x00F10040 };
    HeapBuffer buffer;
    ASSERT_EQ(item->GetProps(ids, CEDB_ALLOWREALLOC, 4, &buffer.values, &buffer.bytes, GetProcessHeap()), S_OK);
    EXPECT_EQ(buffer.values[0].val.ulVal, oid);
    EXPECT_EQ(text_of(buffer.values[1]), u"Smirnova");
    EXPECT_EQ(buffer.values[2].wFlags, 0);
    auto ticks = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(buffer.values[2].val.filetime.dwHighDateTime) << 32 | buffer.values[2].val.filetime.dwLowDateTime);
    EXPECT_EQ(ticks, birthday);
    EXPECT_EQ(buffer.values[3].wFlags & CEDB_PROPNOTFOUND, CEDB_PROPNOTFOUND);

    // A contact removed after it was opened can no longer be read.
    ASSERT_TRUE(device::remove_contact(oid));
    EXPECT_TRUE(FAILED(item->GetProps(ids, CEDB_ALLOWREALLOC, 4, &buffer.values, &buffer.bytes, GetProcessHeap())));
}

} // namespace
