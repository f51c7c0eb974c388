// The rich text tokenizer over a 1,000-unit message with links, phone numbers and smiley codes of
// the installed set, against a plain loop that visits each unit once, classifies it by the same
// separator and punctuation sets and asks the smiley set for a code there.
#include "bench_smileys.h"
#include "compare.h"

#include <toolkit/rich/rich_text_element.h>
#include <toolkit/rich/smiley_set.h>

#include <array>
#include <string>

namespace {

std::u16string const& message()
{
    static std::u16string const text = [] {
        std::u16string out;
        std::u16string const sentence = u"Hi :) the menu is on www.example.com, call +7 912 345-67-89 "
                                        u"or (495) 123-45-67 before 9; see http://x.ru/a?b=1 ;-) ok.\n";
        while (out.size() < 1000)
            out += sentence;
        out.resize(1000);
        return out;
    }();
    return text;
}

void ours(benchmark::State& state)
{
    bench::SmileyPhone phone;
    SmileySet const& smileys = phone.smileys();
    std::u16string const& text = message();
    for (auto _ : state) {
        std::vector<TextSpan> spans = RichTextElement::tokenize(text, smileys);
        benchmark::DoNotOptimize(spans.data());
    }
}

struct Classes {
    std::array<bool, 128> separator {};
    std::array<bool, 128> punctuation {};
    Classes()
    {
        for (char16_t c : std::u16string_view(u" ,;()<>[]{}\"'\\\n\t"))
            separator[c] = punctuation[c] = true;
        for (char16_t c : std::u16string_view(u".?!:-+"))
            punctuation[c] = true;
    }
};

void reference(benchmark::State& state)
{
    bench::SmileyPhone phone;
    SmileySet const& smileys = phone.smileys();
    std::u16string const& text = message();
    static Classes const classes;
    for (auto _ : state) {
        std::size_t separators = 0, punctuation = 0;
        int smiley_sum = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char16_t const c = text[i];
            if (c < 128) {
                separators += classes.separator[c];
                punctuation += classes.punctuation[c];
            }
            smiley_sum += smileys.match(text, i);
        }
        benchmark::DoNotOptimize(separators);
        benchmark::DoNotOptimize(punctuation);
        benchmark::DoNotOptimize(smiley_sum);
    }
}

bench::Comparison const tokenize("tokenize", ours, reference);

} // namespace
