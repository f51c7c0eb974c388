#include <toolkit/rich/link_words.h>

std::u16string_view const domain_endings[43] = {
    u".com", u".net", u".org", u".edu", u".gov", u".biz", u".cn", u".de", u".fr", u".gb", u".it",
    u".jp", u".ru", u".uk", u".us", u".ae", u".at", u".au", u".be", u".br", u".ca", u".cc",
    u".ch", u".cz", u".es", u".eu", u".fl", u".gr", u".hk", u".il", u".in", u".kr", u".nl",
    u".no", u".pl", u".pt", u".sa", u".se", u".tr", u".tw", u".ua", u".info", u".mobi",
};

bool is_link_word(std::u16string_view text, std::size_t start, std::size_t length)
{
    if (start > text.size() || length > text.size() - start || length < 3)
        return false;
    std::u16string_view const word = text.substr(start, length);
    if (length >= 7 && word.substr(0, 7) == u"http://")
        return true;
    if (length >= 4 && word.substr(0, 4) == u"www.")
        return true;
    // Every ending is a full stop and letters, so only the word's part from its last full stop
    // can equal one.
    std::size_t const dot = word.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return false;
    std::u16string_view const tail = word.substr(dot);
    for (std::u16string_view ending : domain_endings) {
        if (ending == tail)
            return true;
    }
    return false;
}
