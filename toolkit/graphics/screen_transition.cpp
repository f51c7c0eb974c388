#include <toolkit/graphics/screen_transition.h>

#include <toolkit/graphics/span_ops.h>
#include <toolkit/graphics/transition_kinds.h>

namespace {

// One unit of progress takes 1 / (5 × speed) seconds.
constexpr double progress_per_second = 5.0;
// Steps of 0.1 or 0.2 do not add up to exactly 1 or 0 in doubles: a transition is at its end
// within this much of it.
constexpr double end_tolerance = 1e-9;

} // namespace

ScreenTransition::ScreenTransition(double speed)
    : m_draw_op(std::make_unique<AlphaSpanOp>(0))
    , m_speed(speed)
{
}

ScreenTransition::~ScreenTransition() = default;

void ScreenTransition::start(RenderSurface* first, int direction, RenderSurface* second)
{
    free_pictures();
    if (first)
        m_first.exchange(*first);
    if (second)
        m_second.exchange(*second);
    m_direction = direction;
    m_progress = direction < 1 ? 1.0 : 0.0;
}

void ScreenTransition::advance(double dt)
{
    m_progress += m_speed * progress_per_second * m_direction * dt;
    if (m_direction > 0 && m_progress >= 1.0 - end_tolerance) {
        m_progress = 1.0;
        m_direction = 0;
    } else if (m_direction < 0 && m_progress <= end_tolerance) {
        m_progress = 0.0;
        m_direction = 0;
    }
    if (m_direction == 0)
        free_pictures();
}

void ScreenTransition::free_pictures()
{
    // Exchanged with empty surfaces, which take the buffers away when they go: a surface handed
    // over may also have been a view, which cannot be resized.
    RenderSurface first;
    RenderSurface second;
    m_first.exchange(first);
    m_second.exchange(second);
}

std::unique_ptr<ScreenTransition> create_transition(std::u16string const& name)
{
    if (name == u"scale")
        return std::make_unique<ScaleTransition>();
    if (name == u"pop")
        return std::make_unique<PopTransition>();
    if (name == u"right")
        return std::make_unique<SlideTransition>(SlideTransition::Right);
    if (name == u"bottom")
        return std::make_unique<SlideTransition>(SlideTransition::Bottom);
    if (name == u"left")
        return std::make_unique<SlideTransition>(SlideTransition::Left);
    if (name == u"top")
        return std::make_unique<SlideTransition>(SlideTransition::Top);
    if (name == u"flip")
        return std::make_unique<FlipTransition>();
    return nullptr;
}
