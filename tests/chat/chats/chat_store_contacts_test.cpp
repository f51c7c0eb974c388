/*
 * Drives the chat store with contacts written through the device layer and checks what loading,
 * change notices and lookups do to chat names, the phone index and the current recipients.
 * Delivered messages become chats, contacts are then matched to them by phone key, and a rename
 * shows up as an event. Changes made after loading arrive as posted window messages, so the tests
 * about them keep an Application alive and pump its queue before looking. Events and log text are
 * drained between steps, so that a comparison covers only the step just made.
 */
#include "chat_store_fixture.h"

#include <toolkit/shell/application.h>

#include <device/control.h>
#include <device/pim_control.h>

#include <chat/contacts/phone_number.h>

#include <sqlite3.h>

#include <unistd.h>

using namespace chat_test;

namespace {

// Deliveries add to this base; the one with the larger offset is newer and puts its chat nearer
// the front of the list.
constexpr std::int64_t t0 = 1700000000000;

// The last member is left at 0 because only time values such as a birthday use it.
device::ContactValue text(CEPROPID id, std::u16string value) { return device::ContactValue { id, std::move(value), 0 }; }

// EXPECT is used because ASSERT cannot stand in a function that returns a value. On failure the
// test is marked failed and goes on with id 0.
CEOID add_contact(std::vector<device::ContactValue> const& values)
{
    auto oid = device::add_contact(values);
    EXPECT_TRUE(oid.has_value());
    return oid.value_or(0);
}

class ContactsTest : public ChatStoreTest {
protected:
    // The store with its chats from the SMS store and the contacts loaded, without a window.
    ChatStore& loaded_store()
    {
        // The chats have to exist before the contacts are loaded, since loading matches phones
        // against them.
        open_store();
        store->update_chats(false, false);
        store->load_contacts();
        return *store;
    }

    // Opens the store on first use, so a test can take a library away before the store is created.
    ChatStore& store_for_child()
    {
        if (!store)
            open_store();
        return *store;
    }

    // Names of the phones currently matched by the filter, which are the recipients of the open
    // chat.
    std::vector<std::u16string> recipient_names() const
    {
        std::vector<std::u16string> names;
        for (auto const& phone : store->matched_phones())
            names.push_back(phone.name);
        return names;
    }
};

TEST_F(ContactsTest, LoadingMatchesTheChatsAndRenamesThem)
{
    deliver(u"+79120000001", u"one", t0);
    deliver(u"+79120000002", u"two", t0 + 1000);
    CEOID const anna = add_contact({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_LAST_NAME, u"Berg"),
        text(PIMPR_HOME_TELEPHONE_NUMBER, u"8 (912) 000-00-01") });
    // A contact without a phone must add nothing to the index, even though its web address
    // contains digits.
    add_contact({ text(PIMPR_COMPANY_NAME, u"Acme"), text(PIMPR_WEB_PAGE, u"http://acme.example/1234") });
    open_store();
    ASSERT_TRUE(store->update_chats(true, false));
    // Drops the events of building the chats, so that the next take shows only what loading
    // contacts caused.
    events.take();
    store->load_contacts();
    // One name change, for the chat at position 1: the message from the other number is newer and
    // holds position 0. The contact's number is stored in the 8 form and still matches the chat
    // that came from +7.
    std::vector<SeenEvent> const expected = { { 2, 1, u"9120000001" } };
    EXPECT_EQ(events.take(), expected);
    Chat const& chat_one = chat(u"9120000001");
    EXPECT_EQ(chat_one.name, u"Berg Anna");
    EXPECT_EQ(chat_one.label, u"home");
    EXPECT_EQ(chat_one.contact_id, static_cast<int32_t>(anna));
    // Matching brings in the name, label and contact id, but the chat keeps the number its
    // messages came from.
    EXPECT_EQ(chat_one.number, u"+79120000001");
    // Anna's phone and the other chat's own number; the company has no phone.
    ASSERT_EQ(store->phone_index().entries().size(), 2u);
    EXPECT_EQ(store->phone_index().entries()[1].key, u"9120000002");
    EXPECT_EQ(store->phone_index().entries()[1].contact_id, -1);

    // Another name order, read again.
    store->set_name_order(0);
    // The chat objects survive a reload, so the reference taken above shows the new name.
    store->reload_contacts();
    EXPECT_EQ(chat_one.name, u"Anna Berg");
    EXPECT_EQ(store->phone_index().entries().size(), 2u);
}

// A listener of a contact store of its own, for what the chat store ignores.
class ProgressListener : public ContactListener {
public:
    // Stores a copy, so the entry stays usable after the call has returned.
    void on_contact_added(ContactStore&, Contact const& contact) override { added.push_back(contact); }
    void on_load_progress(ContactStore&, int32_t index, int32_t count) override
    {
        // The total is fixed at 60, so reading all contacts through this listener fits only a test
        // that adds exactly that many.
        progress.push_back(index);
        EXPECT_EQ(count, 60);
    }
    void on_contact_changed(ContactStore&, int32_t oid) override { changed.push_back(oid); }
    void on_contact_removed(ContactStore&, int32_t oid) override { removed.push_back(oid); }

    std::vector<Contact> added;
    std::vector<int32_t> progress;
    std::vector<int32_t> changed;
    std::vector<int32_t> removed;
};

TEST_F(ContactsTest, ReadingAllReportsProgressButForEach25th)
{
    for (int i = 0; i < 60; ++i)
        add_contact({ text(PIMPR_FIRST_NAME, u"C" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))) });
    ProgressListener listener;
    ContactStore contacts(listener);
    std::vector<Contact> all;
    contacts.poom().load_all_contacts(all);
    ASSERT_EQ(all.size(), 60u);
    std::vector<int32_t> expected;
    // Index 0 gives no report either, which leaves 1 to 59 without 25 and 50, so 57 values.
    for (int i = 1; i < 60; ++i) {
        if (i % 25 != 0)
            expected.push_back(i);
    }
    EXPECT_EQ(listener.progress, expected);
    EXPECT_LT(all[0].oid, all[59].oid);
}

TEST_F(ContactsTest, AContactReadsEveryFieldInRequestOrder)
{
    // 2001-09-09 01:46:40.500 UTC, in 100 ns since 1601.
    std::int64_t const birthday = (1000000000500LL + 11644473600000LL) * 10000;
    CEOID const oid = add_contact({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_HOME_ADDRESS_CITY, u"Oslo"),
        text(PIMPR_EMAIL1_ADDRESS, u"a@example.com"), device::ContactValue { PIMPR_BIRTHDAY, {}, birthday },
        text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+4712345678") });
    ProgressListener listener;
    ContactStore contacts(listener);
    Contact contact;
    contact.oid = static_cast<int32_t>(oid);
    ASSERT_TRUE(contacts.poom().load_contact(contact));
    EXPECT_EQ(contact.first_name, u"Anna");
    EXPECT_TRUE(contact.last_name.empty());
    // Five values were stored but only four are fields: the first name goes into a member of its
    // own.
    ASSERT_EQ(contact.fields.size(), 4u);
    // The fields come in the order in which they are requested, not the order in which they were
    // added: mobile, email, birthday, then city, although the city was given second and the mobile
    // last.
    EXPECT_EQ(contact.fields[0].type, 0);
    EXPECT_EQ(contact.fields[0].text, u"+4712345678");
    EXPECT_EQ(contact.fields[1].type, 9);
    EXPECT_EQ(contact.fields[1].kind, field_kind_email);
    EXPECT_EQ(contact.fields[2].type, field_type_birthday);
    // The birthday is turned into milliseconds since 1970 as text, with the fraction dropped: the
    // stored half second, 1000000000500, comes out as 1000000000000.
    EXPECT_EQ(contact.fields[2].text, u"1000000000000");
    EXPECT_EQ(contact.fields[3].type, 31);
    EXPECT_EQ(contact.fields[3].kind, field_kind_second_address);

    Contact missing;
    missing.oid = static_cast<int32_t>(oid) + 100;
    EXPECT_FALSE(contacts.poom().load_contact(missing));
    EXPECT_TRUE(missing.first_name.empty());

    Contact found;
    // The prefixes 00 and +47 differ, but the last eight digits agree, and that is enough for a
    // match. The number tried below shares only the +47 and finds nothing.
    EXPECT_TRUE(contacts.poom().find_contact_by_phone(u"0012345678", found));
    EXPECT_EQ(found.oid, static_cast<int32_t>(oid));
    EXPECT_FALSE(contacts.poom().find_contact_by_phone(u"+4799999999", found));
}

TEST_F(ContactsTest, FindingWithoutTheFunctionSaysSoOnEveryCall)
{
    add_contact({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+4712345678") });
    open_store();
    device::remove_export(u"pimstore.dll", "FindMatchingContact");
    // Called for its effect: it uses up the log so far, so the comparison below sees only the two
    // lookups.
    new_log();
    Contact found;
    EXPECT_FALSE(store->contacts().poom().find_contact_by_phone(u"+4712345678", found));
    EXPECT_FALSE(store->contacts().poom().find_contact_by_phone(u"+4712345678", found));
    EXPECT_EQ(new_log(), "find_contact_by_phone: no function\nfind_contact_by_phone: no function\n");
    // The same store goes on being used. Its later lookups reach the function, so an earlier miss
    // is not remembered.
    device::restore_modules();
    // Only the next call fails. It is logged as a bad result, and the lookup after it succeeds
    // again.
    device::fail("FindMatchingContact", 1);
    EXPECT_FALSE(store->contacts().poom().find_contact_by_phone(u"+4712345678", found));
    EXPECT_EQ(new_log(), "find_contact_by_phone: bad result\n");
    EXPECT_TRUE(store->contacts().poom().find_contact_by_phone(u"+4712345678", found));
}

TEST_F(ContactsTest, WithoutTheContactsServiceFindingCallsNothing)
{
    add_contact({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+4712345678") });
    // The failure has to be set up before the contact store is built, because that is when the
    // service is created.
    device::fail("CoCreateInstance", 1);
    ProgressListener listener;
    ContactStore contacts(listener);
    // Counting starts after construction, so a count of zero speaks for the lookup alone.
    device::reset_call_counts();
    Contact found;
    EXPECT_FALSE(contacts.poom().find_contact_by_phone(u"+4712345678", found));
    EXPECT_EQ(device::call_count("FindMatchingContact"), 0u);
    EXPECT_EQ(found.oid, 0);
}

TEST_F(ContactsTest, TheCardOpensForViewingOrEditingAndFailsSilently)
{
    CEOID const oid = add_contact({ text(PIMPR_FIRST_NAME, u"Anna") });
    open_store();
    PoomSession& poom = store->contacts().poom();
    poom.open_contact_card(static_cast<int32_t>(oid), false);
    poom.open_contact_card(static_cast<int32_t>(oid), true);
    // No contact has this id, so nothing is launched and no error comes back to the caller.
    poom.open_contact_card(static_cast<int32_t>(oid) + 50, false);
    device::fail("IItem::Edit", 1);
    poom.open_contact_card(static_cast<int32_t>(oid), true);
    std::string const number = std::to_string(oid);
    // Four calls, two launches: the unknown id and the failed edit leave no trace here.
    EXPECT_EQ(device::launched_log(),
        "poutlook.exe\tcontact-display " + number + "\npoutlook.exe\tcontact-edit " + number + "\n");
}

// Run in a process of its own: the library is loaded once per process.
TEST_F(ContactsTest, WithoutPimstoreEveryFindSaysSo)
{
    // In this style the child runs the test again from a fresh start of the program, so it does
    // not inherit a library that an earlier test has already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child would not count in the parent, so all the conditions are
    // folded into the exit code: 7 when both lookups failed and both were logged, 1 otherwise.
    EXPECT_EXIT(
        {
            device::remove_module(u"pimstore.dll");
            Contact found;
            bool const first = store_for_child().contacts().poom().find_contact_by_phone(u"+4712345678", found);
            bool const second = store->contacts().poom().find_contact_by_phone(u"+4712345678", found);
            std::string const log = new_log();
            bool const logged = log.find("find_contact_by_phone: library not valid\nfind_contact_by_phone: library not valid\n")
                != std::string::npos;
            std::exit(!first && !second && logged ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

// Contact changes made elsewhere reach the chats as posted notices through the main window.
class NoticesTest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        application = std::make_unique<Application>(u"Parvela");
    }
    void TearDown() override
    {
        // Taken down in the reverse order of set-up: first the store, then the window its notices
        // come through, then the base fixture.
        close_store();
        application.reset();
        ContactsTest::TearDown();
    }
    std::unique_ptr<Application> application;
};

TEST_F(NoticesTest, AChangedAddedOrRemovedContactRenamesItsChats)
{
    deliver(u"+79120000001", u"one", t0);
    deliver(u"+79120000002", u"two", t0 + 1000);
    CEOID const anna = add_contact({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000001") });
    open_store();
    store->load_all();
    EXPECT_EQ(chat(u"9120000001").name, u"Anna");
    events.take();
    new_log();

    ASSERT_TRUE(device::change_contact(anna, { text(PIMPR_FIRST_NAME, u"Anna-Maria") }));
    EXPECT_EQ(chat(u"9120000001").name, u"Anna") << "a notice is posted, never sent";
    // The notice waits in the window's queue, so the chat can change only once the queue is
    // pumped.
    application->pump_messages();
    EXPECT_EQ(chat(u"9120000001").name, u"Anna-Maria");
    std::vector<SeenEvent> expected = { { 2, 1, u"9120000001" } };
    EXPECT_EQ(events.take(), expected);
    std::string log = new_log();
    EXPECT_NE(log.find("on_contact_changed for id:" + std::to_string(anna) + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PIM_ITEM_CHANGED_LOCAL = "), std::string::npos) << log;

    CEOID const bob = add_contact({ text(PIMPR_LAST_NAME, u"Bob"), text(PIMPR_CAR_TELEPHONE_NUMBER, u"89120000002") });
    application->pump_messages();
    EXPECT_EQ(chat(u"9120000002").name, u"Bob");
    EXPECT_EQ(chat(u"9120000002").label, u"car");
    EXPECT_EQ(chat(u"9120000002").contact_id, static_cast<int32_t>(bob));
    // Position 0 this time, because this chat has the newer message.
    expected = { { 2, 0, u"9120000002" } };
    EXPECT_EQ(events.take(), expected);

    ASSERT_TRUE(device::remove_contact(bob));
    application->pump_messages();
    // The chat keeps what it had and gets an entry of its own.
    EXPECT_EQ(chat(u"9120000002").name, u"Bob");
    // The name stays as it was, so there is nothing to report to the listeners.
    EXPECT_TRUE(events.take().empty());
    auto const& entries = store->phone_index().entries();
    auto own = std::find_if(entries.begin(), entries.end(), [](ContactPhone const& phone) { return phone.key == u"9120000002"; });
    ASSERT_NE(own, entries.end());
    // The chat's own entry still carries the id of the removed contact, so an id in the index does
    // not prove that the contact exists.
    EXPECT_EQ(own->contact_id, static_cast<int32_t>(bob));

    // A notice still queued when the store is gone reaches nothing.
    ASSERT_TRUE(PostMessageW(application->window().main_window(), PIM_ITEM_CHANGED_REMOTE, anna, 0));
    // The window is still alive here, so the pump below really delivers the queued notice, after
    // the store that would have handled it has gone.
    close_store();
    application->pump_messages();
}

TEST_F(NoticesTest, TheOpenChatKeepsItsRecipientAcrossContactChanges)
{
    deliver(u"+79120000001", u"one", t0);
    CEOID const anna = add_contact({ text(PIMPR_FIRST_NAME, u"Anna"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000001"),
        text(PIMPR_HOME_TELEPHONE_NUMBER, u"+79120000009") });
    open_store();
    store->load_all();
    // The filter is the chat's whole key, so only Anna's mobile matches and her home number stays
    // out.
    store->set_phone_filter(u"9120000001");
    ASSERT_EQ(recipient_names(), (std::vector<std::u16string> { u"Anna" }));

    ASSERT_TRUE(device::change_contact(anna, { text(PIMPR_FIRST_NAME, u"Anna B.") }));
    application->pump_messages();
    EXPECT_EQ(recipient_names(), (std::vector<std::u16string> { u"Anna B." }));

    // Her mobile moves to another number: the chat's own entry takes the flag.
    ASSERT_TRUE(device::change_contact(anna, { text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000005") }));
    application->pump_messages();
    // The recipient follows the chat's number, not the contact: Anna now has another mobile, and
    // the entry for the chat's key takes her place.
    ASSERT_EQ(store->matched_phones().size(), 1u);
    EXPECT_EQ(store->matched_phones()[0].key, u"9120000001");

    // Her name goes: she is no longer indexed, the chat's entry stays the recipient.
    ASSERT_TRUE(device::change_contact(anna, { text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000001"),
                                                 text(PIMPR_FIRST_NAME, u"") }));
    application->pump_messages();
    ASSERT_EQ(store->matched_phones().size(), 1u);
    EXPECT_EQ(store->matched_phones()[0].key, u"9120000001");

    // With a name again she is back in the index, and her entry replaces the chat's own as the
    // recipient, so there is still only one.
    ASSERT_TRUE(device::change_contact(anna, { text(PIMPR_FIRST_NAME, u"Anna") }));
    application->pump_messages();
    EXPECT_EQ(recipient_names(), (std::vector<std::u16string> { u"Anna" }));
    ASSERT_TRUE(device::remove_contact(anna));
    application->pump_messages();
    ASSERT_EQ(store->matched_phones().size(), 1u);
    EXPECT_EQ(store->matched_phones()[0].key, u"9120000001");

    // A reload after a new name order keeps it too.
    store->reload_contacts();
    EXPECT_EQ(store->matched_phones().size(), 1u);
}

// The open chat's recipient through contact changes made by the phone's own contacts program in
// another process, for a contact whose number is stored in each of the forms a chat from
// +7... matches.
TEST_F(NoticesTest, TheOpenChatKeepsOneRecipientWhateverHappensToItsContact)
{
    enum class Change { removed, reformatted, renamed, nameless };
    struct Case {
        Change change;
        std::u16string stored;      // the contact's mobile as stored
        std::string rewritten;      // the reformatted number, for Change::reformatted
    };
    std::vector<Case> cases;
    // Four changes times three stored forms make twelve cases, each with its own contact and chat.
    // The stored and rewritten texts lack their last two digits, which are added per case.
    for (Change change : { Change::removed, Change::reformatted, Change::renamed, Change::nameless }) {
        cases.push_back({ change, u"+7 912 100-00-", "8 912 100-00-" });
        cases.push_back({ change, u"8 912 100-00-", "+7 (912) 1000 0" });
        cases.push_back({ change, u"0912 100 00 ", "8-912-100-00-" });
    }
    std::vector<CEOID> oids;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Two digits that count up from 10, so case 0 gets 10 and case 11 gets 21. Numbers keep
        // the same length, and no two cases share one.
        std::u16string const tail = std::u16string(1, static_cast<char16_t>(u'1' + i / 10))
            + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
        deliver(u"+791210000" + tail, u"hello", t0 + static_cast<std::int64_t>(i) * 1000);
        oids.push_back(add_contact({ text(PIMPR_FIRST_NAME, u"P" + tail),
            text(PIMPR_MOBILE_TELEPHONE_NUMBER, cases[i].stored + tail) }));
    }
    open_store();
    store->load_all();
    new_log();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case const& c = cases[i];
        std::string const tail = std::to_string(10 + i);
        std::u16string const utail(tail.begin(), tail.end());
        // The key that a chat from the delivered +7 number gets; case 0 has 9121000010.
        std::u16string const key = u"91210000" + utail;
        std::string const oid = std::to_string(oids[i]);
        SCOPED_TRACE("case " + std::to_string(i) + ", oid " + oid);
        store->set_phone_filter(key);
        ASSERT_EQ(recipient_names(), (std::vector<std::u16string> { u"P" + utail }));

        std::vector<std::string> args = { "contacts", "change", oid };
        // The name expected afterwards. Only a rename alters it: when the contact is removed or
        // loses its name, the chat's own entry takes over with the name the chat already had.
        std::u16string name = u"P" + utail;
        std::string notice = "on_contact_changed for id:" + oid + "\n";
        switch (c.change) {
        case Change::removed:
            args = { "contacts", "remove", oid };
            notice = "on_contact_removed for id:" + oid + "\n";
            break;
        case Change::reformatted:
            args.insert(args.end(), { "--mobile", c.rewritten + tail });
            break;
        case Change::renamed:
            args.insert(args.end(), { "--first", "Q" + tail });
            name = u"Q" + utail;
            break;
        case Change::nameless:
            // The contact has no other name, so clearing this one takes it out of the index.
            args.insert(args.end(), { "--first", "" });
            break;
        }
        // The tool runs as another process, so its exit does not mean that the notice has arrived
        // here yet.
        ASSERT_EQ(test::run_tool(device.root(), args), 0);
        std::string log;
        // Waits for the notice in up to 2000 rounds of 5 ms, about ten seconds of sleep. The log
        // is collected in one string because each read returns only what is new.
        for (int tries = 0; tries < 2000 && log.find(notice) == std::string::npos; ++tries) {
            application->pump_messages();
            log += new_log();
            if (log.find(notice) == std::string::npos)
                usleep(5000);
        }
        ASSERT_NE(log.find(notice), std::string::npos) << log;

        PhoneList const recipients = store->matched_phones();
        ASSERT_EQ(recipients.size(), 1u);
        // Compared as phone numbers and not as text, because the contact's entry may carry a
        // different form: a number stored with a leading 8 keeps that 8 in its key.
        EXPECT_TRUE(phones_match(recipients[0].key, key));
        EXPECT_EQ(recipients[0].name, name);
        if (c.change == Change::reformatted) {
            // The contact itself is still the recipient, with its new number stripped of spaces,
            // dashes and brackets.
            EXPECT_EQ(recipients[0].number, normalize_number(std::u16string(c.rewritten.begin(), c.rewritten.end()) + utail));
            EXPECT_EQ(recipients[0].contact_id, static_cast<int32_t>(oids[i]));
        }
        if (c.change == Change::removed || c.change == Change::nameless) {
            EXPECT_EQ(recipients[0].key, key) << "the chat's own entry";
        }
        // Clears the recipient so that the next case starts from an empty filter.
        store->set_phone_filter(u"");
    }
}

// Odd values straight in contacts.db: nothing crashes, and what can be read is read.
TEST_F(ContactsTest, OddStoredValuesAreReadOrLeftOut)
{
    std::u16string const long_number(200, u'7');
    CEOID const odd = add_contact({ text(PIMPR_FIRST_NAME, u"Odd"), text(PIMPR_LAST_NAME, u"X"),
        text(PIMPR_MOBILE_TELEPHONE_NUMBER, long_number), text(PIMPR_HOME_TELEPHONE_NUMBER, u"\x01\x02" u"5551234\x1b"),
        text(PIMPR_COMPANY_NAME, u"Co\r\n\t") });
    CEOID const nameless = add_contact({ text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000003") });
    CEOID const typed = add_contact({ text(PIMPR_FIRST_NAME, u"Typed"), text(PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000004") });
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((device.root() + "/system/contacts.db").c_str(), &db), SQLITE_OK);
    // Written straight into the database to get types that do not fit the properties: an integer
    // as a phone number, a REAL as a last name and text as a birthday. This happens before the
    // store is opened, so loading meets them.
    std::string const sql = "UPDATE props SET value = 42 WHERE oid = " + std::to_string(typed)
        + " AND prop = " + std::to_string(PIMPR_MOBILE_TELEPHONE_NUMBER) + ";"
        + "UPDATE props SET value = 2.5 WHERE oid = " + std::to_string(odd) + " AND prop = "
        + std::to_string(PIMPR_LAST_NAME) + ";"
        + "INSERT OR REPLACE INTO props(oid, prop, value) VALUES(" + std::to_string(typed) + ", "
        + std::to_string(PIMPR_BIRTHDAY) + ", 'not a time');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    deliver(u"+79120000003", u"from the nameless one", t0);

    loaded_store();
    auto const& entries = store->phone_index().entries();
    // Two phones of the first contact and one entry for the chat. The contact whose mobile became
    // an integer has no phone left to index.
    ASSERT_EQ(entries.size(), 3u) << "the nameless contact is not indexed; its chat has its own entry";
    // The last name became a REAL, which no string request takes.
    EXPECT_EQ(entries[0].name, u"Odd");
    // All 200 digits are kept; the index does not shorten a long number.
    EXPECT_EQ(entries[0].number, long_number);
    // The control characters around the digits are dropped when the number is normalized.
    EXPECT_EQ(entries[1].number, u"5551234");
    EXPECT_EQ(entries[2].key, u"9120000003");
    EXPECT_EQ(entries[2].contact_id, -1);
    EXPECT_EQ(chat(u"9120000003").contact_id, -1);

    Contact contact;
    contact.oid = static_cast<int32_t>(typed);
    ASSERT_TRUE(store->contacts().poom().load_contact(contact));
    EXPECT_EQ(contact.first_name, u"Typed");
    EXPECT_TRUE(contact.fields.empty()) << "a number stored as an integer and a text birthday are absent";
    // A fresh object for each load, so that nothing read for the previous contact can pass for a
    // result of this one.
    contact = Contact();
    contact.oid = static_cast<int32_t>(odd);
    ASSERT_TRUE(store->contacts().poom().load_contact(contact));
    // Contact text is returned as stored, line breaks and tab included; the clean-up seen above
    // applies to phone numbers.
    EXPECT_EQ(contact.company, u"Co\r\n\t");
    contact = Contact();
    contact.oid = static_cast<int32_t>(nameless);
    ASSERT_TRUE(store->contacts().poom().load_contact(contact));
    // A phone number does not stand in for a name, so the display name is empty, which goes with
    // the contact being left out of the index.
    EXPECT_TRUE(store->contact_display_name(contact).empty());
}

} // namespace
