/*
 * Exercises the path from contacts and chats to a searchable list of phones: display names and
 * field kinds first, then PhoneIndex itself. Entries come in directly, from a contact's fields or
 * from chats, and numbers that match count as one entry. A filter flags the open chat's recipient
 * and changes the sort order, and a Change groups several edits so that the flag is judged once
 * they are done. Each test builds its own index, but the steps inside a test rely on the entries,
 * filter and flags left by the steps before them.
 */
#include <chat/contacts/phone_index.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The default id of -1 is also what an entry added for a chat without a contact carries.
ContactPhone entry(std::u16string name, std::u16string number, int32_t oid = -1, std::u16string label = {})
{
    return ContactPhone(name, number, label, oid);
}

Contact contact(int32_t oid, std::u16string first, std::u16string last, std::u16string company,
    std::vector<ContactField> fields = {})
{
    Contact made;
    made.oid = oid;
    made.first_name = std::move(first);
    made.last_name = std::move(last);
    made.company = std::move(company);
    made.fields = std::move(fields);
    return made;
}

// Nameless entries are listed by their number, so that a list can be compared in one go.
std::vector<std::u16string> names(PhoneList const& list)
{
    std::vector<std::u16string> out;
    for (auto const& phone : list)
        out.push_back(phone.name.empty() ? phone.number : phone.name);
    return out;
}

// Returns keys, not numbers, because the key is what the filter is compared with: +79120000001 has
// the key 9120000001, while 89120000002 keeps its 8.
std::vector<std::u16string> flagged_keys(PhoneIndex const& index)
{
    std::vector<std::u16string> out;
    for (auto const& phone : index.matched_phones())
        out.push_back(phone.key);
    return out;
}

TEST(ContactDisplayName, FollowsTheNameOrderTable)
{
    struct Case {
        int32_t order;
        std::u16string first, last, company, expected;
    };
    // Orders 0 to 2 fall back on the parts that are filled in. Order 3 uses the company alone and
    // gives an empty name without one, even when first and last name are set. The out-of-range
    // order -1 gives the company as well.
    Case const cases[] = {
        { 0, u"Anna", u"Berg", u"Acme", u"Anna Berg" },
        { 0, u"", u"", u"Acme", u"Acme" },
        { 0, u"", u"Berg", u"Acme", u"Berg" },
        { 1, u"Anna", u"Berg", u"Acme", u"Berg Anna" },
        { 1, u"Anna", u"", u"", u"Anna" },
        { 1, u"", u"", u"Acme", u"Acme" },
        { 2, u"Anna", u"Berg", u"Acme", u"Acme Anna Berg" },
        { 2, u"Anna", u"", u"", u"Anna" },
        { 2, u"", u"", u"Acme", u"Acme" },
        { 3, u"Anna", u"Berg", u"Acme", u"Acme" },
        { 3, u"Anna", u"Berg", u"", u"" },
        { -1, u"Anna", u"Berg", u"Acme", u"Acme" },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(contact_display_name(contact(1, c.first, c.last, c.company), c.order), c.expected)
            << "order " << c.order;
    }
}

TEST(ContactField, KindAndLabelFollowTheType)
{
    // Indexed by type: 0 to 8 are kind 0, 9 to 11 kind 1, 12 kind 2, 13 to 24 kind 5, 25 to 29
    // kind 3 and 30 to 34 kind 4. The loop below reads one value for each type, so the table must
    // grow with contact_field_types.
    int32_t const kinds[] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 3, 3, 3, 3,
        4, 4, 4, 4, 4 };
    for (int32_t type = 0; type < contact_field_types; ++type)
        EXPECT_EQ(field_kind(type), kinds[type]) << type;
    EXPECT_EQ(field_kind(-1), field_kind_other);
    // 35 is one past the last type in the table, and a default ContactField carries it, so an
    // unset field is of the other kind.
    EXPECT_EQ(field_kind(35), field_kind_other);
    EXPECT_EQ(ContactField().kind, field_kind_other);
    EXPECT_EQ(ContactField().type, 35);
    std::u16string const labels[] = { u"mobile", u"business", u"business", u"home", u"home", u"car", u"radio",
        u"business", u"business" };
    // Just the nine types of kind 0 have their labels checked here.
    for (int32_t type = 0; type < 9; ++type)
        EXPECT_EQ(phone_label(type), labels[type]) << type;
}

TEST(PhoneIndexOrder, NamesByCollationEmptyNamesByNumberEqualNamesByNumber)
{
    PhoneIndex index;
    index.add_phone_entry(entry(u"bob", u"+79120000003"));
    index.add_phone_entry(entry(u"", u"+79120000009"));
    index.add_phone_entry(entry(u"Anna", u"+79120000002"));
    index.add_phone_entry(entry(u"Anna", u"+79120000001"));
    index.add_phone_entry(entry(u"anna", u"+79120000004"));
    index.sort_phone_index(false);
    // The nameless entry has the highest number but comes first, because its number stands in for
    // the name and "+7912..." sorts before any letter.
    std::vector<std::u16string> numbers;
    for (auto const& phone : index.entries())
        numbers.push_back(phone.number);
    // The collation puts a number's digits before letters, and "Anna" before "anna" before "bob".
    EXPECT_EQ(numbers, (std::vector<std::u16string> { u"+79120000009", u"+79120000001", u"+79120000002",
                           u"+79120000004", u"+79120000003" }));
    ASSERT_EQ(index.entries().size(), 5u);
    // Equal names by number; "Anna" and "anna" by the collation, in both directions.
    EXPECT_TRUE(compare_contacts(index.entries()[1], index.entries()[2]));
    // The comparison must not hold both ways, since a sort needs a strict ordering.
    EXPECT_FALSE(compare_contacts(index.entries()[2], index.entries()[1]));
    EXPECT_TRUE(compare_contacts(index.entries()[2], index.entries()[3]));
    EXPECT_FALSE(compare_contacts(index.entries()[3], index.entries()[2]));
}

TEST(PhoneIndexOrder, FilteredPutsTheRecipientThenMatchingKeysThenNames)
{
    PhoneIndex index;
    index.add_phone_entry(entry(u"Zed", u"81234567"));
    index.add_phone_entry(entry(u"Yan", u"91234567"));
    index.add_phone_entry(entry(u"Abe", u"5550000"));
    // Both 81234567 and 91234567 end in the filter. Zed was added first and takes the flag, so he
    // leads although Yan is earlier by name; Yan follows as a matching key, and Abe, who matches
    // nothing, comes last.
    index.set_phone_filter(u"1234567");
    EXPECT_EQ(names(index.entries()), (std::vector<std::u16string> { u"Zed", u"Yan", u"Abe" }));
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"81234567" }));
    // An empty filter drops the flag and brings back plain name order.
    index.set_phone_filter(u"");
    EXPECT_EQ(names(index.entries()), (std::vector<std::u16string> { u"Abe", u"Yan", u"Zed" }));
    EXPECT_TRUE(index.matched_phones().empty());
}

TEST(PhoneIndexFilter, FlagsOnlyTheEqualKeyElseTheFirstTailMatch)
{
    // 81234567 and 91234567 do not match each other, so both stay in the index, and both match
    // the filter 1234567: only one of them may be the open chat's recipient.
    PhoneIndex index;
    index.add_phone_entry(entry(u"A", u"91234567"));
    index.add_phone_entry(entry(u"B", u"81234567"));
    ASSERT_EQ(index.entries().size(), 2u);
    index.set_phone_filter(u"1234567");
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"91234567" }));
    // 1234567 is the tail of both keys. It replaces 91234567 and leaves 81234567 alone, so the
    // count stays at two.
    index.add_phone_entry(entry(u"C", u"1234567"));
    ASSERT_EQ(index.entries().size(), 2u) << "1234567 overwrote the first entry it matches";
    // 71234567 ends in C's 1234567, so this is a find and D does not become an entry.
    index.find_or_add_phone(entry(u"D", u"71234567"));
    // C's 1234567 is a tail of this filter too, but the equal key 81234567 wins over it.
    index.set_phone_filter(u"81234567");
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"81234567" }));
    // A filter that matches nothing also clears the flag the previous filter set.
    index.set_phone_filter(u"5550000");
    EXPECT_TRUE(index.matched_phones().empty());
}

TEST(PhoneIndexEntries, AMatchingKeyIsOverwrittenOrFound)
{
    PhoneIndex index;
    index.add_phone_entry(entry(u"Old", u"+79123456789", 4, u"home"));
    // +7 and 8 lead the same number, so the second add replaces name, label and contact id
    // together.
    index.add_phone_entry(entry(u"New", u"89123456789", 7, u"mobile"));
    ASSERT_EQ(index.entries().size(), 1u);
    EXPECT_EQ(index.entries()[0].name, u"New");
    EXPECT_EQ(index.entries()[0].label, u"mobile");
    EXPECT_EQ(index.entries()[0].contact_id, 7);
    // Unlike add_phone_entry, a find returns the position and leaves the entry as it is.
    EXPECT_EQ(index.find_or_add_phone(entry(u"Other", u"9123456789")), 0u);
    EXPECT_EQ(index.entries()[0].name, u"New");
    // 123 occurs inside the stored number but is not its tail, so it becomes a new entry at
    // position 1.
    EXPECT_EQ(index.find_or_add_phone(entry(u"Third", u"123")), 1u);
    EXPECT_EQ(index.entries().size(), 2u);
}

TEST(PhoneIndexEntries, AContactAddsEachPhoneWithADigitUnderItsLabel)
{
    PhoneIndex index;
    // Each field tests one rule: separators are stripped from the first, the second has no digit
    // and is skipped, "car 1 please" shrinks to "1", and type 9 is not a phone, so its digits do
    // not count. Three entries remain, in field order.
    Contact const anna = contact(5, u"Anna", u"", u"",
        { ContactField(0, u"+7 912 000-00-01"), ContactField(3, u"no phone"), ContactField(5, u"car 1 please"),
            ContactField(9, u"anna@example.com 12345"), ContactField(8, u"55500001") });
    EXPECT_TRUE(index.index_contact_phones(anna, u"Anna"));
    ASSERT_EQ(index.entries().size(), 3u);
    EXPECT_EQ(index.entries()[0].number, u"+79120000001");
    EXPECT_EQ(index.entries()[0].label, u"mobile");
    EXPECT_EQ(index.entries()[1].number, u"1");
    EXPECT_EQ(index.entries()[1].label, u"car");
    EXPECT_EQ(index.entries()[2].label, u"business");
    for (auto const& phone : index.entries()) {
        EXPECT_EQ(phone.name, u"Anna");
        EXPECT_EQ(phone.contact_id, 5);
    }
    // The result follows the name, not the number of entries added: an empty name is refused even
    // with a phone, while Nobody is accepted without one.
    EXPECT_FALSE(index.index_contact_phones(contact(6, u"", u"", u"", { ContactField(0, u"123") }), u""));
    EXPECT_EQ(index.entries().size(), 3u);
    EXPECT_TRUE(index.index_contact_phones(contact(7, u"Nobody", u"", u""), u"Nobody"));
}

TEST(PhoneIndexChats, ChatsTakeTheirContactOrAddTheirOwnEntry)
{
    PhoneIndex index;
    index.add_phone_entry(entry(u"Anna", u"+79120000001", 5, u"mobile"));
    ChatList chats;
    // 89120000001 matches Anna's +79120000001, so this chat takes her name, label and id. Bob's
    // number matches no entry.
    chats.push_back(std::make_unique<Chat>(ContactPhone(entry(u"", u"89120000001"))));
    chats.push_back(std::make_unique<Chat>(ContactPhone(entry(u"Bob", u"+79120000002"))));
    std::vector<int32_t> renamed;
    auto const note = [&](int32_t position, Chat&) { renamed.push_back(position); };
    index.match_chats(chats, note);
    // The callback runs just for the chat whose name changed; Bob keeps his own, so position 1 is
    // not reported.
    EXPECT_EQ(renamed, (std::vector<int32_t> { 0 }));
    EXPECT_EQ(chats[0]->name, u"Anna");
    EXPECT_EQ(chats[0]->label, u"mobile");
    EXPECT_EQ(chats[0]->contact_id, 5);
    EXPECT_EQ(chats[0]->number, u"89120000001") << "the chat keeps its number";
    ASSERT_EQ(index.entries().size(), 2u);
    EXPECT_EQ(index.entries()[1].name, u"Bob");
    EXPECT_EQ(index.entries()[1].contact_id, -1);
    renamed.clear();
    // A second run finds Anna's data already in place and Bob's own entry in the index, so it
    // neither reports nor adds.
    index.match_chats(chats, note);
    EXPECT_TRUE(renamed.empty());
    EXPECT_EQ(index.entries().size(), 2u);
}

// The open chat's recipient is an entry's match flag: replacing the entry must not drop it.
TEST(PhoneIndexFlags, SurviveReplacementUnderTheSameKeyOnly)
{
    PhoneIndex index;
    index.add_phone_entry(entry(u"Anna", u"+79120000001", 5));
    index.add_phone_entry(entry(u"Bob", u"+79120000002", 6));
    index.set_phone_filter(u"9120000001");
    ASSERT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"9120000001" }));

    // Overwritten by the same key: still the recipient.
    index.add_phone_entry(entry(u"Anna B.", u"+79120000001", 5));
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"9120000001" }));

    // The contact's entries removed and added again within one change.
    {
        // The flag is checked only after the block, because the Change has to end before the
        // recipient is settled again.
        PhoneIndex::Change change(index);
        index.remove_contact(5);
        EXPECT_TRUE(index.matched_phones().empty());
        index.add_phone_entry(entry(u"Anna C.", u"+79120000001", 5));
    }
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"9120000001" }));

    // A reload of the whole index.
    {
        PhoneIndex::Change change(index);
        index.clear();
        // Bob now goes in ahead of Anna, so the flag has to follow the number and not the old
        // position.
        index.add_phone_entry(entry(u"Bob", u"+79120000002", 6));
        index.add_phone_entry(entry(u"Anna", u"+79120000001", 5));
    }
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"9120000001" }));

    // A recipient removed for good leaves the open chat without one until an entry for its
    // number comes back.
    {
        PhoneIndex::Change change(index);
        index.remove_contact(5);
    }
    EXPECT_TRUE(index.matched_phones().empty());
    // The filter outlives the removal, so this add gets the flag without another set_phone_filter
    // call.
    index.add_phone_entry(entry(u"Anna", u"+79120000001", 5));
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"9120000001" }));
}

// An entry written under another key of the same number (8..., +7..., 0...) takes the flag, as
// set_phone_filter would give it.
TEST(PhoneIndexFlags, ARewrittenNumberKeepsTheRecipient)
{
    PhoneIndex index;
    index.add_phone_entry(entry(u"Carl", u"89120000002", 7));
    index.add_phone_entry(entry(u"Dana", u"+79120000003", 8));
    index.set_phone_filter(u"9120000002");
    ASSERT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"89120000002" }));
    // The +7 form matches the stored 8 form and replaces it. The key changes from 89120000002 to
    // 9120000002, so a flag remembered by the old key alone would be lost.
    index.add_phone_entry(entry(u"Carl", u"+79120000002", 7));
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"9120000002" }));
    {
        PhoneIndex::Change change(index);
        index.remove_contact(7);
        index.add_phone_entry(entry(u"Carl", u"0 912 000 00 02", 7));
    }
    EXPECT_EQ(flagged_keys(index), (std::vector<std::u16string> { u"9120000002" }));
    // The stored number loses its spaces but keeps the leading 0, which the key drops.
    EXPECT_EQ(index.matched_phones()[0].number, u"09120000002");
    // With no filter nothing is flagged at the end of a change.
    index.set_phone_filter(u"");
    index.add_phone_entry(entry(u"Carl", u"+79120000002", 7));
    EXPECT_TRUE(index.matched_phones().empty());
}

TEST(PhoneIndexRevision, CountsEveryChangeThatMovesOrReplacesEntriesAndNoFlag)
{
    PhoneIndex index;
    std::uint64_t last = index.revision();
    // Takes the new revision as the next base, so each step is judged alone. The test asks only
    // that the value differs, not by how much.
    auto changed = [&](char const* what) {
        EXPECT_NE(index.revision(), last) << what;
        last = index.revision();
    };
    index.add_phone_entry(entry(u"Anna", u"+79120000001", 1));
    changed("an add");
    // The 8 form matches Anna's number, so the entry count stays at one and only the revision
    // tells of the change.
    index.add_phone_entry(entry(u"Anna B", u"89120000001", 1));
    changed("an overwrite");
    index.find_or_add_phone(ContactPhone(u"+79120000002"));
    changed("a typed number added");
    index.find_or_add_phone(ContactPhone(u"89120000002"));
    EXPECT_EQ(index.revision(), last) << "a number found";
    index.set_match(0, true);
    index.set_match(0, false);
    EXPECT_EQ(index.revision(), last) << "a flag";
    // The nameless number sorts before "Anna B", so this sort really moves entries and positions
    // held from before no longer fit.
    index.sort_phone_index(false);
    changed("a sort");
    index.remove_contact(2);
    EXPECT_EQ(index.revision(), last) << "no entry of that contact";
    index.remove_contact(1);
    changed("a removal");
    index.clear();
    changed("a clear");
}

} // namespace
