// One piece of a message text as the rich text tokenizer cuts it.
#pragma once

#include <cstdint>

// The kinds of span.
constexpr std::int32_t span_plain = 0;
constexpr std::int32_t span_link = 1;
constexpr std::int32_t span_smiley = 2;

struct TextSpan {
    std::int32_t start = 0;
    std::int32_t length = 0;
    // span_plain, span_link (a link word or a phone number) or span_smiley.
    std::int32_t kind = span_plain;
    // The smiley's index in the smiley set for a smiley, else -1.
    std::int32_t smiley = -1;

    bool operator==(TextSpan const& other) const
    {
        return start == other.start && length == other.length && kind == other.kind && smiley == other.smiley;
    }
};
