// Rows, the fit search and placement of the rich text. The pieces of the text runs are rebuilt by
// every layout: the child list is taken out, the runs' old pieces destroyed and new ones made in
// flow order, and the list put back without marking anything stale up the chain.
#include <toolkit/rich/rich_text_element.h>

#include <toolkit/elements/line_breaking.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/link_text_piece.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

std::int32_t clamp32(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The right edge of unit k of a run (0 before the first); missing edges count as the last one.
std::int32_t edge_after(std::vector<std::int32_t> const& edges, std::int64_t k)
{
    if (k < 0 || edges.empty())
        return 0;
    return edges[std::size_t(std::min<std::int64_t>(k, std::int64_t(edges.size()) - 1))];
}

// The children of the old list by address, for a list whose order no longer follows the flow.
class OldChildren {
public:
    explicit OldChildren(std::vector<std::unique_ptr<Element>>& children)
        : m_children(children)
    {
    }

    // The child at the next position when it is the one expected, else found anywhere.
    std::unique_ptr<Element>* take(Element const* expected)
    {
        if (m_next < m_children.size() && m_children[m_next].get() == expected)
            return &m_children[m_next++];
        if (m_index.empty()) {
            for (std::size_t i = 0; i < m_children.size(); ++i)
                m_index.emplace(m_children[i].get(), i);
        }
        auto it = m_index.find(expected);
        if (it == m_index.end() || !m_children[it->second])
            return nullptr;
        return &m_children[it->second];
    }

private:
    std::vector<std::unique_ptr<Element>>& m_children;
    std::size_t m_next { 0 };
    std::unordered_map<Element const*, std::size_t> m_index;
};

} // namespace

void RichTextElement::layout_x() { layout_rows(0); }

void RichTextElement::layout_y() { arrange_rows(); }

void RichTextElement::measure_fragment(RichTextFragment& fragment)
{
    if ((fragment.measured_width != 0 || fragment.measured_height != 0) && !fragment.char_right_edges.empty())
        return;
    if (fragment.text.empty()) {
        fragment.measured_width = 0;
        fragment.measured_height = fragment.fitted_font().height();
        return;
    }
    Size const extent = fragment.fitted_font().measure(fragment.text, &fragment.char_right_edges);
    fragment.measured_width = extent.x;
    fragment.measured_height = extent.y;
}

void RichTextElement::layout_rows(std::int32_t step)
{
    m_rows.clear();
    TakenChildren taken = take_children_quietly();
    OldChildren old(taken.children);
    std::vector<std::unique_ptr<Element>> children;
    children.reserve(taken.children.size());
    for (auto const& owned : m_fragments) {
        RichTextFragment& fragment = *owned;
        if (fragment.kind != fragment_text) {
            std::unique_ptr<Element>* node = old.take(fragment.pieces.front());
            if (!node)
                continue;
            Element& e = **node;
            children.push_back(std::move(*node));
            std::size_t const item = children.size() - 1;
            std::int32_t w = 0;
            if (e.visible()) {
                w = clamp32(std::int64_t(e.border_min().x) + e.border_max().x + e.cached_measure_x().preferred);
                if (m_wrap && !m_rows.empty() && std::int64_t(m_rows.back().width) + w > width())
                    m_rows.push_back({ item, item, 0, 0 });
            }
            // An invisible node joins the current row (it takes no place), so the rows hold every child.
            if (m_rows.empty())
                m_rows.push_back({ item, item, 0, 0 });
            m_rows.back().end = item + 1;
            m_rows.back().width = clamp32(std::int64_t(m_rows.back().width) + w);
            continue;
        }
        if (step != m_fit_step) {
            fragment.fonts[2] = step == 0 ? fragment.fonts[0] : shrink_font(fragment.fonts[0], step);
            fragment.fonts[3] = step == 0 ? fragment.fonts[1] : shrink_font(fragment.fonts[1], step);
            fragment.forget_measure();
        }
        measure_fragment(fragment);
        // The old pieces are destroyed last first.
        for (std::size_t k = fragment.pieces.size(); k-- > 0;) {
            if (std::unique_ptr<Element>* piece = old.take(fragment.pieces[k]))
                piece->reset();
        }
        fragment.pieces.clear();
        std::vector<TextLine> lines;
        if (m_wrap) {
            std::int32_t const reserve = m_rows.empty() ? 0 : m_rows.back().width;
            lines = break_lines(fragment.text, width(), fragment.char_right_edges, reserve);
        } else {
            lines.push_back({ 0, std::int32_t(fragment.text.size()) });
        }
        for (std::size_t j = 0; j < lines.size(); ++j) {
            if (m_rows.empty() || j > 0)
                m_rows.push_back({ children.size(), children.size(), 0, 0 });
            add_line_pieces(fragment, lines[j].start, lines[j].length, children);
        }
    }
    // Children the flow does not know (none unless added behind its back) stay after it.
    for (auto& child : taken.children) {
        if (child)
            children.push_back(std::move(child));
    }
    taken.children = std::move(children);
    put_children_quietly(std::move(taken));
    m_fit_step = step;
}

void RichTextElement::add_line_pieces(RichTextFragment& fragment, std::int32_t line_start, std::int32_t line_length,
    std::vector<std::unique_ptr<Element>>& children)
{
    if (m_halign != align_justify) {
        add_piece(fragment, line_start, line_length, children);
        return;
    }
    for (TextLine const& word : split_words(fragment.text, TextLine { line_start, line_length }))
        add_piece(fragment, word.start, word.length, children);
}

std::vector<TextLine> RichTextElement::split_words(std::u16string_view text, TextLine line)
{
    std::vector<TextLine> words;
    std::int32_t from = line.start;
    std::int32_t const end = line.start + line.length;
    for (std::int32_t i = line.start; i < end; ++i) {
        char16_t const c = text[std::size_t(i)];
        if (c < 0x21 || c == u'\u200B') {
            words.push_back({ from, i + 1 - from });
            from = i + 1;
        }
    }
    words.push_back({ from, end - from });
    return words;
}

void RichTextElement::add_piece(RichTextFragment& fragment, std::int32_t start, std::int32_t length,
    std::vector<std::unique_ptr<Element>>& children)
{
    std::unique_ptr<TextElement> piece;
    if (fragment.link_listener)
        piece = std::make_unique<LinkTextPiece>(fragment, fragment.fitted_font(), fragment.fitted_pressed_font());
    else
        piece = std::make_unique<TextElement>();
    // Everything set before the piece is linked, so nothing reaches up the chain.
    piece->set_font(fragment.fitted_font());
    piece->set_text(fragment.text.substr(std::size_t(start), std::size_t(length)));
    piece->set_color(fragment.color);
    std::vector<std::int32_t> const& edges = fragment.char_right_edges;
    std::int32_t const w = length == 0
        ? 0
        : clamp32(std::int64_t(edge_after(edges, std::int64_t(start) + length - 1)) - edge_after(edges, std::int64_t(start) - 1));
    piece->set_design_size(Point(w, fragment.measured_height));
    piece->set_measured_extent(Size(w, fragment.measured_height));
    fragment.pieces.push_back(piece.get());
    children.push_back(std::move(piece));
    RichTextRow& row = m_rows.back();
    row.end = children.size();
    row.width = clamp32(std::int64_t(row.width) + w);
}

Size RichTextElement::measure_rows()
{
    std::int64_t content_height = 0;
    std::int32_t content_width = 0;
    for (RichTextRow& row : m_rows) {
        std::int32_t height = 0;
        for (std::size_t i = row.first; i < row.end && i < child_count(); ++i) {
            Element& c = *child(i);
            if (c.visible())
                height = std::max(height, clamp32(std::int64_t(c.border_min().y) + c.border_max().y + c.cached_measure_y().preferred));
        }
        row.height = height;
        content_height += height;
        content_width = std::max(content_width, row.width);
    }
    return Size(content_width, clamp32(content_height));
}

void RichTextElement::arrange_rows()
{
    Size content = measure_rows();
    if (m_fit_height != -1)
        content = fit_fonts(content);
    Watch const self = watch();
    std::uint64_t const version = child_list_version();
    place_rows_x();
    if (self.alive() && child_list_version() == version)
        place_rows_y(content.y);
}

Size RichTextElement::fit_fonts(Size content)
{
    std::int64_t const fit = std::max<std::int32_t>(m_fit_height, 0);
    std::int64_t const base = m_font.description().size;
    std::int64_t size = base;
    double step = double(base - fit);
    while (step != 0.0) {
        if (content.y > height() || content.x > width()) {
            if (size <= fit)
                break;
            size = std::int64_t(std::trunc(double(size) - step));
        } else {
            if (size >= base || step < 1.0)
                break;
            size = std::int64_t(std::trunc(double(size) + step));
        }
        layout_rows(clamp32(base - size));
        step *= 0.5;
        content = measure_rows();
    }
    return content;
}

// A child's resize listener may rebuild the tree under the placement: it stops then, as the
// element tree's own layout does.
void RichTextElement::place_rows_x()
{
    Watch const self = watch();
    std::uint64_t const version = child_list_version();
    std::int64_t const W = width();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        RichTextRow const& row = m_rows[r];
        std::int64_t const spare = W - row.width;
        std::size_t const count = row.end - row.first;
        std::int64_t running = 0;
        for (std::size_t i = row.first; i < row.end && i < child_count(); ++i) {
            Element& c = *child(i);
            if (!c.visible())
                continue;
            std::int32_t const w = c.cached_measure_x().preferred;
            std::int64_t offset = 0;
            if (m_halign == align_right)
                offset = spare;
            else if (m_halign == align_center)
                offset = spare / 2;
            else if (m_halign == align_justify && r + 1 < m_rows.size() && count > 1)
                offset = spare * std::int64_t(i - row.first) / std::int64_t(count - 1);
            std::int64_t const advance = std::int64_t(c.border_min().x) + w + c.border_max().x;
            c.place_x(clamp32(std::int64_t(x()) + c.border_min().x + offset + running), w);
            if (!self.alive() || child_list_version() != version)
                return;
            running += advance;
        }
    }
}

void RichTextElement::place_rows_y(std::int32_t content_height)
{
    Watch const self = watch();
    std::uint64_t const version = child_list_version();
    std::int64_t const H = height();
    std::int64_t top = 0;
    if (m_valign == align_vcenter)
        top = std::max<std::int64_t>(0, (H - content_height) / 2);
    else if (m_valign == align_bottom)
        top = std::max<std::int64_t>(0, H - content_height);
    std::int64_t running = top;
    for (RichTextRow const& row : m_rows) {
        for (std::size_t i = row.first; i < row.end && i < child_count(); ++i) {
            Element& c = *child(i);
            // Rows below the element are not placed again once their children lie below it too.
            if (!c.visible() || (running > H && std::int64_t(c.y()) - y() > H))
                continue;
            std::int64_t const available = std::int64_t(row.height) - c.border_min().y - c.border_max().y;
            std::int64_t h = c.cached_measure_y().preferred;
            std::int64_t dy = 0;
            switch (c.anchor_y()) {
            case layout_center:
                dy = (available - h) / 2;
                break;
            case layout_max_side:
                dy = available - h;
                break;
            case layout_both_side:
                h = available;
                break;
            default:
                break;
            }
            c.place_y(clamp32(std::int64_t(y()) + c.border_min().y + dy + running), clamp32(h));
            if (!self.alive() || child_list_version() != version)
                return;
        }
        running += row.height;
    }
}

void RichTextElement::measure_x(Measure& measure)
{
    measure.preferred = std::max(measure.preferred, design_size().x);
    measure.minimum = std::max(measure.minimum, design_size().x);
    if (!m_grow)
        return;
    std::int64_t flow = 0;
    for (auto const& owned : m_fragments) {
        RichTextFragment& fragment = *owned;
        if (fragment.kind == fragment_text) {
            if (fragment.text.empty())
                continue;
            // The pieces' measure is of the fitted font: the fragment's own is measured afresh.
            if (m_fit_step != 0) {
                flow += fragment.font().measure(fragment.text).x;
                continue;
            }
            if (fragment.measured_width == 0)
                measure_fragment(fragment);
            flow += fragment.measured_width;
            continue;
        }
        Element& node = *fragment.pieces.front();
        if (node.visible())
            flow += std::int64_t(node.border_min().x) + node.border_max().x + node.cached_measure_x().preferred;
    }
    measure.preferred = std::max(measure.preferred, clamp32(flow));
}

void RichTextElement::measure_y(Measure& measure)
{
    measure.preferred = std::max(measure.preferred, design_size().y);
    measure.minimum = std::max(measure.minimum, design_size().y);
    Size const content = measure_rows();
    if (m_grow)
        measure.preferred = std::max(measure.preferred, content.y);
}
