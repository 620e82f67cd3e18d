// The program over the real capture layer and its test pattern.
#include "platform/capture/gst_capture.h"

#include "pipeline_fixture.h"

namespace {

struct LiveCapture : PipelineFixture {
    std::unique_ptr<capture::CaptureSystem> real;

    void use_real(capture::PipelineFault fault = capture::PipelineFault::none) {
        capture::GstCaptureOptions options;
        options.probe_cameras = false;  // only the built-in test pattern
        options.fault = fault;
        options.fault_after_frames = 5;
        real = capture::make_gstreamer_capture(clipboard, options);
        services.capture = real.get();
        win = std::make_unique<vp::velmira>(services);
        win->program_folder = folder.path();
        win->driver_list->on_shown = [this] {
            ++list_shown;
            win->driver_list->Command1->click();
        };
    }

    void TearDown() override {
        win.reset();
        real.reset();
    }
};

TEST_F(LiveCapture, StartUpConnectsTheTestPatternAndShowsLiveFrames) {
    use_real();
    start();
    ASSERT_TRUE(win->st.capture.connected);
    EXPECT_EQ(win->devname->caption(), "Test Pattern");
    EXPECT_EQ(win->ssize->caption(), "320x240");
    QImage previous;
    int changed = 0;
    for (int turn = 0; turn < 6; ++turn) {
        win->main_loop_pass();
        ASSERT_TRUE(win->PicCopied->visible());
        const QImage now = win->PicCopied->picture();
        ASSERT_EQ(now.size(), QSize(320, 240));
        if (!previous.isNull() && now != previous)
            ++changed;
        previous = now;
    }
    EXPECT_GE(changed, 3);  // the pattern scrolls: the picture is live
    EXPECT_TRUE(error_lines().isEmpty());
}

TEST_F(LiveCapture, AFailingSourceIsLoggedPerFrameAndSelectReconnects) {
    use_real(capture::PipelineFault::error_while_running);
    start();
    ASSERT_TRUE(win->st.capture.connected);
    int shown = 0, failed = 0;
    for (int turn = 0; turn < 12; ++turn)
        (win->cmdgrab() ? shown : failed) += 1;
    EXPECT_GT(shown, 0);
    EXPECT_GT(failed, 0);
    // A frame grabbed inside the opening animation may fail too, and is logged like any other.
    EXPECT_GE(error_lines().size(), failed);
    for (const QString& line : error_lines())
        EXPECT_TRUE(line.endsWith(" System clipboard was busy, image skipped.")) << line.toStdString();
    // The fault strikes once; a new connection delivers frames again.
    win->menu_dselect_Click();
    ASSERT_TRUE(win->st.capture.connected);
    EXPECT_TRUE(win->cmdgrab());
    EXPECT_TRUE(win->cmdgrab());
}

TEST_F(LiveCapture, ASourceThatCannotStartIsRefusedAtStartUp) {
    use_real(capture::PipelineFault::missing_element);
    EXPECT_THROW(start(), tk::ProgramEnded);
    EXPECT_TRUE(activity().contains("ERR: Capture driver can't find device"));
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().title, "VP Device Failure");
}

}  // namespace
