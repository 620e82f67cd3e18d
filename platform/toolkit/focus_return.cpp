#include "focus_return.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "control.h"

namespace tk {

namespace {

// Owned by the panel's widget, so it goes with it. Shows and hides of the whole window (minimising,
// restoring) are spontaneous and leave the note alone.
class FocusReturn final : public QObject {
public:
    explicit FocusReturn(QWidget* panel) : QObject(panel), panel_(panel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != panel_ || event->spontaneous())
            return false;
        if (event->type() == QEvent::Show) {
            // Seen before the panel takes the keyboard.
            QWidget* holder = panel_->window()->focusWidget();
            back_ = inside_panel(holder) ? nullptr : holder;
        } else if (event->type() == QEvent::Hide) {
            // Seen before the toolkit moves the keyboard on to the next control of the window, and before any
            // key that follows is handled.
            if (back_ && back_->isVisible() && back_->isEnabled() && inside_panel(panel_->window()->focusWidget()))
                back_->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    bool inside_panel(const QWidget* w) const { return w && (w == panel_ || panel_->isAncestorOf(w)); }

    QWidget* panel_;
    QPointer<QWidget> back_;
};

}  // namespace

void return_focus_when_hidden(Control& panel) {
    QWidget* w = panel.widget();
    w->installEventFilter(new FocusReturn(w));
}

}  // namespace tk
