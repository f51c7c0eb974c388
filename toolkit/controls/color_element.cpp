/*
 * Takes one colour from the skin and fills the element's rectangle with it, without calling
 * Element::paint.
 */
#include <toolkit/controls/color_element.h>

#include <toolkit/controls/control_keys.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/skin/properties.h>

ColorElement::~ColorElement() = default;

std::unique_ptr<Element> ColorElement::create() { return std::make_unique<ColorElement>(); }

void ColorElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    Element::load(properties, node);
    // Loading again without the attribute goes back to black, not to the colour held before.
    m_color = properties.get_color(node, control_keys::color.name, Colour { 0, 0, 0, 255 });
}

void ColorElement::paint(RenderSurface& surface, Point origin)
{
    surface.fill(origin, size(), SolidFillOp(rgb_pixel(m_color.r, m_color.g, m_color.b)));
}
