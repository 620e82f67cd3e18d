#include <stdexcept>

#include "pipeline_fixture.h"

namespace {

using FramePipeline = PipelineFixture;

TEST_F(FramePipeline, FirstFrameOpensThePictureOnceAndLaterFramesReplaceIt) {
    start();
    int changes = 0;
    win->PicCopied->on_change = [&] { ++changes; };
    ASSERT_FALSE(win->PicCopied->visible());
    EXPECT_TRUE(win->cmdgrab());
    // The opening animation grabbed its own frame; no second animation started from inside it.
    EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), win->st.app.app_path + "openvid.wav"), 1);
    EXPECT_EQ(device->frames_grabbed(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(win->PicCopied->visible());
    EXPECT_FALSE(win->st.capture.opening);
    const QImage first = win->PicCopied->picture();
    EXPECT_TRUE(win->cmdgrab());
    EXPECT_EQ(changes, 3);
    EXPECT_NE(win->PicCopied->picture(), first);
    EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), win->st.app.app_path + "openvid.wav"), 1);
    EXPECT_EQ(win->st.capture.stamp_target, nullptr);
}

TEST_F(FramePipeline, ThePreviewTurnNeverPublishes) {
    start_live();
    win->st.run.make_gif = true;
    win->run_turn();
    EXPECT_FALSE(win->st.run.make_gif);
    EXPECT_EQ(device->frames_grabbed(), 3);
}

// Each output pixel comes from the source pixel under its centre, over the centre (1 - z/10) of each side.
TEST_F(FramePipeline, ZoomStretchesTheCentreOfTheFrame) {
    start_live();
    constexpr int kSide = 40;
    for (const int z : {2, 5, 9}) {
        for (const bool by_column : {true, false}) {
            const QImage source = striped(kSide, kSide, by_column);
            device->picture = source;
            win->st.capture.zoom = std::int16_t(z);
            ASSERT_TRUE(win->cmdgrab());
            const QImage out = win->PicCopied->picture();
            ASSERT_EQ(out.size(), QSize(kSide, kSide));
            const int cut = kSide * z / 20, kept = kSide - 2 * cut;
            for (int i = 0; i < kSide; ++i) {
                const int from = cut + (2 * i + 1) * kept / (2 * kSide);
                const QRgb want = by_column ? source.pixel(from, 0) : source.pixel(0, from);
                const QRgb got = by_column ? out.pixel(i, kSide / 2) : out.pixel(kSide / 2, i);
                ASSERT_EQ(got, want) << "z " << z << (by_column ? " column " : " row ") << i;
            }
        }
    }
    // Zoom 1 hands the frame over untouched.
    win->st.capture.zoom = 1;
    device->picture = striped(kSide, kSide, true);
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(win->PicCopied->picture(), device->picture);
}

TEST_F(FramePipeline, EffectsPathHandsOverTheRotationBuffer) {
    start_live();
    device->picture = striped(40, 40, true);
    win->picrotate->set_picture(striped(40, 40, false));
    for (const vp::image_fx fx : {vp::image_fx::fx_hflip, vp::image_fx::fx_vflip, vp::image_fx::fx_rotate}) {
        win->st.imaging.fx = fx;
        ASSERT_TRUE(win->cmdgrab());
        EXPECT_EQ(win->PicCopied->picture(), win->picrotate->image()) << int(fx);
    }
    win->st.imaging.fx = vp::image_fx::fx_normal;
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(win->PicCopied->picture(), device->picture);
}

TEST_F(FramePipeline, FrozenShowsHoldAndLeavesEverythingElse) {
    start_live();
    const QImage shown = win->PicCopied->picture();
    const QImage plain_meter = win->kload->image();
    win->st.app.vload_count = 3;
    win->st.app.vload_sum = 42;
    int changes = 0;
    win->PicCopied->on_change = [&] { ++changes; };
    win->st.capture.frozen = true;
    device->forget();
    win->st.run.make_gif = true;  // a publishing grab while frozen makes no frame either
    EXPECT_FALSE(win->cmdgrab());
    EXPECT_TRUE(device->sent().empty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(win->PicCopied->picture(), shown);
    EXPECT_EQ(win->st.app.vload_count, 3);
    EXPECT_EQ(win->st.app.vload_sum, 42);
    EXPECT_NE(win->kload->image(), plain_meter);
    EXPECT_EQ(win->kload->image(), win->vload->image());  // both show the same " HOLD"
    EXPECT_TRUE(error_lines().isEmpty());
    win->run_turn();
    EXPECT_TRUE(device->sent().empty());
}

// A grab or copy that fails never shows a stale frame: one error line, the output keeps its picture,
// the meter stands still and the clipboard is left empty.
TEST_F(FramePipeline, FailedGrabOrCopySkipsTheFrame) {
    enum class Fault { grab, copy };
    for (const Fault fault : {Fault::grab, Fault::copy}) {
        make({});
        start_live();
        const QImage shown = win->PicCopied->picture();
        int changes = 0;
        win->PicCopied->on_change = [&] { ++changes; };
        win->st.app.vload_count = 2;
        win->st.app.vload_sum = 17;
        if (fault == Fault::grab)
            device->fail_next_grabs(1);
        else
            device->copy_fails = true;  // the clipboard still holds the previous frame
        ASSERT_TRUE(clipboard.has_bitmap());
        EXPECT_FALSE(win->cmdgrab());
        EXPECT_EQ(error_lines(), QStringList{"12:00:00 System clipboard was busy, image skipped."});
        EXPECT_TRUE(activity().endsWith("\r\nERR: Check the error log for details."));
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(win->PicCopied->picture(), shown);
        EXPECT_EQ(win->st.app.vload_count, 2);
        EXPECT_EQ(win->st.app.vload_sum, 17);
        EXPECT_FALSE(clipboard.has_bitmap());
        // The preview goes on with the next call.
        device->copy_fails = false;
        EXPECT_TRUE(win->cmdgrab());
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(FramePipeline, MeterAveragesFiveFramesCappedAtOneSecondEach) {
    start_live();
    // Hundredths each frame takes: one over a second counts as 100.
    const double takes[] = {0.20, 0.50, 1.50, 0.05, 0.33};
    int frame = 0;
    device->on_grab = [&] { clock.advance(takes[frame++]); };
    const QImage before = win->vload->image();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(win->st.app.vload_count, 4);
    EXPECT_EQ(win->st.app.vload_sum, 20 + 50 + 100 + 5);
    EXPECT_EQ(win->vload->image(), before);  // drawn only every fifth frame
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(win->st.app.vload_count, 0);
    EXPECT_EQ(win->st.app.vload_sum, 0);
    // (20 + 50 + 100 + 5 + 33) / 10 = 20 percent: a red bar over a fifth of the meter, blue text on it.
    const QImage meter = win->vload->image();
    const int row = meter.height() - 1;
    const int bar_end = int(500 * 20 / 100 / 15);
    EXPECT_EQ(meter.pixel(0, row) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(meter.pixel(bar_end - 1, row) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(meter.pixel(bar_end + 2, row) & 0xFFFFFF, 0x00FF00u);
    bool blue = false;
    for (int y = 0; y < meter.height(); ++y)
        for (int x = 0; x < meter.width(); ++x)
            blue = blue || (meter.pixel(x, y) & 0xFFFFFF) == 0x0000FFu;
    EXPECT_TRUE(blue);
    EXPECT_EQ(win->vload->fore_color(), 0x00FF0000u);
}

TEST_F(FramePipeline, MeterOfFiveSlowFramesShowsHalf) {
    start_live();
    device->on_grab = [&] { clock.advance(2.0); };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(win->cmdgrab());
    const QImage meter = win->vload->image();
    const int row = meter.height() - 1;
    EXPECT_EQ(meter.pixel(int(250 / 15) - 1, row) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(meter.pixel(int(250 / 15) + 2, row) & 0xFFFFFF, 0x00FF00u);
}

// Near midnight a frame is timed with the program's own counter, which never wraps.
TEST_F(FramePipeline, MeterClockNearMidnight) {
    struct Case {
        QTime start;
        double clock_step, uptime_step;
        int counted;
    };
    const Case cases[] = {
        {QTime(23, 59, 58), 0.30, 0.30, 30},    // measured on uptime across the wrap
        {QTime(23, 59, 56), 0.25, 0.90, 90},    // 86396 s: already uptime
        {QTime(23, 59, 54), 0.25, 0.90, 25},    // 86394 s: the time of day
        {QTime(23, 59, 50), 12.0, 12.0, 0},     // begins before the rule, ends after midnight: negative, 0
    };
    start_live();
    win->vptime->set_enabled(false);  // only the test moves uptime
    for (const Case& c : cases) {
        win->st.app.vload_count = 0;
        win->st.app.vload_sum = 0;
        win->st.app.uptime = 5000.0;
        clock.set_time_of_day(c.start);
        device->on_grab = [&] {
            clock.advance(c.clock_step);
            win->st.app.uptime += c.uptime_step;
        };
        ASSERT_TRUE(win->cmdgrab());
        EXPECT_EQ(win->st.app.vload_sum, c.counted) << c.start.toString().toStdString();
    }
}

}  // namespace

namespace {

TEST_F(FramePipeline, FullScreenCopyFollowsEveryFrameOnlyWhileOpen) {
    start_live();
    auto* big = new tk::PictureBox(win->form.get(), "bigimg");
    big->set_border_style(0);
    big->move(0, 0, 80 * 15, 60 * 15);
    win->bigimg = big;
    device->picture = striped(40, 40, true);
    win->st.capture.full_screen = true;
    ASSERT_TRUE(win->cmdgrab());
    // Stretched to the whole picture: each frame pixel covers 2 x 1.5 pixels of the full-screen view.
    const QImage shown = big->image();
    ASSERT_EQ(shown.size(), QSize(80, 60));
    for (int x = 0; x < 80; ++x)
        ASSERT_EQ(shown.pixel(x, 30), device->picture.pixel(x / 2, 0)) << x;
    big->cls();
    const QImage empty = big->image();
    win->st.capture.full_screen = false;
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(big->image(), empty);
}

TEST_F(FramePipeline, ComposeFailureIsLoggedAndSkipsTheRestOfTheFrame) {
    start_live();
    win->PicCopied->on_change = [] { throw std::runtime_error("disk full"); };
    EXPECT_FALSE(win->cmdgrab());
    EXPECT_EQ(error_lines(), QStringList{"12:00:00 VP CG Error:disk full"});
    EXPECT_EQ(win->st.app.vload_count, 0);  // the meter step was skipped
    EXPECT_EQ(win->st.capture.stamp_target, nullptr);
    win->PicCopied->on_change = nullptr;
    EXPECT_TRUE(win->cmdgrab());
    EXPECT_EQ(win->st.app.vload_count, 1);
}

}  // namespace
