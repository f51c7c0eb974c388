// ScreenTransition: animates the change from one picture to another. The transition takes over
// the two pictures (the backdrop and the picture coming in or going out), moves its progress
// between 0 and 1 as time passes, and draws the frame for the current progress.
// Main thread only.
#pragma once

#include <toolkit/graphics/point.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_op.h>

#include <memory>
#include <string>

class ScreenTransition {
public:
    virtual ~ScreenTransition();

    ScreenTransition(ScreenTransition const&) = delete;
    ScreenTransition& operator=(ScreenTransition const&) = delete;

    // A new transition of the same kind in its first state: not started, no pictures.
    virtual std::unique_ptr<ScreenTransition> clone() const = 0;
    // Takes the pixels of the surfaces given (they come back empty) and starts running: towards 1
    // when direction is +1 (opening), towards 0 otherwise (closing). Either surface may be null.
    virtual void start(RenderSurface* first, int direction, RenderSurface* second);
    // Moves the progress on by dt seconds; at the end the transition stops and frees its pictures.
    void advance(double dt);
    // Draws the frame for the current progress with the pictures' top-left at position.
    virtual void draw(RenderSurface& destination, Point position) = 0;

    // +1 opening, -1 closing, 0 finished or not started. Negating it reverses a running one.
    int direction() const { return m_direction; }
    void set_direction(int direction) { m_direction = direction; }
    double progress() const { return m_progress; }
    double speed() const { return m_speed; }
    RenderSurface const& first() const { return m_first; }
    RenderSurface const& second() const { return m_second; }

protected:
    explicit ScreenTransition(double speed);

    RenderSurface m_first;
    RenderSurface m_second;
    // A copy that leaves out key-coloured pixels, for the second picture.
    std::unique_ptr<SpanOp> m_draw_op;

private:
    void free_pictures();

    int m_direction { 0 };
    double m_progress { 0.0 };
    double m_speed { 1.0 };
};

// A new prototype of the kind named ("scale", "pop", "right", "bottom", "left", "top", "flip"),
// or none for any other name. Prototypes are never started: each use runs a clone.
std::unique_ptr<ScreenTransition> create_transition(std::u16string const& name);
