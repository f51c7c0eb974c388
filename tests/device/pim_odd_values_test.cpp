// A contacts.db written by something else: empty strings, very long numbers, control characters
// and values of the wrong type come through GetProps and FindMatchingContact without harm.
#include "pim_fixture.h"

#include <device/modules.h>

#include <sqlite3.h>

namespace {

using namespace pim_test;

class PoomOddValues : public PoomTest {
protected:
    // Runs SQL on contacts.db directly, as another writer would.
    void run_sql(const char* sql)
    {
        device::list_contacts(); // lays the database out
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((device.root() + "/system/contacts.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

TEST_F(PoomOddValues, ComeThroughAsStringsOrAsNotFound)
{
    // 130 = first name (0x0082001F), 132 = last name, 138 = company, 150 = mobile, 240 = birthday.
    run_sql(R"(
        INSERT INTO contacts(oid) VALUES(7);
        INSERT INTO props(oid, prop, value) VALUES
            (7, 8519711, x''),                       -- first name: an empty UTF-16 string
            (7, 8650783, 42),                        -- last name: an integer
            (7, 9043999, 'Bärbel & Co' || char(9) || char(1)),  -- company: UTF-8 text with controls
            (7, 9830431, x'310032003300'),           -- mobile: "123" as UTF-16LE
            (7, 9895967, x'3100320033'),             -- business: an odd byte at the end
            (7, 10027039, NULL),                     -- home: NULL
            (7, 10092575, 1.5),                      -- home2: a REAL
            (7, 15728704, 'yesterday'),              -- birthday: text for a FILETIME
            (7, 12345, x'00');                       -- an id nobody asks for
        INSERT INTO contacts(oid) VALUES(8);
        INSERT INTO props(oid, prop, value) VALUES (8, 15728704, -5);  -- a negative FILETIME
    )");
    auto items = indexed_items(app.get());
    ASSERT_TRUE(items);
    int count = 0;
    ASSERT_EQ(query<IPOutlookItemCollection>(items.get(), IID_IPOutlookItemCollection)->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    auto const& ids = contact_ids();
    HeapBuffer buffer;
    ASSERT_EQ(items->GetProps(1, ids.data(), CEDB_ALLOWREALLOC, static_cast<WORD>(ids.size()), &buffer.values,
                  &buffer.bytes, GetProcessHeap()),
        S_OK);
    auto value_of = [&](CEPROPID id) -> CEPROPVAL const& {
        return buffer.values[std::find(ids.begin(), ids.end(), id) - ids.begin()];
    };
    EXPECT_EQ(value_of(PIMPR_OID).val.ulVal, 7u);
    ASSERT_EQ(value_of(PIMPR_FIRST_NAME).wFlags, 0);
    ASSERT_TRUE(value_of(PIMPR_FIRST_NAME).val.lpwstr);
    EXPECT_EQ(std::u16string(value_of(PIMPR_FIRST_NAME).val.lpwstr), u"");
    EXPECT_EQ(value_of(PIMPR_LAST_NAME).wFlags, CEDB_PROPNOTFOUND);
    EXPECT_EQ(std::u16string(value_of(PIMPR_COMPANY_NAME).val.lpwstr), u"Bärbel & Co\t\x01");
    EXPECT_EQ(std::u16string(value_of(PIMPR_MOBILE_TELEPHONE_NUMBER).val.lpwstr), u"123");
    EXPECT_EQ(std::u16string(value_of(PIMPR_BUSINESS_TELEPHONE_NUMBER).val.lpwstr), u"12");
    EXPECT_EQ(value_of(PIMPR_HOME_TELEPHONE_NUMBER).wFlags, CEDB_PROPNOTFOUND);
    EXPECT_EQ(value_of(PIMPR_HOME2_TELEPHONE_NUMBER).wFlags, CEDB_PROPNOTFOUND);
    EXPECT_EQ(value_of(PIMPR_BIRTHDAY).wFlags, CEDB_PROPNOTFOUND);

    ASSERT_EQ(items->GetProps(2, ids.data(), CEDB_ALLOWREALLOC, static_cast<WORD>(ids.size()), &buffer.values,
                  &buffer.bytes, GetProcessHeap()),
        S_OK);
    EXPECT_EQ(value_of(PIMPR_BIRTHDAY).wFlags, CEDB_PROPNOTFOUND);
}

TEST_F(PoomOddValues, LongNumbersAndControlCharactersMatchByTheirDigits)
{
    std::u16string long_number(200, u'5');
    long_number += u"1234567";
    auto oid = add({ text(PIMPR_FIRST_NAME, u"\x01\x1F"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, long_number),
        text(PIMPR_HOME_TELEPHONE_NUMBER, u"\n\t+1\r(800)\x7F 555-0199") });
    auto function = reinterpret_cast<FindMatchingContactProc>(
        GetProcAddressW(LoadLibraryW(u"pimstore.dll"), u"FindMatchingContact"));
    ASSERT_TRUE(function);
    for (std::u16string number : { std::u16string(u"+7 123 4567"), long_number, std::u16string(u"18005550199") }) {
        IItem* item = nullptr;
        CEPROPID matched = 0;
        ASSERT_EQ(function(app.get(), number.c_str(), FMCF_FINDPHONE, &item, &matched), S_OK);
        Ref<IItem> held(item);
        CEPROPID id = PIMPR_OID;
        HeapBuffer buffer;
        ASSERT_EQ(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &buffer.values, &buffer.bytes, GetProcessHeap()), S_OK);
        EXPECT_EQ(buffer.values[0].val.ulVal, oid);
    }
}

} // namespace
