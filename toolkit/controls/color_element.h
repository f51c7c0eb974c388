// ColorElement, node type "color": fills its rectangle with one colour. Its children are not
// painted.
#pragma once

#include <toolkit/graphics/colour.h>
#include <toolkit/skin/element.h>

#include <memory>

class ColorElement : public Element {
public:
    ColorElement() = default;
    ~ColorElement() override;

    static std::unique_ptr<Element> create();

    // Element::load, then "color" (black when missing).
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    // The colour as RGB565 (alpha ignored) through a solid fill.
    void paint(RenderSurface& surface, Point origin) override;

    Colour color() const { return m_color; }

private:
    // The transparent key until loaded.
    Colour m_color { 255, 0, 255, 255 };
};
