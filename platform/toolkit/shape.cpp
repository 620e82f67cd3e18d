/*
 * Draws a Shape control as a rectangle on a Qt widget that mouse events pass through. Each setter
 * stores its value and calls update(), which schedules a repaint. paintEvent then reads every
 * value back through the Shape the widget was built with, so the widget holds no copy of the
 * style.
 */
#include "shape.h"

#include <QPainter>
#include <QWidget>

namespace tk {

namespace {

class ShapeWidget : public QWidget {
public:
    ShapeWidget(QWidget* parent, const Shape* shape) : QWidget(parent), shape_(shape) {
        // Mouse events pass through this widget to whatever lies under it, so a shape never takes
        // a click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The outline rectangle is one pixel smaller on the right and bottom because a one-pixel
        // pen in drawRect covers width plus one pixels; with the full rect() the right and bottom
        // lines would fall outside the widget.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        // The order matters: the back colour first, then the patterned fill over it so the
        // pattern's gaps show the back colour, then the outline on top.
        if (shape_->opaque())
            p.fillRect(rect(), to_qcolor(shape_->back_color()));
        if (shape_->fill() != ShapeFill::transparent)
            p.fillRect(rect(), QBrush(to_qcolor(shape_->fill_color()), brush_style(shape_->fill())));
        if (shape_->line_style() != LineStyle::transparent) {
            QPen pen(to_qcolor(shape_->line_color()));
            pen.setStyle(pen_style(shape_->line_style()));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    }

private:
    static Qt::BrushStyle brush_style(ShapeFill f) {
        switch (f) {
        case ShapeFill::solid: return Qt::SolidPattern;
        case ShapeFill::horizontal: return Qt::HorPattern;
        case ShapeFill::vertical: return Qt::VerPattern;
        case ShapeFill::cross: return Qt::CrossPattern;
        case ShapeFill::diagonal_cross: return Qt::DiagCrossPattern;
        case ShapeFill::transparent: break;
        }
        // Any value the switch does not name also ends here and draws no fill.
        return Qt::NoBrush;
    }
    static Qt::PenStyle pen_style(LineStyle s) {
        switch (s) {
        case LineStyle::dash: return Qt::DashLine;
        case LineStyle::dot: return Qt::DotLine;
        case LineStyle::dash_dot: return Qt::DashDotLine;
        case LineStyle::dash_dot_dot: return Qt::DashDotDotLine;
        case LineStyle::solid: return Qt::SolidLine;
        case LineStyle::transparent: break;
        }
        return Qt::NoPen;
    }
    const Shape* shape_;
};

}  // namespace

Shape::Shape(Control* parent, QString name)
    : Control(parent, std::move(name), new ShapeWidget(parent ? parent->client_widget() : nullptr, this)) {}

void Shape::set_line_style(LineStyle s) {
    line_style_ = s;
    // A repaint is scheduled rather than drawn now; the other setters do the same.
    widget()->update();
}

void Shape::set_line_color(Colorref c) {
    line_color_ = c;
    widget()->update();
}

void Shape::set_fill(ShapeFill f) {
    fill_ = f;
    widget()->update();
}

void Shape::set_fill_color(Colorref c) {
    fill_color_ = c;
    widget()->update();
}

void Shape::set_opaque(bool on) {
    opaque_ = on;
    widget()->update();
}

}  // namespace tk
