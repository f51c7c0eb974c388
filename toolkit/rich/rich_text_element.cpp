// The rich text's fragments: skin children, appended nodes and text runs, and the skin keys.
#include <toolkit/rich/rich_text_element.h>

#include <toolkit/elements/alignment.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/rich/rich_text_keys.h>
#include <toolkit/skin/properties.h>

#include <algorithm>
#include <unordered_set>

void RichTextFragment::forget_measure()
{
    measured_width = 0;
    measured_height = 0;
    char_right_edges.clear();
    char_right_edges.shrink_to_fit();
}

RichTextElement::RichTextElement()
    : m_font(default_font())
    , m_halign(align_center)
    , m_valign(align_vcenter)
{
}

RichTextElement::~RichTextElement() = default;

std::unique_ptr<Element> RichTextElement::create() { return std::make_unique<RichTextElement>(); }

void RichTextElement::insert_child(std::unique_ptr<Element> child, std::size_t index, PropertiesImpl const* properties,
    SkinNodeRecord const* node, std::u16string_view type)
{
    insert_node_at(std::move(child), index, properties, node, type);
}

void RichTextElement::insert_node_at(std::unique_ptr<Element> node, std::size_t index, PropertiesImpl const* properties,
    SkinNodeRecord const* node_record, std::u16string_view type)
{
    auto fragment = std::make_unique<RichTextFragment>();
    fragment->kind = fragment_skin_child;
    fragment->pieces.push_back(node.get());
    m_fragments.push_back(std::move(fragment));
    // The flow follows the fragments, so the child goes last whatever the index.
    (void)index;
    Element::insert_child(std::move(node), child_count(), properties, node_record, type);
}

void RichTextElement::append_node(std::unique_ptr<Element> node)
{
    auto fragment = std::make_unique<RichTextFragment>();
    fragment->kind = fragment_node;
    fragment->pieces.push_back(node.get());
    m_fragments.push_back(std::move(fragment));
    Element::insert_child(std::move(node), child_count(), nullptr, nullptr, u"");
    mark_measures_stale();
}

void RichTextElement::append_text(std::u16string const& text, Font const& font, Font const& pressed_font, Colour colour,
    LinkListener* link_listener)
{
    auto fragment = std::make_unique<RichTextFragment>();
    fragment->kind = fragment_text;
    fragment->text = text;
    if (!m_wrap)
        std::replace(fragment->text.begin(), fragment->text.end(), u'\n', u' ');
    fragment->fonts[0] = font;
    fragment->fonts[1] = pressed_font;
    fragment->fonts[2] = font;
    fragment->fonts[3] = pressed_font;
    fragment->color = colour;
    fragment->link_listener = link_listener;
    m_fragments.push_back(std::move(fragment));
    mark_measures_stale();
}

void RichTextElement::append_plain_text(std::u16string const& text, Font const& font, Colour colour)
{
    append_text(text, font, font, colour, nullptr);
}

void RichTextElement::set_text(std::u16string const& text)
{
    clear_fragments();
    append_text(text, m_font, m_font, m_colour, nullptr);
}

void RichTextElement::clear_fragments()
{
    std::unordered_set<Element const*> kept;
    for (auto const& fragment : m_fragments) {
        if (fragment->kind == fragment_skin_child)
            kept.insert(fragment->pieces.front());
    }
    TakenChildren taken = take_children_quietly();
    std::vector<std::unique_ptr<Element>> stay;
    // Destroyed last first, after the list is out, so no dying piece sees a half-rebuilt list.
    std::vector<std::unique_ptr<Element>> going;
    for (auto& child : taken.children)
        (kept.count(child.get()) ? stay : going).push_back(std::move(child));
    while (!going.empty())
        going.pop_back();
    taken.children = std::move(stay);
    put_children_quietly(std::move(taken));
    m_fragments.erase(std::remove_if(m_fragments.begin(), m_fragments.end(),
                          [](auto const& fragment) { return fragment->kind != fragment_skin_child; }),
        m_fragments.end());
    m_rows.clear();
    mark_measures_stale();
}

void RichTextElement::on_child_changed() { mark_measures_stale(); }

void RichTextElement::set_property(std::u16string const& name, std::u16string const& value)
{
    if (name == id())
        set_text(value);
    Element::set_property(name, value);
}

void RichTextElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    // A rebuild deletes the children without telling this element: their fragments go with them.
    if (child_count() == 0) {
        m_fragments.clear();
        m_rows.clear();
    }
    Element::load(properties, node);
    std::u16string const none;
    m_grow = properties.get_int(node, text_keys::grow.name, 0) != 0;
    m_wrap = properties.get_int(node, text_keys::wrap.name, 0) != 0;
    m_font = properties.get_font(node, text_keys::font.name, default_font());
    m_colour = properties.get_color(node, text_keys::color.name, Colour { 0, 0, 0, 255 });
    m_halign = align_center;
    parse_halign(properties.get_string(node, text_keys::halign.name, none), m_halign);
    m_valign = align_vcenter;
    parse_valign(properties.get_string(node, text_keys::valign.name, none), m_valign);
    m_fit_height = properties.get_int(node, rich_text_keys::fit_height.name, -1);
    std::u16string const& text = properties.get_string(node, text_keys::text.name, none);
    if (!text.empty())
        append_text(properties.translate(text), m_font, m_font, m_colour, nullptr);
    mark_measures_stale();
}

void RichTextElement::paint(RenderSurface& surface, Point origin)
{
    ClipScope const clip(surface, origin, size());
    Element::paint(surface, origin);
}

void RichTextElement::set_grow(bool grow)
{
    m_grow = grow;
    mark_measures_stale();
}

void RichTextElement::set_wrap(bool wrap)
{
    m_wrap = wrap;
    mark_measures_stale();
}

void RichTextElement::set_font(Font const& font)
{
    m_font = font;
    mark_measures_stale();
}

void RichTextElement::set_alignment(int halign, int valign)
{
    m_halign = halign >= align_left && halign <= align_justify ? halign : align_center;
    m_valign = valign >= align_top && valign <= align_bottom ? valign : align_vcenter;
    mark_measures_stale();
}

void RichTextElement::set_fit_height(std::int32_t fit_height)
{
    m_fit_height = fit_height;
    mark_measures_stale();
}
