/*
 * Tests picker entries against the typed filter on lower-cased copies, and supplies the name and
 * letter they are sorted under.
 */
#include <chat/screens/contact_filter.h>

#include <foundation/text/string_utils.h>

std::size_t find_at_word_start(std::u16string const& lower_name, std::u16string const& lower_filter)
{
    // A rejected hit resumes one unit further: "an" in "joan ann" is found at 2, refused because
    // "o" precedes it, then accepted at 5.
    for (std::size_t at = lower_name.find(lower_filter); at != std::u16string::npos;
         at = lower_name.find(lower_filter, at + 1)) {
        if (at == 0 || lower_name[at - 1] == u' ')
            return at;
    }
    return std::u16string::npos;
}

bool contact_matches(ContactPhone const& entry, std::u16string const& lower_filter)
{
    if (lower_filter.empty())
        return true;
    if (find_at_word_start(to_lower(entry.name), lower_filter) != std::u16string::npos)
        return true;
    return to_lower(entry.number).find(lower_filter) != std::u16string::npos;
}

std::u16string const& shown_name(ContactPhone const& entry)
{
    return entry.name.empty() ? entry.number : entry.name;
}

std::u16string first_letter(std::u16string const& text)
{
    if (text.empty())
        return {};
    // Only a high surrogate followed by a low one counts as two units; a lone surrogate is taken
    // by itself.
    bool const pair = text.size() >= 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF;
    return to_upper(text.substr(0, pair ? 2 : 1));
}
