// Real key events through the X server and the window manager: the driver list takes the keyboard as it opens
// and Enter, Enter chooses; the window manager's close of the palette is refused; the full-screen view takes
// zoom clicks, Esc and the window manager's close; the activity log discards typed keys; Alt with a letter types
// nothing into the palette's stamp text; a panel opened on the main window from the palette takes typing, Enter and
// Esc, also when the main window was minimised; a panel closed over the save panel gives its name box the keyboard
// back; a dialog opened from the palette gives its text box the keyboard back.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "bigimage.h"
#include "common_dialog.h"
#include "desktop.h"
#include "dialogs.h"
#include "event_counter.h"
#include "fixture.h"
#include "toolbar.h"

namespace {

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
    // Shows the palette beside the main window with the text stamp on, so its text box takes typing.
    vp::toolbar& show_palette() {
        vp::toolbar& bar = *win->toolbar;
        win->do_tabstrip();  // the pages go down to the tab strip, clear of the buttons
        bar.form->move(win->form->width(), 0);
        bar.form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(bar.form->widget()));
        bar.txtbox_fix();
        return bar;
    }
    // Waits (pumping events) until the script has ended; its output names what failed.
    void finish() {
        if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000)) {
            ADD_FAILURE() << "the script did not end: " << xdotool.readAll().toStdString();
            return;
        }
        EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAll().toStdString();
    }
};

// Where a control's centre lies in its window, for a pointer event there.
QPoint centre_in_window(const tk::Control* c) {
    return c->widget()->mapTo(c->widget()->window(), c->widget()->rect().center());
}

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

// The full-screen view takes the keyboard as it opens: clicks on the picture zoom, Esc closes it, and so does the
// window manager's close.
TEST_F(Keys, TheFullScreenViewTakesZoomClicksEscAndTheWindowManagersClose) {
    win->scrsave();
    QWidget* view = win->full_screen_window->form->widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // Left, right, left: one step up in all.
    send(view, kUntilActive + QStringLiteral("xdotool mousemove --window $W 100 100 click 1 click 3 click 1; "
                                             "xdotool key Escape"));
    finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 10000)) << "Esc did not close the view";
    EXPECT_FALSE(win->st.capture.full_screen);
    EXPECT_EQ(win->st.capture.zoom, 2);

    win->scrsave();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    send(view, kUntilActive + QStringLiteral("xdotool key --clearmodifiers alt+F4"));
    finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 10000)) << "the close did not close the view";
    EXPECT_FALSE(win->st.capture.full_screen);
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

// The palette has no menu: Alt with a letter, which the main window's menu would take, reaches the stamp text
// box, and types nothing there.
TEST_F(Keys, AltLettersNeverTypeIntoThePalettesStampText) {
    vp::toolbar& bar = show_palette();
    const QPoint text = centre_in_window(bar.s_txt);
    send(bar.form->widget(), QStringLiteral("xdotool windowactivate --sync $W; ") + kUntilActive +
                                 QStringLiteral("xdotool mousemove --window $W %1 %2 click 1; xdotool type s; "
                                                "xdotool key --delay 20 alt+o alt+c alt+shift+x; xdotool type t")
                                     .arg(text.x())
                                     .arg(text.y()));
    finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.s_txt->text().endsWith("t"); }, 10000));
    EXPECT_EQ(bar.s_txt->text().toStdString(), "st");
}

// ---- panels opened from the palette --------------------------------------------------------------------

// A palette button that opens a panel on the main window, the keys typed into the panel after the click, and
// what shows that they reached it.
struct PanelCase {
    const char* name;
    tk::PictureBox* vp::toolbar::*button;
    tk::PictureBox* vp::velmira::*panel;
    const char* keys;  // xdotool key names, after the typed letters "ab"
    std::function<void(CoreFixture&)> arrange;
    std::function<void(CoreFixture&)> check;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

const PanelCase kPanelCases[] = {
    // The letters go into the name box, Enter asks to save (the answer is no) and Esc closes the panel.
    {"SaveProfile", &vp::toolbar::Picture38, &vp::velmira::prof_save, "Return Escape", nullptr,
     [](CoreFixture& f) {
         EXPECT_EQ(f.win->profile_name->text(), "ab");
         ASSERT_FALSE(f.dialogs.calls.empty());
         EXPECT_EQ(f.dialogs.calls.back().text, "Save current profile?");
     }},
    // Enter in the list only moves the focus to Select, where Esc closes the loader: nothing is loaded.
    {"LoadProfile", &vp::toolbar::Picture33, &vp::velmira::prof_load, "Return Escape",
     [](CoreFixture& f) { f.touch("a.VLP"); }, [](CoreFixture& f) { EXPECT_TRUE(f.dialogs.calls.empty()); }},
    {"PresetManager", &vp::toolbar::tlb_psets, &vp::velmira::pset_mgr, "Return Escape", nullptr,
     [](CoreFixture& f) { EXPECT_TRUE(f.dialogs.calls.empty()); }},
    // The focus is on Hide: Enter presses it; Esc alone closes the panel too.
    {"EffectsEnter", &vp::toolbar::tlb_fx, &vp::velmira::m8, "Return", nullptr, nullptr},
    {"EffectsEsc", &vp::toolbar::tlb_fx, &vp::velmira::m8, "Escape", nullptr, nullptr},
    {"TransferSetup", &vp::toolbar::Picture31, &vp::velmira::m2, "Return Escape", nullptr,
     [](CoreFixture& f) { EXPECT_TRUE(f.win->hostaddr->text().endsWith("ab")); }},
};

// The case, and whether the main window is minimised before the click (the palette stays on the screen).
struct PaletteKeys : Keys, ::testing::WithParamInterface<std::tuple<PanelCase, bool>> {};

// The user types "s" into the palette's stamp text, then clicks the button: the panel opens on the main window,
// which takes the keyboard (shown again first when it was minimised), and the letters, Enter and Esc reach the
// panel; the stamp text keeps its "s".
TEST_P(PaletteKeys, APanelOpenedFromThePaletteTakesTypingEnterAndEsc) {
    const auto& [c, minimised] = GetParam();
    if (c.arrange)
        c.arrange(*this);
    vp::toolbar& bar = show_palette();
    tk::PictureBox* panel = win.get()->*c.panel;
    // A panel that never gets its Esc would hold this test in its wait.
    QTimer::singleShot(30000, panel->widget(), [panel] { panel->hide(); });

    const QPoint text = centre_in_window(bar.s_txt), button = centre_in_window(bar.*c.button);
    send(bar.form->widget(),
         QStringLiteral("M=%1; xdotool windowactivate --sync $W; ").arg(win->form->widget()->winId()) + kUntilActive +
             QStringLiteral("xdotool mousemove --window $W %1 %2 click 1; xdotool type s; %6"
                            "xdotool mousemove --window $W %3 %4 click 1; "
                            "i=0; until [ \"$(xdotool getactivewindow 2>/dev/null)\" = \"$M\" ]; do "
                            "i=$((i+1)); [ $i -gt 200 ] && break; sleep 0.05; done; "
                            "xdotool type --delay 20 ab; xdotool key --delay 20 %5; "
                            "[ $i -le 200 ] || { echo 'the main window never became active'; exit 1; }")
                 .arg(text.x())
                 .arg(text.y())
                 .arg(button.x())
                 .arg(button.y())
                 .arg(QLatin1String(c.keys))
                 .arg(minimised ? QStringLiteral("xdotool windowminimize --sync $M; ") : QString()));
    finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->visible(); }, 10000)) << "the panel is still open";
    EXPECT_EQ(bar.s_txt->text(), "s");
    if (c.check)
        c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Panels, PaletteKeys, ::testing::Combine(::testing::ValuesIn(kPanelCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<PaletteKeys::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "FromMinimised" : "");
                         });

// ---- panels opened over the save panel ---------------------------------------------------------------

// A panel that the menu keys open over the save panel, and the keys that open it.
struct NestedCase {
    const char* name;
    const char* keys;
    tk::PictureBox* vp::velmira::*panel;
};

void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }

const NestedCase kNestedCases[] = {
    {"Loader", "alt+c s l", &vp::velmira::prof_load},
    {"Presets", "alt+o i t", &vp::velmira::pset_mgr},
    {"Effects", "alt+o i e", &vp::velmira::m8},
    {"TransferSetup", "alt+c u", &vp::velmira::m2},
};

struct NestedKeys : Keys, ::testing::WithParamInterface<NestedCase> {};

// The save panel is opened from the menu and "ab" typed into its name box; the menu keys open another panel
// over it and Esc closes that one. The keyboard is back in the name box: "cd" goes on there, and Esc there
// closes the save panel.
TEST_P(NestedKeys, ClosingAPanelOverTheSavePanelGivesItsNameBoxTheKeyboardBack) {
    const NestedCase& c = GetParam();
    win->enable_menus();
    tk::PictureBox* nested = win.get()->*c.panel;
    const Counter opened(nested->widget(), QEvent::Show);
    // Keys that go astray leave the save panel open, and this test waiting in it: it is closed a while after
    // the script has ended.
    QObject::connect(&xdotool, &QProcess::finished, win->prof_save->widget(), [this] {
        QTimer::singleShot(10000, win->prof_save->widget(), [this] { win->prof_save->hide(); });
    });
    send(win->form->widget(), QStringLiteral("xdotool windowactivate --sync $W; ") + kUntilActive +
                                  QStringLiteral("xdotool key --delay 100 alt+c s v; xdotool type --delay 20 ab; "
                                                 "xdotool key --delay 100 %1 Escape; xdotool type --delay 20 cd; "
                                                 "xdotool key Escape")
                                      .arg(QLatin1String(c.keys)));
    finish();
    EXPECT_EQ(opened.count, 1) << "the panel did not open";
    EXPECT_FALSE(nested->visible());
    EXPECT_EQ(win->profile_name->text(), "abcd");
}

INSTANTIATE_TEST_SUITE_P(Panels, NestedKeys, ::testing::ValuesIn(kNestedCases),
                         [](const ::testing::TestParamInfo<NestedCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- dialogs opened from the palette -------------------------------------------------------------------

// A palette control whose release opens a modal dialog, and how the dialogs that follow are answered: for each,
// the title it is waited for by, then the xdotool command sent to it.
struct DialogCase {
    const char* name;
    std::function<tk::Control*(vp::toolbar&)> control;
    std::vector<std::pair<const char*, const char*>> answers;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

tk::Control* font_label(vp::toolbar& b) { return b.text_f; }
tk::Control* colour_swatch(vp::toolbar& b) { return b.txt_c; }
tk::Control* user_stamp(vp::toolbar& b) { return b.Image9; }

const DialogCase kDialogCases[] = {
    {"FontEsc", font_label, {{"Font", "key Escape"}}},
    {"FontEnter", font_label, {{"Font", "key Return"}}},
    {"ColourEsc", colour_swatch, {{"Select Color", "key Escape"}}},
    {"ColourEnter", colour_swatch, {{"Select Color", "key Return"}}},
    {"UserStampEsc", user_stamp, {{"Open", "key Escape"}}},
    // A file that is no picture is refused in a message box as the file dialog closes.
    {"UserStampNotAPicture", user_stamp, {{"Open", "type --delay 20 notes.txt"}, {"Open", "key Return"},
                                          {"Velmira PRO", "key Return"}}},
};

struct PaletteDialogKeys : Keys, ::testing::WithParamInterface<DialogCase> {};

// The user types "a" into the palette's stamp text, clicks the control and answers its dialogs with keys. Once they
// are closed the palette is active again with the keyboard in the stamp text, where "b" goes on.
TEST_P(PaletteDialogKeys, ADialogOpenedFromThePaletteGivesItsTextBoxTheKeyboardBack) {
    const DialogCase& c = GetParam();
    tk::QtDialogs real;
    services.dialogs = &real;
    vp::toolbar& bar = *win->toolbar;
    bar.chooser = std::make_unique<tk::CommonDialog>("chooser", &real);
    touch("notes.txt");
    win->do_tabstrip();
    bar.tabstrip->select(3);  // the Images page, with the user's stamp
    bar.form->move(win->form->width(), 0);
    bar.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.form->widget()));
    bar.txtbox_fix();  // the text stamp on: its text box takes typing
    // A dialog that never gets its keys would hold this test in it.
    QTimer unstick;
    QObject::connect(&unstick, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    unstick.start(30000);

    // Waits up to 10 s for a dialog of the given title to be the active window.
    QString script = QStringLiteral(
        "M=%1; dialog() { i=0; while :; do A=$(xdotool getactivewindow 2>/dev/null); "
        "[ \"$A\" != \"$W\" ] && [ \"$A\" != \"$M\" ] && [ \"$(xdotool getwindowname $A)\" = \"$1\" ] && return; "
        "i=$((i+1)); [ $i -gt 200 ] && { echo \"no dialog $1\"; exit 1; }; sleep 0.05; done; }; "
        "xdotool windowactivate --sync $W; ")
                         .arg(win->form->widget()->winId()) +
                     kUntilActive;
    const QPoint text = centre_in_window(bar.s_txt), control = centre_in_window(c.control(bar));
    script += QStringLiteral("xdotool mousemove --window $W %1 %2 click 1; xdotool type a; "
                             "xdotool mousemove --window $W %3 %4 click 1; ")
                  .arg(text.x())
                  .arg(text.y())
                  .arg(control.x())
                  .arg(control.y());
    for (const auto& [title, keys] : c.answers)
        script += QStringLiteral("dialog '%1'; xdotool %2; ").arg(QLatin1String(title), QLatin1String(keys));
    script += kUntilActive + QStringLiteral("xdotool type b");
    send(bar.form->widget(), script);
    finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.s_txt->text() == "ab"; }, 10000)) << bar.s_txt->text().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PaletteDialogKeys, ::testing::ValuesIn(kDialogCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

}  // namespace
