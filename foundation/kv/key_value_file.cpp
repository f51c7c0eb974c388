#include <foundation/kv/key_value_file.h>
#include <foundation/stream/file_stream.h>
#include <foundation/stream/text_reader.h>
#include <foundation/text/number.h>

#include <climits>

namespace {

bool is_line_end(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

bool is_blank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

void parse_key_values(std::u16string const& text, KeyValueFile::Table& table)
{
    char16_t const* p = text.data();
    char16_t const* const end = p + text.size();
    while (true) {
        p = skip_spaces(p, end);
        if (p == end)
            return;
        char16_t const* const key_start = p;
        while (p != end && !is_space(*p) && *p != u'=')
            ++p;
        char16_t const* const key_end = p;
        if (p != end) {
            if (*p == u'=') {
                ++p;
            } else {
                while (p != end && is_blank(*p))
                    ++p;
            }
        }
        char16_t const* const value_start = p;
        while (p != end && !is_line_end(*p))
            ++p;
        if (key_end != key_start)
            table[std::u16string(key_start, key_end)].assign(value_start, p);
    }
}

KeyValueFile::KeyValueFile(std::u16string const& file_name)
    : m_file_name(file_name)
{
    parse_file(file_name);
}

bool KeyValueFile::parse_file(std::u16string const& file_name)
{
    FileStream file(file_name, FileMode::Read);
    if (!file.is_open())
        return false;
    bool complete = false;
    std::u16string const text = read_text_wide(file, INT_MAX, &complete);
    if (!complete)
        return false;
    parse_key_values(text, m_table);
    return true;
}

bool KeyValueFile::reload(std::u16string const& file_name)
{
    KeyValueFile fresh;
    if (!fresh.parse_file(file_name))
        return false;
    m_table = std::move(fresh.m_table);
    m_file_name = file_name;
    return true;
}

std::u16string KeyValueFile::translate(std::u16string const& key) const
{
    auto found = m_table.find(key);
    return found != m_table.end() ? found->second : key;
}

std::u16string KeyValueFile::translate_or(std::u16string const& key, std::u16string const& fallback) const
{
    auto found = m_table.find(key);
    return found != m_table.end() ? found->second : fallback;
}
