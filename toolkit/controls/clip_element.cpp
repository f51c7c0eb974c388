/*
 * Wraps the inherited painting in a ClipScope, a named local so that it lasts until the children
 * are painted.
 */
#include <toolkit/controls/clip_element.h>

ClipElement::~ClipElement() = default;

std::unique_ptr<Element> ClipElement::create() { return std::make_unique<ClipElement>(); }

void ClipElement::paint(RenderSurface& surface, Point origin)
{
    ClipScope const clip(surface, origin, size());
    Element::paint(surface, origin);
}
