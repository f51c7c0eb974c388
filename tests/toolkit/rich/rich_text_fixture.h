// Rich text tests: fonts of the DeviceFixed test face (size 10: 14 pixels high, every character 7
// wide; 12: 16 and 8; 9: 12 and 6; 8: 11 and 6), and where the pieces of a laid out rich text went.
#pragma once

#include <toolkit/elements/text_element.h>
#include <toolkit/graphics/font.h>
#include <toolkit/rich/rich_text_element.h>

#include <ostream>
#include <string>
#include <vector>

namespace rich_test {

// The styles only make distinct cache entries: the test face draws them all alike (but underline).
inline Font fixed_font(int size, bool bold = false, bool italic = false, bool underline = false)
{
    FontDesc description(u"DeviceFixed", size, 1);
    description.bold = bold;
    description.italic = italic;
    description.underline = underline;
    return get_font(description);
}

struct Placed {
    std::string text; // the piece's text, or "#" for a node
    int x, y, w, h;

    bool operator==(Placed const& o) const { return text == o.text && x == o.x && y == o.y && w == o.w && h == o.h; }
};

inline std::ostream& operator<<(std::ostream& out, Placed const& p)
{
    return out << "\"" << p.text << "\"@" << p.x << "," << p.y << " " << p.w << "x" << p.h;
}

inline std::string narrow(std::u16string const& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

// Every child in order, with its place.
inline std::vector<Placed> placed(RichTextElement const& rich)
{
    std::vector<Placed> out;
    for (std::size_t i = 0; i < rich.child_count(); ++i) {
        Element const& c = *rich.child(i);
        auto const* text = dynamic_cast<TextElement const*>(&c);
        out.push_back({ text ? narrow(text->text()) : "#", c.x(), c.y(), c.width(), c.height() });
    }
    return out;
}

// The rows as [first, end) pairs.
inline std::vector<std::pair<std::size_t, std::size_t>> row_ranges(RichTextElement const& rich)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (RichTextRow const& row : rich.rows())
        out.emplace_back(row.first, row.end);
    return out;
}

inline void place(Element& element, int x, int y, int w, int h)
{
    element.place_x(x, w);
    element.place_y(y, h);
}

} // namespace rich_test
