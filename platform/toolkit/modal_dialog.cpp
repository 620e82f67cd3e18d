#include "modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWindow>

#include "window_kind_p.h"

namespace tk {

namespace {

// The window a dialog has just given the keyboard back to, until the display says which window has it. A dialog
// opened meanwhile (one that follows another) finds no active window, and returns to this one too.
QPointer<QWidget> g_returned_to;

void note_returned_to(QWidget* window) {
    static const bool watching = [] {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* now) {
            if (now)
                g_returned_to = nullptr;
        });
        return true;
    }();
    (void)watching;
    g_returned_to = window;
}

}  // namespace

int run_modal(QDialog& dialog) {
    dialog.winId();  // made now, so its kind is told before it is shown
    detail::declare_toolbar(&dialog);
    QWidget* active = QApplication::activeWindow();
    const QPointer<QWidget> window = active ? active : g_returned_to.data();
    const QPointer<QWidget> keyboard = window ? window->focusWidget() : nullptr;
    const int result = dialog.exec();
    if (window && window->isVisible()) {
        window->activateWindow();
        if (keyboard && keyboard->isVisible() && keyboard->isEnabled())
            keyboard->setFocus(Qt::OtherFocusReason);
        note_returned_to(window);
    }
    return result;
}

}  // namespace tk
