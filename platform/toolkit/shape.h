// Rectangle shapes: a drawn outline and fill, never a target of the mouse.
#pragma once

#include "control.h"

namespace tk {

// Outline styles by the toolkit's numbers.
enum class LineStyle { transparent = 0, solid = 1, dash = 2, dot = 3, dash_dot = 4, dash_dot_dot = 5 };
// Fill styles by the toolkit's numbers.
enum class ShapeFill { solid = 0, transparent = 1, horizontal = 2, vertical = 3, cross = 6, diagonal_cross = 7 };

class Shape : public Control {
public:
    Shape(Control* parent, QString name);

    LineStyle line_style() const { return line_style_; }
    void set_line_style(LineStyle s);
    Colorref line_color() const { return line_color_; }
    void set_line_color(Colorref c);
    ShapeFill fill() const { return fill_; }
    void set_fill(ShapeFill f);
    Colorref fill_color() const { return fill_color_; }
    void set_fill_color(Colorref c);
    // Opaque: the back colour shows under a patterned fill.
    bool opaque() const { return opaque_; }
    void set_opaque(bool on);

private:
    LineStyle line_style_ = LineStyle::solid;
    Colorref line_color_ = 0;
    ShapeFill fill_ = ShapeFill::transparent;
    Colorref fill_color_ = 0;
    bool opaque_ = false;
};

}  // namespace tk
