/*
 * Keeps a column of letter elements in step with the room beside a list and turns pen positions
 * into letters. load() binds the skin, set_letters() supplies the list, and rebuild() makes as
 * many elements as fit. A resize during layout only sets a flag, which finish_layout() later acts
 * on. Pen events go through letter_at() to the listener and are tested against the full list, so a
 * letter without an element of its own can still be hit.
 */
#include <chat/screens/alphabet_ruler.h>

#include <toolkit/controls/bind_child.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>

#include <algorithm>
#include <memory>
#include <utility>

RulerListener::~RulerListener() = default;

AlphabetRuler::AlphabetRuler(RulerListener& listener, std::u16string letter_node)
    : m_letter_node(std::move(letter_node))
    , m_listener(listener)
{
}

AlphabetRuler::~AlphabetRuler() = default;

// Keeps a pointer to the properties for later rebuilds, so they must outlive the ruler's use of
// them. Letters set earlier are kept but not shown here; that takes set_letters(), rebuild() or a
// resize followed by finish_layout().
void AlphabetRuler::load(Element& parent, PropertiesImpl const& properties)
{
    // The old table and its letter elements went with the old element tree.
    m_letter_elements.clear();
    m_button = nullptr;
    m_second_button = nullptr;
    m_table = nullptr;
    // No real height equals -1, so the first resize after a load asks for a rebuild.
    m_button_height = -1;
    m_rebuild_pending = false;
    m_properties = &properties;
    bind_child_or_throw(m_button, parent, u"ruler_button", this);
    if (!bind_child(m_second_button, parent, u"ruler_button2", this))
        m_second_button = nullptr;
    m_table = parent.find_child(u"ruler_table");
    if (!m_table)
        raise_node_not_found(parent.id(), u"ruler_table");
    m_table->set_resize_listener(nullptr);

    m_letter_height = 0;
    // A throwaway element gives the height of one letter. Without the node the height stays 0 and
    // rebuild() shows no letters.
    TextElement probe;
    if (probe.bind_to_node(properties, m_letter_node))
        m_letter_height = probe.cached_measure_y().preferred;
}

void AlphabetRuler::set_letters(std::vector<std::u16string> letters)
{
    m_letters = std::move(letters);
    rebuild();
}

// Only the last entry is compared, so the letters must arrive grouped: A, B, A gives three
// entries.
void AlphabetRuler::add_letter(std::vector<std::u16string>& list, std::u16string const& letter)
{
    if (list.empty() || list.back() != letter)
        list.push_back(letter);
}

void AlphabetRuler::rebuild()
{
    m_rebuild_pending = false;
    if (!m_button || !m_table || !m_properties)
        return;
    std::int64_t room = std::int64_t(m_button->height()) - m_table->border_min().y - m_table->border_max().y;
    if (room < 1)
        room = 0;
    // With a room of 192 and letters 12 high, 16 elements fit.
    std::size_t count = 0;
    if (m_letter_height >= 1)
        count = std::min<std::size_t>(m_letters.size(), std::size_t(room / m_letter_height));

    while (m_letter_elements.size() > count) {
        // The table owns the element; deleting it takes it out of the table.
        delete m_letter_elements.back();
        m_letter_elements.pop_back();
    }
    SkinNodeRecord const* node = m_properties->find_node(m_letter_node);
    for (std::size_t i = 0; i < count; ++i) {
        if (i == m_letter_elements.size()) {
            auto letter = std::make_unique<TextElement>();
            letter->bind_to_node(*m_properties, m_letter_node);
            m_letter_elements.push_back(letter.get());
            m_table->insert_child(std::move(letter), m_table->child_count(), m_properties, node, u"text");
        }
        // Spreads the list over the elements: with 26 letters and 16 elements, elements 0, 1, 2
        // and 3 show letters 0, 1, 3 and 4, and the last shows letter 24. A count of 0 never
        // reaches this division.
        m_letter_elements[i]->set_text(m_letters[(i * m_letters.size()) / count]);
    }
    m_table->mark_measures_stale();
    m_table->place_x(m_table->x(), m_table->width());
    m_table->place_y(m_table->y(), m_table->height());
}

void AlphabetRuler::finish_layout()
{
    if (m_rebuild_pending)
        rebuild();
}

std::optional<AlphabetRuler::Hit> AlphabetRuler::letter_at(std::int32_t y) const
{
    if (m_letter_elements.empty() || !m_table || m_table->height() < 1 || m_letters.empty())
        return std::nullopt;
    std::int64_t const count = std::int64_t(m_letters.size());
    // With 26 letters and a table at y 10 with height 200, a pen at 110 gives 26 * 100 / 200 = 13.
    // A pen at 300 gives 37, which the clamp turns into 25.
    std::int64_t index = (count * (std::int64_t(y) - m_table->y())) / m_table->height();
    index = std::clamp<std::int64_t>(index, 0, count - 1);
    return Hit { std::int32_t(index), m_letters[std::size_t(index)] };
}

void AlphabetRuler::report(std::int32_t y, bool pressed)
{
    if (auto hit = letter_at(y))
        m_listener.on_letter(*this, RulerEvent { hit->index, hit->letter, pressed });
}

// Presses, releases and drags already report the letter, so a click adds nothing.
void AlphabetRuler::on_click(ButtonElement&, ButtonEvent const&) { }

void AlphabetRuler::on_state_changed(ButtonElement& button, ButtonEvent const& event)
{
    if (!is_ruler_button(button))
        return;
    bool const pressed = button.pressed();
    // A cancelled release carries the window host's made-up point, not the pen's: no letter.
    if (!pressed && event.flag) {
        m_listener.on_letter(*this, RulerEvent {});
        return;
    }
    report(event.y, pressed);
}

void AlphabetRuler::on_drag(ButtonElement& button, ButtonDrag& drag)
{
    if (is_ruler_button(button))
        report(drag.y, true);
}

void AlphabetRuler::on_resized_y(Element& element, std::int32_t height)
{
    if (&element != m_button || height == m_button_height)
        return;
    m_button_height = height;
    m_rebuild_pending = true;
}
