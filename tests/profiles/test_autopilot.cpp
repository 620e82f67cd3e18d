// The autopilot with an injected clock: arming, the time controls, the clock check and an unattended run.
#include <QTemporaryFile>
#include <QTimer>

#include "profiles_fixture.h"

namespace {

// Three solid-colour pictures stand in for the armed, running and off states of the status panel,
// so a test can tell which state is shown by comparing the panel's picture with them.
struct Autopilot : ProfilesFixture {
    QImage en = picture(Qt::yellow), on = picture(Qt::green), off = picture(Qt::red);

    static QImage picture(Qt::GlobalColor c) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    void SetUp() override {
        ProfilesFixture::SetUp();
        win->pics.autopicen = en;
        win->pics.autopicon = on;
        win->pics.autopicoff = off;
        // Every transfer field is filled, so arming is accepted; the unattended run later
        // publishes to out.gif in the temporary folder, where the last test looks for it.
        win->st.transfer = {vp::transfer_mode::intranet, "host", folder.filePath("out.gif"), "user", "pw"};
    }
    QImage panel() const { return win->status->panel_picture(vp::panel_autopilot); }
    // Arms the way the user does, through the check box, so the server-settings check runs instead
    // of auto_armed being set directly.
    void arm() { win->toolbar->auto_on->set_value(1); }
    // On and off times through the controls.
    void set_times(int on_h, int on_m, bool on_pm, int off_h, int off_m, bool off_pm) {
        // The scroll bars drive the hour and minute captions, and setting one AM/PM option to 1
        // clears its partner, so only the chosen half of the day stays set.
        vp::toolbar& t = *win->toolbar;
        t.VScroll1->set_value(on_h);
        t.VScroll2->set_value(on_m);
        (on_pm ? t.on_p : t.on_a)->set_value(1);
        t.VScroll3->set_value(off_h);
        t.VScroll4->set_value(off_m);
        (off_pm ? t.off_p : t.off_a)->set_value(1);
    }
    // Moves only the time of day; the date changes only where a test calls set_date.
    void at(int h, int m, int s = 0) { clock.set_time_of_day(QTime(h, m, s)); }
    // A run counts as in progress while the Run menu item is disabled.
    bool running() const { return !win->menu("menu_run")->enabled(); }
};

// The cases leave out host and user, the password, and the path, and one fills every field in mode
// inter_a; each must beep once, show a single notice, untick the box, keep the times disabled and
// show the off picture.
TEST_F(Autopilot, IncompleteServerSettingsRefuseArmingInEveryMode) {
    const vp::transfer_settings cases[] = {
        {vp::transfer_mode::inter_a, "abc", "/p", "u", "pw"},
        {vp::transfer_mode::inter_b, "host", "", "u", "pw"},
        {vp::transfer_mode::intranet, "", "/tmp/x.gif", "", ""},
        {vp::transfer_mode::intranet, "host", "/tmp/x.gif", "user", ""},
    };
    for (const vp::transfer_settings& t : cases) {
        win->st.transfer = t;
        dialogs.calls.clear();
        const int beeps = sound.beeps;
        arm();
        EXPECT_EQ(sound.beeps, beeps + 1);
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].text, "Please complete server options first.");
        EXPECT_EQ(dialogs.calls[0].style, 64);
        EXPECT_EQ(dialogs.calls[0].title, "Velmira Autopilot Notice");
        EXPECT_EQ(win->toolbar->auto_on->value(), 0);
        EXPECT_FALSE(win->st.schedule.auto_armed);
        EXPECT_FALSE(win->toolbar->VScroll1->enabled());
        EXPECT_EQ(panel(), off);
    }
}

// All twelve time controls follow the armed state both ways, and the panel switches between the
// armed and off pictures.
TEST_F(Autopilot, ArmingEnablesTheTimesAndDisarmingDisablesThem) {
    vp::toolbar& t = *win->toolbar;
    const std::vector<tk::Control*> controls{t.on_h,     t.on_m,     t.off_h,    t.off_m, t.VScroll1, t.VScroll2,
                                             t.VScroll3, t.VScroll4, t.on_a,     t.on_p,  t.off_a,    t.off_p};
    arm();
    EXPECT_TRUE(win->st.schedule.auto_armed);
    EXPECT_EQ(panel(), en);
    for (tk::Control* c : controls)
        EXPECT_TRUE(c->enabled()) << c->name().toStdString();
    t.auto_on->set_value(0);
    EXPECT_FALSE(win->st.schedule.auto_armed);
    EXPECT_EQ(panel(), off);
    for (tk::Control* c : controls)
        EXPECT_FALSE(c->enabled()) << c->name().toStdString();
}

// The default hour caption has no padding, while a value set through a scroll bar gets a leading
// space (12 gives " 12", 5 gives " 5").
TEST_F(Autopilot, TimeControls) {
    vp::toolbar& t = *win->toolbar;
    EXPECT_EQ(t.on_h->caption(), "9");
    t.VScroll1->set_value(12);
    EXPECT_EQ(t.on_h->caption(), " 12");
    t.VScroll4->set_value(5);
    EXPECT_EQ(t.off_m->caption(), " 5");
    t.on_p->set_value(1);
    EXPECT_EQ(t.on_a->value(), 0);
    t.on_p->set_value(0);
    EXPECT_EQ(t.on_a->value(), 1);
    t.off_a->set_value(1);
    EXPECT_EQ(t.off_p->value(), 0);
}

// Hour 0 reads as 12 AM and hour 12 as 12 PM; the hour never gets a leading zero.
TEST_F(Autopilot, TimeTextIsTwelveHourWithAnUnpaddedHour) {
    EXPECT_EQ(vp::velmira::autopilot_time_text(QTime(0, 5, 7)), "12:05:07 AM");
    EXPECT_EQ(vp::velmira::autopilot_time_text(QTime(9, 0, 0)), "9:00:00 AM");
    EXPECT_EQ(vp::velmira::autopilot_time_text(QTime(12, 30, 0)), "12:30:00 PM");
    EXPECT_EQ(vp::velmira::autopilot_time_text(QTime(23, 59, 59)), "11:59:59 PM");
}

// An on time as hour, minute and PM flag, the clock time at the check, and whether that check
// starts a run.
struct OnCase {
    int h, m;
    bool pm;
    QTime now;
    bool starts;
};

class AutopilotOn : public Autopilot, public ::testing::WithParamInterface<OnCase> {};

// The off time is fixed at 5:00 PM, so only the on time decides each case.
TEST_P(AutopilotOn, StartsOnlyWithinItsMinuteAndHalfOfTheDay) {
    const OnCase& c = GetParam();
    set_times(c.h, c.m, c.pm, 5, 0, true);
    arm();
    clock.set_time_of_day(c.now);
    win->autopilot_check();
    EXPECT_EQ(running(), c.starts);
    if (c.starts) {
        EXPECT_TRUE(activity().contains("SYS: Autopilot activated\r\nSYS: Starting at "));
        EXPECT_EQ(panel(), on);
        EXPECT_EQ(sound.played.back(), folder.path() + "/autopon.wav");
    }
}

// A start needs the same half-day, hour and minute: 9:00 AM starts at 9:00:59 but not at 9:01:00
// or 21:00:30; 12:00 AM starts at 0:00:10 but not at 12:00:10; 1:00 AM fails at 10:00 and 11:00.
INSTANTIATE_TEST_SUITE_P(
    Times, AutopilotOn,
    ::testing::Values(OnCase{9, 0, false, QTime(9, 0, 0), true}, OnCase{9, 0, false, QTime(9, 0, 59), true},
                      OnCase{9, 0, false, QTime(9, 1, 0), false}, OnCase{9, 0, false, QTime(21, 0, 30), false},
                      OnCase{12, 0, false, QTime(0, 0, 10), true}, OnCase{12, 59, false, QTime(0, 59, 0), true},
                      OnCase{12, 0, false, QTime(12, 0, 10), false}, OnCase{12, 0, true, QTime(12, 0, 10), true},
                      OnCase{12, 0, true, QTime(0, 0, 10), false}, OnCase{1, 0, false, QTime(10, 0, 0), false},
                      OnCase{1, 0, false, QTime(11, 0, 0), false}, OnCase{1, 0, true, QTime(0, 0, 0), false},
                      OnCase{1, 5, false, QTime(1, 5, 0), true}, OnCase{1, 5, false, QTime(1, 50, 0), false},
                      OnCase{3, 15, true, QTime(15, 15, 20), true}));

// Off at 5:05 PM: the run continues at 17:04:59 and ends at 17:05:01, leaving the autopilot armed
// and waiting; a second check at 17:05:30 in that minute adds no activity text.
TEST_F(Autopilot, OffTimeEndsTheRunAndStaysArmed) {
    set_times(9, 0, false, 5, 5, true);
    arm();
    at(9, 0);
    win->autopilot_check();
    ASSERT_TRUE(running());
    at(17, 4, 59);
    win->autopilot_check();
    EXPECT_TRUE(running());
    at(17, 5, 1);
    win->autopilot_check();
    EXPECT_FALSE(running());
    EXPECT_FALSE(win->st.run.running);
    EXPECT_TRUE(win->st.schedule.auto_armed);
    EXPECT_EQ(win->toolbar->auto_on->value(), 1);
    EXPECT_EQ(panel(), en);
    EXPECT_TRUE(activity().endsWith("SYS: Autopilot waiting"));
    EXPECT_EQ(sound.played.back(), folder.path() + "/autopoff.wav");
    // The rest of the minute does nothing more.
    const qsizetype size = activity().size();
    at(17, 5, 30);
    win->autopilot_check();
    EXPECT_EQ(activity().size(), size);
}

// The off minute lies after midnight and no check falls inside it; the check at 0:02:10 on the
// next date still ends the run.
TEST_F(Autopilot, OffMinutePassedBetweenTwoChecksStillEndsTheRun) {
    set_times(11, 58, true, 12, 1, false);  // off just after midnight
    arm();
    at(23, 58);
    win->autopilot_check();
    ASSERT_TRUE(running());
    at(23, 59, 30);
    win->autopilot_check();
    EXPECT_TRUE(running());
    clock.set_date(clock.date().addDays(1));
    at(0, 2, 10);  // a long turn went past 12:01 AM
    win->autopilot_check();
    EXPECT_FALSE(running());
    EXPECT_TRUE(activity().endsWith("SYS: Autopilot waiting"));
}

// Armed while a hand-started run counts down a long interval: the off minute goes by before the first check,
// at the end of that countdown, and the check still ends the run.
TEST_F(Autopilot, OffMinutePassedBetweenArmingAndTheFirstCheckEndsTheRun) {
    // Slider2 at 2 makes a two-minute countdown, and auto-advancing one second per clock read lets
    // it finish without real time passing.
    set_times(9, 0, false, 5, 0, true);
    win->toolbar->Slider2->set_value(2);  // two minutes between pictures
    at(16, 55);
    win->menu_run_Click();
    clock.set_auto_advance(1);  // the countdown's seconds pass in a few reads
    // Armed from the palette while the countdown runs (Run has shown "Waiting 00:02:00" already).
    QTimer during_countdown;
    // With interval 0 this fires on each event loop turn inside the countdown's wait; it waits for
    // the "00:01:" display, arms once at 16:59:30, then jumps past 5:00 PM so the off minute is
    // missed.
    QObject::connect(&during_countdown, &QTimer::timeout, [&] {
        if (!win->status->panel_text(vp::panel_text).startsWith("Waiting 00:01:"))
            return;
        during_countdown.stop();
        at(16, 59, 30);
        arm();
        at(17, 1, 10);  // the rest of the countdown runs past 5:00 PM
    });
    during_countdown.start(0);
    win->main_loop_pass();
    ASSERT_TRUE(win->st.schedule.auto_armed);
    ASSERT_TRUE(running());
    // The first pass ends with the countdown and the run still going; this pass's check finds the
    // off time passed and ends the run.
    win->main_loop_pass();
    EXPECT_FALSE(running());
    EXPECT_TRUE(win->st.schedule.auto_armed);
    EXPECT_TRUE(activity().endsWith("SYS: Autopilot waiting"));
}

// A run started by hand before 9:00 is not restarted or announced at the on time, yet the
// autopilot still ends it at the 9:30 off time.
TEST_F(Autopilot, HandStartedRunIsLeftAtTheOnTimeAndEndedAtTheOffTime) {
    set_times(9, 0, false, 9, 30, false);
    arm();
    at(8, 50);
    win->menu_run_Click();
    at(9, 0, 5);
    win->autopilot_check();
    EXPECT_FALSE(activity().contains("Autopilot activated"));
    at(9, 30, 0);
    win->autopilot_check();
    EXPECT_FALSE(running());
    // Stopping by hand disarms: the next on time does nothing.
    arm();
    at(9, 0, 0);
    win->autopilot_check();
    ASSERT_TRUE(running());
    win->menu_stop_Click();
    EXPECT_FALSE(win->st.schedule.auto_armed);
}

// With no wait between pictures, one main loop pass starts the run at 9:00, the next publishes
// out.gif, and the 9:01 pass ends the run while the autopilot stays armed.
TEST_F(Autopilot, RunStartsAndStopsUnattendedInTheMainLoop) {
    win->toolbar->slider1->set_value(0);  // no wait between pictures
    set_times(9, 0, false, 9, 1, false);
    arm();
    at(8, 59, 59);
    win->main_loop_pass();
    EXPECT_FALSE(running());
    at(9, 0, 0);
    win->main_loop_pass();  // starts the run
    ASSERT_TRUE(running());
    win->main_loop_pass();  // publishes a picture
    EXPECT_TRUE(QFile::exists(folder.filePath("out.gif")));
    at(9, 1, 0);
    win->main_loop_pass();
    EXPECT_FALSE(running());
    EXPECT_TRUE(win->st.schedule.auto_armed);
}

}  // namespace
