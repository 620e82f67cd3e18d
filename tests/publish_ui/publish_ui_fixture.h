// The main window on fake layers, with helpers to type into controls and to hold an overlay panel open.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "fixture.h"
#include "pump.h"

struct PublishUi : CoreFixture {
    void SetUp() override {
        CoreFixture::SetUp();
        // Shown and active, so focus moves as it does for the user.
        win->form->show();
        win->form->widget()->activateWindow();
        QApplication::setActiveWindow(win->form->widget());
        tk::pump();
    }

    static void press(QWidget* w, int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &up);
    }
    static void esc(QWidget* w) { press(w, Qt::Key_Escape, QStringLiteral("\x1b")); }
    static void enter(QWidget* w) { press(w, Qt::Key_Return, QStringLiteral("\r")); }
    static void type(QWidget* w, const QString& text) {
        for (QChar c : text)
            press(w, c.isLetterOrNumber() ? int(c.toUpper().unicode()) : 0, QString(c));
    }

    QWidget* focused() const { return win->form->widget()->focusWidget(); }

    // Opens the panel from the Config menu and runs `inside` in its wait loop. Returns whether the open
    // command came back by itself; a watchdog hides the panel after a bound so a failing case cannot hang.
    bool run_panel(const std::function<void()>& inside) {
        bool watchdog_fired = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            watchdog_fired = true;
            win->m2->hide();
        });
        watchdog.start(5000);
        QTimer::singleShot(0, [&] { inside(); });
        win->menu("menu_setup")->click();
        return !watchdog_fired;
    }
};
