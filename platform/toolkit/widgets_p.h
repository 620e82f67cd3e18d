// Qt widgets that forward mouse events to their control (private to the toolkit).
#pragma once

#include <QMouseEvent>
#include <QWidget>

#include "control.h"

namespace tk::detail {

struct Hook {
    Control* owner = nullptr;
};

int shift_of(Qt::KeyboardModifiers m);
int button_of(Qt::MouseButton b);

enum MouseKind { kDown, kUp, kMove, kDouble };

template <class W>
class Hooked : public W, public Hook {
public:
    using W::W;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        W::mousePressEvent(e);
        forward(kDown, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        W::mouseReleaseEvent(e);
        forward(kUp, e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        W::mouseMoveEvent(e);
        forward(kMove, e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        W::mouseDoubleClickEvent(e);
        forward(kDouble, e);
    }

private:
    void forward(MouseKind kind, QMouseEvent* e) {
        if (!owner)
            return;
        // Every control takes its own mouse events: none reach the control beneath it, and an accepted
        // press makes Qt send the release (and the moves while held) to this control wherever the pointer is.
        e->accept();
        const int button = kind == kMove ? button_of_buttons(e->buttons()) : button_of(e->button());
        owner->fire_mouse(kind, button, shift_of(e->modifiers()), e->position().x(), e->position().y());
    }
    static int button_of_buttons(Qt::MouseButtons b) {
        return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
    }
};

}  // namespace tk::detail
