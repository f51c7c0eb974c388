// ImageElement, node type "image": a skin picture stretched over its rectangle (the picture's own
// nine-patch rules), or at its own proportions: doubled while it fits (up to 16 times) or shrunk
// to fit, centred. Its children are not painted.
#pragma once

#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/span_op.h>
#include <toolkit/skin/element.h>

#include <memory>

class ImageElement : public Element {
public:
    ImageElement();
    ~ImageElement() override;

    static std::unique_ptr<Element> create();

    // Element::load, then "src" and "mask"; a mask of the picture's own size blends it, else
    // "alpha" (-1 for none) picks a translucent copy; "grow" and "save_aspect_ratio".
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    void paint(RenderSurface& surface, Point origin) override;
    // With grow, at least the picture's width.
    void measure_x(Measure& measure) override;
    // With grow, at least the picture's height, or with save_aspect_ratio in a narrower element
    // the height at the element's width.
    void measure_y(Measure& measure) override;

    // Nothing when equal; else the measures go stale (with grow) or a redraw.
    void set_picture(Picture const& picture);
    // The picture, blended by the mask's blue channel when the mask's pixels have the picture's
    // size; otherwise (a mask that failed to load is the 1 x 1 empty picture) copied without its
    // key colour.
    void set_mask(Picture const& picture, Picture const& mask);

    Picture const& picture() const { return m_picture; }
    Picture const& mask() const { return m_mask; }
    // Null for a plain copy.
    SpanOp const* blend_op() const { return m_blend_op.get(); }
    bool grow() const { return m_grow; }
    bool save_aspect_ratio() const { return m_save_aspect_ratio; }

    // Where a picture of size (pw, ph) is drawn at its proportions in an element of size
    // (W, H): the doublings (0..4) when it fits, the rectangle relative to the element's origin.
    struct AspectPlace {
        int zoom = 0;
        Point offset;
        Size size;
    };
    static AspectPlace aspect_place(Size picture, Size element);

private:
    void changed();

    Picture m_picture;
    Picture m_mask;
    std::unique_ptr<SpanOp> m_blend_op;
    bool m_grow { false };
    bool m_save_aspect_ratio { false };
};
