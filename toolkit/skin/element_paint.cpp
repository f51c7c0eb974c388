// Painting, the render cache, visibility with its animation, enabled state and time.
#include <toolkit/skin/element.h>

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/span_ops.h>

PenEvent Element::cancelled_release()
{
    PenEvent event;
    event.down = false;
    event.cancelled = true;
    return event;
}

bool Element::running_animation() const { return m_visibility_animation && m_visibility_animation->direction() != 0; }

void Element::tick(double seconds)
{
    if (running_animation()) {
        m_visibility_animation->advance(seconds);
        mark_redraw();
        return;
    }
    Watch const self = watch();
    std::uint64_t const version = m_child_list_version;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->tick(seconds);
        if (!self.alive() || m_child_list_version != version)
            return;
    }
}

void Element::paint(RenderSurface& surface, Point origin)
{
    for (auto const& child : m_children)
        child->draw(surface, origin + Point(child->m_x - m_x, child->m_y - m_y));
}

void Element::draw(RenderSurface& surface, Point origin)
{
    if (running_animation()) {
        m_visibility_animation->draw(surface, origin);
        return;
    }
    if (!m_visible)
        return;
    if (m_cache) {
        RenderSurface const& cached = render_to_cache();
        if (m_cache_op)
            cached.blit(surface, origin, *m_cache_op);
        else
            cached.blit(surface, origin, CopySpanOp());
    } else {
        paint(surface, origin);
    }
    m_needs_redraw = false;
}

RenderSurface& Element::render_to_cache()
{
    // A cache the size of the element is kept until something marks it; any other (one an
    // animation took the pixels of, or of an old size) is painted again.
    if (m_cache && !m_needs_redraw && m_cache_surface.size() == size())
        return m_cache_surface;
    m_cache_surface.recreate(size());
    m_cache_surface.fill(Point {}, size(), SolidFillOp(key_colour));
    paint(m_cache_surface, Point {});
    return m_cache_surface;
}

void Element::set_visible(bool visible)
{
    if (visible == m_visible)
        return;
    bool const was = effectively_visible();
    m_visible = visible;
    if (effectively_visible() != was) {
        Watch const self = watch();
        on_visibility_changed(effectively_visible());
        if (!self.alive())
            return;
    }
    mark_redraw();
    if (m_parent)
        m_parent->on_child_changed();
}

void Element::update_visible()
{
    bool const was = effectively_visible();
    m_inherited_visible = !m_parent || (m_parent->m_visible && m_parent->m_inherited_visible);
    if (effectively_visible() != was)
        on_visibility_changed(effectively_visible());
}

void Element::on_visibility_changed(bool visible)
{
    Watch const self = watch();
    std::uint64_t const version = m_child_list_version;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->update_visible();
        if (!self.alive())
            return;
        if (m_child_list_version != version)
            break;
    }
    mark_redraw();
    if (visible)
        return;
    m_cache_surface.recreate(Size {});
    // Last: the holder's handler may rebuild the tree.
    if (Element* holder = m_pointer_capture) {
        m_pointer_capture = nullptr;
        holder->on_pointer(cancelled_release());
    }
}

void Element::update_enabled()
{
    bool const was = effectively_enabled();
    m_inherited_enabled = !m_parent || (m_parent->m_enabled && m_parent->m_inherited_enabled);
    if (effectively_enabled() != was)
        on_enabled_changed(effectively_enabled());
}

void Element::on_enabled_changed(bool)
{
    for (auto const& child : m_children)
        child->update_enabled();
    mark_redraw();
}

void Element::set_visible_animated(bool visible)
{
    if (visible == m_visible)
        return;
    if (visible)
        set_visible(true);
    if (m_visibility_animation) {
        if (running_animation()) {
            m_visibility_animation->set_direction(-m_visibility_animation->direction());
        } else {
            Element* root = this;
            while (root->m_parent)
                root = root->m_parent;
            root->place_x(root->m_x, root->m_width);
            root->place_y(root->m_y, root->m_height);
            if (m_cache_op)
                m_visibility_animation->set_draw_op(m_cache_op->clone());
            render_to_cache();
            m_visibility_animation->start(nullptr, visible ? 1 : -1, &m_cache_surface);
        }
    }
    // Hidden last, so the closing animation is drawn while the element is already invisible.
    if (!visible)
        set_visible(false);
}
