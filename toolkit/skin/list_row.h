// One row of a vertical list: a form that shows one item. The list sets the row's index before
// it asks the row to fill itself, and animates the row's height as items come and go.
#pragma once

#include <toolkit/skin/form.h>

class VListElement;

class ListRow : public Form {
public:
    ListRow();
    ~ListRow() override;

    // Fills the row for row_index; fresh is 1 for a newly created row, 0 for a rebind. Nothing
    // here: the rows of the screens override it.
    virtual void bind_row(VListElement& list, int fresh);

    // The item shown; -1 while unbound, or while the row shrinks out after its item went.
    int row_index() const { return m_row_index; }
    void set_row_index(int index) { m_row_index = index; }
    // The height the list gives the row while it grows in or shrinks out.
    double animated_height() const { return m_animated_height; }
    void set_animated_height(double height) { m_animated_height = height; }
    // Whether the row takes part in a height animation.
    bool animating() const { return m_animating; }
    void set_animating(bool animating) { m_animating = animating; }
    // Whether the row counts for the visible ranges and the keyboard highlight.
    bool shown() const { return m_shown; }
    void set_shown(bool shown) { m_shown = shown; }

private:
    int m_row_index { -1 };
    double m_animated_height { 0.0 };
    bool m_animating { false };
    bool m_shown { true };
};
