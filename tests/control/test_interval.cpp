#include "control_fixture.h"

namespace {

using Interval = ControlFixture;

// Sliders set in every order: the interval is derived from all three, whichever moved last.
TEST_F(Interval, SlidersSetIntervalLabelsAndWaitingText) {
    struct Case {
        int h, m, s;
        std::int32_t interval;
        const char *updh, *updm, *updf, *status;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "00", "00", "00", "Preparing new image"},
        {0, 0, 5, 5, "00", "00", "05", "Waiting 00:00:05"},
        {99, 59, 59, 359999, "99", "59", "59", "Waiting 99:59:59"},
        {0, 1, 0, 60, "00", "01", "00", "Waiting 00:01:00"},
        {1, 30, 0, 5400, "01", "30", "00", "Waiting 01:30:00"},
        {2, 0, 30, 7230, "02", "00", "30", "Waiting 02:00:30"},
        {0, 0, 12, 12, "00", "00", "12", "Waiting 00:00:12"},
    };
    vp::toolbar& t = *win->toolbar;
    for (const Case& c : cases) {
        // Start from a state where every slider differs from the target, so each set fires its handler.
        t.slider1->set_value(c.s == 7 ? 8 : 7);
        t.Slider2->set_value(c.m == 7 ? 8 : 7);
        t.Slider3->set_value(c.h == 7 ? 8 : 7);
        t.Slider3->set_value(c.h);
        t.slider1->set_value(c.s);
        t.Slider2->set_value(c.m);
        EXPECT_EQ(win->st.schedule.update_interval, c.interval) << c.status;
        EXPECT_EQ(t.updh->caption(), c.updh);
        EXPECT_EQ(t.updm->caption(), c.updm);
        EXPECT_EQ(t.updf->caption(), c.updf);
        win->show_waiting();
        EXPECT_EQ(win->status->panel_text(vp::panel_text), c.status);
    }
}

// The profile loader sets the sliders' values and then calls the recomputations itself.
TEST_F(Interval, LoaderCallsRecomputeFromAllThreeSliders) {
    vp::toolbar& t = *win->toolbar;
    auto quiet = [](tk::Slider* s, int v) {
        auto handler = std::move(s->on_change);
        s->set_value(v);
        s->on_change = std::move(handler);
    };
    quiet(t.Slider3, 2);
    quiet(t.Slider2, 0);
    quiet(t.slider1, 30);
    t.scr1();
    EXPECT_EQ(win->st.schedule.update_interval, 7230);  // scr1 alone already reads all three
    t.scr2();
    t.scr3();
    EXPECT_EQ(t.updh->caption(), "02");
    EXPECT_EQ(win->st.schedule.update_interval, 7230);
}

// The text comes from the sliders, not from update_interval.
TEST_F(Interval, WaitingTextReadsTheSliders) {
    vp::toolbar& t = *win->toolbar;
    t.slider1->set_value(5);
    t.Slider2->set_value(3);
    win->st.schedule.update_interval = 42;
    win->show_waiting();
    EXPECT_EQ(win->status->panel_text(vp::panel_text), "Waiting 00:03:05");
    win->st.schedule.update_interval = 0;
    win->show_waiting();
    EXPECT_EQ(win->status->panel_text(vp::panel_text), "Preparing new image");
}

}  // namespace
