// pimstore.dll FindMatchingContact: phone numbers by their digits, equal or equal in their last 7
// or more digits, the lowest oid winning.
#include "pim_fixture.h"

#include <device/control.h>
#include <device/modules.h>

namespace {

using namespace pim_test;

class PoomFind : public PoomTest {
protected:
    FindMatchingContactProc find_function()
    {
        HMODULE module = LoadLibraryW(u"pimstore.dll");
        EXPECT_TRUE(module);
        return reinterpret_cast<FindMatchingContactProc>(GetProcAddressW(module, u"FindMatchingContact"));
    }

    // The oid found for a number and the property that matched, or 0.
    std::pair<CEOID, CEPROPID> find(std::u16string const& number, DWORD flags = FMCF_FINDPHONE)
    {
        auto function = find_function();
        if (!function)
            return { 0, 0 };
        IItem* item = nullptr;
        CEPROPID matched = 0;
        if (function(app.get(), number.c_str(), flags, &item, &matched) != S_OK || !item)
            return { 0, 0 };
        Ref<IItem> held(item);
        CEPROPID id = PIMPR_OID;
        HeapBuffer buffer;
        EXPECT_EQ(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, GetProcessHeap()), S_OK);
        return { buffer.values ? buffer.values[0].val.ulVal : 0, matched };
    }
};

TEST_F(PoomFind, DigitsMatchWhenEqualOrEqualInTheLastSeven)
{
    auto anna = add({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+7 912 345-67-89") });
    auto ben = add({ text(PIMPR_FIRST_NAME, u"Ben"), text(PIMPR_HOME_TELEPHONE_NUMBER, u"+44 (20) 7946 0018") });
    auto short_one = add({ text(PIMPR_FIRST_NAME, u"Taxi"), text(PIMPR_PAGER_NUMBER, u"45-67") });
    struct Case {
        std::u16string number;
        CEOID oid;
        CEPROPID matched;
    };
    Case cases[] = {
        { u"+79123456789", anna, PIMPR_MOBILE_TELEPHONE_NUMBER },
        { u"89123456789", anna, PIMPR_MOBILE_TELEPHONE_NUMBER },   // national form: same last 10
        { u"3456789", anna, PIMPR_MOBILE_TELEPHONE_NUMBER },       // exactly 7 digits
        { u"456789", 0, 0 },                                       // 6 digits: too few for a tail
        { u"+7 913 345-67-89", anna, PIMPR_MOBILE_TELEPHONE_NUMBER }, // last 7 equal, rest not
        { u"+7 912 345-67-88", 0, 0 },
        { u"02079460018", ben, PIMPR_HOME_TELEPHONE_NUMBER },
        { u"4567", short_one, PIMPR_PAGER_NUMBER },                // short numbers only when equal
        { u"4-5-6-7", short_one, PIMPR_PAGER_NUMBER },
        { u"567", 0, 0 },
        { u"no digits", 0, 0 },
        { u"", 0, 0 },
    };
    for (auto const& c : cases) {
        auto found = find(c.number);
        EXPECT_EQ(found.first, c.oid) << std::string(c.number.begin(), c.number.end());
        EXPECT_EQ(found.second, c.matched) << std::string(c.number.begin(), c.number.end());
    }
    // Only phones are searched.
    EXPECT_EQ(find(u"+79123456789", 0x2).first, 0u);
}

TEST_F(PoomFind, TheLowestOidWinsAmongSeveral)
{
    auto tail_only = add({ text(PIMPR_FIRST_NAME, u"Old"), text(PIMPR_CAR_TELEPHONE_NUMBER, u"0049 30 1234567") });
    add({ text(PIMPR_FIRST_NAME, u"Exact"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+49 30 1234567") });
    auto found = find(u"+49 30 1234567");
    EXPECT_EQ(found.first, tail_only);
    EXPECT_EQ(found.second, PIMPR_CAR_TELEPHONE_NUMBER);
    ASSERT_TRUE(device::remove_contact(tail_only));
    EXPECT_EQ(find(u"+49 30 1234567").second, PIMPR_MOBILE_TELEPHONE_NUMBER);
}

TEST_F(PoomFind, FailsCleanlyWithoutAMatchOrWhenSwitchedOff)
{
    add({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+7 912 345-67-89") });
    auto function = find_function();
    ASSERT_TRUE(function);
    IItem* item = reinterpret_cast<IItem*>(std::uintptr_t(1));
    CEPROPID matched = 0;
    EXPECT_TRUE(FAILED(function(app.get(), u"112", FMCF_FINDPHONE, &item, &matched)));
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(function(nullptr, u"+79123456789", FMCF_FINDPHONE, &item, &matched), E_INVALIDARG);
    device::fail("FindMatchingContact", 1);
    EXPECT_TRUE(FAILED(function(app.get(), u"+79123456789", FMCF_FINDPHONE, &item, &matched)));
    EXPECT_EQ(item, nullptr);

    device::remove_export(u"pimstore.dll", "FindMatchingContact");
    EXPECT_EQ(GetProcAddressW(LoadLibraryW(u"pimstore.dll"), u"FindMatchingContact"), nullptr);
    device::restore_modules();
}

} // namespace
