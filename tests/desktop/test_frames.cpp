// What the window manager is told about each window and what it makes of it: each window, message box, input
// box and other modal dialog asks only for the boxes its form allows, the full-screen view covers the screen's
// work area, and the palette, as high as the main window, lines up with it and shows its pages whole.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ab_vlpro.h"
#include "platform/capture/dialog_presenter.h"
#include "bigimage.h"
#include "desktop.h"
#include "dialogs.h"
#include "fixture.h"
#include "platform/sealing/sealing.h"
#include "toolbar.h"

void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace {

// Bits of _MOTIF_WM_HINTS: which fields count, the functions allowed and the decorations drawn.
constexpr unsigned kHasFunctions = 1, kHasDecorations = 2;
constexpr unsigned kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
constexpr unsigned kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32, kDecorMaximize = 64;

struct Frames : CoreFixture {
    void SetUp() override {
        if (!desktop().missing.empty())
            GTEST_SKIP() << desktop().missing;
        CoreFixture::SetUp();
    }

    // One property of a window (or of the root window) as xprop prints it, once the window has it (the window
    // manager writes some of them after it maps the window); empty when it never does.
    static QString property(const QWidget* window, const char* name) {
        return property_of({QStringLiteral("-id"), QString::number(window->winId())}, name);
    }
    static QString root_property(const char* name) { return property_of({QStringLiteral("-root")}, name); }
    static QString property_of(const QStringList& window, const char* name) {
        QString text;
        const bool written = QTest::qWaitFor(
            [&] {
                QProcess xprop;
                xprop.start(QStringLiteral("xprop"), QStringList(window) << QString::fromLatin1(name));
                if (!xprop.waitForFinished(10000))
                    return false;
                text = QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
                return text.contains(QLatin1Char('='));
            },
            10000);
        return written ? text : QString();
    }

    static std::vector<unsigned> numbers(const QString& text) {
        std::vector<unsigned> out;
        const QString values = text.section(QLatin1Char('='), 1);
        for (const QString& v : values.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out.push_back(v.trimmed().toUInt(nullptr, 0));
        return out;
    }

    // Where the window's own area lies on the screen, as the X server has it.
    static QRect geometry(const QWidget* w) {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
        info.waitForFinished(10000);
        const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
        const auto value = [&](const char* key) {
            const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(key)));
            return re.match(text).captured(1).toInt();
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    }

    // The window manager's frame around the window (_NET_FRAME_EXTENTS: left, right, top, bottom), once it is
    // framed.
    static QMargins frame(const QWidget* w) {
        const std::vector<unsigned> f = numbers(property(w, "_NET_FRAME_EXTENTS"));
        return f.size() == 4 ? QMargins(int(f[0]), int(f[2]), int(f[1]), int(f[3])) : QMargins();
    }
};

// Runs `answer` on each modal dialog as it comes on the screen, one after another, while it lives.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> answer) {
        QObject::connect(&poll_, &QTimer::timeout, [this, answer = std::move(answer)] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box == answered_.data() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            poll_.stop();
            answered_ = box;
            answer(box);
            poll_.start();
        });
        poll_.start(10);
    }

private:
    QTimer poll_;
    QPointer<QWidget> answered_;  // null again once that box is gone: the next may take its place in memory
};

// A window of the program, how it is shown, and the boxes its form allows.
struct FrameCase {
    const char* name;
    std::function<tk::Form*(vp::velmira&)> show;
    bool minimise, close;  // no window of the program may be maximised by the user
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

const FrameCase kFrameCases[] = {
    {"MainWindow",
     [](vp::velmira& w) {
         w.form->show();
         return w.form.get();
     },
     true, true},
    {"Palette",
     [](vp::velmira& w) {
         w.toolbar->form->show();
         return w.toolbar->form.get();
     },
     false, false},
    // The boxes the about box and the full-screen view have are taken from their tool-window frames.
    {"AboutBox",
     [](vp::velmira& w) {
         w.menu_about_vpro_Click();
         return w.about_box->form.get();
     },
     false, false},
    {"FullScreenView",
     [](vp::velmira& w) {
         w.scrsave();
         return w.full_screen_window->form.get();
     },
     false, false},
};

// The boxes a shown window asks for, and what the window manager then allows it: a title bar, never a maximise
// box, and a minimise and a close box as given.
void expect_boxes(const QWidget* window, bool minimise, bool close) {
    const std::vector<unsigned> hints = Frames::numbers(Frames::property(window, "_MOTIF_WM_HINTS"));
    ASSERT_GE(hints.size(), 3u);
    const unsigned flags = hints[0], functions = hints[1], decorations = hints[2];
    ASSERT_TRUE(flags & kHasFunctions);
    EXPECT_FALSE(functions & kFuncMaximize);
    EXPECT_EQ(bool(functions & kFuncMinimize), minimise);
    EXPECT_EQ(bool(functions & kFuncClose), close);
    if (flags & kHasDecorations) {
        EXPECT_TRUE(decorations & kDecorTitle);
        EXPECT_FALSE(decorations & kDecorMaximize);
        EXPECT_EQ(bool(decorations & kDecorMinimize), minimise);
        EXPECT_EQ(bool(decorations & kDecorMenu), close);
    }
    // What the window manager then allows. A window without either box is a toolbar to it, for it draws
    // those boxes on other kinds whatever they ask.
    const QString allowed = Frames::property(window, "_NET_WM_ALLOWED_ACTIONS");
    ASSERT_FALSE(allowed.isEmpty());
    EXPECT_FALSE(allowed.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE"))) << allowed.toStdString();
    if (!minimise) {
        EXPECT_TRUE(
            Frames::property(window, "_NET_WM_WINDOW_TYPE").contains(QLatin1String("= _NET_WM_WINDOW_TYPE_TOOLBAR")));
        EXPECT_FALSE(allowed.contains(QLatin1String("_NET_WM_ACTION_MINIMIZE"))) << allowed.toStdString();
    }
}

struct WindowBoxes : Frames, ::testing::WithParamInterface<FrameCase> {};

TEST_P(WindowBoxes, EachWindowAsksOnlyForTheBoxesItsFormAllows) {
    const FrameCase& c = GetParam();
    QWidget* window = c.show(*win)->widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    expect_boxes(window, c.minimise, c.close);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowBoxes, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// ---- message and input boxes ---------------------------------------------------------------------------

// A step of the program that shows message and input boxes, and how each is answered as it shows, in order: a
// message box by the text of a button, an input box by the text typed (none cancels it).
struct BoxCase {
    const char* name;
    std::function<void(CoreFixture&)> arrange, run;
    std::vector<std::pair<QString, QString>> boxes;  // title, answer
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// The save panel open with a name typed; with `preset`, a preset is asked for too.
void open_save_panel(CoreFixture& f, bool preset) {
    f.win->prof_save->show();
    f.win->profile_name->set_text(QStringLiteral("n"));
    f.win->c_preset->set_enabled(true);
    f.win->c_preset->set_value(preset ? 1 : 0);
}

const BoxCase kBoxCases[] = {
    {"SaveProfile", [](CoreFixture& f) { open_save_panel(f, false); },
     [](CoreFixture& f) { f.win->Command13_Click(); }, {{"Save Velmira Profile", "No"}}},
    {"LoadProfile", [](CoreFixture& f) { f.win->prof_load->show(); },
     [](CoreFixture& f) { f.win->Command13_Click(); }, {{"Load Velmira Profile", "No"}}},
    // A preset description with a comma is refused in a message box and asked for again.
    {"PresetWithAComma", [](CoreFixture& f) { open_save_panel(f, true); },
     [](CoreFixture& f) { f.win->Command13_Click(); },
     {{"Save Velmira Profile", "Yes"}, {"Name Preset", "a,b"}, {"Velmira Preset Manager", "OK"}, {"Name Preset", ""}}},
};

struct DialogBoxes : Frames, ::testing::WithParamInterface<BoxCase> {};

// Each box has a title bar with a close box, and neither a minimise nor a maximise box.
TEST_P(DialogBoxes, EachBoxHasOnlyACloseBox) {
    const BoxCase& c = GetParam();
    tk::QtDialogs real;
    services.dialogs = &real;
    seal::FakeSealer sealer;  // the profile is saved, with no message of its own
    services.sealer = &sealer;
    win->form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win->form->widget()));
    c.arrange(*this);
    QStringList shown;
    const ModalWatch watch([&](QWidget* box) {
        const std::size_t n = std::size_t(shown.size());
        shown << box->windowTitle();
        if (n < c.boxes.size() && box->windowTitle() == c.boxes[n].first) {
            SCOPED_TRACE(box->windowTitle().toStdString());
            expect_boxes(box, false, true);
        }
        const QString answer = n < c.boxes.size() ? c.boxes[n].second : QString();
        if (auto* input = qobject_cast<QInputDialog*>(box)) {
            input->setTextValue(answer);
            answer.isEmpty() ? input->reject() : input->accept();
        } else if (auto* message = qobject_cast<QMessageBox*>(box)) {
            const QMessageBox::StandardButton named = answer == QLatin1String("Yes")  ? QMessageBox::Yes
                                                      : answer == QLatin1String("No") ? QMessageBox::No
                                                                                      : QMessageBox::Ok;
            if (QAbstractButton* button = message->button(named))
                button->click();
            else
                message->done(0);  // no such button: the failure shows in the titles
        }
    });
    c.run(*this);
    QStringList expected;
    for (const auto& [title, answer] : c.boxes)
        expected << title;
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Boxes, DialogBoxes, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// ---- other modal dialogs --------------------------------------------------------------------------------

// A modal dialog of the program, opened on the shown main window.
struct ModalCase {
    const char* name;
    std::function<void(vp::velmira&)> open;
};

void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }

const ModalCase kModalCases[] = {
    {"Font", [](vp::velmira&) { tk::FontChoice font{"Arial", 8, true, false}; tk::QtDialogs().choose_font(&font); }},
    {"Colour", [](vp::velmira&) { std::uint32_t color = 0; tk::QtDialogs().choose_color(&color); }},
    {"FileOpen",
     [](vp::velmira& w) {
         QString path;
         tk::QtDialogs().open_file({{}, {}, w.st.app.app_path}, &path);
     }},
    // The capture device's dialogs stand over the main window, which holds the capture window.
    {"VideoFormat",
     [](vp::velmira& w) {
         capture::make_qt_dialog_presenter()->choose(w.PicCapture->widget(), "Video Format", {"160x120", "320x240"}, 1);
     }},
    {"VideoSource",
     [](vp::velmira& w) {
         std::vector<capture::DeviceControl> controls{{1, "Brightness", 0, 255, 1, 128, 128}};
         capture::make_qt_dialog_presenter()->edit_controls(w.PicCapture->widget(), "Video Source", controls);
     }},
};

struct ModalDialogs : Frames, ::testing::WithParamInterface<ModalCase> {};

// Minimised, a modal dialog would take the windows it blocks with it and leave the user nothing to return to.
TEST_P(ModalDialogs, EachDialogHasOnlyACloseBox) {
    win->form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win->form->widget()));
    int shown = 0;
    const ModalWatch watch([&](QWidget* box) {
        ++shown;
        expect_boxes(box, false, true);
        static_cast<QDialog*>(box)->reject();
    });
    GetParam().open(*win);
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ModalDialogs, ::testing::ValuesIn(kModalCases),
                         [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

// ---- window places -------------------------------------------------------------------------------------

// Opened maximised, the full-screen view (a toolbar, which the window manager never maximises) has its frame over
// the screen's work area; opened again after Esc, it is placed the same.
TEST_F(Frames, TheFullScreenViewCoversTheWorkArea) {
    const std::vector<unsigned> area = numbers(root_property("_NET_WORKAREA"));
    ASSERT_GE(area.size(), 4u);
    const QRect work{int(area[0]), int(area[1]), int(area[2]), int(area[3])};
    for (int opening = 0; opening < 2; ++opening) {
        win->scrsave();
        QWidget* view = win->full_screen_window->form->widget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        EXPECT_EQ(geometry(view).marginsAdded(frame(view)), work) << "opening " << opening;
        int esc = 27;
        win->full_screen_window->Form_KeyPress(esc);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 10000));
    }
}

// The borderless driver list gets no frame at all.
TEST_F(Frames, TheDriverListHasNoFrame) {
    vp::vc_driver& list = *win->driver_list;
    list.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.form->widget()));
    const std::vector<unsigned> hints = numbers(property(list.form->widget(), "_MOTIF_WM_HINTS"));
    ASSERT_GE(hints.size(), 3u);
    EXPECT_TRUE(hints[0] & kHasDecorations);
    EXPECT_EQ(hints[2], 0u);
    EXPECT_EQ(numbers(property(list.form->widget(), "_NET_FRAME_EXTENTS")), (std::vector<unsigned>{0, 0, 0, 0}));
    list.form->hide();
}

// Placed by the start-up, the palette stands beside the main window with the same frame top and bottom, and
// the bottom of every control on its pages lies inside the window the window manager shows.
TEST_F(Frames, ThePaletteLinesUpWithTheMainWindowAndShowsItsPagesWhole) {
    win->load_step();
    QWidget* palette = win->toolbar->form->widget();
    QWidget* main = win->form->widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // The window manager has framed both once it has said how thick their frames are.
    const QMargins palette_frame = frame(palette), main_frame = frame(main);
    ASSERT_FALSE(palette_frame.isNull());
    ASSERT_FALSE(main_frame.isNull());
    const QRect p = geometry(palette), m = geometry(main);
    EXPECT_EQ(p.top() - palette_frame.top(), m.top() - main_frame.top());
    EXPECT_EQ(p.bottom() + palette_frame.bottom(), m.bottom() + main_frame.bottom());
    for (const tk::PictureBox* page : win->toolbar->tt)
        for (const tk::Control* c : page->children())
            EXPECT_LE(c->widget()->mapTo(palette, QPoint(0, c->widget()->height())).y(), p.height())
                << page->name().toStdString() << " " << c->name().toStdString();
}

}  // namespace
