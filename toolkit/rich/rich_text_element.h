// RichTextElement, node type "richtext": a flow of text runs (each with its own font, colour and
// optional link) and embedded elements (smileys, skin children).
#pragma once

#include <toolkit/rich/text_span.h>
#include <toolkit/skin/element.h>

#include <string_view>
#include <vector>

class SmileySet;

class RichTextElement : public Element {
public:
    // The pieces of the whole text in text order: links (link words and phone numbers), smiley
    // codes of the set, and plain text between them. None for an empty text.
    static std::vector<TextSpan> tokenize(std::u16string_view text, SmileySet const& smileys);
};
