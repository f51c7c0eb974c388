// The kinds of screen transition: the picture grows from the centre (scale, pop), slides in from
// a side, or turns about its horizontal centre line in perspective (flip).
#pragma once

#include <toolkit/graphics/screen_transition.h>

class ScaleTransition : public ScreenTransition {
public:
    ScaleTransition();
    std::unique_ptr<ScreenTransition> clone() const override;
    void draw(RenderSurface& destination, Point position) override;

protected:
    explicit ScaleTransition(double speed);
    // The second picture's scale at progress p.
    virtual double scale_at(double p) const;
};

// As scale, but the picture overshoots (about 1.24 at p = 2/3) before it settles.
class PopTransition final : public ScaleTransition {
public:
    PopTransition();
    std::unique_ptr<ScreenTransition> clone() const override;

protected:
    double scale_at(double p) const override;
};

class SlideTransition final : public ScreenTransition {
public:
    enum Side : std::int32_t { Right = 0, Bottom = 1, Left = 2, Top = 3 };

    explicit SlideTransition(Side side);
    std::unique_ptr<ScreenTransition> clone() const override;
    void draw(RenderSurface& destination, Point position) override;
    Side side() const { return m_side; }

private:
    Side m_side;
};

class FlipTransition final : public ScreenTransition {
public:
    FlipTransition();
    std::unique_ptr<ScreenTransition> clone() const override;
    void start(RenderSurface* first, int direction, RenderSurface* second) override;
    void draw(RenderSurface& destination, Point position) override;

    // Which picture the last frame showed.
    bool showed_second() const { return m_showed_second; }

private:
    struct Vector {
        double x { 0.0 };
        double y { 0.0 };
        double z { 0.0 };
    };
    struct Geometry {
        Vector left_centre;
        Vector right_centre;
        double half_height { 0.0 };
    };

    static Geometry geometry_of(Size size, std::int32_t half_width, std::int32_t half_height);

    std::int32_t m_width { 0 };
    std::int32_t m_height { 0 };
    // Without geometry (a second picture under 2 pixels tall) nothing is drawn.
    bool m_has_geometry { false };
    Geometry m_first_geometry;
    Geometry m_second_geometry;
    bool m_showed_second { false };
};
