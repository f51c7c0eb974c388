// The element tree: ownership of the children, loading from a skin node, rebinding, lookup and
// the dump.
#include <toolkit/skin/element.h>

#include <toolkit/graphics/span_ops.h>
#include <toolkit/skin/element_keys.h>
#include <toolkit/skin/node_registry.h>
#include <toolkit/skin/properties.h>

#include <foundation/log/log.h>

#include <algorithm>

using skin_format::AttributeTable;

Element::Element() = default;

Element::~Element()
{
    if (m_parent) {
        auto const& siblings = m_parent->m_children;
        auto const it = std::find_if(
            siblings.begin(), siblings.end(), [this](std::unique_ptr<Element> const& c) { return c.get() == this; });
        if (it != siblings.end())
            m_parent->remove_child(*this, std::size_t(it - siblings.begin()));
    }
    delete_children();
}

void Element::insert_child(std::unique_ptr<Element> child, std::size_t index, PropertiesImpl const*,
    SkinNodeRecord const*, std::u16string_view)
{
    child->m_parent = this;
    child->m_inherited_enabled = effectively_enabled();
    child->m_inherited_visible = effectively_visible();
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + std::ptrdiff_t(index), std::move(child));
    ++m_child_list_version;
    if (!m_layout_stale)
        mark_measures_stale();
}

void Element::remove_child(Element& child, std::size_t index)
{
    if (m_pointer_capture == &child)
        m_pointer_capture = nullptr;
    mark_measures_stale();
    // The child is not deleted: it is either being destroyed already or taken by the caller.
    (void)m_children[index].release();
    m_children.erase(m_children.begin() + std::ptrdiff_t(index));
    ++m_child_list_version;
}

Element::TakenChildren Element::take_children_quietly()
{
    TakenChildren taken;
    taken.children.swap(m_children);
    ++m_child_list_version;
    if (m_pointer_capture) {
        taken.m_holder = m_pointer_capture;
        taken.m_holder_life = m_pointer_capture->m_life;
        m_pointer_capture = nullptr;
    }
    for (auto& child : taken.children)
        child->m_parent = nullptr;
    return taken;
}

void Element::put_children_quietly(TakenChildren taken)
{
    bool const holder_alive = !taken.m_holder_life.expired();
    for (auto& child : taken.children) {
        child->m_parent = this;
        child->m_inherited_enabled = effectively_enabled();
        child->m_inherited_visible = effectively_visible();
        if (holder_alive && child.get() == taken.m_holder)
            m_pointer_capture = taken.m_holder;
    }
    // Children linked while the list was out stay, after the new ones.
    for (auto& child : m_children)
        taken.children.push_back(std::move(child));
    m_children = std::move(taken.children);
    ++m_child_list_version;
}

void Element::delete_children()
{
    // Taken out first, so nothing reached from a dying child sees a half-emptied list.
    std::vector<std::unique_ptr<Element>> children;
    children.swap(m_children);
    ++m_child_list_version;
    m_pointer_capture = nullptr;
    for (auto& child : children) {
        child->m_parent = nullptr;
        child.reset();
    }
}

void Element::on_child_changed() { }

void Element::set_property(std::u16string const& name, std::u16string const& value)
{
    for (auto const& child : m_children)
        child->set_property(name, value);
}

void Element::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    std::u16string const none;
    m_id = properties.get_string(node, element_keys::id.name, none);

    m_anchor_x = layout_both_side;
    parse_layout_kind(properties.get_string(node, element_keys::anchor_x.name, none), m_anchor_x);
    m_anchor_y = layout_both_side;
    parse_layout_kind(properties.get_string(node, element_keys::anchor_y.name, none), m_anchor_y);

    if (properties.attribute_count(node, AttributeTable::Points) > 0) {
        m_border_min = properties.get_point(node, element_keys::border_min.name, Point {});
        m_design_size = properties.get_point(node, element_keys::design_size.name, Point {});
        m_border_max = properties.get_point(node, element_keys::border_max.name, Point {});
    }

    if (properties.attribute_count(node, AttributeTable::Integers) > 0) {
        m_cache = properties.get_int(node, element_keys::cache.name, 0) != 0;
        if (m_cache) {
            std::int32_t const alpha = properties.get_int(node, element_keys::cache_alpha.name, -1);
            if (alpha == -1)
                m_cache_op = std::make_unique<CopySpanOp>();
            else
                m_cache_op = std::make_unique<AlphaSpanOp>(alpha);
        }
    }

    int const children = properties.child_count(node);
    for (int i = 0; i < children; ++i) {
        SkinNodeRecord const* child_node = properties.child(node, i);
        std::u16string const& type = properties.get_string(child_node, element_keys::type.name, none);
        std::unique_ptr<Element> child = create_node(type);
        // Loaded before it has a parent.
        child->load(properties, child_node);
        insert_child(std::move(child), m_children.size(), &properties, child_node, type);
    }

    std::u16string const& animation = properties.get_string(node, element_keys::visibility_animation.name, none);
    if (!animation.empty())
        m_visibility_animation = create_transition(animation);
}

bool Element::bind_to_node(PropertiesImpl const& properties, std::u16string_view name)
{
    SkinNodeRecord const* node = properties.find_node(name);
    if (!node)
        return false;
    delete_children();
    load(properties, node);
    mark_measures_stale();
    return true;
}

Element* Element::find_child(std::u16string_view id) const
{
    for (auto const& child : m_children) {
        if (child->m_id == id)
            return child.get();
    }
    for (auto const& child : m_children) {
        if (Element* found = child->find_child(id))
            return found;
    }
    return nullptr;
}

void Element::dump(int indent) const
{
    LogWriter& log = get_log();
    for (int i = 0; i < indent; ++i)
        log << u"\t";
    Size const cache_size = m_cache_surface.size();
    log << u"{" << m_id << u"} position=" << m_x << u" " << m_y << u" size=" << m_width << u" " << m_height
        << u" design_size=" << m_design_size.x << u" " << m_design_size.y << u" rs.size=" << cache_size.x << u" "
        << cache_size.y << u"\n";
    for (auto const& child : m_children)
        child->dump(indent + 1);
}
