// The palette's behaviour under the pointer: tips, the pressed look, actions on release, the command wiring
// and the tab pages. Events go through the window system, so Qt's own routing picks the control.
//
// The wiring is checked by what each operation really does: every layer a palette operation can reach is a
// recording fake, and the activity log, the button faces and the panels are watched, so a button wired to the
// wrong operation shows another operation's effect.
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "palette_fixture.h"
#include "platform/help/help.h"
#include "platform/sound/mixer.h"

namespace {

// What the operations did, in order, each with the pressed button's border at that moment (1: still pressed).
struct EffectLog {
    struct Effect {
        std::string what;
        int border;
    };
    std::vector<Effect> effects;
    const tk::PictureBox* pressed = nullptr;

    void note(const std::string& what) { effects.push_back({what, pressed ? pressed->border_style() : -1}); }
    void note(const QString& what) { note(what.toStdString()); }
    void note(const char* what) { note(std::string(what)); }
    // The first effect that begins with `prefix`, or null.
    const Effect* find(const std::string& prefix) const {
        for (const Effect& e : effects)
            if (e.what.rfind(prefix, 0) == 0)
                return &e;
        return nullptr;
    }
};

class RecordingDialogs : public tk::FakeDialogs {
public:
    explicit RecordingDialogs(EffectLog& log) : log_(log) {}
    int msgbox(const QString& prompt, int style, const QString& title) override {
        log_.note("msgbox: " + prompt);
        return FakeDialogs::msgbox(prompt, style, title);
    }
    QString inputbox(const QString& prompt, const QString& title, const QString& initial) override {
        log_.note("inputbox: " + prompt);
        return FakeDialogs::inputbox(prompt, title, initial);
    }
    bool choose_color(std::uint32_t* color) override {
        log_.note("colour dialog");
        return FakeDialogs::choose_color(color);
    }
    bool choose_font(tk::FontChoice* font) override {
        log_.note("font dialog");
        return FakeDialogs::choose_font(font);
    }
    bool open_file(const tk::FileFilter& filter, QString* path) override {
        log_.note("open dialog: " + filter.title);
        return FakeDialogs::open_file(filter, path);
    }
    void popup_menu(tk::Form& owner, tk::MenuItem& menu) override {
        log_.note("popup menu");
        FakeDialogs::popup_menu(owner, menu);
    }

private:
    EffectLog& log_;
};

class RecordingSound : public tk::FakeSound {
public:
    explicit RecordingSound(EffectLog& log) : log_(log) {}
    bool play_async(const std::string& path) override {
        log_.note("play: " + QFileInfo(QString::fromStdString(path)).fileName());
        return FakeSound::play_async(path);
    }
    bool play_to_end(const std::string& path, std::chrono::milliseconds bound) override {
        log_.note("play to end: " + QFileInfo(QString::fromStdString(path)).fileName());
        return FakeSound::play_to_end(path, bound);
    }
    void set_wave_out_volume(std::uint32_t v) override {
        // Both channels move together; the left one tells the direction.
        log_.note((v & 0xFFFF) > (volume & 0xFFFF) ? "volume up" : "volume down");
        FakeSound::set_wave_out_volume(v);
    }

private:
    EffectLog& log_;
};

class RecordingCapture : public capture::FakeCaptureSystem {
public:
    RecordingCapture(capture::Clipboard& clipboard, EffectLog& log) : FakeCaptureSystem(clipboard), log_(log) {}
    std::intptr_t SendMessage(capture::Hwnd window, unsigned message, std::intptr_t wparam,
                              std::intptr_t lparam) override {
        log_.note("capture: " + message_name(message));
        return FakeCaptureSystem::SendMessage(window, message, wparam, lparam);
    }

private:
    static std::string message_name(unsigned message) {
        switch (message) {
        case capture::WM_CAP_DRIVER_CONNECT: return "connect";
        case capture::WM_CAP_DRIVER_DISCONNECT: return "disconnect";
        case capture::WM_CAP_DLG_VIDEOSOURCE: return "source dialog";
        case capture::WM_CAP_DLG_VIDEOFORMAT: return "format dialog";
        case capture::WM_CAP_DLG_VIDEODISPLAY: return "display dialog";
        default: return std::to_string(message);
        }
    }
    EffectLog& log_;
};

class RecordingHelp : public help::Help {
public:
    explicit RecordingHelp(EffectLog& log) : log_(log) {}
    bool show_contents(const std::string& path) override {
        log_.note("help: " + path);
        return true;
    }

private:
    EffectLog& log_;
};

// Every mixer is installed; a start is recorded.
class RecordingLauncher : public sound::ProgramLauncher {
public:
    explicit RecordingLauncher(EffectLog& log) : log_(log) {}
    std::string find_program(const std::string& name) override { return "/usr/bin/" + name; }
    bool start_detached(const std::string& path, const std::vector<std::string>&) override {
        log_.note("start: " + path);
        return true;
    }

private:
    EffectLog& log_;
};

class RecordingEnd : public tk::FakeProgramEnd {
public:
    explicit RecordingEnd(EffectLog& log) : log_(log) {}
    [[noreturn]] void end_program(int code) override {
        log_.note("program end");
        FakeProgramEnd::end_program(code);
    }

private:
    EffectLog& log_;
};

// Notes when one of the watched windows or panels is shown, by the widget's own show (a panel is shown to its
// parent even while the main window itself is not on screen). A modal one is closed through its own Exit
// button from the event loop it waits in.
class ShowWatcher : public QObject {
public:
    struct Watched {
        const char* effect;
        std::function<void()> close;  // empty for a panel that does not hold its caller
    };
    explicit ShowWatcher(EffectLog& log) : log_(log) {}
    std::map<QString, Watched> watched;  // by control name

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::ShowToParent || !object->isWidgetType())
            return false;
        const auto it = watched.find(object->objectName());
        if (it == watched.end())
            return false;
        log_.note(it->second.effect);
        if (it->second.close)
            QTimer::singleShot(0, it->second.close);
        return false;
    }

private:
    EffectLog& log_;
};

// The palette over recording layers. The picture holders get distinct faces so a face change tells which.
struct PaletteOperations : PaletteFixture {
    EffectLog log;
    RecordingDialogs rec_dialogs{log};
    RecordingSound rec_sound{log};
    RecordingCapture rec_capture{clipboard, log};
    RecordingHelp rec_help{log};
    RecordingLauncher rec_launcher{log};
    RecordingEnd rec_end{log};
    ShowWatcher shown{log};
    QTimer watch;  // runs a test's step at every event pump until the step reports it has acted

    void SetUp() override {
        PaletteFixture::SetUp();
        services.dialogs = &rec_dialogs;
        services.sound = &rec_sound;
        services.capture = &rec_capture;
        services.help = &rec_help;
        services.launcher = &rec_launcher;
        services.program_end = &rec_end;
        bar->Picture27->show();  // a hidden control takes no clicks

        const auto last_line = [](const tk::TextBox* box) {
            const QStringList lines = box->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            return lines.isEmpty() ? QString() : lines.last();
        };
        for (tk::TextBox* box : {win->statusbox, win->errbox}) {
            const QString kind = box == win->statusbox ? QStringLiteral("activity: ") : QStringLiteral("error: ");
            box->on_change = [this, box, kind, last_line, own = box->on_change] {
                own();
                log.note(kind + last_line(box));
            };
        }
        shown.watched = {
            {"bigimage", {"full screen open", {}}},
            {"m8", {"effects panel open", {}}},
            {"prof_load", {"profile loader open", [this] { win->Command12->click(); }}},
            {"prof_save", {"profile save panel open", [this] { win->Command4->click(); }}},
            {"pset_mgr", {"preset manager open", [this] { win->Command2->click(); }}},
        };
        QCoreApplication::instance()->installEventFilter(&shown);

        const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(255, 0, 255)};
        const std::vector<tk::PictureBox*> holders = {bar->th1,      bar->th2,   bar->pauseylo,
                                                      bar->pausenor, bar->sndon, bar->sndoff};
        for (std::size_t i = 0; i < holders.size(); ++i) {
            QImage face(24, 22, QImage::Format_RGB32);
            face.fill(colours[i]);
            holders[i]->set_picture(face);
        }
        for (const vp::toolbar::Command& c : vp::toolbar::commands()) {
            tk::PictureBox* b = bar->*c.button;
            b->on_change = [this, b, holders] {
                QString shown = QStringLiteral("?");
                for (tk::PictureBox* holder : holders)
                    if (holder->picture() == b->picture())
                        shown = holder->name();
                log.note(QStringLiteral("face: %1 = %2").arg(b->name(), shown));
            };
        }
    }

    tk::PictureBox* button(const char* name) {
        auto* b = dynamic_cast<tk::PictureBox*>(find(name));
        log.pressed = b;
        return b;
    }
    void click(tk::Control* c, Qt::MouseButton mb = Qt::LeftButton) {
        press(at(c), mb);
        release(at(c), mb);
    }
    // Runs `step` at every event pump (also those of the press) until it returns true.
    void whenever(std::function<bool()> step) {
        QObject::connect(&watch, &QTimer::timeout, [this, step = std::move(step)] {
            if (step())
                watch.stop();
        });
        watch.start(0);
    }
};

// Each command button and the effect only its operation has. The look is restored before the call, or after it
// for the buttons that act while they still look pressed.
struct Operation {
    const char* button;
    const char* tip;
    const char* effect;  // the start of a recorded effect; "" for a button that only shows its pressed look
    bool look_first;
    void (*arrange)(PaletteOperations&) = nullptr;
    void (*verify)(PaletteOperations&) = nullptr;
};

void PrintTo(const Operation& op, std::ostream* out) { *out << op.button; }

// Sets both channels to the middle so either step shows.
void mid_volume(PaletteOperations& f) {
    f.win->st.audio.vol_left = f.win->st.audio.vol_right = 0x8000;
    f.rec_sound.volume = 0x80008000u;
}

const Operation kOperations[] = {
    {"screensaver", "Full Screen", "full screen open", false,
     nullptr, [](PaletteOperations& f) { EXPECT_TRUE(f.win->st.capture.full_screen); }},
    {"tlb_fx", "Stamp effects", "effects panel open", true},
    {"Picture31", "FTP/Intranet Setup", "transfer panel open", true,
     [](PaletteOperations& f) {
         // The setup operation holds until its panel is closed: close it with OK once it is seen.
         f.whenever([&f] {
             if (!f.win->m2->visible())
                 return false;
             f.log.note("transfer panel open");
             f.win->Command9->click();
             return true;
         });
     }},
    {"Picture33", "Load profile", "profile loader open", true,
     nullptr, [](PaletteOperations& f) { EXPECT_FALSE(f.win->prof_load->visible()); }},
    {"Picture38", "Save profile", "profile save panel open", true,
     nullptr, [](PaletteOperations& f) { EXPECT_FALSE(f.win->prof_save->visible()); }},
    {"tlb_hlp", "Help", "help: ", true,
     nullptr, [](PaletteOperations& f) {
         EXPECT_NE(f.log.find("help: " + f.folder.path().toStdString() + "/vphelp.hlp"), nullptr);
     }},
    {"tlb_quit", "Quit", "program end", true},
    {"Picture34", "Run", "activity: SYS: Internet FTP settings not configured.", true},
    {"tlb_pause", "Pause", "activity: SYS:Paused.", true,
     [](PaletteOperations& f) {
         // Pause holds until a second call resumes.
         f.whenever([&f] {
             if (f.bar->tlb_pause->tag != "Paused")
                 return false;
             f.bar->pauseall();
             return true;
         });
     },
     [](PaletteOperations& f) { EXPECT_NE(f.log.find("activity: SYS: Resumed"), nullptr); }},
    {"Picture27", "Stop", "activity: USR: Stopped", true},
    {"Picture11", "Device select", "capture: disconnect", true},
    {"Picture35", "Device source", "capture: source dialog", true},
    {"Picture36", "Device format", "capture: format dialog", true},
    {"Picture39", "Device display", "capture: display dialog", true},
    {"tlb_clear", "Reset imaging effects", "activity: USR: Imaging parameters reset", false,
     [](PaletteOperations& f) { f.win->st.imaging.frame_count = 7; },
     [](PaletteOperations& f) { EXPECT_EQ(f.win->st.imaging.frame_count, 0); }},
    {"tlb_psets", "Imaging presets", "preset manager open", true,
     nullptr, [](PaletteOperations& f) { EXPECT_FALSE(f.win->pset_mgr->visible()); }},
    {"tlb_hold", "Freeze video ON", "activity: USR: Freeze video ON", false,
     nullptr, [](PaletteOperations& f) {
         EXPECT_TRUE(f.win->st.capture.frozen);
         EXPECT_NE(f.log.find("face: tlb_hold = th2"), nullptr);
     }},
    {"Picture14", "Planned function #2", "", true},
    {"tlb_sfx", "Sound effects off", "face: tlb_sfx = sndoff", true,
     nullptr, [](PaletteOperations& f) {
         EXPECT_FALSE(f.win->st.audio.sfx_on);
         EXPECT_EQ(f.bar->tlb_sfx->tag, "Sound effects on");
     }},
    {"tlb_mixer", "System mixer", "start: ", true},
    {"Picture8", "Volume up", "volume up", false, mid_volume},
    {"Picture12", "Volume down", "volume down", false, mid_volume},
};

// The command buttons whose operation's own effect was recorded.
std::vector<std::string> reached(const EffectLog& log) {
    std::vector<std::string> buttons;
    for (const Operation& op : kOperations)
        if (*op.effect && log.find(op.effect))
            buttons.emplace_back(op.button);
    return buttons;
}

struct EachCommandButton : PaletteOperations, ::testing::WithParamInterface<Operation> {};

TEST_P(EachCommandButton, ReachesItsOwnOperationWithTheLookRestoredInItsOrder) {
    const Operation& op = GetParam();
    tk::PictureBox* b = button(op.button);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->tag, op.tip);
    if (op.arrange)
        op.arrange(*this);
    press(at(b));
    EXPECT_EQ(b->border_style(), 1);     // pressed look
    EXPECT_TRUE(log.effects.empty());    // nothing runs on the press
    release(at(b));
    EXPECT_EQ(b->border_style(), 0);
    if (*op.effect == '\0') {
        EXPECT_TRUE(log.effects.empty());
        return;
    }
    EXPECT_EQ(reached(log), std::vector<std::string>{op.button});
    const EffectLog::Effect* seen = log.find(op.effect);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->border, op.look_first ? 0 : 1) << seen->what;
    if (op.verify)
        op.verify(*this);
}

INSTANTIATE_TEST_SUITE_P(Palette, EachCommandButton, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(info.param.button); });

TEST(PaletteCommands, EveryCommandButtonIsCheckedOnce) {
    for (const auto& c : vp::toolbar::commands()) {
        EXPECT_EQ(c.call == nullptr, c.order == vp::toolbar::Order::look_only) << c.name;
        const std::string name = c.name;
        const auto rows = std::count_if(std::begin(kOperations), std::end(kOperations),
                                        [&](const Operation& op) { return op.button == name; });
        EXPECT_EQ(rows, 1) << name;
    }
}

// Each stamp switch and its own editors. A switch wired to another toggle flips another border and shows
// another stamp's editors.
struct StampSwitch {
    const char* control;
    std::vector<const char*> editors;
};

void PrintTo(const StampSwitch& s, std::ostream* out) { *out << s.control; }

const StampSwitch kSwitches[] = {
    {"Picture28", {"txt_c", "text_p", "text_f", "text_r"}},
    {"tlb_both", {"both_c", "both_p", "both_f", "both_r"}},
    {"Picture29", {"time_c", "time_p", "time_f", "time_r"}},
    {"tlb_date", {"date_c", "date_p", "date_f", "date_r"}},
    {"tlb_framenum", {"frame_c", "frame_p", "frame_f", "frame_r"}},
    {"tlb_draw", {"draw_p"}},
    {"tlb_pip", {"pip_p", "pip_s"}},
};

struct EachStampSwitch : PaletteOperations, ::testing::WithParamInterface<StampSwitch> {
    // Every switch's border and whether each of its editors is shown.
    std::vector<std::pair<std::string, bool>> states() {
        std::vector<std::pair<std::string, bool>> out;
        for (const StampSwitch& s : kSwitches) {
            out.emplace_back(s.control, find(s.control)->border_style() == 1);
            for (const char* editor : s.editors)
                out.emplace_back(editor, find(editor)->visible());
        }
        return out;
    }
};

TEST_P(EachStampSwitch, FlipsItsOwnStampAndShowsOnlyItsEditors) {
    const StampSwitch& sw = GetParam();
    auto expected = states();
    for (auto& [name, on] : expected) {
        ASSERT_FALSE(on) << name;  // every stamp off at start
        on = name == sw.control ||
             std::any_of(sw.editors.begin(), sw.editors.end(), [&](const char* e) { return name == e; });
    }
    tk::Control* c = find(sw.control);
    ASSERT_NE(c, nullptr);
    click(c);
    EXPECT_EQ(states(), expected);
    EXPECT_EQ(reached(log), std::vector<std::string>{});
    click(c);
    for (const auto& [name, on] : states())
        EXPECT_FALSE(on) << name;
}

INSTANTIATE_TEST_SUITE_P(Palette, EachStampSwitch, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.control); });

using PaletteAutopilot = PaletteOperations;

TEST_F(PaletteAutopilot, ArmingBoxArmsOnlyWithTheServerFieldsComplete) {
    QImage armed(16, 16, QImage::Format_RGB32), off(16, 16, QImage::Format_RGB32);
    armed.fill(Qt::green);
    off.fill(Qt::red);
    win->pics.autopicen = armed;
    win->pics.autopicoff = off;
    bar->tabstrip->select(2);

    // Without the server fields the box asks for them and stays unchecked.
    click(bar->auto_on);
    EXPECT_NE(log.find("msgbox: Please complete server options first."), nullptr);
    EXPECT_EQ(bar->auto_on->value(), 0);
    EXPECT_FALSE(win->st.schedule.auto_armed);
    EXPECT_EQ(win->status->panel_picture(vp::panel_autopilot), off);

    win->st.transfer = {vp::transfer_mode::inter_a, "ftp.example.net", "/cam", "user", "secret"};
    log.effects.clear();
    click(bar->auto_on);
    EXPECT_TRUE(log.effects.empty());
    EXPECT_EQ(bar->auto_on->value(), 1);
    EXPECT_TRUE(win->st.schedule.auto_armed);
    EXPECT_TRUE(bar->on_h->enabled());
    EXPECT_EQ(win->status->panel_picture(vp::panel_autopilot), armed);
}

using PaletteButtons = PaletteOperations;

TEST_F(PaletteButtons, ReleaseOutsideTheButtonStillActsAndRestoresTheLook) {
    // Released over another button, over the bare background, and off the window.
    const QPoint elsewhere[] = {at(bar->tlb_quit), background(), QPoint(-20, 500)};
    for (const QPoint& p : elsewhere) {
        log.effects.clear();
        tk::PictureBox* b = button("tlb_mixer");
        press(at(b));
        release(p);
        EXPECT_EQ(b->border_style(), 0);
        EXPECT_EQ(bar->tlb_quit->border_style(), 0);
        // The pressed button acts, not the one under the pointer.
        EXPECT_EQ(reached(log), std::vector<std::string>{"tlb_mixer"});
    }
}

TEST_F(PaletteButtons, AnyMouseButtonActsAlike) {
    for (Qt::MouseButton mb : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        log.effects.clear();
        mid_volume(*this);
        tk::PictureBox* b = button("Picture8");
        press(at(b), mb);
        EXPECT_EQ(b->border_style(), 1);
        release(at(b), mb);
        EXPECT_EQ(b->border_style(), 0);
        EXPECT_EQ(reached(log), std::vector<std::string>{"Picture8"}) << mb;
    }
}

TEST_F(PaletteButtons, EditorsFlattenOnPressAndStampPicturesSpringBack) {
    bar->time_r->show();
    press(at(bar->time_r));
    EXPECT_EQ(bar->time_r->border_style(), 0);  // stays pressed: the rotation editor's release decides
    release(at(bar->time_r));
    bar->time_r->set_border_style(1);

    bar->tabstrip->select(3);
    press(at(bar->Picture9), Qt::RightButton);
    EXPECT_EQ(bar->Picture9->border_style(), 0);
    release(background(), Qt::RightButton);
    EXPECT_EQ(bar->Picture9->border_style(), 1);
    EXPECT_TRUE(log.effects.empty());
}

TEST_F(PaletteButtons, StampSwitchesKeepTheirBorderUnderThePointer) {
    // The switch's border is its stamp's state: pressing shows no pressed look of its own.
    press(at(bar->tlb_date));
    EXPECT_EQ(bar->tlb_date->border_style(), 0);
    release(at(bar->tlb_date));
    EXPECT_EQ(bar->tlb_date->border_style(), 1);  // the toggle, not the pointer, decides: now on
    EXPECT_TRUE(bar->date_c->visible());
    press(at(bar->tlb_date));
    EXPECT_EQ(bar->tlb_date->border_style(), 1);
    release(at(bar->tlb_date));
    EXPECT_EQ(bar->tlb_date->border_style(), 0);
    EXPECT_FALSE(bar->date_c->visible());
}

TEST_F(PaletteButtons, TipLineFollowsThePointer) {
    move_to(at(bar->tlb_hlp));
    EXPECT_EQ(bar->tip->caption(), "Help");
    move_to(background());
    EXPECT_EQ(bar->tip->caption(), "");

    bar->time_f->show();
    move_to(at(bar->time_f));
    EXPECT_EQ(bar->tip->caption(), "Time font");
    bar->s_txt->set_enabled(true);  // as while the text stamp is on
    move_to(at(bar->s_txt));
    EXPECT_EQ(bar->tip->caption(), "Enter your text");
    move_to(at(bar->tlb_pip));
    EXPECT_EQ(bar->tip->caption(), "Picture in picture");

    // Controls without a tip leave the line as it is.
    bar->tabstrip->select(3);
    for (const QPoint& p : {at(bar->Image4), at(bar->tabstrip, {5, 5}), at(bar->Picture6), at(bar->tip)}) {
        move_to(p);
        EXPECT_EQ(bar->tip->caption(), "Picture in picture");
    }

    // A tag changed at run time shows at the next move.
    bar->tlb_hold->tag = "Freeze video OFF";
    move_to(at(bar->tlb_hold));
    EXPECT_EQ(bar->tip->caption(), "Freeze video OFF");
}

using PaletteTabs = PaletteFixture;

TEST_F(PaletteTabs, SelectedTabBringsItsPageToTheFront) {
    const auto front_page = [this] {
        // The page the user sees in the middle of the tab strip's client area.
        const QPoint p = at(bar->tt[0]);
        QWidget* w = bar->form->client_widget()->childAt(bar->form->client_widget()->mapFrom(bar->form->widget(), p));
        for (std::size_t i = 0; i < bar->tt.size(); ++i)
            if (w && (w == bar->tt[i]->widget() || bar->tt[i]->widget()->isAncestorOf(w)))
                return int(i);
        return -1;
    };
    EXPECT_EQ(front_page(), 0);
    EXPECT_EQ(bar->tabstrip->tab_tip(1), "Image update frequency");
    EXPECT_EQ(bar->tabstrip->tab_tip(5), "Imaging statistics");
    for (int tab : {4, 1, 5, 3, 2}) {
        // Clicking the tab itself, as the user does.
        QWidget* strip = bar->tabstrip->widget();
        const QRect r = bar->tabstrip->tab_rect(tab);
        QTest::mouseClick(window(), Qt::LeftButton, {}, strip->mapTo(bar->form->widget(), r.center()));
        EXPECT_EQ(bar->tabstrip->selected(), tab);
        EXPECT_LE(r.right(), strip->width() - 1) << "every tab within the strip";
        EXPECT_EQ(front_page(), tab - 1) << tab;
        for (tk::PictureBox* page : bar->tt)
            EXPECT_TRUE(page->visible());  // pages are stacked, never hidden
    }
}

}  // namespace
