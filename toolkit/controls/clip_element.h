// ClipElement, node type "clip": paints its children clipped to its own rectangle.
#pragma once

#include <toolkit/skin/element.h>

#include <memory>

class ClipElement : public Element {
public:
    ClipElement() = default;
    ~ClipElement() override;

    static std::unique_ptr<Element> create();

    void paint(RenderSurface& surface, Point origin) override;
};
