// Pen and key routing through the element tree. A child's handler may rebuild the tree (a skin
// chosen from a menu deletes the screen's children, possibly this element with them): after each
// call out, this element returns at once unless it is still alive, and stops walking its children
// when their list changed under the call.
#include <toolkit/skin/element.h>

bool Element::hit_test(Point point) const
{
    return m_x <= point.x && std::int64_t(point.x) < std::int64_t(m_x) + m_width && m_y <= point.y
        && std::int64_t(point.y) < std::int64_t(m_y) + m_height;
}

bool Element::on_pointer_move(PenEvent const& event)
{
    return m_pointer_capture ? m_pointer_capture->on_pointer_move(event) : false;
}

bool Element::on_pointer(PenEvent const& event)
{
    if (Element* holder = m_pointer_capture) {
        if (!event.down || event.cancelled)
            m_pointer_capture = nullptr;
        holder->on_pointer(event);
        return true;
    }

    Watch const self = watch();
    std::uint64_t const version = m_child_list_version;
    for (std::size_t i = m_children.size(); i-- > 0;) {
        Element* child = m_children[i].get();
        if (!child->hit_test({ event.x, event.y }) || !child->effectively_visible() || !child->effectively_enabled())
            continue;
        Watch const child_alive = child->watch();
        bool const taken = child->on_pointer(event);
        if (!self.alive())
            return taken;
        if (taken) {
            if (event.down && child_alive.alive() && child->m_parent == this)
                m_pointer_capture = child;
            return true;
        }
        if (m_child_list_version != version)
            return false;
    }
    return false;
}

bool Element::on_key(KeyEvent const& event)
{
    Watch const self = watch();
    std::uint64_t const version = m_child_list_version;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        Element* child = m_children[i].get();
        if (!child->m_visible)
            continue;
        if (child->on_key(event))
            return true;
        if (!self.alive() || m_child_list_version != version)
            return false;
    }
    return false;
}

bool Element::on_char(std::u16string const&) { return false; }
