// The screens' tests: a chat store on a fresh phone, the application with its main window, and
// test skins of the screens' nodes in the DeviceFixed test font.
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

// A text element in the test font.
TestNode text(std::u16string const& id);
// A message row: "body", "day_node" holding "day", "time", "icon" of four frames "frame0" to
// "frame3", and an empty node with the marker as its id; each child named in `without` left out
// (the day text without its node stands in the row).
TestNode row_node(std::u16string const& marker, std::vector<std::u16string> const& without = {});
// "link": the accent, the test font underlined.
TestNode link_node();
constexpr Colour accent { 0x2A, 0x6F, 0xDB, 255 };

// 2023-11-14 10:00 UTC, and a day in milliseconds.
constexpr std::int64_t day_one = 1699956000000;
constexpr std::int64_t day_ms = 86400000;

class ScreensTest : public chat_test::ChatStoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The nodes, written to a skin file and loaded at dpi class 0.
    std::unique_ptr<PropertiesImpl> load_skin(NamedNodes const& nodes);
    // "SMSItem", "SMSItemOut" and "link".
    static NamedNodes row_nodes();
    // The store brought in step; the chat of the key.
    Chat& update_and_chat(std::u16string const& key);
    // Ticks the application until no transition runs.
    void settle();

    std::optional<Application> app;
};

} // namespace screens_test
