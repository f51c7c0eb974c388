// Tables, node types "htable" and "vtable": line their visible children up along one axis (left
// to right, or top to bottom) and share the table's length among them by their measures and
// their "table_ratio" weights (table_shares.h). Hidden children take no room and keep their old
// place; showing or hiding one measures the table again. Across the table every child is placed
// by its own anchor, as any element places its children.
#pragma once

#include <toolkit/skin/element.h>

#include <cstdint>
#include <memory>
#include <vector>

enum class Axis;

class TableElement : public Element {
public:
    ~TableElement() override;

    // Reads the child's "table_ratio" (0 when missing, or without a node).
    void insert_child(std::unique_ptr<Element> child, std::size_t index, PropertiesImpl const* properties,
        SkinNodeRecord const* node, std::u16string_view type) override;
    // A child shown or hidden changes the table's measure.
    void on_child_changed() override;
    // A rebuild deletes the children without telling the table: their ratios go with them.
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;

    // The ratios, parallel to the children.
    std::vector<std::int32_t> const& ratios() const { return m_ratios; }

protected:
    TableElement() = default;

    void remove_child(Element& child, std::size_t index) override;
    void measure_along(Measure& measure, Axis axis);
    void layout_along(Axis axis);

private:
    std::vector<std::int32_t> m_ratios;
};

class HTableElement : public TableElement {
public:
    static std::unique_ptr<Element> create();

    void measure_x(Measure& measure) override;
    void layout_x() override;
};

class VTableElement : public TableElement {
public:
    static std::unique_ptr<Element> create();

    void measure_y(Measure& measure) override;
    void layout_y() override;
};
