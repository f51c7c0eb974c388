// GDI text on the device: fonts, metrics, extents and drawing, with the fixed test font where
// layout must be exact and the real Tahoma where metrics must be the face's own.
#include "support/test_device.h"

#include <device/control.h>
#include <device/display.h>
#include <device/gdi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Gdi = test::DeviceTest;

HFONT make_font(char16_t const* face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0, BYTE underline = 0)
{
    LOGFONTW font {};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfQuality = CLEARTYPE_QUALITY;
    std::u16string name(face);
    std::copy(name.begin(), name.begin() + std::min<std::size_t>(name.size(), LF_FACESIZE - 1), font.lfFaceName);
    return CreateFontIndirectW(&font);
}

// A screen context with the font selected; the font is deleted with it.
class Measure {
public:
    explicit Measure(HFONT font)
        : m_font(font)
        , m_dc(GetDC(nullptr))
    {
        m_previous = SelectObject(m_dc, m_font);
    }
    ~Measure()
    {
        SelectObject(m_dc, m_previous);
        ReleaseDC(nullptr, m_dc);
        DeleteObject(m_font);
    }
    HDC dc() const { return m_dc; }
    TEXTMETRICW metrics() const
    {
        TEXTMETRICW m {};
        EXPECT_TRUE(GetTextMetricsW(m_dc, &m));
        return m;
    }
    std::vector<int> extents(std::u16string const& text, SIZE* size = nullptr) const
    {
        std::vector<int> out(text.size(), -1);
        SIZE s {};
        EXPECT_TRUE(GetTextExtentExPointW(m_dc, text.data(), int(text.size()), 0, nullptr, out.data(), &s));
        if (size)
            *size = s;
        return out;
    }

private:
    HFONT m_font;
    HDC m_dc;
    HGDIOBJ m_previous;
};

std::uint16_t pixel(PixelBuffer const& b, int x, int y)
{
    return reinterpret_cast<std::uint16_t const*>(reinterpret_cast<unsigned char const*>(b.pixels) + y * b.pitch)[x];
}

void fill(PixelBuffer& b, std::uint16_t value)
{
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            reinterpret_cast<std::uint16_t*>(reinterpret_cast<unsigned char*>(b.pixels) + y * b.pitch)[x] = value;
}

// The bounding box of the pixels that are not the background: {left, top, right, bottom}, or
// all -1 when none.
RECT inked(PixelBuffer const& b, std::uint16_t background)
{
    RECT r { -1, -1, -1, -1 };
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (pixel(b, x, y) == background)
                continue;
            if (r.left < 0 || x < r.left)
                r.left = x;
            if (r.top < 0)
                r.top = y;
            r.right = std::max<LONG>(r.right, x + 1);
            r.bottom = y + 1;
        }
    }
    return r;
}

TEST_F(Gdi, FixedFontMetricsFollowTheHeight)
{
    for (LONG h : { -10, -17, 16, -1, 3 }) {
        Measure m(make_font(u"DeviceFixed", h));
        LONG cell = h < 0 ? -h : h;
        TEXTMETRICW tm = m.metrics();
        EXPECT_EQ(tm.tmHeight, cell) << h;
        EXPECT_EQ(tm.tmDescent, cell / 4) << h;
        EXPECT_EQ(tm.tmInternalLeading, 0) << h;
        SIZE size {};
        auto e = m.extents(u"abc", &size);
        LONG advance = (cell + 1) / 2;
        EXPECT_EQ(e, (std::vector<int> { int(advance), int(2 * advance), int(3 * advance) })) << h;
        EXPECT_EQ(size.cx, 3 * advance);
        EXPECT_EQ(size.cy, cell);
    }
}

TEST_F(Gdi, PartialExtentsOfPairsAndLoneSurrogates)
{
    Measure m(make_font(u"DeviceFixed", -10)); // advance 5
    struct Case {
        std::u16string text;
        std::vector<int> extents;
    } const cases[] = {
        { u"a\U0001F600b", { 5, 5, 10, 15 } }, // the high unit repeats the extent before it
        { u"\U0001F600", { 0, 5 } },
        { std::u16string(u"a") + char16_t(0xD800), { 5, 10 } }, // a lone high unit is one character
        { std::u16string(1, char16_t(0xDC00)) + u"a", { 5, 10 } },
        { std::u16string(u"\xD800\xD800\xDC00", 3), { 5, 5, 10 } },
        { u"a\tb\nc", { 5, 5, 10, 10, 15 } }, // control characters take no room
    };
    for (auto const& c : cases)
        EXPECT_EQ(m.extents(c.text), c.extents);

    std::u16string text = u"ab\U0001F600cd";
    int fit = -1;
    SIZE size {};
    for (auto [max, expected] : { std::pair { 9, 1 }, { 10, 2 }, { 14, 2 }, { 15, 4 }, { 100, 6 }, { -1, 0 } }) {
        ASSERT_TRUE(GetTextExtentExPointW(m.dc(), text.data(), int(text.size()), max, &fit, nullptr, &size));
        EXPECT_EQ(fit, expected) << "max " << max;
    }
}

TEST_F(Gdi, TahomaHeightsAreTheFacesOwn)
{
    for (LONG em : { 11, 14, 16, 22, 28, 44 }) {
        Measure m(make_font(u"Tahoma", -em));
        TEXTMETRICW tm = m.metrics();
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, em);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmDescent, 0);
        EXPECT_GT(tm.tmInternalLeading, 0) << "Tahoma's cell is taller than its em";
        EXPECT_LT(tm.tmInternalLeading, em / 2 + 1);
    }
    for (LONG cell : { 13, 17, 33 }) {
        Measure m(make_font(u"Tahoma", cell));
        EXPECT_EQ(m.metrics().tmHeight, cell) << "a positive height is the cell";
    }
    Measure regular(make_font(u"Tahoma", -14));
    Measure bold(make_font(u"Tahoma", -14, FW_BOLD));
    SIZE a {}, b {};
    regular.extents(u"Hello world", &a);
    bold.extents(u"Hello world", &b);
    EXPECT_GT(b.cx, a.cx) << "bold is wider";
    EXPECT_GT(a.cx, 40);
}

TEST_F(Gdi, FontsOfOneFileShareItsBytes)
{
    // Every size and weight held at once, each realised.
    std::vector<std::unique_ptr<Measure>> held;
    for (LONG em : { 11, 14, 16, 22 }) {
        for (LONG weight : { FW_NORMAL, FW_BOLD }) {
            held.push_back(std::make_unique<Measure>(make_font(u"Tahoma", -em, weight)));
            EXPECT_GT(held.back()->metrics().tmHeight, 0);
        }
    }
    // The font files in the process's mappings: each once, not once for each font.
    std::ifstream maps("/proc/self/maps");
    std::map<std::string, int> mappings;
    for (std::string line; std::getline(maps, line);) {
        auto const path = line.find('/');
        if (path != std::string::npos && (line.size() > 4 && (line.compare(line.size() - 4, 4, ".ttf") == 0 || line.compare(line.size() - 4, 4, ".otf") == 0)))
            ++mappings[line.substr(path)];
    }
    EXPECT_FALSE(mappings.empty());
    for (auto const& [file, count] : mappings)
        EXPECT_EQ(count, 1) << file;
}

TEST_F(Gdi, ExtentsAreWholeAdvancesWithoutKerning)
{
    Measure m(make_font(u"Tahoma", -14));
    auto pair = m.extents(u"AVAV");
    auto a = m.extents(u"A");
    auto v = m.extents(u"V");
    EXPECT_EQ(pair, (std::vector<int> { a[0], a[0] + v[0], 2 * a[0] + v[0], 2 * a[0] + 2 * v[0] }));
}

TEST_F(Gdi, CharactersTheFaceLacksComeFromAnotherFace)
{
    Measure m(make_font(u"Tahoma", -14));
    // Cyrillic is Tahoma's own; Greek and the emoji come from DejaVu; the private-use character
    // has no face and takes the missing-glyph box.
    for (std::u16string text : { std::u16string(u"Привет"), std::u16string(u"αβγ"), std::u16string(u"\U0001F600"),
             std::u16string(u"\U0010FFFD"), std::u16string(u"中文") }) {
        SIZE size {};
        auto e = m.extents(text, &size);
        EXPECT_GT(size.cx, 0);
        for (std::size_t i = 0; i + 1 < e.size(); ++i)
            EXPECT_LE(e[i], e[i + 1]);
    }
}

TEST_F(Gdi, DrawTextPlacesTheLineInTheBox)
{
    auto buffer = create_gdi_pixel_buffer(40, 20);
    ASSERT_TRUE(buffer);
    HDC dc = buffer->dc();
    HFONT font = make_font(u"DeviceFixed", -6); // advance 3, cell 6
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE) << "a new context draws opaque";
    struct Case {
        UINT format;
        RECT box;
        RECT ink;
        int result;
    } const cases[] = {
        { DT_LEFT | DT_TOP, { 2, 1, 33, 16 }, { 2, 1, 11, 7 }, 6 },
        { DT_CENTER | DT_TOP, { 2, 1, 33, 16 }, { 13, 1, 22, 7 }, 6 }, // (31 - 9) / 2 = 11
        { DT_CENTER | DT_VCENTER, { 2, 1, 34, 16 }, { 13, 5, 22, 11 }, 10 }, // (32 - 9) / 2 = 11.5 -> 11
        { DT_RIGHT | DT_BOTTOM, { 2, 1, 33, 16 }, { 24, 10, 33, 16 }, 15 },
        { DT_RIGHT | DT_TOP, { 0, 0, 7, 16 }, { 0, 0, 7, 6 }, 6 }, // wider than the box: clipped to it
        { DT_CENTER | DT_TOP, { 0, 0, 8, 16 }, { 0, 0, 8, 6 }, 6 },
    };
    for (auto c : cases) {
        fill(*buffer, 0xFFFF);
        RECT box = c.box;
        EXPECT_EQ(DrawTextW(dc, u"abc", 3, &box, DT_SINGLELINE | DT_NOPREFIX | c.format), c.result) << c.format;
        RECT ink = inked(*buffer, 0xFFFF);
        EXPECT_EQ(ink.left, c.ink.left) << c.format;
        EXPECT_EQ(ink.top, c.ink.top) << c.format;
        EXPECT_EQ(ink.right, c.ink.right) << c.format;
        EXPECT_EQ(ink.bottom, c.ink.bottom) << c.format;
    }
    SelectObject(dc, previous);
    DeleteObject(font);
}

TEST_F(Gdi, EllipsisCutsAfterTheLastCharacterThatFits)
{
    auto buffer = create_gdi_pixel_buffer(40, 10);
    HDC dc = buffer->dc();
    HFONT font = make_font(u"DeviceFixed", -6); // advance 3
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    UINT const format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS;
    struct Case {
        std::u16string text;
        LONG width;
        LONG ink_right;
    } const cases[] = {
        { u"abcdefgh", 24, 24 }, // fits: unchanged
        { u"abcdefgh", 23, 21 }, // six characters and the ellipsis
        { u"ab cd ef", 16, 15 }, // cut inside a word, not at its start
        { u"a\U0001F600bc", 8, 6 }, // a pair is kept or cut whole
        { u"abcdef", 2, 2 }, // not even the ellipsis fits: it is drawn clipped
    };
    for (auto const& c : cases) {
        fill(*buffer, 0xFFFF);
        RECT box { 0, 0, c.width, 10 };
        DrawTextW(dc, c.text.data(), int(c.text.size()), &box, format);
        EXPECT_EQ(inked(*buffer, 0xFFFF).right, c.ink_right) << c.width;
    }
    fill(*buffer, 0xFFFF);
    RECT box { 0, 0, 23, 10 };
    DrawTextW(dc, u"abcdefgh", 8, &box, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(inked(*buffer, 0xFFFF).right, 23) << "without ellipsis the text is clipped";
    DeleteObject(font);
}

TEST_F(Gdi, OpaqueModeFillsTheLineAndTransparentKeepsTheBackground)
{
    auto buffer = create_gdi_pixel_buffer(20, 10);
    HDC dc = buffer->dc();
    HFONT font = make_font(u"DeviceFixed", -6);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 0, 0));
    fill(*buffer, 0x0000);
    RECT box { 0, 0, 20, 10 };
    DrawTextW(dc, u"a b", 3, &box, DT_SINGLELINE);
    EXPECT_EQ(pixel(*buffer, 1, 1), 0xF800);
    EXPECT_EQ(pixel(*buffer, 4, 1), 0xFFFF) << "the blank's cell is filled with the background";
    EXPECT_EQ(pixel(*buffer, 10, 1), 0x0000);
    SetBkMode(dc, TRANSPARENT);
    fill(*buffer, 0x0000);
    DrawTextW(dc, u"a b", 3, &box, DT_SINGLELINE);
    EXPECT_EQ(pixel(*buffer, 4, 1), 0x0000);
    EXPECT_EQ(pixel(*buffer, 7, 5), 0xF800);
    DeleteObject(font);
}

TEST_F(Gdi, TahomaIsDrawnAntiAliased)
{
    auto buffer = create_gdi_pixel_buffer(120, 20);
    HDC dc = buffer->dc();
    HFONT font = make_font(u"Tahoma", -14);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    fill(*buffer, 0xFFFF);
    RECT box { 0, 0, 120, 20 };
    DrawTextW(dc, u"Grey edges", -1, &box, DT_SINGLELINE);
    std::set<std::uint16_t> values;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            values.insert(pixel(*buffer, x, y));
    EXPECT_TRUE(values.count(0x0000));
    EXPECT_GT(values.size(), 6u) << "edges are blended";
    DeleteObject(font);
}

TEST_F(Gdi, BoldIsDrawnHeavier)
{
    auto buffer = create_gdi_pixel_buffer(40, 40);
    HDC dc = buffer->dc();
    SetBkMode(dc, TRANSPARENT);
    long ink[2] {};
    for (int bold = 0; bold < 2; ++bold) {
        HFONT font = make_font(u"Tahoma", -28, bold ? FW_BOLD : FW_NORMAL);
        HGDIOBJ previous = SelectObject(dc, font);
        fill(*buffer, 0xFFFF);
        RECT box { 0, 0, 40, 40 };
        DrawTextW(dc, u"l", 1, &box, DT_SINGLELINE);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ink[bold] += 31 - (pixel(*buffer, x, y) & 0x1F);
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    EXPECT_GT(ink[1], ink[0] * 5 / 4) << "the stem of a bold l is thicker";
}

TEST_F(Gdi, UnderlineDrawsUnderTheWholeLine)
{
    auto buffer = create_gdi_pixel_buffer(20, 10);
    HDC dc = buffer->dc();
    HFONT font = make_font(u"DeviceFixed", -8, FW_NORMAL, 0, 1); // cell 8, ascent 6, advance 4
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    fill(*buffer, 0xFFFF);
    RECT box { 0, 0, 20, 10 };
    DrawTextW(dc, u"a b", 3, &box, DT_SINGLELINE);
    EXPECT_EQ(pixel(*buffer, 5, 6), 0x0000) << "under the blank too";
    EXPECT_EQ(pixel(*buffer, 5, 5), 0xFFFF);
    EXPECT_EQ(pixel(*buffer, 12, 6), 0xFFFF);
    DeleteObject(font);
}

TEST_F(Gdi, BadInputIsRefused)
{
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    for (LONG h : { LONG(-2049), LONG(2049), LONG(INT32_MIN), LONG(INT32_MAX) }) {
        LOGFONTW font {};
        font.lfHeight = h;
        EXPECT_EQ(CreateFontIndirectW(&font), nullptr) << h;
    }
    LOGFONTW unterminated {};
    unterminated.lfHeight = -12;
    std::fill(std::begin(unterminated.lfFaceName), std::end(unterminated.lfFaceName), u'x');
    HFONT font = CreateFontIndirectW(&unterminated);
    EXPECT_NE(font, nullptr) << "a face that exists nowhere gets a face that does";

    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    SIZE size {};
    HDC forged = reinterpret_cast<HDC>(std::uintptr_t(0x12345678));
    EXPECT_FALSE(GetTextExtentExPointW(forged, u"a", 1, 0, nullptr, nullptr, &size));
    EXPECT_FALSE(GetTextExtentExPointW(dc, u"a", -1, 0, nullptr, nullptr, &size));
    EXPECT_FALSE(GetTextExtentExPointW(dc, nullptr, 1, 0, nullptr, nullptr, &size));
    EXPECT_TRUE(GetTextExtentExPointW(dc, nullptr, 0, 0, nullptr, nullptr, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(forged)), nullptr);
    EXPECT_EQ(SelectObject(forged, font), nullptr);
    EXPECT_EQ(SetTextColor(forged, 0), CLR_INVALID);
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    RECT box { 0, 0, 10, 10 };
    EXPECT_EQ(DrawTextW(dc, u"a", -2, &box, DT_SINGLELINE), 0);
    EXPECT_EQ(DrawTextW(dc, u"a", 1, nullptr, DT_SINGLELINE), 0);
    EXPECT_GT(DrawTextW(dc, u"a", 1, &box, DT_SINGLELINE), 0) << "the screen lays out without pixels";
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "released once";
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
}

TEST_F(Gdi, AContextKeepsAFontDeletedUnderIt)
{
    HDC dc = GetDC(nullptr);
    HFONT font = make_font(u"DeviceFixed", -10);
    HGDIOBJ stock = SelectObject(dc, font);
    ASSERT_NE(stock, nullptr) << "a new context has the stock font";
    EXPECT_TRUE(DeleteObject(font));
    TEXTMETRICW tm {};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 10);
    EXPECT_EQ(SelectObject(dc, stock), font) << "the replaced handle comes back, deleted or not";
    EXPECT_EQ(SelectObject(dc, font), nullptr) << "a deleted font cannot be selected";
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_GT(tm.tmHeight, 10) << "the stock font is Tahoma at an em of 12";
    EXPECT_TRUE(DeleteObject(stock)) << "deleting a stock object is ignored";
    EXPECT_NE(SelectObject(dc, stock), nullptr);
    ReleaseDC(nullptr, dc);
}

TEST_F(Gdi, ScreenFiguresComeFromTheConfiguration)
{
    device::set_config("screen_width", "240");
    device::set_config("screen_height", "320");
    device::set_config("dpi", "131");
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 240);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 320);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 131);
    EXPECT_EQ(GetDeviceCaps(dc, 12), 0);
    // A size out of range is refused when the configuration is read: the default screen, the one
    // the display has too.
    device::set_config("screen_width", "9000");
    device::set_config("screen_height", "0");
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 480);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 640);
    ReleaseDC(nullptr, dc);
    for (auto [text, expected] : { std::pair { "0", 0 }, { "3", 3 }, { "1", 1 }, { "4", 0 }, { "-1", 0 }, { "x", 0 } }) {
        device::set_config("orientation", text);
        EXPECT_EQ(GetShellOrientation(), expected) << text;
    }
}

TEST_F(Gdi, GdiBuffersFailLikePlainOnes)
{
    int live = device::live_pixel_buffers();
    device::fail("create_gdi_pixel_buffer", 1);
    EXPECT_EQ(create_gdi_pixel_buffer(10, 10), nullptr);
    EXPECT_EQ(create_gdi_pixel_buffer(-1, 10), nullptr);
    EXPECT_EQ(create_gdi_pixel_buffer(max_pixel_buffer_side + 1, 1), nullptr);
    {
        auto buffer = create_gdi_pixel_buffer(3, 2);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->pitch, 6);
        EXPECT_EQ(pixel(*buffer, 2, 1), 0);
        EXPECT_EQ(device::live_pixel_buffers(), live + 1);
        TEXTMETRICW tm {};
        EXPECT_TRUE(GetTextMetricsW(buffer->dc(), &tm));
    }
    EXPECT_EQ(device::live_pixel_buffers(), live);
}

} // namespace
