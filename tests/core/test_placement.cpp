/*
 * Tests where centre_view puts the output picture (PicCopied) and how the animation box (fallbox)
 * grows before the picture is opened and shrinks when it is closed. The Animation fixture replaces
 * animation_pause with a recorder, so each step's box is captured and no time passes. Sizes and
 * positions are in twips, 15 to a pixel here, so 4800 x 3600 is 640 x 480 pixels; the view's
 * centre, 3660 x 3870, is fixed for every case.
 */
#include "fixture.h"

namespace {

using Placement = CoreFixture;

// A 2400 x 1800 picture is centred: left 3660 - 1200 = 2460, top 3870 - 900 = 2970. A picture 4000
// wide or larger than the view is set to the full 4800 x 3600 at its top-left corner.
TEST_F(Placement, CentreViewPlacesOrLimitsTheOutputPicture) {
    struct Case { double w, h, left, top, out_w, out_h; };
    const Case cases[] = {
        {2400, 1800, 2460, 2970, 2400, 1800},  // 160 x 120 centred
        {4800, 3600, 1260, 2070, 4800, 3600},  // 320 x 240 fills the view
        {4000, 3600, 1260, 2070, 4800, 3600},
        {9600, 7200, 1260, 2070, 4800, 3600},  // 640 x 480 limited
    };
    for (const Case& c : cases) {
        win->PicCopied->show();
        win->PicCopied->move(0, 0, c.w, c.h);
        win->centre_view();
        // centre_view leaves the picture hidden, even though it was shown before the call.
        EXPECT_FALSE(win->PicCopied->visible());
        EXPECT_DOUBLE_EQ(win->PicCopied->left(), c.left) << c.w;
        EXPECT_DOUBLE_EQ(win->PicCopied->top(), c.top) << c.w;
        EXPECT_DOUBLE_EQ(win->PicCopied->width(), c.out_w) << c.w;
        EXPECT_DOUBLE_EQ(win->PicCopied->height(), c.out_h) << c.w;
    }
}

struct Box { double left, top, width, height; };

struct Animation : CoreFixture {
    std::vector<Box> steps;  // the animation box as each pause begins
    void SetUp() override {
        CoreFixture::SetUp();
        // Called at the start of each pause, so each entry is the box as the step just before that
        // pause left it.
        win->animation_pause = [this] {
            const tk::ImageBox* f = win->fallbox;
            steps.push_back({f->left(), f->top(), f->width(), f->height()});
        };
    }
    Box final_box() const {
        const tk::ImageBox* f = win->fallbox;
        return {f->left(), f->top(), f->width(), f->height()};
    }
};

TEST_F(Animation, OpeningGrowsCentredBoxesThenShowsThePicture) {
    // The load step sets the start state that opening relies on; sounds it plays are cleared so
    // only the opening sound is counted.
    win->load_step();
    win->PicCopied->move(vp::velmira::kViewLeft, vp::velmira::kViewTop, 4800, 3600);
    win->PicCopied->hide();
    sound.played.clear();
    win->opencopied();
    ASSERT_EQ(steps.size(), 20u);
    // The first pause comes before any size is set, so the sizes shown are the later pauses plus
    // the final box: p = 1, 6, …, 96, so the width runs from 4800 * 1 / 100 = 48 up to 4800 * 96 /
    // 100 = 4608.
    std::vector<Box> shown(steps.begin() + 1, steps.end());
    shown.push_back(final_box());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int p = 1 + 5 * int(i);
        EXPECT_DOUBLE_EQ(shown[i].width, std::floor(4800.0 * p / 100)) << p;
        EXPECT_DOUBLE_EQ(shown[i].height, std::floor(3600.0 * p / 100)) << p;
        EXPECT_DOUBLE_EQ(shown[i].left + shown[i].width / 2, 3660) << p;
        EXPECT_DOUBLE_EQ(shown[i].top + shown[i].height / 2, 3870) << p;
    }
    EXPECT_DOUBLE_EQ(shown.front().width, 48);
    EXPECT_DOUBLE_EQ(shown.back().width, 4608);
    EXPECT_DOUBLE_EQ(shown.back().height, 3456);
    EXPECT_TRUE(win->PicCopied->visible());
    EXPECT_FALSE(win->fallbox->visible());
    EXPECT_EQ(win->fallbox->tag, "OFF");
    EXPECT_FALSE(win->st.capture.opening);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_TRUE(sound.played[0].endsWith("/openvid.wav"));
}

TEST_F(Animation, ClosingShrinksToNothingAndLeavesThePictureHidden) {
    win->PicCopied->move(vp::velmira::kViewLeft, vp::velmira::kViewTop, 4800, 3600);
    win->PicCopied->show();
    win->closecopied();
    // Closing runs from n = 100 down in steps of 5, and the final box has no size, centred on the
    // view.
    ASSERT_EQ(steps.size(), 21u);
    EXPECT_DOUBLE_EQ(steps[1].width, 4800);  // n = 100
    EXPECT_DOUBLE_EQ(steps[2].width, 4560);  // n = 95
    const Box last = final_box();
    EXPECT_DOUBLE_EQ(last.width, 0);
    EXPECT_DOUBLE_EQ(last.height, 0);
    EXPECT_DOUBLE_EQ(last.left, 3660);
    EXPECT_DOUBLE_EQ(last.top, 3870);
    EXPECT_FALSE(win->PicCopied->visible());
    EXPECT_EQ(win->fallbox->tag, "OFF");
}

TEST_F(Animation, NotConnectedOpensNothing) {
    // Without a connection nothing is animated, played or grabbed.
    win->st.capture.connected = false;
    win->opencopied();
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(capture_system.frames_grabbed(), 0);
    EXPECT_FALSE(win->PicCopied->visible());
}

TEST_F(Animation, RealPauseEndsOnTheMonotonicClock) {
    win->animation_pause = nullptr;
    // A second window, built after animation_pause was cleared, keeps its default pause, which
    // waits on the fake clock; auto_advance makes each wait end at once.
    vp::velmira real(services);  // default pause: a short wait measured on the clock
    real.st.capture.connected = false;
    real.PicCopied->move(vp::velmira::kViewLeft, vp::velmira::kViewTop, 2400, 1800);
    // A time just before midnight, so a pause that measured time of day would wrap; the monotonic
    // clock does not.
    clock.set_time_of_day(QTime(23, 59, 59, 900));
    const int reads = clock.monotonic_reads();
    real.closecopied();
    // Each of the 21 steps reads the monotonic clock at least once.
    EXPECT_GT(clock.monotonic_reads(), reads + 21);  // every step waited on the clock and ended
}

}  // namespace
