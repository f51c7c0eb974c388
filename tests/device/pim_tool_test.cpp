// `device contacts`: what another process adds, changes and removes is what POOM reads here.
#include "pim_fixture.h"

#include <device/control.h>

namespace {

using namespace pim_test;

class PoomTool : public PoomTest {
protected:
    int run(std::vector<std::string> const& args, std::string* out = nullptr)
    {
        return test::run_tool(device.root(), args, out);
    }

    std::vector<device::ContactValue> stored(CEOID oid)
    {
        auto contacts = device::list_contacts();
        EXPECT_TRUE(contacts);
        for (auto const& contact : contacts.value_or(std::vector<device::StoredContact> {})) {
            if (contact.oid == oid)
                return contact.values;
        }
        return {};
    }
};

TEST_F(PoomTool, AddChangeListRemoveRoundTrip)
{
    std::string out;
    ASSERT_EQ(run({ "contacts", "add", "--first", "Anna", "--middle", "M", "--last", "Smirnova", "--company",
                  "Tab\there", "--mobile", "+7 912 345-67-89", "--car", "8 800", "--prop", "0x0090001F=anna@example.org",
                  "--prop", "0x00D2001F=Perm", "--birthday", "2001-09-09T01:46:40.500" },
                  &out),
        0);
    auto oid = static_cast<CEOID>(std::stoul(out));
    ASSERT_GT(oid, 0u);

    // Read back through POOM in this process.
    IItem* raw = nullptr;
    ASSERT_EQ(app2()->GetItemFromOidEx(oid, 0, &raw), S_OK);
    Ref<IItem> item(raw);
    CEPROPID ids[] = { PIMPR_FIRST_NAME, PIMPR_MIDDLE_NAME, PIMPR_LAST_NAME, PIMPR_COMPANY_NAME,
        PIMPR_MOBILE_TELEPHONE_NUMBER, PIMPR_CAR_TELEPHONE_NUMBER, PIMPR_EMAIL1_ADDRESS, PIMPR_HOME_ADDRESS_CITY,
        PIMPR_BIRTHDAY };
    HeapBuffer buffer;
    ASSERT_EQ(item->GetProps(ids, CEDB_ALLOWREALLOC, 9, &buffer.values, &buffer.bytes, GetProcessHeap()), S_OK);
    std::u16string expected[] = { u"Anna", u"M", u"Smirnova", u"Tab\there", u"+7 912 345-67-89", u"8 800",
        u"anna@example.org", u"Perm" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::u16string(buffer.values[i].val.lpwstr), expected[i]) << i;
    auto ticks = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(buffer.values[8].val.filetime.dwHighDateTime) << 32 | buffer.values[8].val.filetime.dwLowDateTime);
    EXPECT_EQ((ticks - 116444736000000000LL) / 10000, 1000000000500LL);

    ASSERT_EQ(run({ "contacts", "change", std::to_string(oid), "--middle", "", "--home", "+7 342 111-22-33" }, &out), 0);
    EXPECT_EQ(out, "changed " + std::to_string(oid) + "\n");
    ASSERT_EQ(run({ "contacts", "list" }, &out), 0);
    EXPECT_EQ(out, std::to_string(oid)
            + "\tfirst=Anna\tlast=Smirnova\tcompany=Tab\\there\temail1=anna@example.org\tmobile=+7 912 345-67-89"
              "\thome=+7 342 111-22-33\tcar=8 800\t0x00D2001F=Perm\tbirthday=2001-09-09T01:46:40.500\n");

    ASSERT_EQ(run({ "contacts", "remove", std::to_string(oid) }, &out), 0);
    EXPECT_EQ(out, "removed " + std::to_string(oid) + "\n");
    EXPECT_TRUE(stored(oid).empty());
    EXPECT_EQ(run({ "contacts", "remove", std::to_string(oid) }), 1);
    ASSERT_EQ(run({ "contacts", "list" }, &out), 0);
    EXPECT_EQ(out, "");
}

TEST_F(PoomTool, BadArgumentsChangeNothing)
{
    std::vector<std::vector<std::string>> bad = {
        { "contacts" },
        { "contacts", "rename" },
        { "contacts", "add", "--nickname", "x" },
        { "contacts", "add", "--first" },
        { "contacts", "add", "--prop", "first=Anna" },
        { "contacts", "add", "--prop", "0x10000066=5" }, // the oid is not a property to set
        { "contacts", "add", "--birthday", "yesterday" },
        { "contacts", "add", "--birthday", "2001-13-01" },
        { "contacts", "change", "zero", "--first", "A" },
        { "contacts", "change", "0", "--first", "A" },
        { "contacts", "remove" },
        { "contacts", "list", "extra" },
    };
    for (auto const& args : bad)
        EXPECT_EQ(run(args), 2) << args.back();
    EXPECT_EQ(run({ "contacts", "change", "99", "--first", "A" }), 1);
    auto contacts = device::list_contacts();
    ASSERT_TRUE(contacts);
    EXPECT_TRUE(contacts->empty());
}

} // namespace
