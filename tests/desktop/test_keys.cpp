// Real key events through the X server and the window manager: the driver list takes the keyboard as it opens
// and Enter, Enter chooses; the window manager's close of the palette is refused; the activity log discards
// typed keys.
#include <QEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "desktop.h"
#include "fixture.h"
#include "toolbar.h"

namespace {

// Counts the events of one type that reach a widget.
class Counter : public QObject {
public:
    Counter(QObject* target, QEvent::Type type) : type_(type) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

struct Keys : CoreFixture {
    QProcess xdotool;

    void SetUp() override {
        if (!desktop().missing.empty())
            GTEST_SKIP() << desktop().missing;
        CoreFixture::SetUp();
        win->driver_list->on_shown = nullptr;  // the keyboard answers the list here
        win->form->move(0, 0);
        win->form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win->form->widget()));
    }
    void TearDown() override {
        if (xdotool.state() != QProcess::NotRunning) {
            xdotool.kill();
            xdotool.waitForFinished(5000);
        }
    }

    // Runs a shell script of xdotool commands without waiting for it; `$W` is the given window.
    void send(QWidget* window, const QString& script) {
        xdotool.setProcessChannelMode(QProcess::MergedChannels);
        xdotool.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("W=%1; %2").arg(window->winId()).arg(script)});
    }
    // Waits (pumping events) until the script has ended; its output names what failed.
    void finish() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAll().toStdString();
    }
};

// Waits up to 10 s for the window to become the active one, then goes on; else fails the script.
const QString kUntilActive = QStringLiteral(
    "i=0; until [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$W\" ]; do "
    "i=$((i+1)); [ $i -gt 200 ] && { echo \"window $W never became active\"; exit 1; }; sleep 0.05; done; ");

TEST_F(Keys, TheDriverListTakesTheKeyboardAndEnterEnterChoosesTheSelectedEntry) {
    capture_system.config().drivers = {"Fake Camera", "Second Camera"};
    bool timed_out = false;
    // The list activates itself: the script only waits for that, then presses Enter twice.
    win->driver_list->on_shown = [&] {
        send(win->driver_list->form->widget(), kUntilActive + QStringLiteral("xdotool key Return Return"));
        QTimer::singleShot(30000, win->driver_list->form->widget(), [&] {
            timed_out = true;
            win->driver_list->form->hide();
        });
    };
    const std::int16_t chosen = win->select_driver();
    finish();
    EXPECT_FALSE(timed_out) << "Enter, Enter did not choose";
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(win->st.capture.driver_name, "Fake Camera");
    EXPECT_FALSE(win->driver_list->form->widget()->isVisible());
}

TEST_F(Keys, ThePaletteRefusesTheWindowManagersClose) {
    QWidget* palette = win->toolbar->form->widget();
    win->toolbar->form->move(6000, 0);
    win->toolbar->form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    Counter closes(palette, QEvent::Close);
    send(palette, QStringLiteral("xdotool windowactivate --sync $W; ") + kUntilActive +
                      QStringLiteral("xdotool key --clearmodifiers alt+F4"));
    finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closes.count > 0; }, 10000)) << "the window manager sent no close";
    QTest::qWait(0);
    EXPECT_TRUE(win->toolbar->form->visible());
    EXPECT_TRUE(palette->isVisible());
}

TEST_F(Keys, TheActivityLogDiscardsTypedKeys) {
    QWidget* box = win->statusbox->widget();
    const QString start = activity();
    Counter presses(box, QEvent::KeyPress);
    box->activateWindow();
    box->setFocus();
    send(win->form->widget(), QStringLiteral("xdotool windowactivate --sync $W; ") + kUntilActive +
                                  QStringLiteral("xdotool type --delay 20 'ab c'; xdotool key BackSpace Delete Return "
                                                 "ctrl+v shift+Insert ctrl+x"));
    finish();
    constexpr int kKeys = 4 + 6;
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses.count >= kKeys; }, 10000)) << presses.count;
    EXPECT_EQ(activity(), start);
}

}  // namespace
