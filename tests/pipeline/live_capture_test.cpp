// The program over the real capture layer and its test pattern.
#include "platform/capture/dialog_presenter.h"
#include "platform/capture/gst_capture.h"

#include "pipeline_fixture.h"

#include <QTimer>

#include <atomic>

namespace {

struct LiveCapture : PipelineFixture {
    std::unique_ptr<capture::CaptureSystem> real;
    std::shared_ptr<capture::ScriptedPresenter> presenter = std::make_shared<capture::ScriptedPresenter>();

    void use_real(capture::PipelineFault fault = capture::PipelineFault::none,
                  std::shared_ptr<std::atomic<bool>> fault_trigger = nullptr) {
        capture::GstCaptureOptions options;
        options.probe_cameras = false;  // only the built-in test pattern
        options.fault = fault;
        options.fault_after_frames = 5;
        options.fault_trigger = std::move(fault_trigger);
        options.presenter = presenter;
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
    // The fault is armed only once a frame has been shown: a slow start under load cannot let it strike first.
    auto fault = std::make_shared<std::atomic<bool>>(false);
    use_real(capture::PipelineFault::error_while_running, fault);
    start();
    ASSERT_TRUE(win->st.capture.connected);
    // Each grab waits a bounded time for a frame; these bounds only keep a broken pipeline from hanging the test.
    constexpr int kGrabBound = 100;
    int shown = 0, failed = 0;
    for (int turn = 0; turn < kGrabBound && shown == 0; ++turn)
        (win->cmdgrab() ? shown : failed) += 1;
    ASSERT_GT(shown, 0);
    fault->store(true);
    // Once the source has failed every grab fails; a few in a row show it.
    int failed_in_a_row = 0;
    for (int turn = 0; turn < kGrabBound && failed_in_a_row < 3; ++turn) {
        const bool grabbed = win->cmdgrab();
        (grabbed ? shown : failed) += 1;
        failed_in_a_row = grabbed ? 0 : failed_in_a_row + 1;
    }
    ASSERT_EQ(failed_in_a_row, 3);
    EXPECT_FALSE(fault->load());  // it was the injected fault that struck
    // Every failed frame is logged, and so is one grabbed inside the opening animation that failed too.
    EXPECT_GE(error_lines().size(), failed);
    for (const QString& line : error_lines())
        EXPECT_TRUE(line.endsWith(" System clipboard was busy, image skipped.")) << line.toStdString();
    // The fault strikes once; a new connection delivers frames again.
    win->menu_dselect_Click();
    ASSERT_TRUE(win->st.capture.connected);
    int shown_again = 0;
    for (int turn = 0; turn < kGrabBound && shown_again < 2; ++turn)
        shown_again += win->cmdgrab();
    EXPECT_EQ(shown_again, 2);
}

// A Format or Source change taken by the pump that follows a frame's grab (a menu click waiting while the
// device delivered the frame) restarts the device: the frame comes from the restarted device, with no false
// "clipboard busy" line.
TEST_F(LiveCapture, AFormatOrSourceChangeDuringTheGrabStillGivesAFrame) {
    struct Change {
        const char* item;
        int answer;  // index into the sizes or the patterns the dialog offers
        QSize frame;
    };
    use_real();
    start();
    ASSERT_TRUE(win->st.capture.connected);
    ASSERT_TRUE(win->cmdgrab());
    for (const Change& change : {Change{"menu_format", 2, {640, 480}}, Change{"menu_source", 1, {640, 480}},
                                 Change{"menu_format", 0, {160, 120}}}) {
        const std::size_t offered = presenter->offers().size();
        presenter->answer_choice(change.answer);
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            clicked = true;
            win->menu(change.item)->click();
        });
        EXPECT_TRUE(win->cmdgrab()) << change.item;
        ASSERT_TRUE(clicked) << change.item;
        EXPECT_EQ(presenter->offers().size(), offered + 1) << change.item;
        EXPECT_EQ(error_lines(), QStringList()) << change.item;
        EXPECT_EQ(win->st.app.err_count, 0) << change.item;
        EXPECT_EQ(win->PicCapture->picture().size(), change.frame) << change.item;
        EXPECT_EQ(win->ssize->caption(), QStringLiteral("%1x%2").arg(change.frame.width()).arg(change.frame.height()));
        EXPECT_TRUE(win->PicCopied->visible()) << change.item;  // closed by the dialog, reopened by this frame
    }
}

TEST_F(LiveCapture, ASourceThatCannotStartIsRefusedAtStartUp) {
    use_real(capture::PipelineFault::missing_element);
    EXPECT_THROW(start(), tk::ProgramEnded);
    EXPECT_TRUE(activity().contains("ERR: Capture driver can't find device"));
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().title, "VP Device Failure");
}

}  // namespace
