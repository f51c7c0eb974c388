#include <foundation/xml/xml_file_writer.h>

#include <string>

namespace {

constexpr std::size_t buffer_bytes = 16 * 1024;

bool high_surrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// A code unit outside a surrogate pair that XML 1.0 can hold.
bool xml_unit(char16_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit < 0xD800)
        || (unit >= 0xE000 && unit < 0xFFFE);
}

// The reference the save writes for the unit, or null when it goes as it is.
char const* reference(char16_t unit, XmlFileWriter::Escape escape)
{
    if (escape == XmlFileWriter::Escape::none)
        return nullptr;
    switch (unit) {
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    case u'\r': return "&#xD;";
    default: break;
    }
    if (escape != XmlFileWriter::Escape::attribute)
        return nullptr;
    switch (unit) {
    case u'"': return "&quot;";
    case u'\n': return "&#xA;";
    case u'\t': return "&#x9;";
    default: return nullptr;
    }
}

} // namespace

XmlFileWriter::XmlFileWriter(std::u16string const& path)
    : m_file(path, FileMode::Write)
{
    m_failed = !m_file.is_open();
    m_buffer.reserve(buffer_bytes);
    put(u'\xFEFF');
}

void XmlFileWriter::open_element(std::u16string_view name)
{
    end_start_tag();
    put(u'<');
    escaped(name, Escape::none);
    m_open.emplace_back(name);
    m_in_start_tag = true;
}

void XmlFileWriter::attribute(std::u16string_view name, std::u16string_view value)
{
    if (!m_in_start_tag)
        return;
    put(u' ');
    escaped(name, Escape::none);
    raw("=\"");
    escaped(value, Escape::attribute);
    put(u'"');
}

void XmlFileWriter::attribute(std::u16string_view name, std::int64_t value)
{
    std::string const digits = std::to_string(value);
    attribute(name, std::u16string(digits.begin(), digits.end()));
}

void XmlFileWriter::text(std::u16string_view text)
{
    if (text.empty() || m_open.empty())
        return;
    end_start_tag();
    escaped(text, Escape::text);
}

void XmlFileWriter::close_element()
{
    if (m_open.empty())
        return;
    if (m_in_start_tag) {
        raw("/>");
        m_in_start_tag = false;
    } else {
        raw("</");
        escaped(m_open.back(), Escape::none);
        put(u'>');
    }
    m_open.pop_back();
    if (m_open.empty())
        raw("\r\n");
}

bool XmlFileWriter::finish()
{
    while (!m_open.empty())
        close_element();
    write_buffer();
    return !m_failed;
}

void XmlFileWriter::raw(char const* ascii)
{
    while (*ascii)
        put(static_cast<char16_t>(*ascii++));
}

void XmlFileWriter::escaped(std::u16string_view text, Escape escape)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t const unit = text[i];
        if (high_surrogate(unit) && i + 1 < text.size() && low_surrogate(text[i + 1])) {
            put(unit);
            put(text[++i]);
        } else if (!xml_unit(unit)) {
            m_failed = true;
        } else if (char const* ref = reference(unit, escape)) {
            raw(ref);
        } else {
            put(unit);
        }
    }
}

void XmlFileWriter::end_start_tag()
{
    if (!m_in_start_tag)
        return;
    put(u'>');
    m_in_start_tag = false;
}

void XmlFileWriter::put(char16_t unit)
{
    m_buffer.push_back(static_cast<unsigned char>(unit & 0xFF));
    m_buffer.push_back(static_cast<unsigned char>(unit >> 8));
    if (m_buffer.size() >= buffer_bytes)
        write_buffer();
}

void XmlFileWriter::write_buffer()
{
    int const size = static_cast<int>(m_buffer.size());
    if (!m_failed && size > 0 && m_file.write(m_buffer.data(), size) != size)
        m_failed = true;
    m_buffer.clear();
}
