/*
 * Fills a row's text element from a string, taking the smileys from the chat store.
 */
#include <chat/screens/screen_text.h>

#include <chat/chats/chat_store.h>
#include <toolkit/rich/rich_text_element.h>

void show_rich_text(RichTextElement& element, std::u16string const& text)
{
    // Cleared before the empty test, so an empty text also removes the old one.
    element.clear_fragments();
    if (text.empty())
        return;
    ChatStore* store = ChatStore::instance();
    if (!store) {
        element.append_plain_text(text, element.font(), element.color());
        return;
    }
    element.append_rich_text(text, store->smileys(), element.font(), element.font(), element.color(), element.color(),
        nullptr);
}
