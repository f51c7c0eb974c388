// The phone index changing under the open picker (contact notices), and input far beyond the
// ordinary: many contacts, empty names, long numbers, surrogate pairs, a long filter.
#include "picker_fixture.h"

#include <chat/chats/chat_store.h>
#include <chat/screens/contact_filter.h>

#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/rich/rich_text_element.h>

#include <foundation/text/string_utils.h>

#include <gtest/gtest.h>

using namespace screen_test;

namespace {

class PickerChangesTest : public PickerTest {
protected:
    std::vector<std::u16string> recipients() const
    {
        std::vector<std::u16string> names;
        for (ContactPhone const& phone : store->matched_phones())
            names.push_back(shown_name(phone));
        return names;
    }
    // A tap in the middle of the item's row as the list last showed it.
    void tap_row(int index)
    {
        int const top = row_top(index);
        ASSERT_GE(top, 0) << index;
        tap(120, top + 10);
    }
};

TEST_F(PickerChangesTest, ContactNoticesUnderTheOpenPickerNeverToggleAnotherEntry)
{
    add_contact(u"Anna", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000001" } });
    CEOID const boris = add_contact(u"Boris", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000002" } });
    CEOID const vera = add_contact(u"Vera", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000003" } });
    open_picker(true);
    ASSERT_EQ(listed(), (std::vector<std::u16string> { u"Anna", u"Boris", u"Vera" }));

    // A new contact is appended to the index: the tap right after it is for the old list and is
    // dropped; the list is made again.
    add_contact(u"Aaron", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000004" } });
    application->pump_messages();
    store->sort_phone_index(false);
    tap_row(1);
    EXPECT_TRUE(recipients().empty());
    EXPECT_EQ(listed(), (std::vector<std::u16string> { u"Aaron", u"Anna", u"Boris", u"Vera" }));
    frame();
    tap_row(1);
    EXPECT_EQ(recipients(), (std::vector<std::u16string> { u"Anna" }));

    // A changed contact is removed and written again; the flag is a change of no position.
    ASSERT_TRUE(device::change_contact(boris, { device::ContactValue { PIMPR_FIRST_NAME, u"Zoe", 0 } }));
    application->pump_messages();
    tap_row(2);
    EXPECT_EQ(recipients(), (std::vector<std::u16string> { u"Anna" }));
    frame();
    EXPECT_EQ(listed(), (std::vector<std::u16string> { u"Aaron", u"Anna", u"Vera", u"Zoe" }));

    // The last entries go: rows bound now, and a tap on a row past the new end, read nothing.
    ASSERT_TRUE(device::remove_contact(vera));
    application->pump_messages();
    picker->list()->refresh_all();
    tap_row(3);
    EXPECT_EQ(recipients(), (std::vector<std::u16string> { u"Anna" }));
    frame();
    EXPECT_EQ(listed(), (std::vector<std::u16string> { u"Aaron", u"Anna", u"Zoe" }));
    EXPECT_EQ(picker->list()->item_count(), 3);

    // The filter and the mode stay through the refresh.
    picker->on_char(u"a");
    frame();
    ASSERT_EQ(listed(), (std::vector<std::u16string> { u"Aaron", u"Anna" }));
    add_contact(u"Alla", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000005" } });
    application->pump_messages();
    frame();
    EXPECT_EQ(picker->edit()->text(), u"a");
    EXPECT_TRUE(picker->multi());
    EXPECT_EQ(listed(), (std::vector<std::u16string> { u"Aaron", u"Anna", u"Alla" }));
}

TEST_F(PickerChangesTest, ALetterForTheOldListIsDropped)
{
    add_contact(u"Anna", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000001" } });
    add_contact(u"Boris", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000002" } });
    open_picker(true);
    store->phone_index().clear();
    Element const* table = picker->ruler().table();
    picker->on_pointer(PenEvent { table->x() + 2, table->y() + table->height() - 2, time, 0, true, false });
    EXPECT_FALSE(picker->hint()->visible());
    EXPECT_EQ(picker->list()->item_count(), 0);
    EXPECT_TRUE(picker->ruler().letters().empty());
}

TEST_F(PickerChangesTest, ManyOddEntriesAndALongFilter)
{
    open_store();
    store->load_all();
    std::u16string const long_number = u"+" + std::u16string(200, u'7');
    for (int i = 0; i < 5000; ++i) {
        std::u16string name;
        switch (i % 4) {
        case 0:
            name = u"Name " + std::u16string(1, char16_t(u'a' + i % 26));
            break;
        case 1:
            name = u"\U0001F600 Smile";
            break;
        case 2:
            break; // no name: the number shows
        case 3:
            name = std::u16string(1, char16_t(0xD83D)) + u"broken";
            break;
        }
        std::u16string number = u"+7912" + std::u16string(7 - std::to_string(i).size(), u'0');
        for (char c : std::to_string(i))
            number += char16_t(c);
        if (i % 100 == 0)
            number = long_number.substr(0, 190) + number.substr(1);
        store->add_phone_entry(ContactPhone(name, number, u"mobile", i));
    }
    store->sort_phone_index(false);
    open_picker(true);
    EXPECT_EQ(listed().size(), 5000u);
    for (std::u16string const& letter : picker->ruler().letters())
        EXPECT_FALSE(letter.empty());

    for (std::u16string const& filter : { std::u16string(u"\U0001F600"), std::u16string(u"smile"), std::u16string(u"777777"),
             std::u16string(1000, u'7'), std::u16string(1000, u'a'), std::u16string(1, char16_t(0xDE00)) }) {
        picker->clear_filter();
        picker->on_char(filter);
        frame();
        for (std::size_t position : picker->filtered())
            EXPECT_TRUE(contact_matches(store->phone_index().entries()[position], to_lower(filter)));
    }
    picker->clear_filter();
    picker->on_char(u"\U0001F600");
    frame();
    EXPECT_EQ(listed().size(), 1250u);
    picker->clear_filter();
    picker->on_char(u"777777");
    frame();
    EXPECT_EQ(listed().size(), 50u);
    picker->clear_filter();
    picker->on_char(std::u16string(1000, u'7'));
    frame();
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(row(0), nullptr) << "no rows for an empty list";
}

} // namespace
