/*
 * Puts the build's own skin and language file on the test phone and loads them, then builds the
 * main screen on request. SetUp leaves main empty, so a test must call start() before it uses
 * chat_screen().
 */
#include "screen_fixture.h"

#include <toolkit/shell/screen_metrics.h>

#include <filesystem>

namespace screen_test {

void ScreenTest::SetUp()
{
    ChatStoreTest::SetUp();
    std::filesystem::create_directories(device.host(u"\\Skins"));
    std::filesystem::copy_file(std::string(PARVELA_INSTALL_DIR) + "/skins/bin/default.skin", device.host(u"\\Skins\\default.skin"));
    std::filesystem::copy_file(std::string(PARVELA_INSTALL_DIR) + "/english.lng", device.host(u"\\Skins\\english.lng"));
    app.emplace(u"ScreenTest");
    properties = std::make_unique<PropertiesImpl>();
    ASSERT_TRUE(Properties::load_skin(*properties, u"\\Skins\\default.skin", get_screen_metrics()));
    ASSERT_TRUE(properties->reload(u"\\Skins\\english.lng"));
}

void ScreenTest::TearDown()
{
    // The screen goes before the store and skin it was built on, and the application goes last.
    main.reset();
    close_store();
    properties.reset();
    app.reset();
    ChatStoreTest::TearDown();
}

void ScreenTest::start()
{
    // A repeated start() drops the old screen before the store under it is replaced.
    main.reset();
    open_store().update_chats(false, false);
    main = std::make_unique<FormMain>(*properties);
    app->show_screen(*main, false, false);
}

Chat& ScreenTest::chat_of(std::u16string const& key)
{
    auto found = store->find_chat_by_key(key);
    if (found == store->chats().end()) {
        ADD_FAILURE() << "no chat";
        static Chat none;
        return none;
    }
    return **found;
}

void ScreenTest::settle(int frames)
{
    for (int i = 0; i < frames; ++i)
        app->tick(0.05);
}

} // namespace screen_test
