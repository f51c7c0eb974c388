// The list screens of the main screen (templates, chat rows) on the screens' fixture: the chat
// store opened, a language file of the test's own, and the nodes those screens bind, built here
// so that a test can leave one child out.
#pragma once

#include "screens_fixture.h"

#include <string>

namespace screens_test {

constexpr int list_row_height = 20;

// A rich text element in the test font.
TestNode rich(std::u16string const& id);
// The popup menu's nodes: "Menu" and "MenuElement".
NamedNodes menu_nodes();
// "FormTemplates" and "TemplateItem".
NamedNodes template_nodes();
// "ChatItem", without the child named by left_out when one is given.
TestNode chat_item_node(std::u16string const& left_out = u"");

class ListScreensTest : public ScreensTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Destroys the test's screens before the application and the store go.
    virtual void close_screens() { }

    // Writes a language file and makes it the skin's whole table.
    void set_language(PropertiesImpl& skin, std::string const& lines);
    // Ticks the application: the top screen lays out and its lists realise their rows.
    void tick_frames(int frames = 5);
};

} // namespace screens_test
