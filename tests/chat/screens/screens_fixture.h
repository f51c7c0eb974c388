// The program's screens on a fresh phone: a chat store, the application with its screen stack,
// and a test skin in the fixed test font holding the nodes the screens bind (built here, so a
// test can leave one child out).
#pragma once

#include "chat/chats/chat_store_fixture.h"
#include "toolkit/skin/test_skin.h"

#include <toolkit/shell/application.h>
#include <toolkit/skin/properties.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace screens_test {

using skin_test::TestNode;
using NamedNodes = std::vector<std::pair<std::u16string, TestNode>>;

constexpr int row_height = 20;

TestNode text_node(std::u16string const& id);
TestNode rich_node(std::u16string const& id);
// The popup menu's nodes: "Menu" and "MenuElement".
NamedNodes menu_nodes();
// "FormTemplates" and "TemplateItem".
NamedNodes template_nodes();
// "ChatItem", without the child named by left_out when one is given.
TestNode chat_item_node(std::u16string const& left_out = u"");

class ScreensTest : public chat_test::ChatStoreTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Destroys the screens of a test before the application and the store go.
    virtual void close_screens() { }

    std::unique_ptr<PropertiesImpl> load_skin(NamedNodes const& named);
    // Writes a language file and makes it the skin's whole table.
    void set_language(PropertiesImpl& skin, std::string const& lines);
    // Ticks the application: the top screen lays out and its lists realise their rows.
    void settle(int frames = 5);

    std::optional<Application> app;
};

} // namespace screens_test
