// `device contacts`: what another process adds, changes and removes is what POOM reads here.
#include "pim_fixture.h"

#include <device/control.h>

#include <fstream>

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

TEST_F(PoomTool, BadArgumentsAreNamedAndChangeNothing)
{
    char const* const date_forms = "takes a date as YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS or YYYY-MM-DDTHH:MM:SS.mmm (UTC)";
    struct Case {
        std::vector<std::string> args;
        std::string said;
    } const cases[] = {
        { { "contacts" }, "contacts takes add [--FIELD VALUE]" },
        { { "contacts", "rename" }, "unknown action 'rename'" },
        { { "contacts", "add", "--nickname", "x" }, "unknown field --nickname: first, middle, last, company, mobile," },
        { { "contacts", "add", "--first" }, "--first needs a value" },
        { { "contacts", "add", "--first", "A", "Anna" }, "unexpected argument 'Anna'" },
        { { "contacts", "add", "--prop", "first=Anna" }, "--prop takes ID=VALUE" },
        { { "contacts", "add", "--prop", "0x10000066=5" }, "--prop takes ID=VALUE" }, // the oid is not a property to set
        { { "contacts", "add", "--birthday", "yesterday" }, date_forms },
        { { "contacts", "add", "--birthday", "2001-13-01" }, date_forms },
        { { "contacts", "change", "zero", "--first", "A" }, "needs the contact's oid" },
        { { "contacts", "change", "0", "--first", "A" }, "needs the contact's oid" },
        { { "contacts", "remove" }, "needs the contact's oid" },
        { { "contacts", "list", "extra" }, "takes no arguments" },
    };
    for (auto const& c : cases) {
        auto result = test::run_tool_full(device.root(), c.args);
        EXPECT_EQ(result.code, 2) << c.said;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
    auto missing = test::run_tool_full(device.root(), { "contacts", "change", "99", "--first", "A" });
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "device: no contact 99 (`device contacts list` lists them)\n");
    auto contacts = device::list_contacts();
    ASSERT_TRUE(contacts);
    EXPECT_TRUE(contacts->empty());

    // The help names every field once, after the verb's own name.
    auto help = test::run_tool_full(device.root(), { "contacts", "--help" });
    EXPECT_EQ(help.out.rfind("usage: device contacts add [--FIELD VALUE]", 0), 0u) << help.out;
    for (auto field : { "first", "pager", "email3", "company-phone", "business-fax" })
        EXPECT_NE(help.out.find(std::string(" ") + field + ","), std::string::npos) << field;
}

TEST_F(PoomTool, ADamagedContactsDatabaseIsNamed)
{
    ASSERT_EQ(run({ "contacts", "add", "--first", "Anna" }), 0);
    device::set_root({});
    std::ofstream(device.root() + "/system/contacts.db", std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    for (auto const& args : std::vector<std::vector<std::string>> {
             { "contacts", "list" }, { "contacts", "add", "--first", "Bo" }, { "contacts", "remove", "1" } }) {
        auto result = test::run_tool_full(device.root(), args);
        EXPECT_EQ(result.code, 1) << args[1];
        EXPECT_EQ(result.err.rfind("device: contacts.db is damaged: ", 0), 0u) << result.err;
    }
}

} // namespace
