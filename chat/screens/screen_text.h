// Texts of the chat screens' rows in their skin elements.
#pragma once

#include <string>

class RichTextElement;

// Replaces the element's fragments by the text as rich text with the chat store's smileys, in
// the element's own font and colour; links show but report to no one. Without a chat store the
// text goes in plain.
void show_rich_text(RichTextElement& element, std::u16string const& text);
