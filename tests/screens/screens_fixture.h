// The main window on fake layers with a fake pointer, and helpers that act like the user's mouse and keys.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

#include "fixture.h"
#include "platform/pointer/pointer.h"
#include "toolbar.h"

// Runs a hook whenever the program grabs a frame: tests act in the middle of a pick from there.
class HookedCapture : public capture::FakeCaptureSystem {
public:
    using FakeCaptureSystem::FakeCaptureSystem;
    std::function<void(int grab)> on_grab;
    int grabs = 0;
    std::intptr_t SendMessage(capture::Hwnd window, unsigned message, std::intptr_t wparam,
                              std::intptr_t lparam) override {
        if (message == capture::WM_CAP_GRAB_FRAME) {
            ++grabs;
            if (on_grab)
                on_grab(grabs);
        }
        return FakeCaptureSystem::SendMessage(window, message, wparam, lparam);
    }
};

struct ScreensFixture : CoreFixture {
    pointer::FakePointer pointer;
    HookedCapture hooked{clipboard};

    void SetUp() override {
        CoreFixture::SetUp();
        services.capture = &hooked;
        services.pointer = &pointer;
        // Built again so the window takes the hooked capture system and the pointer.
        win = std::make_unique<vp::velmira>(services);
        win->driver_list->on_shown = [this] { win->driver_list->Command1->click(); };
        win->program_folder = folder.path();
        win->st.app.app_path = folder.path() + "/";
        win->st.app.screen_colors = 256;
    }

    // Started and showing live frames, as after start-up.
    void start() {
        win->load_step();
        win->st.run.make_gif = false;
        win->cmdgrab();
        ASSERT_TRUE(win->PicCopied->visible());
    }
};

inline void send_mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void click(QWidget* w, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    send_mouse(w, QEvent::MouseButtonPress, at, button);
    send_mouse(w, QEvent::MouseButtonRelease, at, button);
}

inline void press_key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

inline void press_esc(QWidget* w) { press_key(w, Qt::Key_Escape, QString(QChar(27))); }
