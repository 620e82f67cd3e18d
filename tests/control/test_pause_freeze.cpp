#include "control_fixture.h"

namespace {

struct PauseFreeze : ControlFixture {
    vp::toolbar* t = nullptr;
    void SetUp() override {
        ControlFixture::SetUp();
        t = win->toolbar.get();
        clock.set_auto_advance(0.05);  // a one-second wait is a few pumps of real time
    }
    // Samples `probe` every few milliseconds of real time while the test runs.
    void sample(std::function<void()> probe) {
        auto* timer = new QTimer(win->form->widget());
        QObject::connect(timer, &QTimer::timeout, std::move(probe));
        timer->start(2);
    }
};

TEST_F(PauseFreeze, PauseHoldsUntilResumedByMenuOrButton) {
    const std::pair<const char*, std::function<void(PauseFreeze&)>> resumes[] = {
        {"menu", [](PauseFreeze& f) { f.win->menu("menu_pause")->click(); }},
        {"button", [](PauseFreeze& f) { press(f.t->tlb_pause); }},
    };
    for (const auto& [how, resume] : resumes) {
        const qsizetype before = lines().size();
        bool seen_paused = false, yellow = false, grey = false;
        sample([&] {
            yellow |= same(t->tlb_pause->picture(), t->pauseylo->picture());
            grey |= same(t->tlb_pause->picture(), t->pausenor->picture());
        });
        after(60, [&, resume = resume] {
            seen_paused = t->tlb_pause->tag == "Paused" && win->menu("menu_pause")->caption() == "Paused";
            resume(*this);
        });
        t->pauseall();
        EXPECT_TRUE(seen_paused) << how;
        EXPECT_TRUE(yellow && grey) << how << ": the button blinks while paused";
        EXPECT_EQ(lines_since(before), (QStringList{"SYS:Paused.", "SYS: Resumed"})) << how;
        EXPECT_EQ(t->tlb_pause->tag, "Pause");
        EXPECT_EQ(win->menu("menu_pause")->caption(), "Pause");
        EXPECT_TRUE(same(t->tlb_pause->picture(), t->pausenor->picture())) << how;
    }
}

// A pause clicked during the main loop's pump holds the loop: no turn runs until the resume.
TEST_F(PauseFreeze, PauseHoldsTheMainLoop) {
    win->load_step();
    int grabs_at_pause = -1, grabs_at_resume = -1;
    after(0, [&] {
        grabs_at_pause = capture_system.frames_grabbed();
        win->menu("menu_pause")->click();
    });
    after(150, [&] {
        grabs_at_resume = capture_system.frames_grabbed();
        win->menu("menu_pause")->click();
    });
    win->main_loop_pass();
    ASSERT_GE(grabs_at_pause, 0);
    EXPECT_EQ(grabs_at_resume, grabs_at_pause);
    EXPECT_GT(capture_system.frames_grabbed(), grabs_at_resume);  // the held turn runs after the resume
    EXPECT_EQ(count("SYS:Paused."), 1);
    EXPECT_EQ(count("SYS: Resumed"), 1);
}

// Switches and the volume keys stay live while paused.
TEST_F(PauseFreeze, OtherControlsWorkWhilePaused) {
    win->holdtimer->set_interval(5);
    bool th1_seen = false, th2_seen = false;
    sample([&] {
        th1_seen |= same(t->tlb_hold->picture(), t->th1->picture());
        th2_seen |= same(t->tlb_hold->picture(), t->th2->picture());
    });
    win->st.audio.vol_left = win->st.audio.vol_right = 0x8000;
    after(10, [&] {
        win->menu("menu_freeze")->click();
        win->menu("menu_soundfxtog")->click();
        win->menu("menu_volup")->click();
    });
    after(120, [&] { win->menu("menu_pause")->click(); });
    t->pauseall();
    EXPECT_TRUE(win->st.capture.frozen);
    EXPECT_TRUE(th1_seen && th2_seen) << "the freeze blink runs during the pause";
    EXPECT_FALSE(win->st.audio.sfx_on);
    EXPECT_EQ(win->st.audio.vol_left, 0x9000);
}

TEST_F(PauseFreeze, FreezeBlinksAndUnfreezeRestores) {
    // The meters show " HOLD" while frozen; unfreezing empties them.
    const QImage clear_meter = win->vload->image();
    win->menu("menu_freeze")->click();
    EXPECT_TRUE(win->st.capture.frozen);
    EXPECT_EQ(lines().last(), "USR: Freeze video ON");
    EXPECT_EQ(t->tlb_hold->tag, "Freeze video OFF");
    EXPECT_TRUE(win->menu("menu_freeze")->checked());
    EXPECT_TRUE(win->holdtimer->enabled());
    EXPECT_EQ(win->holdtimer->interval(), 1000);

    // th2 from the moment of freezing, th1 a second later, th2 after two, and so on.
    const tk::PictureBox* faces[] = {t->th2, t->th1, t->th2, t->th1};
    for (const tk::PictureBox* face : faces) {
        EXPECT_TRUE(same(t->tlb_hold->picture(), face->picture()));
        win->holdtimer_Timer();
    }

    win->vload->print(" HOLD");
    win->kload->print(" HOLD");
    win->holdtimer_Timer();  // mid-blink: tlb_hold shows th1, phase "2"
    t->hold_image();
    EXPECT_FALSE(win->st.capture.frozen);
    EXPECT_EQ(lines().last(), "USR: Freeze Video OFF");
    EXPECT_EQ(t->tlb_hold->tag, "Freeze video ON");
    EXPECT_FALSE(win->menu("menu_freeze")->checked());
    EXPECT_FALSE(win->holdtimer->enabled());
    EXPECT_EQ(t->th1->tag, "1");
    EXPECT_TRUE(same(t->tlb_hold->picture(), t->th1->picture()));
    EXPECT_EQ(win->vload->image(), clear_meter);
    EXPECT_EQ(win->kload->image(), clear_meter);
}

TEST_F(PauseFreeze, SoundEffectsSwitchFacesAndTips) {
    const qsizetype before = lines().size();
    win->menu("menu_soundfxtog")->click();
    EXPECT_FALSE(win->st.audio.sfx_on);
    EXPECT_TRUE(same(t->tlb_sfx->picture(), t->sndoff->picture()));
    EXPECT_EQ(t->tlb_sfx->tag, "Sound effects on");
    press(t->tlb_sfx);
    EXPECT_TRUE(win->st.audio.sfx_on);
    EXPECT_TRUE(same(t->tlb_sfx->picture(), t->sndon->picture()));
    EXPECT_EQ(t->tlb_sfx->tag, "Sound effects off");
    EXPECT_EQ(lines().size(), before);  // no log line

    // A loader puts the opposite of the stored state and calls the switch, landing on the stored state.
    win->st.audio.sfx_on = true;  // stored: off
    t->sfx_picfix();
    EXPECT_FALSE(win->st.audio.sfx_on);
    EXPECT_TRUE(same(t->tlb_sfx->picture(), t->sndoff->picture()));
}

// The palette's delay pumps events and ends on the monotonic clock.
TEST_F(PauseFreeze, PaletteWaitPumpsAndEndsOnTime) {
    clock.set_auto_advance(0);
    clock.set_time_of_day(QTime(23, 59, 59, 500));
    bool pumped = false, advanced = false;
    after(0, [&] { pumped = true; });
    after(5, [&] {
        clock.advance(1.0);  // a second passes, across midnight
        advanced = true;
    });
    t->wait(1);
    EXPECT_TRUE(pumped);
    EXPECT_TRUE(advanced);
    EXPECT_EQ(clock.time_of_day(), QTime(0, 0, 0, 500));
}

}  // namespace
