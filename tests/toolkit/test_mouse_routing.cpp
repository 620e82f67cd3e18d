// How mouse events reach controls when they come through the window system: each control takes its own
// events, the release goes to the pressed control, and pictures and labels click on a left release over them.
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common_controls.h"
#include "control.h"
#include "form.h"
#include "picture_box.h"

namespace {

struct Routing : ::testing::Test {
    tk::Form form{"f", "Routing"};
    std::vector<std::string> log;

    void SetUp() override {
        form.set_form_border(tk::FormBorder::fixed_tool);
        form.move(0, 0, 3000, 3000);
        form.show();
        // The ASSERT in SetUp stops the test if the window is never exposed, so no later event is
        // sent to a window that is not yet on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    // Events go to the native QWindow and not to the control widgets, so Qt finds the widget under
    // the point and routes the release as it would for real input.
    QWindow* window() { return form.widget()->windowHandle(); }
    // The control's centre is mapped into the form widget's coordinates, which are the coordinates
    // QTest takes for window(); mapTo needs the form widget to be an ancestor of the control's
    // widget.
    QPoint centre(tk::Control* c) { return c->widget()->mapTo(form.widget(), c->widget()->rect().center()); }
    // Logs lines such as "a down 1", "b up 2" or "a click", so each test can compare the whole
    // sequence at once; the name is captured by value, and each call replaces the control's
    // earlier handlers.
    void record(tk::Control* c) {
        const std::string n = c->name().toStdString();
        c->on_mouse_down = [this, n](const tk::MouseEvent& e) { log.push_back(n + " down " + std::to_string(e.button)); };
        c->on_mouse_up = [this, n](const tk::MouseEvent& e) { log.push_back(n + " up " + std::to_string(e.button)); };
        c->on_click = [this, n] { log.push_back(n + " click"); };
    }
};

// a spans 0 to 600 and b spans 900 to 1500, so the press lands on a and the release on b, yet both
// events must be logged by a.
TEST_F(Routing, ReleaseGoesToThePressedControlWhateverTheButton) {
    auto* a = new tk::PictureBox(&form, "a");
    a->move(0, 0, 600, 600);
    auto* b = new tk::Label(&form, "b", "B");
    b->move(900, 0, 600, 600);
    record(a);
    record(b);
    for (Qt::MouseButton mb : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        log.clear();
        QTest::mousePress(window(), mb, {}, centre(a));
        QTest::mouseRelease(window(), mb, {}, centre(b));
        // The button codes expected in MouseEvent::button are 1, 2 and 4; for example, RightButton
        // gives "a down 2" and "a up 2".
        const int code = mb == Qt::LeftButton ? 1 : mb == Qt::RightButton ? 2 : 4;
        // No click: the pointer left the pressed control before the release.
        EXPECT_EQ(log, (std::vector<std::string>{"a down " + std::to_string(code), "a up " + std::to_string(code)}));
    }
}

TEST_F(Routing, PicturesAndLabelsClickOnALeftReleaseOverThemAfterMouseUp) {
    auto* pic = new tk::PictureBox(&form, "pic");
    pic->move(0, 0, 600, 600);
    auto* img = new tk::ImageBox(&form, "img");
    img->move(900, 0, 600, 600);
    auto* label = new tk::Label(&form, "label", "L");
    label->move(0, 900, 600, 600);
    // The three controls do not overlap, so each click logs only the lines of the control under
    // it.
    for (tk::Control* c : std::initializer_list<tk::Control*>{pic, img, label}) {
        record(c);
        const std::string n = c->name().toStdString();
        log.clear();
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre(c));
        EXPECT_EQ(log, (std::vector<std::string>{n + " down 1", n + " up 1", n + " click"}));
        log.clear();
        QTest::mouseClick(window(), Qt::RightButton, {}, centre(c));
        // A right click logs down and up but never click.
        EXPECT_EQ(log, (std::vector<std::string>{n + " down 2", n + " up 2"}));
    }
}

// One left click must give exactly one on_click, although the control gets both the press and the
// release.
TEST_F(Routing, CommandButtonClicksOnce) {
    auto* button = new tk::CommandButton(&form, "cmd", "OK");
    button->move(0, 0, 1200, 450);
    int clicks = 0;
    button->on_click = [&] { ++clicks; };
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre(button));
    EXPECT_EQ(clicks, 1);
}

// The desktop's command-button rule: Enter (either key) or Space on the focused button clicks it, whether
// or not the window has a default button; a disabled button takes no click.
TEST_F(Routing, EnterOrSpaceOnTheFocusedCommandButtonClicksIt) {
    auto* button = new tk::CommandButton(&form, "Command1", "Select");
    button->move(0, 0, 1200, 450);
    int clicks = 0;
    button->on_click = [&] { ++clicks; };
    // Keys reach the focused button only if its window is active.
    form.widget()->activateWindow();
    button->widget()->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        const int before = clicks;
        QTest::keyClick(window(), key);
        EXPECT_EQ(clicks, before + 1) << key;
    }
    // After the button is disabled, Return sent straight to its widget must leave the count at the
    // three clicks from the loop.
    button->set_enabled(false);
    QTest::keyClick(button->widget(), Qt::Key_Return);
    EXPECT_EQ(clicks, 3);
}

TEST_F(Routing, MovesStopAtTheControlUnderThePointer) {
    auto* page = new tk::PictureBox(&form, "page");  // no mouse handler of its own
    page->move(0, 0, 1500, 1500);
    auto* child = new tk::Label(page, "child", "C");
    child->move(150, 150, 600, 300);
    int form_moves = 0, child_moves = 0;
    form.on_mouse_move = [&](const tk::MouseEvent&) { ++form_moves; };
    child->on_mouse_move = [&](const tk::MouseEvent&) { ++child_moves; };
    // Both moves land on page or on its child; page has no move handler, and the test expects that
    // the form still gets nothing.
    QTest::mouseMove(window(), centre(page) + QPoint(30, 30));
    QTest::mouseMove(window(), centre(child));
    EXPECT_EQ(form_moves, 0);  // neither reaches the form beneath
    EXPECT_GE(child_moves, 1);
    // The test relies on window point (150, 150) lying outside page, on the bare form, whose
    // handler then runs.
    QTest::mouseMove(window(), QPoint(150, 150));
    EXPECT_GE(form_moves, 1);
}

// Border style takes only 0 or 1; any other value throws PropertyError and keeps the old value.
TEST_F(Routing, ImageBoxBorderIsStateOfZeroOrOne) {
    auto* img = new tk::ImageBox(&form, "img");
    img->set_border_style(1);
    EXPECT_EQ(img->border_style(), 1);
    EXPECT_THROW(img->set_border_style(2), tk::PropertyError);
    EXPECT_EQ(img->border_style(), 1);
}

TEST_F(Routing, EveryTabOfANarrowStripStaysClickable) {
    // The strip is 2895 units wide for five tabs. Tabs are numbered from 1, so tab 4 takes a tip
    // and tab 6 throws.
    auto* strip = new tk::TabStrip(&form, "strip", {"Frequency", "Autopilot", "Images", "Image Mode", "Prismel"});
    strip->move(0, 0, 2895, 1500);
    strip->set_tab_tip(4, "Stamping methods");
    EXPECT_EQ(strip->tab_tip(4), "Stamping methods");
    EXPECT_THROW(strip->set_tab_tip(6, "x"), tk::PropertyError);
    int clicks = 0;
    strip->on_click = [&] { ++clicks; };
    QWidget* bar = strip->widget();
    // The tabs are clicked out of order, the last one first, and each click must select that tab
    // and fire on_click, three in all.
    for (int tab : {5, 2, 4}) {
        const QRect r = strip->tab_rect(tab);
        // The tab's last pixel column must lie inside the bar, so no tab is cut off at the right
        // edge.
        EXPECT_LE(r.right(), bar->width() - 1) << tab;
        // tab_rect is in the bar's coordinates, so its centre is mapped into the form's
        // coordinates before clicking.
        QTest::mouseClick(window(), Qt::LeftButton, {}, bar->mapTo(form.widget(), r.center()));
        EXPECT_EQ(strip->selected(), tab);
    }
    EXPECT_EQ(clicks, 3);
}

}  // namespace
