// Typed keys for controls that have no key handler of their own in the toolkit (lists, buttons, check
// boxes): the handler gets the key's character code and sets it to 0 to swallow the key.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <functional>

#include "control.h"
#include "transfer_setup.h"

namespace vp {

inline constexpr int kKeyComma = 44;

class KeyPressHook final : public QObject {
public:
    KeyPressHook(QWidget* widget, std::function<void(int&)> handler) : QObject(widget), handler_(std::move(handler)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        int ascii = 0;
        switch (key->key()) {
        case Qt::Key_Escape: ascii = kKeyEsc; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: ascii = kKeyEnter; break;
        default: ascii = key->text().isEmpty() ? 0 : int(key->text().at(0).unicode()); break;
        }
        if (ascii == 0)
            return false;
        tk::Control::guarded([&] { handler_(ascii); });
        return ascii == 0;
    }

private:
    std::function<void(int&)> handler_;
};

// The hook lives as long as the control's widget.
inline void on_key_press(tk::Control* control, std::function<void(int&)> handler) {
    new KeyPressHook(control->widget(), std::move(handler));
}

}  // namespace vp
