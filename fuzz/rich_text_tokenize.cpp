// Random UTF-16 built of the pieces the tokenizer looks for (lone surrogates, controls, digit
// runs, "www.", "http://", domain endings, separators and the codes of a fixed smiley set where
// ":D" comes before ":DD"): the spans tile the text in order, none empty; each smiley span is its
// smiley's code and each link span a link word or a plausible number.
#include "fuzz_device.h"
#include "fuzz_input.h"

#include <toolkit/rich/link_words.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/rich/smiley_set.h>

#include <foundation/path/path_macros.h>
#include <foundation/text/phone_text.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::unique_ptr<SmileySet>& smileys()
{
    static std::unique_ptr<SmileySet> set;
    return set;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void append_piece(std::u16string& text, std::uint8_t kind, std::uint8_t extra)
{
    static char16_t const* const words[] = { u"www.", u"http://", u"ab", u"+7", u"20", u"(", u")", u"-", u" ",
        u",", u".", u"\n", u"\t", u":D", u":DD", u":)", u":-)", u"{|}~", u"\u0434" };
    switch (kind % 8) {
    case 0:
        text += char16_t(extra % 33);
        break;
    case 1:
        text += char16_t(0xD800 + extra);
        break;
    case 2:
        text += char16_t(0xDC00 + extra);
        break;
    case 3:
        text.append(std::size_t(extra % 12), char16_t(u'0' + extra % 10));
        break;
    case 4:
        text += domain_endings[extra % std::size(domain_endings)];
        break;
    case 5:
        text += char16_t(0x20 + extra % 0x60);
        break;
    default:
        text += words[extra % std::size(words)];
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::make_device("rich-text-tokenize");
    std::filesystem::path names = device::host_path(expand_path(u"%app_path%/smiles/names.txt"));
    std::filesystem::create_directories(names.parent_path());
    std::ofstream(names, std::ios::binary) << "smile=:) :-)\r\ngrin=:D :DD\r\n";
    smileys() = std::make_unique<SmileySet>();
    check(smileys()->smileys().size() == 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    fuzz::Input in(data, size);
    std::u16string text;
    while (!in.empty() && text.size() < 8192) {
        std::uint8_t const kind = in.next_byte();
        append_piece(text, kind, in.next_byte());
    }
    SmileySet const& set = *smileys();
    std::vector<TextSpan> const spans = RichTextElement::tokenize(text, set);
    std::size_t at = 0;
    for (TextSpan const& span : spans) {
        check(span.start >= 0 && std::size_t(span.start) == at && span.length > 0);
        check(std::size_t(span.length) <= text.size() - at);
        std::u16string const piece = text.substr(at, std::size_t(span.length));
        switch (span.kind) {
        case span_plain:
            check(span.smiley == -1);
            break;
        case span_link:
            check(span.smiley == -1);
            check(is_link_word(text, at, piece.size()) || is_plausible_number(piece));
            break;
        case span_smiley:
            check(span.smiley >= 0 && std::size_t(span.smiley) < set.smileys().size());
            check(set.smileys()[std::size_t(span.smiley)].code() == piece);
            break;
        default:
            check(false);
        }
        at += piece.size();
    }
    check(at == text.size());
    return 0;
}
