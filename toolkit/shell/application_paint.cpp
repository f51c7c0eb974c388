// What the application draws each frame: the transition, or the top screen (over the dimmed
// picture of what lies under a popup), and the frame-time overlay while the log is on.
#include <toolkit/shell/application.h>

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/shell/frame_time_label.h>
#include <toolkit/skin/element.h>

#include <foundation/log/log.h>

#include <device/time.h>

#include <algorithm>

namespace {

constexpr std::size_t frame_times_limit = 20;
constexpr Size frame_time_box { 160, 20 };

// Fades the whole clip area; dim_none leaves the pixels as they are.
void darken(RenderSurface& target, int level)
{
    Point const origin = target.clip_origin();
    target.fill(origin, target.clip_end() - origin, FadeFillOp(level));
}

} // namespace

bool Application::needs_repaint(bool after_repaint) const
{
    if (Element* top = top_screen())
        if (top->needs_redraw() || top->layout_stale())
            return true;
    if (m_dirty || !after_repaint)
        return m_dirty;
    // Reached only when nothing is due: true once after a frame that was due, then false, because
    // paint stores false for the extra frame.
    return m_last_paint_was_repaint;
}

void Application::paint(RenderSurface& target)
{
    // Must be read before m_dirty is cleared; the fading steps below may set it again for the next
    // frame.
    m_last_paint_was_repaint = needs_repaint(false);
    m_dirty = false;
    if (m_transition) {
        fill_backdrop(target);
        m_transition->draw(target, { 0, 0 });
    } else if (m_screens.empty()) {
        fill_backdrop(target);
    } else {
        ScreenEntry const top = m_screens.back();
        place_screen(*top.screen);
        if (top.popup) {
            // Empty when the popup was shown on an empty stack, since no screen was there to
            // picture.
            if (m_background.has_no_pixels())
                fill_backdrop(target);
            else
                m_background.blit(target, { 0, 0 }, CopySpanOp());
            darken(target, m_dim_level);
            // From 256 the frames use 256, 240 and so on down to 128 on the ninth. Each level
            // above 128 asks for another frame; the one drawn at 128 does not.
            if (m_dim_level != dim_darkest)
                m_dirty = true;
            m_dim_level = std::max(m_dim_level - dim_step, dim_darkest);
        }
        top.screen->draw(target, { 0, 0 });
    }
    // Not an else of the chain above: it also covers transitions and an empty stack. With a popup
    // on top during a transition, the level does not move.
    if (m_screens.empty() || !m_screens.back().popup) {
        // A full screen coming back from under a popup brightens a step a frame.
        darken(target, m_dim_level);
        if (m_dim_level != dim_none)
            m_dirty = true;
        m_dim_level = std::min(m_dim_level + dim_step, dim_none);
    }
    if (log_enabled())
        paint_frame_times(target);
}

void Application::paint_frame_times(RenderSurface& target)
{
    m_frame_times.push_back(GetTickCount());
    if (m_frame_times.size() > frame_times_limit)
        m_frame_times.pop_front();
    target.fill({ 0, 0 }, { 150, 20 }, FadeFillOp(dim_darkest));
    // One time gives no interval, so the first frame shows only the darkened box.
    if (m_frame_times.size() > 1) {
        FrameTimeLabel const label = frame_time_label(m_frame_times, !m_last_paint_was_repaint, total_surface_area());
        m_default_font->draw(
            target, label.colour, label.text, { 0, 0 }, frame_time_box, align_center, align_vcenter, false);
    }
    // This frame was not due, so frames may now pause. Clearing the times keeps that pause from
    // being measured as a slow frame.
    if (!m_last_paint_was_repaint)
        m_frame_times.clear();
}
