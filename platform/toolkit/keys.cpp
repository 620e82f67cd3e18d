#include "keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include "control.h"

namespace tk {

int key_ascii_of(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: return e->text().isEmpty() ? 0 : int(e->text().at(0).unicode());
    }
}

bool is_menu_key(const QKeyEvent* e) {
    const Qt::KeyboardModifiers m = e->modifiers();
    return (m & Qt::AltModifier) && !(m & Qt::ControlModifier);
}

namespace {

// Owned by the entry, so it goes with it. Menu and mnemonic keys of the window are taken as shortcuts before
// a key press is sent, so what reaches here is a key nobody took: it goes nowhere.
class MenuKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::KeyPress && is_menu_key(static_cast<QKeyEvent*>(event));
    }
};

// Owned by the watched widget, so it goes with it.
class KeyFilter final : public QObject {
public:
    KeyFilter(QObject* owner, std::function<void(int&)> handler)
        : QObject(owner), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        int ascii = key_ascii_of(static_cast<QKeyEvent*>(event));
        if (ascii == 0)
            return false;
        Control::guarded([&] { handler_(ascii); });
        return ascii == 0;
    }

private:
    std::function<void(int&)> handler_;
};

}  // namespace

void watch_key_press(Control& control, std::function<void(int&)> handler) {
    QWidget* w = control.widget();
    // Without a focus policy a picture box or an empty form never receives keys.
    if (w->focusPolicy() == Qt::NoFocus)
        w->setFocusPolicy(Qt::StrongFocus);
    w->installEventFilter(new KeyFilter(w, std::move(handler)));
}

void keep_menu_keys_out(QWidget* entry) { entry->installEventFilter(new MenuKeyFilter(entry)); }

struct AppKeyWatch::Filter final : QObject {
    explicit Filter(std::function<void(int&)> h) : handler(std::move(h)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key reaches the filter once per widget it travels through; only its first stop counts.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || event == last)
            return false;
        last = event;
        int ascii = key_ascii_of(static_cast<QKeyEvent*>(event));
        if (ascii == 0)
            return false;
        Control::guarded([&] { handler(ascii); });
        return ascii == 0;
    }
    std::function<void(int&)> handler;
    const QEvent* last = nullptr;
};

AppKeyWatch::AppKeyWatch(std::function<void(int&)> handler)
    : filter_(std::make_unique<Filter>(std::move(handler))) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(filter_.get());
}

AppKeyWatch::~AppKeyWatch() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(filter_.get());
}

}  // namespace tk
