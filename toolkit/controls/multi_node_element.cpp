/*
 * Keeps a list of frames in step with the element's children, index for index, and shows the child
 * at m_current while hiding the rest. The timer, a click without a listener and outside callers
 * all change frames through set_current_frame, which shows the new frame before telling the
 * listener. Loading fills the frames by way of insert_child, and the element's own text and delay
 * are read after that.
 */
#include <toolkit/controls/multi_node_element.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/control_keys.h>
#include <toolkit/skin/node_types.h>
#include <toolkit/skin/properties.h>

#include <foundation/text/number.h>

#include <algorithm>

namespace {

// The node's "delay" text as a number; out unchanged when the text is empty or not a number.
void read_delay(PropertiesImpl const& properties, SkinNodeRecord const* node, double& out)
{
    std::u16string const none;
    std::u16string const& text = properties.get_string(node, control_keys::delay.name, none);
    // Parses into a copy, so a failed parse cannot leave a half-written number in out.
    double value = out;
    if (!text.empty() && parse_into_double(value, text.data(), text.data() + text.size()))
        out = value;
}

} // namespace

MultiNodeElement::MultiNodeElement()
    : m_frame_buttons(*this)
{
}

MultiNodeElement::~MultiNodeElement() = default;

std::unique_ptr<Element> MultiNodeElement::create() { return std::make_unique<MultiNodeElement>(); }

void MultiNodeElement::insert_child(std::unique_ptr<Element> child, std::size_t index, PropertiesImpl const* properties,
    SkinNodeRecord const* node, std::u16string_view type)
{
    // Tested before the new frame is added, so the first child finds the list empty and stays
    // visible.
    if (!m_frames.empty())
        child->set_visible(false);
    Frame frame;
    if (properties && node)
        read_delay(*properties, node, frame.delay);
    if (type == node_type_button) {
        if (auto* button = dynamic_cast<ButtonElement*>(child.get())) {
            frame.button = button;
            button->set_listener(&m_frame_buttons);
            button->set_resize_listener(&m_frame_buttons);
        }
    }
    // The same clamped index goes to both lists; otherwise a frame would describe another child.
    // The child is moved away last because the code above still uses it.
    index = std::min(index, m_frames.size());
    m_frames.insert(m_frames.begin() + std::ptrdiff_t(index), frame);
    Element::insert_child(std::move(child), index, properties, node, type);
}

void MultiNodeElement::add_frame(std::unique_ptr<Element> child, double delay)
{
    // Calls the base insert_child directly, as this class's override would add a second frame for
    // the same child.
    m_frames.push_back(Frame { nullptr, delay });
    Element::insert_child(std::move(child), child_count(), nullptr, nullptr, u"");
}

void MultiNodeElement::remove_child(Element& child, std::size_t index)
{
    Element::remove_child(child, index);
    if (index < m_frames.size())
        m_frames.erase(m_frames.begin() + std::ptrdiff_t(index));
    // With frames 0 to 2 and current 2, removing 0 gives current 1, the same frame as before.
    // Removing 2 itself also gives 1, now the last frame left.
    if (m_frames.empty())
        m_current = 0;
    else if (index < m_current)
        --m_current;
    else
        m_current = std::min<unsigned>(m_current, unsigned(m_frames.size() - 1));
    show_current_frame();
}

void MultiNodeElement::load(PropertiesImpl const& properties, SkinNodeRecord const* node)
{
    // A rebuild deletes the children without telling this element: the frames go with them.
    if (child_count() == 0) {
        m_frames.clear();
        m_current = 0;
        m_elapsed = 0.0;
    }
    Element::load(properties, node);
    std::u16string const none;
    m_text = properties.translate(properties.get_string(node, control_keys::text.name, none));
    // Runs after Element::load because set_text reaches the buttons through the frames built
    // there. An empty text leaves each button's own text alone.
    if (!m_text.empty())
        set_text(m_text);
    read_delay(properties, node, m_default_delay);
    m_movie = properties.get_int(node, control_keys::movie.name, 0) != 0;
}

void MultiNodeElement::tick(double seconds)
{
    Element::tick(seconds);
    if (!m_movie || !effectively_visible() || m_current >= m_frames.size())
        return;
    m_elapsed += seconds;
    // Exactly -1.0 selects the element's delay; other values, zero and negative ones included, are
    // used as they are.
    double const own = m_frames[m_current].delay;
    double const delay = own == -1.0 ? m_default_delay : own;
    // The remainder carries over: with a delay of 0.5 and 0.7 elapsed, one step is taken and 0.2
    // stays for the next frame.
    if (m_elapsed >= delay) {
        // A delay of 0 or less steps once a tick without piling time up.
        m_elapsed = delay > 0.0 ? m_elapsed - delay : 0.0;
        next_frame(false);
    }
}

void MultiNodeElement::set_current_frame(unsigned index, bool by_user)
{
    if (index == m_current)
        return;
    // The listener is called last, so it already sees the new current frame and its visibility.
    m_current = index;
    show_current_frame();
    if (m_listener)
        m_listener->on_frame_changed(*this, FrameChange { by_user });
}

void MultiNodeElement::next_frame(bool by_user)
{
    // Wraps after the last frame. A lone frame yields its own index, so set_current_frame returns
    // without telling the listener.
    if (!m_frames.empty())
        set_current_frame(unsigned((std::size_t(m_current) + 1) % m_frames.size()), by_user);
}

void MultiNodeElement::show_current_frame()
{
    for (std::size_t i = 0; i < child_count(); ++i)
        child(i)->set_visible(i == m_current);
}

void MultiNodeElement::set_text(std::u16string const& text)
{
    m_text = text;
    for (Frame const& frame : m_frames) {
        if (frame.button)
            frame.button->set_text(text);
    }
}

void MultiNodeElement::FrameButtons::on_click(ButtonElement& button, ButtonEvent const&)
{
    MultiNodeElement& owner = m_owner;
    // Drops clicks from a button whose frame is not the current one, and protects the lookup when
    // m_current lies beyond the frames.
    if (owner.m_current >= owner.m_frames.size() || owner.m_frames[owner.m_current].button != &button)
        return;
    if (owner.m_listener)
        owner.m_listener->on_frame_clicked(owner);
    else
        owner.next_frame(true);
}

void MultiNodeElement::FrameButtons::on_state_changed(ButtonElement&, ButtonEvent const& event)
{
    if (m_owner.m_listener)
        m_owner.m_listener->on_frame_state_changed(m_owner, event);
}
