// The palette of a main window built on fakes, shown, with helpers that drive it through the window system
// (so Qt's own routing decides which control gets each event).
#pragma once

#include <QTest>
#include <QWindow>

#include "fixture.h"
#include "pump.h"
#include "toolbar.h"

struct PaletteFixture : CoreFixture {
    vp::toolbar* bar = nullptr;

    void SetUp() override {
        CoreFixture::SetUp();
        bar = win->toolbar.get();
        win->do_tabstrip();
        bar->form->move(0, 0);
        bar->form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }

    QWindow* window() const { return bar->form->widget()->windowHandle(); }

    // A control by name, anywhere on the palette.
    tk::Control* find(const QString& name) const { return find_in(bar->form.get(), name); }
    static tk::Control* find_in(tk::Control* root, const QString& name) {
        for (tk::Control* child : root->children()) {
            if (child->name() == name)
                return child;
            if (tk::Control* found = find_in(child, name))
                return found;
        }
        return nullptr;
    }

    // A point of the control (its centre unless given, in the control's pixels) in window coordinates.
    QPoint at(const tk::Control* c, QPoint inside = {-1, -1}) const {
        const QWidget* w = c->widget();
        const QPoint p = inside.x() < 0 ? w->rect().center() : inside;
        return w->mapTo(bar->form->widget(), p);
    }
    // Bare palette background: the gap between the first two buttons of the top row (450, 200 twips).
    static QPoint background() { return {30, 13}; }

    void press(const QPoint& p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(window(), b, {}, p); }
    void release(const QPoint& p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(window(), b, {}, p); }
    void move_to(const QPoint& p) { QTest::mouseMove(window(), p); }
};
