// A realised font: one face at one size with its metrics, and the glyphs it has measured and
// rendered, kept for its whole life. Internal to device/.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace device::gdi {

// One character's advance and its coverage bitmap (0 transparent to 255 opaque), placed with
// its top-left corner at (pen x + left, baseline - top).
struct Glyph {
    std::int32_t advance = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::vector<std::uint8_t> coverage;
};

struct FontMetrics {
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t em = 0;
    std::int32_t average_width = 0;
    std::int32_t max_width = 0;
    // The underline's first row below the cell's top, and its thickness.
    std::int32_t underline_top = 0;
    std::int32_t underline_rows = 1;
    bool underline = false;

    std::int32_t height() const { return ascent + descent; }
    std::int32_t internal_leading() const { return height() - em; }
};

class RealizedFont {
public:
    virtual ~RealizedFont() = default;
    RealizedFont(RealizedFont const&) = delete;
    RealizedFont& operator=(RealizedFont const&) = delete;

    FontMetrics const& metrics() const { return m_metrics; }

    // The character's advance in whole pixels; C0 controls have none.
    std::int32_t advance(char32_t c)
    {
        Entry& e = entry(c);
        if (e.state == State::none)
            fill(c, e, false);
        return e.glyph.advance;
    }

    Glyph const& glyph(char32_t c)
    {
        Entry& e = entry(c);
        if (e.state != State::rendered)
            fill(c, e, true);
        return e.glyph;
    }

protected:
    RealizedFont() = default;
    // Loads the character's advance, and its bitmap when render is set.
    virtual void load(char32_t c, Glyph& glyph, bool render) = 0;

    FontMetrics m_metrics;

private:
    enum class State : std::uint8_t { none, measured, rendered };
    struct Entry {
        Glyph glyph;
        State state = State::none;
    };
    using Page = std::array<Entry, 256>;

    Entry& entry(char32_t c)
    {
        if (c < 0x10000) {
            auto& page = m_pages[c >> 8];
            if (!page)
                page = std::make_unique<Page>();
            return (*page)[c & 0xFF];
        }
        return m_others[c];
    }

    void fill(char32_t c, Entry& e, bool render)
    {
        e.glyph = Glyph {};
        if (c >= 0x20)
            load(c, e.glyph, render);
        e.state = render ? State::rendered : State::measured;
    }

    std::array<std::unique_ptr<Page>, 256> m_pages;
    std::unordered_map<char32_t, Entry> m_others;
};

} // namespace device::gdi
