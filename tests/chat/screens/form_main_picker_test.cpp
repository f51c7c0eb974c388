// The main screen's doors to the contact picker: opening it (the contacts read again in a new name
// order, every recipient kept) and the entry it picks (a chat opened, or the contact's details
// inserted).
#include "screen_fixture.h"

#include <chat/chats/chat_store.h>
#include <chat/contacts/phone_number.h>
#include <chat/screens/contact_filter.h>
#include <chat/screens/form_chat.h>
#include <chat/screens/form_contacts.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>

#include <foundation/registry/registry.h>

#include <device/pim.h>
#include <device/pim_control.h>

#include <algorithm>

namespace screen_test {
namespace {

// Checks how the main screen opens the contact picker and what it does with the entry picked.
// Contacts are added to the device, then loaded into the store, which holds the phone index, the
// name order and the matched recipients that the picker works on. Opening the picker reads the
// Sorting value under this registry key, so tests set it before the opening that should notice it.
// A pick then goes to the open chat as text, or opens a chat of its own.
std::u16string const kavindo = u"HKEY_CURRENT_USER\\Software\\Quor\\Kavindo";

class FormMainPickerTest : public ScreenTest {
protected:
    CEOID add_contact(std::vector<device::ContactValue> const& values)
    {
        // A failed addition is reported but does not end the test, since a fatal assertion cannot
        // be used in a function that returns a value. The caller then gets 0.
        auto oid = device::add_contact(values);
        EXPECT_TRUE(oid.has_value());
        return oid.value_or(0);
    }
    std::vector<std::u16string> recipients() const
    {
        std::vector<std::u16string> names;
        for (ContactPhone const& phone : store->matched_phones())
            names.push_back(shown_name(phone));
        // Sorting makes the comparison independent of the order of choosing. Numbers come first,
        // because the plus sign sorts before letters.
        std::sort(names.begin(), names.end());
        return names;
    }
    FormContacts& picker() const { return *main->contacts_screen(); }
    // The filtered list holds positions in the phone index. The result is the position within the
    // filtered list, which is what row_chosen takes, or -1 when the name is not shown.
    int listed_index(std::u16string const& name) const
    {
        for (std::size_t i = 0; i < picker().filtered().size(); ++i) {
            if (shown_name(store->phone_index().entries()[picker().filtered()[i]]) == name)
                return int(i);
        }
        return -1;
    }
};

TEST_F(FormMainPickerTest, ANewNameOrderReloadsTheContactsAndKeepsEveryRecipientATypedOneToo)
{
    add_contact({ { PIMPR_FIRST_NAME, u"Anna", 0 }, { PIMPR_LAST_NAME, u"Berg", 0 },
        { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000001", 0 } });
    add_contact({ { PIMPR_FIRST_NAME, u"Zoe", 0 }, { PIMPR_LAST_NAME, u"Adams", 0 },
        { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000003", 0 } });
    deliver(u"+79120000002", u"hello", 1700000000000);
    start();
    store->load_contacts();
    // This number belongs to neither contact, and opening its chat makes it the first recipient.
    main->open_chat(ContactPhone(u"+79120000002"));
    // The contacts are already loaded, so the opening below must load them again for the name to
    // appear as Berg Anna.
    ASSERT_TRUE(reg_set_dword(kavindo, u"Sorting", 1));

    main->open_contacts_chooser(true);
    settle();
    EXPECT_EQ(app->top_screen(), &picker());
    EXPECT_TRUE(picker().multi());
    int const anna = listed_index(u"Berg Anna");
    ASSERT_GE(anna, 0);
    picker().row_chosen(*picker().list(), anna);
    // Typed with spaces and hyphens, the number becomes the recipient +79001112233 once the add
    // button is pressed.
    picker().on_char(u"+7 900 111-22-33");
    picker().on_click(*picker().add_button(), ButtonEvent {});
    std::vector<std::u16string> const chosen { u"+79001112233", u"+79120000002", u"Berg Anna" };
    ASSERT_EQ(recipients(), chosen);
    picker().on_click(*picker().close_button(), ButtonEvent {});
    settle();

    // The contacts program now orders names first name first.
    ASSERT_TRUE(reg_set_dword(kavindo, u"Sorting", 0));
    main->open_contacts_chooser(true);
    settle();
    EXPECT_EQ(store->name_order(), 0);
    EXPECT_EQ(recipients(), (std::vector<std::u16string> { u"+79001112233", u"+79120000002", u"Anna Berg" }));
    // The three recipients take positions 0 to 2, so Zoe Adams, the one contact not chosen,
    // follows at 3.
    EXPECT_EQ(listed_index(u"Zoe Adams"), 3) << "the recipients first, then by name";
    EXPECT_EQ(picker().edit()->text(), u"") << "a new opening starts with an empty filter";

    // Without the value the order stays.
    ASSERT_TRUE(reg_delete_value(kavindo, u"Sorting"));
    main->open_contacts_chooser(false);
    EXPECT_EQ(store->name_order(), 0);
    EXPECT_FALSE(picker().multi());
}

TEST_F(FormMainPickerTest, APickInAnOpenChatInsertsTheNameTheNumberOnceAndTheOtherFields)
{
    CEOID const anna = add_contact({ { PIMPR_FIRST_NAME, u"Anna", 0 },
        { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+7 (912) 000-00-01", 0 }, { PIMPR_HOME_TELEPHONE_NUMBER, u"8 912 000 00 02", 0 },
        { PIMPR_EMAIL1_ADDRESS, u"anna@example.com", 0 } });
    deliver(u"+79990000000", u"hello", 1700000000000);
    start();
    store->load_contacts();
    main->open_chat(ContactPhone(u"+79990000000"));
    settle();
    // The entry is built by hand but carries the contact's id, through which the home number and
    // the address can be found.
    ContactPhone const mobile(u"Anna", u"+7 (912) 000-00-01", u"mobile", int32_t(anna));
    main->choose_contact(mobile);
    // The picked number is inserted with its punctuation removed, and the same number is not
    // repeated among the other fields. The home number keeps the spelling it was stored with.
    EXPECT_EQ(chat_screen().edit()->text(), u"Anna +79120000001; 8 912 000 00 02; anna@example.com");
    EXPECT_TRUE(store->insert_text().empty()) << "the chat screen took it";

    // Without an open chat the entry's chat opens.
    chat_screen().edit()->set_text(u"");
    // The chat screen is not closed here. With the filter set this way, the same pick opens the
    // contact's chat instead of inserting text, and the box emptied above stays empty.
    store->set_phone_filter(u"");
    main->choose_contact(mobile);
    ASSERT_NE(chat_screen().chat(), nullptr);
    EXPECT_TRUE(phones_match(chat_screen().chat()->key, u"9120000001"));
    EXPECT_EQ(chat_screen().edit()->text(), u"");
}

} // namespace
} // namespace screen_test
