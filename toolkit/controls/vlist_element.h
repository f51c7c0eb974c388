// VListElement, node type "vlist": the kinetic list. It asks its ListAdapter for a row only when
// that item comes into view, keeps the realised rows in display order and destroys those that
// leave the view. Rows are separate roots laid out at (0, 0): the list draws each one clipped to
// its band and hands it pen points relative to that band. The list scrolls by drag, fling and
// springs (VelocityTracker, kinetic_motion.h); items inserted or removed while shown grow in or
// shrink out at 200 px/s while an anchor row stays still, at most four rows at a time. Up and Down
// glide a highlight bar from row to row, scrolling the list to keep it near the middle; Enter
// chooses the row under it; any pen action takes it away.
//
// Calls into the adapter's row_chosen or a row's pen handler may reset or delete the list: each
// is the list's last act in the handler that makes it.
#pragma once

#include <toolkit/controls/velocity_tracker.h>
#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/span_op.h>
#include <toolkit/skin/element.h>
#include <toolkit/skin/list_adapter.h>
#include <toolkit/skin/list_row.h>

#include <list>
#include <optional>
#include <memory>
#include <vector>

class VListElement : public Element {
public:
    using Rows = std::list<std::unique_ptr<ListRow>>;

    // A realised row under a point, and the point in the row's own coordinates.
    struct RowHit {
        ListRow* row = nullptr;
        Point local;
    };

    VListElement();
    ~VListElement() override;

    static std::unique_ptr<Element> create();

    // Element::load, then the borders, "grow", the highlight picture and its alpha.
    void load(PropertiesImpl const& properties, SkinNodeRecord const* node) override;
    void on_visibility_changed(bool visible) override;
    void tick(double dt) override;
    void paint(RenderSurface& surface, Point origin) override;
    void layout_x() override;
    void layout_y() override;
    void measure_y(Measure& measure) override;
    bool on_pointer_move(PenEvent const& event) override;
    bool on_pointer(PenEvent const& event) override;
    // Up and Down move the highlight, Enter chooses its row; other keys, releases and an Enter
    // without a highlight go to the highlighted row, then to the list's own children.
    bool on_key(KeyEvent const& event) override;

    // Not owned; drops every row.
    void set_adapter(ListAdapter* adapter);
    // A new item set: every row goes, the list shows the items from the top. A negative count
    // changes nothing (logged).
    void set_count(int count);
    void refresh_item(int index);
    void refresh_all();
    // An item came or went at index; out of range changes nothing (logged).
    void insert_item(int index);
    void remove_item(int index);
    // Realises item index first, at the top border; ignored while a row is pressed.
    void scroll_to_item(int index);
    void set_top_border(int border);
    // What part of the items the view shows, for a scroll indicator: start and end in [0, 1].
    void visible_fraction(double& start, double& end) const;
    RowHit row_at(Point point) const;

    // The first and last items whose rows show at least in part between the borders; -1 for both
    // when none does.
    struct ItemRange {
        int first = -1;
        int last = -1;
    };
    // The first such row's top and the last one's bottom (root coordinates); -1 for both when none.
    struct PixelRange {
        std::int64_t top = -1;
        std::int64_t bottom = -1;
    };
    ItemRange visible_index_range() const;
    PixelRange visible_pixel_range() const;
    // The highlight bar's top and height (root coordinates) at a fractional item position,
    // interpolated between the rows around it; false when the list has no row to put it on.
    bool highlight_geometry(double position, double& top, double& height) const;
    // The fractional position whose bar top is y; -1.0 when the list has no row.
    double index_at_position(double y) const;
    // The nearest row's item after the position (forward) or before it; without one, the position
    // rounded.
    int nearest_row_index(double position, bool forward) const;

    ListAdapter* adapter() const { return m_adapter; }
    Rows const& rows() const { return m_rows; }
    int item_count() const { return m_item_count; }
    int before_index() const { return m_before_index; }
    int after_index() const { return m_after_index; }
    double scroll_position() const { return m_scroll_position; }
    double velocity() const { return m_velocity; }
    int content_height() const { return m_content_height; }
    int target_height() const { return m_target_height; }
    int animating_rows() const { return m_animating_rows; }
    int scroll_border_min() const { return m_scroll_border_min; }
    int scroll_border_max() const { return m_scroll_border_max; }
    bool grow() const { return m_grow; }
    ListRow* pressed_row() const { return m_pressed_row; }
    VelocityTracker const& tracker() const { return m_tracker; }
    Picture const& highlight_picture() const { return m_highlight_picture; }
    SpanOp const* highlight_op() const { return m_highlight_op.get(); }
    double highlight_position() const { return m_highlight_position; }
    double highlight_velocity() const { return m_highlight_velocity; }

private:
    // Items missing between two live rows (or the ends): the rows around them, none for the
    // before or after index.
    struct Gap {
        Rows::iterator lo;
        bool lo_is_before;
        Rows::iterator hi;
        bool hi_is_after;
    };

    void realize_rows();
    void fill_above();
    // Realises the item at before_index at the front; its height, or none when the adapter
    // dropped it.
    std::optional<std::int32_t> realise_above();
    void fill_below(double view);
    void recycle_top();
    void recycle_bottom(double view);
    void reanchor_rows(double view);
    void fill_gap(Gap const& gap, int anchor);
    void animate_rows(double dt, int anchor, bool& moving);
    std::vector<Gap> find_gaps(int anchor, std::size_t& near_count);
    void scroll_step(double dt);
    // The row for the item from the adapter, bound fresh; null without an adapter or a row.
    std::unique_ptr<ListRow> make_row(int index);
    void bind_row_at(ListRow& row, int index, int fresh);
    void place_row(ListRow& row, std::int32_t row_width);
    void show_row_state(ListRow& row);
    void release_pressed_row();
    // Takes the row out of the list and destroys it, its height out of both sums.
    Rows::iterator destroy_row(Rows::iterator row);
    void clear_rows();
    void clamp_to_content();
    void fling();
    // The highlight: the bar's motion of one tick, its picture, a key press on it.
    void glide(double dt);
    void paint_highlight(RenderSurface& surface, Point origin);
    bool step_highlight(bool down);
    void clear_highlight()
    {
        m_highlight_position = -1.0;
        m_highlight_velocity = 0.0;
    }
    struct VisibleRows {
        ItemRange items;
        PixelRange pixels;
    };
    VisibleRows visible_rows() const;
    // The height the list realises rows for: its own, or with grow the client area's.
    double view_height() const;
    bool first_realised() const { return m_before_index == -1; }
    bool last_realised() const { return m_after_index == m_item_count; }

    int m_scroll_border_min { 0 };
    int m_scroll_border_max { 0 };
    bool m_grow { false };
    ListAdapter* m_adapter { nullptr };
    Rows m_rows;
    int m_before_index { -1 };
    int m_after_index { 0 };
    bool m_reanchor { true };
    ListRow* m_pressed_row { nullptr };
    Picture m_highlight_picture;
    std::unique_ptr<SpanOp> m_highlight_op;
    double m_highlight_position { -1.0 };
    double m_highlight_velocity { 0.0 };
    int m_content_height { 0 };
    int m_target_height { 0 };
    int m_item_count { 0 };
    int m_animating_rows { 0 };
    int m_last_height { 0 };
    double m_scroll_position { 0.0 };
    double m_velocity { 0.0 };
    VelocityTracker m_tracker;
    PenEvent m_pressed_event;
};
