// ProgressElement, node type "progress": sizes its "#line" child to the filled fraction of its
// own size, on whichever axis the line's anchors leave to its measure.
#pragma once

#include <toolkit/skin/element.h>

#include <memory>

enum class Axis;

class ProgressElement : public Element {
public:
    ProgressElement() = default;
    ~ProgressElement() override;

    static std::unique_ptr<Element> create();

    // Element::load, then the "#line" child (its resize listener cleared).
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    void layout_x() override;
    void layout_y() override;

    // The filled fraction; a new value lays the line out again.
    void set_value(double value);
    double value() const { return m_value; }
    Element* line_child() const { return m_line_child; }

private:
    void layout(Axis axis);

    double m_value { 0.0 };
    Element* m_line_child { nullptr };
};
