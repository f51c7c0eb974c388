// Rich text from a plain message text: the tokenizer's spans become text runs, links and smileys.
#include <toolkit/rich/rich_text_element.h>

#include <toolkit/controls/image_element.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/rich/smiley_set.h>

namespace {

// Each frame of a smiley strip shows this long, the last one longer.
constexpr double smiley_frame_delay = 0.2;
constexpr double smiley_last_frame_delay = 1.0;

} // namespace

void RichTextElement::append_rich_text(std::u16string const& text, SmileySet& smileys, Font const& font,
    Font const& link_font, Colour colour, Colour link_colour, LinkListener* link_listener)
{
    for (TextSpan const& span : tokenize(text, smileys)) {
        std::u16string const piece = text.substr(std::size_t(span.start), std::size_t(span.length));
        switch (span.kind) {
        case span_plain:
            append_text(piece, font, font, colour, nullptr);
            break;
        case span_link:
            append_text(piece, font, link_font, link_colour, link_listener);
            break;
        default:
            append_smiley(smileys, span.smiley);
        }
    }
}

// The picture is a horizontal strip of square frames of its height; each frame an image of its
// region of the picture and of the mask, centred in the row.
void RichTextElement::append_smiley(SmileySet& smileys, int index)
{
    Smiley& smiley = smileys.smiley(index);
    Picture const picture = smiley.load_picture(false);
    std::int32_t const h = picture.size().y;
    // Nothing loaded: neither the picture nor the code's text is shown.
    if (h <= 0)
        return;
    Picture const mask = smiley.load_picture(true);
    std::int32_t const frames = picture.size().x / h;
    auto movie = std::make_unique<MultiNodeElement>();
    for (std::int32_t k = 0; k < frames; ++k) {
        Point const from = picture.source_origin() + Point(k * h, 0);
        Point const to = from + Point(h, h);
        auto frame = std::make_unique<ImageElement>();
        frame->set_mask(Picture(picture, from, from, to, to, false, 0), Picture(mask, from, from, to, to, false, 0));
        frame->set_design_size(Point(h, h));
        frame->set_anchors(layout_center, layout_center);
        movie->add_frame(std::move(frame), k + 1 == frames ? smiley_last_frame_delay : smiley_frame_delay);
    }
    // add_frame leaves every frame showing: only the first may.
    movie->show_current_frame();
    movie->set_movie(true);
    append_node(std::move(movie));
}
