// The chat screens on a fresh phone: the application, the build's default skin with the english
// language file, the chat store brought in step with the SMS store, and the main screen with its
// chat screen.
#pragma once

#include "chat/chats/chat_store_fixture.h"

#include <chat/screens/form_chat.h>
#include <chat/screens/form_main.h>

#include <toolkit/shell/application.h>
#include <toolkit/skin/properties.h>

#include <memory>
#include <optional>
#include <string>

namespace screen_test {

class ScreenTest : public chat_test::ChatStoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The store made anew and brought in step, then the main screen on it.
    void start();
    FormChat& chat_screen() const { return *main->chat_screen(); }
    // The chat whose key matches, or a failure.
    Chat& chat_of(std::u16string const& key);
    // Ticks the application a few frames.
    void settle(int frames = 40);

    std::optional<Application> app;
    std::unique_ptr<PropertiesImpl> properties;
    std::unique_ptr<FormMain> main;
};

} // namespace screen_test
