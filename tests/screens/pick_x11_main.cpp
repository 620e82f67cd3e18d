// A stamp position pick with real pointer events, under a virtual X server of its own: the pointer is
// confined to the output picture during the pick and free after the click, no pick starts while the main
// window is not shown, and one running ends when the window leaves the screen. Skipped (exit 77) when Xvfb or
// xdotool is missing.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pump.h"
#include "screens_fixture.h"

namespace {

constexpr int kSkip = 77;
constexpr qint64 kBoundMs = 20000;

bool on_path(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

pid_t xvfb_pid = -1;

// Starts Xvfb on a free display and waits until it accepts clients; returns its number, or -1. -noreset: the
// server must not start over when the probing client leaves, or the next one may find it closed. Xvfb writes
// the number it chose, then a line end, to the descriptor once it listens; the line may come in pieces.
int start_xvfb_once() {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    xvfb_pid = fork();
    if (xvfb_pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    QElapsedTimer bound;
    bound.start();
    while (bound.elapsed() < kBoundMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) {
        const std::string name = ":" + number;
        if (xcb_connection_t* c = xcb_connect(name.c_str(), nullptr)) {
            const bool ok = xcb_connection_has_error(c) == 0;
            xcb_disconnect(c);
            if (ok)
                return std::atoi(number.c_str());
        }
    }
    kill(xvfb_pid, SIGTERM);
    waitpid(xvfb_pid, nullptr, 0);
    return -1;
}

// Another server starting at the same moment can take the display this one chose; try again then.
int start_xvfb() {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (const int display = start_xvfb_once(); display >= 0)
            return display;
    return -1;
}

void xdotool(const QString& args) {
    const std::string cmd = "xdotool " + args.toStdString();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

struct PickX11 : ScreensFixture {
    std::unique_ptr<pointer::Pointer> system_pointer = pointer::make_system_pointer();

    void SetUp() override {
        ScreensFixture::SetUp();
        services.pointer = system_pointer.get();
    }

    bool wait_until(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > kBoundMs)
                return false;
            tk::pump_wait(20);
        }
        return true;
    }
};

TEST_F(PickX11, PointerConfinedUntilTheClick) {
    start();
    QWidget* pic = win->PicCopied->widget();
    ASSERT_TRUE(wait_until([&] {
        return pic->window()->windowHandle() && pic->window()->windowHandle()->isExposed();
    }));
    const QRect area(pic->mapToGlobal(QPoint(0, 0)), pic->size());
    const QPoint target = area.topLeft() + QPoint(17, 23);
    const QPoint outside(area.right() + 150, area.bottom() + 150);

    QPoint while_confined, after_warp;
    bool confined = false, clicked = false;
    QElapsedTimer bound;
    bound.start();
    hooked.on_grab = [&](int) {
        if (!clicked) {
            clicked = true;
            confined = system_pointer->confined();
            xdotool(QString("mousemove %1 %2").arg(outside.x()).arg(outside.y()));
            while_confined = QCursor::pos();
            xdotool(QString("mousemove %1 %2").arg(target.x()).arg(target.y()));
            after_warp = QCursor::pos();
            xdotool("click 1");
        } else if (bound.elapsed() > kBoundMs) {
            win->end_pick();  // the click never came: end it so the failure shows
        }
    };
    win->toolbar->time_p->on_mouse_down({});
    win->toolbar->time_p->on_mouse_up({});
    hooked.on_grab = nullptr;

    EXPECT_TRUE(confined);
    EXPECT_TRUE(area.contains(while_confined)) << while_confined.x() << "," << while_confined.y();
    EXPECT_EQ(after_warp, target);
    EXPECT_EQ(win->st.imaging.time_stamp.x, 17);
    EXPECT_EQ(win->st.imaging.time_stamp.y, 23);
    EXPECT_FALSE(system_pointer->confined());

    // Free again after the click.
    xdotool(QString("mousemove %1 %2").arg(outside.x()).arg(outside.y()));
    EXPECT_EQ(QCursor::pos(), outside);

    // The confinement left the main panel an ordinary child, so the panels shown over it are still drawn.
    EXPECT_FALSE(pic->testAttribute(Qt::WA_NativeWindow));
    EXPECT_FALSE(win->m1->widget()->testAttribute(Qt::WA_NativeWindow));
}

// A main window the display does not show (unmapped, as a window manager does to a minimised window): a pick
// could neither confine the pointer to the picture nor be ended by a click on it, so none starts. Shown
// again, the pick runs confined as usual.
TEST_F(PickX11, RefusedWhileTheMainWindowIsNotShown) {
    start();
    QWidget* top = win->form->widget();
    ASSERT_TRUE(wait_until([&] { return top->windowHandle() && top->windowHandle()->isExposed(); }));
    xdotool(QString("windowunmap --sync %1").arg(top->winId()));
    ASSERT_TRUE(wait_until([&] { return !top->windowHandle()->isExposed(); }));

    bool started = false, confined = false;
    QElapsedTimer bound;
    bound.start();
    hooked.on_grab = [&](int) {
        if (win->st.pick_mode == vp::pick_none)
            return;
        started = true;
        confined = confined || system_pointer->confined();
        if (bound.elapsed() > 1000)
            win->end_pick();  // nothing can click it: end it so the failure shows
    };
    win->toolbar->time_p->on_mouse_down({});
    win->toolbar->time_p->on_mouse_up({});
    EXPECT_FALSE(started);
    EXPECT_FALSE(confined);
    EXPECT_EQ(win->st.pick_mode, vp::pick_none);
    EXPECT_EQ(win->toolbar->time_p->border_style(), 1);

    xdotool(QString("windowmap --sync %1").arg(top->winId()));
    ASSERT_TRUE(wait_until([&] { return top->windowHandle()->isExposed(); }));
    hooked.on_grab = [&](int) {
        if (win->st.pick_mode == vp::pick_none)
            return;
        confined = system_pointer->confined();
        win->end_pick();
    };
    win->toolbar->time_p->on_mouse_down({});
    win->toolbar->time_p->on_mouse_up({});
    hooked.on_grab = nullptr;
    EXPECT_TRUE(confined);
    EXPECT_FALSE(system_pointer->confined());
}

// Notes when the display stops showing a window.
class LeftTheScreen : public QObject {
public:
    explicit LeftTheScreen(QWindow* window) : window_(window) { window->installEventFilter(this); }
    bool left = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Expose && !window_->isExposed())
            left = true;
        return false;
    }

private:
    QWindow* window_;
};

// The main window leaves the display during a pick and comes back (unmapped and mapped again, as a window
// manager minimises and restores it). The display lets the confinement go with the window, so by the time the
// picture is back the pick is over, with nothing stored and the pointer free: it never runs unconfined.
TEST_F(PickX11, MinimisedAndRestoredThePickIsOverNotUnconfined) {
    start();
    QWidget* pic = win->PicCopied->widget();
    QWidget* top = win->form->widget();
    ASSERT_TRUE(wait_until([&] { return top->windowHandle() && top->windowHandle()->isExposed(); }));
    const QRect area(pic->mapToGlobal(QPoint(0, 0)), pic->size());
    const QPoint outside(area.right() + 150, area.bottom() + 150);
    win->st.imaging.time_stamp.x = 33;
    const LeftTheScreen watch(top->windowHandle());

    bool minimised = false, free_while_picking = false;
    QElapsedTimer bound;
    bound.start();
    hooked.on_grab = [&](int) {
        if (win->st.pick_mode == vp::pick_none)
            return;
        if (!minimised) {
            minimised = true;
            EXPECT_TRUE(system_pointer->confined());
            xdotool(QString("windowunmap --sync %1").arg(top->winId()));
            xdotool(QString("windowmap --sync %1").arg(top->winId()));
            return;
        }
        if (watch.left && top->windowHandle()->isExposed()) {
            // Back on the screen and still picking: the pointer has to stay inside the picture.
            xdotool(QString("mousemove %1 %2").arg(outside.x()).arg(outside.y()));
            free_while_picking = !area.contains(QCursor::pos());
            win->end_pick();
        } else if (bound.elapsed() > kBoundMs) {
            win->end_pick();  // the window never came back: end it so the failure shows
        }
    };
    win->toolbar->time_p->on_mouse_down({});
    win->toolbar->time_p->on_mouse_up({});
    hooked.on_grab = nullptr;

    EXPECT_TRUE(minimised);
    EXPECT_FALSE(free_while_picking) << "the pick ran on with the pointer free";
    EXPECT_EQ(win->st.pick_mode, vp::pick_none);
    EXPECT_EQ(win->st.imaging.time_stamp.x, 33);
    EXPECT_FALSE(system_pointer->confined());
    EXPECT_FALSE(win->fxfx->visible());
    EXPECT_EQ(win->toolbar->time_p->border_style(), 1);
    ASSERT_TRUE(wait_until([&] { return top->windowHandle()->isExposed(); }));
    xdotool(QString("mousemove %1 %2").arg(outside.x()).arg(outside.y()));
    EXPECT_EQ(QCursor::pos(), outside);
}

}  // namespace

int main(int argc, char** argv) {
    if (!on_path("Xvfb") || !on_path("xdotool")) {
        std::puts("skipped: Xvfb or xdotool is not installed");
        return kSkip;
    }
    const int display = start_xvfb();
    if (display < 0) {
        std::puts("skipped: Xvfb did not start");
        return kSkip;
    }
    // Appended, not concatenated: GCC 12 warns falsely (-Wrestrict) on ":" + to_string().
    std::string name = ":";
    name += std::to_string(display);
    setenv("DISPLAY", name.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 1;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    kill(xvfb_pid, SIGTERM);
    waitpid(xvfb_pid, nullptr, 0);
    return result;
}
