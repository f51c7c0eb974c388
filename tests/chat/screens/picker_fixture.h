// The contact picker on a fresh phone: a chat store with the phone's contacts, the application
// (for its screen stack and the contact notices), the default skin in the fixed test font, and an
// owner that records what the picker hands back.
#pragma once

#include "chat/chats/chat_store_fixture.h"

#include <chat/contacts/contact_phone.h>
#include <chat/screens/contact_item.h>
#include <chat/screens/contact_picker_owner.h>
#include <chat/screens/form_contacts.h>

#include <toolkit/shell/application.h>

#include <device/pim.h>
#include <device/pim_control.h>

#include <memory>
#include <string>
#include <vector>

namespace screen_test {

class RecordingOwner : public ContactPickerOwner {
public:
    void choose_contact(ContactPhone const& entry) override { chosen.push_back(entry); }
    void refresh_chat_screen() override { ++chat_refreshes; }

    std::vector<ContactPhone> chosen;
    int chat_refreshes = 0;
};

class PickerTest : public chat_test::ChatStoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A contact with a first name and phones ((property, number) pairs).
    CEOID add_contact(std::u16string const& name, std::vector<std::pair<CEPROPID, std::u16string>> const& phones);
    // The store loaded (contacts attached to the window), sorted by name, and the picker made
    // from the skin source (the default skin when empty), laid out on a 240 x 320 screen and
    // opened in the mode.
    void open_picker(bool multi, std::string const& skin_source = {});
    // One frame: the time and the layout.
    void frame();
    // A tap at the point, pressed and released 50 ms apart.
    void tap(int x, int y);

    // The names (numbers for nameless entries) the list holds, in order.
    std::vector<std::u16string> listed() const;
    // The realised row of the item, or null.
    ContactItem* row(int index) const;
    // The row's top on the screen.
    int row_top(int index) const;
    int index_of(std::u16string const& name) const;

    std::unique_ptr<Application> application;
    std::unique_ptr<PropertiesImpl> skin;
    RecordingOwner owner;
    std::unique_ptr<FormContacts> picker;
    int time = 1000;
};

} // namespace screen_test
