// Element: the runtime form of a skin node (type "node") and the base of every control, form,
// list row and screen. An element owns its children (in skin order: the first is painted first,
// the last is offered the pen first), reads its attributes and builds its children from its skin
// node, places them by anchor layout, paints them, routes pen and key events to them, and can keep
// a rendered copy of itself and animate its own showing and hiding.
//
// Coordinates are absolute, in the space of the root (the screen). Paint takes an origin so a
// subtree can be painted anywhere (into its render cache at (0, 0), for instance).
//
// A child's event handler may rebuild the tree it sits in (a skin chosen from a menu deletes the
// screen's children): after a child's on_pointer or on_key returns, an element looks at nothing
// it held before the call until it knows that it and its child list are still there.
// Main thread only.
#pragma once

#include <toolkit/graphics/point.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/screen_transition.h>
#include <toolkit/graphics/span_op.h>
#include <toolkit/shell/input_events.h>
#include <toolkit/skin/layout_kind.h>
#include <toolkit/skin/measure.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ElementListener;
class PropertiesImpl;
struct SkinNodeRecord;

class Element {
public:
    // No animation, empty id, both anchors BOTH_SIDE, points (0, 0), measures stale, visible and
    // enabled, marked for redraw and layout, rectangle (0, 0, 0, 0), no cache, no children.
    Element();
    // Leaves its parent's children (when still among them), then deletes its own.
    virtual ~Element();

    Element(Element const&) = delete;
    Element& operator=(Element const&) = delete;

    // Takes the child and inserts it at index (held to the child count). The properties, node and
    // type serve subclasses that read per-child attributes; the base ignores them.
    virtual void insert_child(std::unique_ptr<Element> child, std::size_t index, PropertiesImpl const* properties,
        SkinNodeRecord const* node, std::u16string_view type);
    // Called when a child's own visibility changed; nothing here.
    virtual void on_child_changed();
    // Writes the subtree to the log, one line per element.
    virtual void dump(int indent) const;
    // Passes the pair to every child.
    virtual void set_property(std::u16string const& name, std::u16string const& value);
    // Reads this element's attributes from the node and builds its children through the node-type
    // registry (an unregistered type throws tolvar::NodeNotRegistered). What the node does not
    // set keeps its current value.
    virtual void load(PropertiesImpl const& properties, SkinNodeRecord const* node);
    virtual void on_enabled_changed(bool enabled);
    // Updates the children; when hidden, frees the cache and sends the child holding the pen one
    // cancelled release.
    virtual void on_visibility_changed(bool visible);
    // Runs the visibility animation while it runs (the children then get no time); otherwise
    // passes the time to every child, visible or not.
    virtual void tick(double seconds);
    // Draws the children at origin + (child.x - x, child.y - y); nothing of its own.
    virtual void paint(RenderSurface& surface, Point origin);
    virtual void layout_x();
    virtual void layout_y();
    // Raises the measure to the design size and to every child's anchored extent.
    virtual void measure_x(Measure& measure);
    virtual void measure_y(Measure& measure);
    // Whether the point lies in the rectangle.
    virtual bool hit_test(Point point) const;
    // Moves go to the child holding the pen; false without one.
    virtual bool on_pointer_move(PenEvent const& event);
    // Presses go to the last child under the point that is visible and enabled, which then holds
    // the pen; releases and cancelled events go to the holder.
    virtual bool on_pointer(PenEvent const& event);
    // Offered to the children in order, skipping those whose own flag hides them.
    virtual bool on_key(KeyEvent const& event);
    // One typed character; not handled here.
    virtual bool on_char(std::u16string const& text);

    // The layout entry points: store the new place and lay out the children. Unchanged values
    // with nothing marked stale do nothing. place_x comes before place_y.
    void place_x(std::int32_t new_x, std::int32_t new_width);
    void place_y(std::int32_t new_y, std::int32_t new_height);
    // The cached measures, measured when stale.
    Measure cached_measure_x();
    Measure cached_measure_y();

    void set_visible(bool visible);
    // As set_visible, through the visibility animation when there is one.
    void set_visible_animated(bool visible);
    void set_border_min(Point point);
    void set_design_size(Point point);
    // Both anchor kinds; the measures go stale when they change.
    void set_anchors(LayoutKind x, LayoutKind y);

    // The first descendant with the id: the direct children first, then each child's subtree in
    // order by the same rule; null when none.
    Element* find_child(std::u16string_view id) const;
    // Rebuilds this element from the named node: false, with the old children kept, when the skin
    // has no such node.
    bool bind_to_node(PropertiesImpl const& properties, std::u16string_view name);

    // The render cache, repainted when marked for redraw (or never drawn at this size).
    RenderSurface& render_to_cache();
    // Draws the element at origin: its running animation, or (when its own flag shows it) its
    // cache or its paint.
    void draw(RenderSurface& surface, Point origin);

    void update_visible();
    void update_enabled();
    void delete_children();

    // Marks this element and every ancestor for redraw.
    void mark_redraw();
    // Marks the measures of this element and every ancestor stale, and their layout.
    void mark_measures_stale();

    std::u16string const& id() const { return m_id; }
    Element* parent() const { return m_parent; }
    std::size_t child_count() const { return m_children.size(); }
    Element* child(std::size_t index) const { return m_children[index].get(); }
    ElementListener* resize_listener() const { return m_resize_listener; }
    void set_resize_listener(ElementListener* listener) { m_resize_listener = listener; }

    LayoutKind anchor_x() const { return m_anchor_x; }
    LayoutKind anchor_y() const { return m_anchor_y; }
    Point border_min() const { return m_border_min; }
    Point design_size() const { return m_design_size; }
    Point border_max() const { return m_border_max; }

    std::int32_t x() const { return m_x; }
    std::int32_t y() const { return m_y; }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    Point position() const { return { m_x, m_y }; }
    Size size() const { return { m_width, m_height }; }

    bool visible() const { return m_visible; }
    bool inherited_visible() const { return m_inherited_visible; }
    bool effectively_visible() const { return m_visible && m_inherited_visible; }
    bool enabled() const { return m_enabled; }
    bool inherited_enabled() const { return m_inherited_enabled; }
    bool effectively_enabled() const { return m_enabled && m_inherited_enabled; }
    bool needs_redraw() const { return m_needs_redraw; }
    bool layout_stale() const { return m_layout_stale; }
    Element* pointer_capture() const { return m_pointer_capture; }

    bool cache() const { return m_cache; }
    SpanOp const* cache_op() const { return m_cache_op.get(); }
    RenderSurface const& cache_surface() const { return m_cache_surface; }
    ScreenTransition const* visibility_animation() const { return m_visibility_animation.get(); }

protected:
    // Unlinks the child at index without deleting it; a child's destructor calls it on its parent.
    virtual void remove_child(Element& child, std::size_t index);

    // Whether this element is still alive after a call out, for code that called out from it.
    class Watch {
    public:
        bool alive() const { return !m_token.expired(); }

    private:
        friend class Element;
        explicit Watch(std::weak_ptr<char> token)
            : m_token(std::move(token))
        {
        }
        std::weak_ptr<char> m_token;
    };
    Watch watch() const { return Watch(m_life); }
    // Counts every change to the child list, so a walk over it can tell it changed under it.
    std::uint64_t child_list_version() const { return m_child_list_version; }

    // For an element whose own layout rebuilds its children: the whole list taken out and a new
    // one put in, neither marking measures stale up the chain (the element is being laid out).
    // Taken children have no parent until put back (one that dies meanwhile unlinks nothing); the
    // pen stays with its holder only when the holder is alive and put back.
    class TakenChildren {
    public:
        std::vector<std::unique_ptr<Element>> children;

    private:
        friend class Element;
        Element* m_holder { nullptr };
        std::weak_ptr<char> m_holder_life;
    };
    TakenChildren take_children_quietly();
    void put_children_quietly(TakenChildren taken);

private:
    bool running_animation() const;
    // The pen's release for a child that loses it without a lift.
    static PenEvent cancelled_release();

    std::shared_ptr<char> m_life { std::make_shared<char>() };
    std::unique_ptr<ScreenTransition> m_visibility_animation;
    std::u16string m_id;
    LayoutKind m_anchor_x { layout_both_side };
    LayoutKind m_anchor_y { layout_both_side };
    Element* m_parent { nullptr };
    ElementListener* m_resize_listener { nullptr };
    Point m_border_min;
    Point m_design_size;
    Point m_border_max;
    Measure m_cached_width { -1, 0 };
    Measure m_cached_height { -1, 0 };
    bool m_visible { true };
    bool m_inherited_visible { true };
    bool m_enabled { true };
    bool m_inherited_enabled { true };
    bool m_needs_redraw { true };
    bool m_layout_stale { true };
    Element* m_pointer_capture { nullptr };
    std::int32_t m_x { 0 };
    std::int32_t m_y { 0 };
    std::int32_t m_width { 0 };
    std::int32_t m_height { 0 };
    RenderSurface m_cache_surface;
    bool m_cache { false };
    std::unique_ptr<SpanOp> m_cache_op;
    std::vector<std::unique_ptr<Element>> m_children;
    std::uint64_t m_child_list_version { 0 };
};
