/*
 * Checks how text is split into spans of plain text, links and smileys, with phone numbers counted
 * as links. A fixture writes a small names file and builds the smiley set from it; tokens are then
 * written out with brackets so that a table can state each expected split as a string. A second
 * helper checks that the spans leave no gap and do not overlap. The remaining tests cover an empty
 * set, very long texts, and ranges that reach outside the text in is_link_word.
 */
#include <toolkit/rich/link_words.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/rich/smiley_set.h>

#include "support/test_device.h"

#include <foundation/path/path_macros.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A smiley set of its own: ":D" comes before ":DD", so the longer code is never found.
class Tokenizer : public test::DeviceTest {
protected:
    Tokenizer()
    {
        std::filesystem::path host = device.host(expand_path(u"%app_path%/smiles/names.txt"));
        std::filesystem::create_directories(host.parent_path());
        // The order in the file is the order of the search. A line may hold several codes for one
        // name, separated by a space.
        std::ofstream(host, std::ios::binary) << "smile=:) :-)\r\ngrin=:D :DD\r\nwink=;)\r\n";
        smileys = std::make_unique<SmileySet>();
    }

    // The spans written out: plain text in [], links in <>, smileys in {} (by their code).
    std::string render(std::u16string const& text, std::vector<TextSpan> const& spans) const
    {
        std::string out;
        for (TextSpan const& s : spans) {
            // `start` and `length` count UTF-16 units, so they index the u16string directly.
            std::u16string const piece = text.substr(std::size_t(s.start), std::size_t(s.length));
            std::string narrow;
            for (char16_t c : piece)
                narrow += c < 128 ? char(c) : '#';
            switch (s.kind) {
            case span_plain:
                // Only smiley spans carry an index into the set; the other kinds must hold -1.
                EXPECT_EQ(s.smiley, -1);
                out += "[" + narrow + "]";
                break;
            case span_link:
                EXPECT_EQ(s.smiley, -1);
                out += "<" + narrow + ">";
                break;
            default:
                EXPECT_EQ(s.kind, span_smiley);
                // at() throws on an index outside the set, so a bad index fails the test instead
                // of reading past the end. The code found there must be the very text the span
                // covers.
                EXPECT_EQ(smileys->smileys().at(std::size_t(s.smiley)).code(), piece);
                out += "{" + narrow + "}";
            }
        }
        return out;
    }

    std::string tokens(std::u16string const& text) const { return render(text, RichTextElement::tokenize(text, *smileys)); }

    std::unique_ptr<SmileySet> smileys;
};

// The spans cover the text in order, each at least one unit long.
void expect_tiling(std::vector<TextSpan> const& spans, std::size_t n)
{
    // `at` is where the next span has to start. A gap or an overlap shows as a wrong start, and
    // text left over at the end as a wrong total. A failed ASSERT leaves only this helper, not the
    // calling test.
    std::size_t at = 0;
    for (TextSpan const& s : spans) {
        ASSERT_EQ(std::size_t(s.start), at);
        ASSERT_GT(s.length, 0);
        at += std::size_t(s.length);
    }
    EXPECT_EQ(at, n);
}

TEST_F(Tokenizer, CasesOfLinksNumbersAndSmileys)
{
    struct Case {
        char const* what;
        std::u16string text;
        std::string spans;
    };
    Case const cases[] = {
        { "empty text: no span", u"", "" },
        { "plain words", u"hello there", "[hello there]" },
        { "a link word between two plain words", u"see www.abc.org now", "[see ]<www.abc.org>[ now]" },
        { "http prefix", u"at http://q now", "[at ]<http://q>[ now]" },
        { "www. prefix keeps its full stop", u"go www.abc. ok", "[go ]<www.abc.>[ ok]" },
        { "an ending followed by a full stop is no link", u"go abc.com. ok", "[go abc.com. ok]" },
        { "prefixes and endings compare case included", u"WWW.ABC.COM HTTP://X y.Com", "[WWW.ABC.COM HTTP://X y.Com]" },
        { "short endings .nl and .pl", u"site.nl a.pl kernl", "<site.nl>[ ]<a.pl>[ kernl]" },
        { "the two long endings", u"x.info y.mobi", "<x.info>[ ]<y.mobi>" },
        { "a link before a Cyrillic letter", u"\u0441\u0430\u0439\u0442 site.ru\u0434\u0430", "[#### ]<site.ru>[##]" },
        { "{|}~ end words", u"www.a|b www.c~", "<www.a>[|b ]<www.c>[~]" },
        { "punctuation at a word's start is not part of it", u"(www.a.com) ?www.b", "[(]<www.a.com>[) ?]<www.b>" },
        { "tab and line feed separate", u"x.com\ty.org\nz.de", "<x.com>[\t]<y.org>[\n]<z.de>" },
        { "a number ended by a comma, from the plus sign", u"call +7 912-345 67 89, ok",
            "[call ]<+7 912-345 67 89>[, ok]" },
        { "ten digits after a space before a full stop", u"call 0123456789.", "[call ]<0123456789>[.]" },
        { "a number at the start runs to the imagined line feed", u"5551234", "<5551234>" },
        { "a bracketed area code", u"(495) 123-45-67!", "<(495) 123-45-67>[!]" },
        { "a year is no number", u"in 2010, ok", "[in 2010, ok]" },
        { "two digits are no number", u"ab 12, x", "[ab 12, x]" },
        { "of two digit groups joined by a comma only the first", u"123,456.", "<123>[,456.]" },
        { "digits glued to letters", u"abc123456. x", "[abc123456. x]" },
        { "a number needs punctuation after it", u"x 1234567z", "[x 1234567z]" },
        { "a smiley between words", u"hi :) you", "[hi ]{:)}[ you]" },
        { "the first code in set order wins over a longer one", u":DD", "{:D}[D]" },
        { "a smiley cuts a word: its start is never tested", u"www.ab:)cd", "[www.ab]{:)}[cd]" },
        { "smileys glued together", u";):-):)", "{;)}{:-)}{:)}" },
        { "a code needs two units left", u"x :", "[x :]" },
        { "overlap: a number inside a link word, the link kept", u"www.a.123.com x", "<www.a.123.com>[ x]" },
        { "overlap at one start: the longer kept", u"123.com x", "<123.com>[ x]" },
        { "overlap recorded link first: the number dropped", u"www.1 234.", "<www.1>[ 234.]" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TextSpan> const spans = RichTextElement::tokenize(c.text, *smileys);
        EXPECT_EQ(render(c.text, spans), c.spans);
        // The rendered string shows the pieces but not their positions, so the tiling is checked
        // separately.
        expect_tiling(spans, c.text.size());
    }
}

TEST_F(Tokenizer, WithoutSmileysOnlyLinksAndNumbersAreFound)
{
    std::filesystem::remove(device.host(expand_path(u"%app_path%/smiles/names.txt")));
    // Built after the file is removed, so it has no codes; `smileys` was made earlier and is not
    // used here. The ":)" then stays inside the plain text.
    SmileySet const none;
    std::u16string const text = u"a :) www.b.com 5551234.";
    EXPECT_EQ(render(text, RichTextElement::tokenize(text, none)), "[a :) ]<www.b.com>[ ]<5551234>[.]");
}

TEST_F(Tokenizer, LongTextsEndWithDefinedSpans)
{
    std::u16string many_smileys;
    for (int i = 0; i < 10000; ++i)
        many_smileys += u":)";
    std::vector<TextSpan> spans = RichTextElement::tokenize(many_smileys, *smileys);
    ASSERT_EQ(spans.size(), 10000u);
    // 10000 codes of two units make 20000 units, so the last one starts at 19998. It must carry
    // the same smiley index as the first.
    EXPECT_EQ(spans.back(), (TextSpan { 19998, 2, span_smiley, spans[0].smiley }));

    std::u16string long_text;
    std::size_t repeats = 0;
    // Each repeat is 28 units long, so the loop stops after 3572 repeats with 100016 units. The
    // Cyrillic letter before the smiley puts a non-ASCII unit in every repeat.
    for (; long_text.size() < 100000; ++repeats)
        long_text += u"word www.x.com 5551234, \u0434:-)";
    spans = RichTextElement::tokenize(long_text, *smileys);
    expect_tiling(spans, long_text.size());
    std::size_t links = 0;
    for (TextSpan const& s : spans)
        links += s.kind == span_link;
    // Two for each repeat, the web address and the number, since both have the kind `span_link`:
    // 7144 in all.
    EXPECT_EQ(links, 2 * repeats);
}

TEST(LinkWords, RangesOutsideTheTextAreNoLinks)
{
    // 11 units long, and the arguments are a start and a length. 4 and 7 end exactly at 11 and
    // give "abc.com"; 4 and 8 would end at 12, one past the text.
    std::u16string_view const text = u"www.abc.com";
    EXPECT_TRUE(is_link_word(text, 0, text.size()));
    EXPECT_TRUE(is_link_word(text, 4, 7));
    EXPECT_FALSE(is_link_word(text, 4, 8));
    // Even an empty range is refused when it starts beyond the end.
    EXPECT_FALSE(is_link_word(text, 12, 0));
    EXPECT_FALSE(is_link_word(text, 9, 2)); // "om"
}

} // namespace
