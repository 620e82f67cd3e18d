// The capture layer against GStreamer's real test-pattern source.
#include "platform/capture/gst_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>


using namespace capture;

namespace {

// Passed as wParam of every status query; a different size makes the query fail, as
// StatusQueryWithoutARecordFails shows.
constexpr std::intptr_t kStatusSize = sizeof(CapStatus);

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

// Each test gets its own clipboard and a ScriptedPresenter that records the choices each dialog
// offers and gives the answer queued with answer_choice.
class GstCaptureTest : public ::testing::Test {
protected:
    // Turns camera probing off so index 0 is the test pattern, and fills in the fixture's
    // presenter unless the caller supplied one, as the closing-dialog test does.
    std::unique_ptr<CaptureSystem> make(GstCaptureOptions options = {}) {
        options.probe_cameras = false;  // the test pattern alone: index 0
        if (!options.presenter) options.presenter = presenter;
        return make_gstreamer_capture(clipboard, std::move(options));
    }

    Hwnd open_connected(CaptureSystem& system) {
        const Hwnd window = system.capCreateCaptureWindow("Zoriv", WS_CHILD, 0, 0, 160, 120, nullptr, 0);
        EXPECT_NE(window, 0u);
        EXPECT_NE(system.SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
        return window;
    }

    // True when the query succeeded; the record is filled only then.
    static bool status(CaptureSystem& system, Hwnd window, CapStatus* record) {
        return system.SendMessage(window, WM_CAP_GET_STATUS, kStatusSize, reinterpret_cast<std::intptr_t>(record)) != 0;
    }

    // Grab and copy, both sent as the frame pipeline does; the clipboard's picture, null when either failed.
    QImage grab_and_copy(CaptureSystem& system, Hwnd window) {
        const bool grabbed = system.SendMessage(window, WM_CAP_GRAB_FRAME, 0, 0) != 0;
        const bool copied = system.SendMessage(window, WM_CAP_EDIT_COPY, 0, 0) != 0;
        EXPECT_EQ(copied, clipboard.has_bitmap());
        // Returns a null image when either step failed, so tests can check isNull alone.
        return grabbed && copied ? clipboard.bitmap() : QImage();
    }

    Clipboard clipboard;
    std::shared_ptr<ScriptedPresenter> presenter = std::make_shared<ScriptedPresenter>();
};

// Uses the real device probe: any cameras come first and the test pattern last, with no failing
// index in between; the loop stops at 10 to stay bounded, and the index past the end, 10 and -1
// all fail.
TEST(GstDriverList, TestPatternFollowsTheCamerasWithoutGaps) {
    Clipboard clipboard;
    auto system = make_gstreamer_capture(clipboard);  // real device probe
    int count = 0;
    std::string name;
    std::string version;
    while (count < 10 && system->capGetDriverDescription(count, &name, &version)) {
        EXPECT_FALSE(name.empty()) << "index " << count;
        ++count;
    }
    ASSERT_GE(count, 1);
    ASSERT_TRUE(system->capGetDriverDescription(count - 1, &name, nullptr));
    EXPECT_EQ(name, "Test Pattern");
    for (int index : {count, 10, -1}) {
        EXPECT_FALSE(system->capGetDriverDescription(index, &name, &version)) << index;
    }
}

// The parameter sets GstCaptureOptions::unpaced, so the same sequence runs with and without live
// pacing.
class GstCaptureSequence : public GstCaptureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GstCaptureSequence, ConnectedWindowDeliversChangingFramesOfTheNegotiatedSize) {
    GstCaptureOptions options;
    options.unpaced = GetParam();
    auto system = make(options);
    const Hwnd window = open_connected(*system);
    EXPECT_NE(system->SendMessage(window, WM_CAP_SET_PREVIEWRATE, 83, 0), 0);
    EXPECT_NE(system->SendMessage(window, WM_CAP_SET_PREVIEW, -1, 0), 0);

    CapStatus record;
    ASSERT_TRUE(status(*system, window, &record));
    EXPECT_EQ(record.uiImageWidth, 320u);
    EXPECT_EQ(record.uiImageHeight, 240u);

    // The style given at creation is returned unchanged, and a style set later is what the next
    // query returns.
    const auto style = system->GetWindowLong(window, GWL_STYLE);
    EXPECT_EQ(static_cast<std::uint32_t>(style), WS_CHILD);
    system->SetWindowLong(window, GWL_STYLE, static_cast<std::int32_t>(style | WS_VISIBLE));
    EXPECT_EQ(static_cast<std::uint32_t>(system->GetWindowLong(window, GWL_STYLE)), WS_CHILD | WS_VISIBLE);

    const QImage first = grab_and_copy(*system, window);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(320, 240));
    // Frames reach the clipboard as 32-bit RGB with every tested pixel opaque.
    EXPECT_EQ(first.format(), QImage::Format_RGB32);
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 255);

    const QImage second = grab_and_copy(*system, window);
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first, second) << "the pattern should move between grabs";
}

INSTANTIATE_TEST_SUITE_P(Pacing, GstCaptureSequence, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Unpaced" : "Live"; });

// The answer given to the format dialog and the frame size expected after it.
struct FormatCase {
    int answer;  // index into the offered sizes; -1 cancels
    Size size;
};

class GstFormatDialog : public GstCaptureTest, public ::testing::WithParamInterface<FormatCase> {};

// The dialog offers three sizes with 320x240 current, and once SendMessage returns, both the
// status record and the next frame already have the chosen size; with -1 no answer is queued and
// the size stays 320x240.
TEST_P(GstFormatDialog, RenegotiatesBeforeReturning) {
    auto system = make();
    const Hwnd window = open_connected(*system);
    if (GetParam().answer >= 0) presenter->answer_choice(GetParam().answer);

    EXPECT_NE(system->SendMessage(window, WM_CAP_DLG_VIDEOFORMAT, 0, 0), 0);

    ASSERT_EQ(presenter->offers().size(), 1u);
    const std::vector<std::string> sizes{"160x120", "320x240", "640x480"};
    EXPECT_EQ(presenter->offers()[0].options, sizes);
    EXPECT_EQ(presenter->offers()[0].current, 1);
    CapStatus record;
    ASSERT_TRUE(status(*system, window, &record));
    EXPECT_EQ(record.uiImageWidth, GetParam().size.width);
    EXPECT_EQ(record.uiImageHeight, GetParam().size.height);
    const QImage frame = grab_and_copy(*system, window);
    EXPECT_EQ(frame.size(), QSize(GetParam().size.width, GetParam().size.height));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GstFormatDialog,
                         ::testing::Values(FormatCase{2, {640, 480}}, FormatCase{0, {160, 120}},
                                           FormatCase{-1, {320, 240}}));

// The source dialog offers three choices and grabbing still works after choice 1; the display
// dialog returns 0 without offering anything to the presenter.
TEST_F(GstCaptureTest, SourceDialogSwitchesThePatternAndDisplayDialogIsNotOffered) {
    auto system = make();
    const Hwnd window = open_connected(*system);
    presenter->answer_choice(1);
    EXPECT_NE(system->SendMessage(window, WM_CAP_DLG_VIDEOSOURCE, 0, 0), 0);
    ASSERT_EQ(presenter->offers().size(), 1u);
    EXPECT_EQ(presenter->offers()[0].options.size(), 3u);
    EXPECT_FALSE(grab_and_copy(*system, window).isNull());

    EXPECT_EQ(system->SendMessage(window, WM_CAP_DLG_VIDEODISPLAY, 0, 0), 0);
    EXPECT_EQ(presenter->offers().size(), 1u) << "nothing is shown for the display dialog";
}

// A modal dialog runs an event loop, in which the program may grab or even close the window.
class ClosingPresenter : public ScriptedPresenter {
public:
    CaptureSystem* system = nullptr;
    Hwnd window = 0;
    // Starts at -1 so the test can tell whether choose ran at all.
    std::intptr_t grab_result = -1;

    // Runs inside the dialog: grabs, closes the window, lets the base class record the offer, then
    // answers 0.
    int choose(QWidget* parent, const std::string& title, const std::vector<std::string>& options,
               int current) override {
        grab_result = system->SendMessage(window, WM_CAP_GRAB_FRAME, 0, 0);
        system->SendMessage(window, WM_CLOSE, 0, 0);
        ScriptedPresenter::choose(parent, title, options, current);
        return 0;
    }
};

// One system serves both dialogs, each round on a new window; the dialog message returns 0 because
// its window closed meanwhile, the grab made during the dialog succeeded, and a grab afterwards
// fails.
TEST_F(GstCaptureTest, WindowClosedWhileItsDialogIsOpen) {
    auto closing = std::make_shared<ClosingPresenter>();
    GstCaptureOptions options;
    options.presenter = closing;
    auto system = make(options);
    for (unsigned message : {WM_CAP_DLG_VIDEOFORMAT, WM_CAP_DLG_VIDEOSOURCE}) {
        const Hwnd window = open_connected(*system);
        closing->system = system.get();
        closing->window = window;
        EXPECT_EQ(system->SendMessage(window, message, 0, 0), 0) << message;
        EXPECT_EQ(closing->grab_result, 1) << "grabs go on while the dialog is open";
        EXPECT_EQ(system->SendMessage(window, WM_CAP_GRAB_FRAME, 0, 0), 0);
    }
}

// A window that never connected shows no dialog and every dialog message returns 0.
TEST_F(GstCaptureTest, DialogsOfAnUnconnectedWindowShowNothing) {
    auto system = make();
    const Hwnd window = system->capCreateCaptureWindow("Zoriv", WS_CHILD, 0, 0, 160, 120, nullptr, 0);
    for (unsigned message : {WM_CAP_DLG_VIDEOFORMAT, WM_CAP_DLG_VIDEOSOURCE, WM_CAP_DLG_VIDEODISPLAY}) {
        EXPECT_EQ(system->SendMessage(window, message, 0, 0), 0) << message;
    }
    EXPECT_TRUE(presenter->offers().empty());
}

// Disconnect clears the clipboard and makes grab and copy fail; a failed status query leaves the
// record as it was, which the 7 and 9 placed in it beforehand show.
TEST_F(GstCaptureTest, GrabAfterDisconnectFailsAndEmptiesTheClipboard) {
    auto system = make();
    const Hwnd window = open_connected(*system);
    ASSERT_FALSE(grab_and_copy(*system, window).isNull());
    ASSERT_TRUE(clipboard.has_bitmap());

    EXPECT_NE(system->SendMessage(window, WM_CAP_DRIVER_DISCONNECT, 0, 0), 0);
    EXPECT_EQ(system->SendMessage(window, WM_CAP_GRAB_FRAME, 0, 0), 0);
    EXPECT_EQ(system->SendMessage(window, WM_CAP_EDIT_COPY, 0, 0), 0);
    EXPECT_FALSE(clipboard.has_bitmap());

    CapStatus record;
    record.uiImageWidth = 7;
    record.uiImageHeight = 9;
    EXPECT_FALSE(status(*system, window, &record));
    EXPECT_EQ(record.uiImageWidth, 7u);
    EXPECT_EQ(record.uiImageHeight, 9u);

    // A copy without a new grab does not bring back the frame grabbed before the disconnect either.
    EXPECT_NE(system->SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
    EXPECT_EQ(system->SendMessage(window, WM_CAP_EDIT_COPY, 0, 0), 0);
}

// Entries of /proc/self/fd: descriptors the process holds open.
int open_files() {
    // Linux-only; the count is compared only against another count taken the same way.
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

// Polls until at most `limit` descriptors are open or the bound has passed; the count last seen.
int open_files_settled(int limit, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int count = open_files();
    // Polls every 20 ms and returns as soon as the count is at or under the limit, or the last
    // count once the deadline passes.
    while (count > limit && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        count = open_files();
    }
    return count;
}

// Each way the device is restarted: the driver dialogs, a reconnect, and a new window as Select makes.
enum class DeviceChange { format, source, reconnect, new_window };

class GstDeviceChanges : public GstCaptureTest, public ::testing::WithParamInterface<DeviceChange> {
protected:
    // Restarts the device once, alternating by round parity: format picks 640x480 on even rounds
    // and 160x120 on odd ones, source picks choice 1 then 2; new_window replaces the caller's
    // handle through the reference; the final status query proves the restart succeeded.
    void change(CaptureSystem& system, Hwnd& window, int round) {
        switch (GetParam()) {
        case DeviceChange::format:
            // Round 0 picks index 2, round 1 index 0, and so on.
            presenter->answer_choice(round % 2 == 0 ? 2 : 0);  // 640x480 and 160x120 in turn
            ASSERT_NE(system.SendMessage(window, WM_CAP_DLG_VIDEOFORMAT, 0, 0), 0);
            break;
        case DeviceChange::source:
            presenter->answer_choice(1 + round % 2);  // two patterns in turn, neither the starting one
            ASSERT_NE(system.SendMessage(window, WM_CAP_DLG_VIDEOSOURCE, 0, 0), 0);
            break;
        case DeviceChange::reconnect:
            ASSERT_NE(system.SendMessage(window, WM_CAP_DRIVER_DISCONNECT, 0, 0), 0);
            ASSERT_NE(system.SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
            break;
        case DeviceChange::new_window:
            ASSERT_NE(system.SendMessage(window, WM_CAP_DRIVER_DISCONNECT, 0, 0), 0);
            ASSERT_NE(system.SendMessage(window, WM_CLOSE, 0, 0), 0);
            window = open_connected(system);
            break;
        }
        CapStatus record;
        ASSERT_TRUE(status(system, window, &record)) << "round " << round;
    }
};

// Counts descriptors after 50 restarts against a baseline taken after one warm-up restart,
// allowing kAllowance extra and giving streaming threads up to 5 s to let go of theirs.
TEST_P(GstDeviceChanges, ManyChangesLeaveNoFilesOpen) {
    constexpr int kRounds = 50;
    // A restart that kept its pipeline held four; a few more may come and go with the streaming threads.
    constexpr int kAllowance = 4;
    constexpr std::chrono::milliseconds kTeardownBound{5000};
    auto system = make();
    Hwnd window = open_connected(*system);
    change(*system, window, 0);  // whatever is made once per process (the clock, the thread pool) exists now
    const int before = open_files();
    // An ASSERT inside change returns only from change, so the loop checks HasFatalFailure to stop
    // at the first failed round.
    for (int round = 1; round <= kRounds && !HasFatalFailure(); ++round) change(*system, window, round);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LE(open_files_settled(before + kAllowance, kTeardownBound), before + kAllowance)
        << "open before the changes: " << before;
    EXPECT_FALSE(grab_and_copy(*system, window).isNull());
}

// Indexed by the enum's value, so this list must follow the order of DeviceChange.
const char* change_name(DeviceChange change) {
    constexpr const char* names[] = {"Format", "Source", "Reconnect", "NewWindow"};
    return names[static_cast<int>(change)];
}
// Lets gtest print a parameter by name; test_name gives the same name as the instance suffix.
void PrintTo(DeviceChange change, std::ostream* out) { *out << change_name(change); }
std::string test_name(const ::testing::TestParamInfo<DeviceChange>& info) { return change_name(info.param); }

INSTANTIATE_TEST_SUITE_P(Restarts, GstDeviceChanges,
                         ::testing::Values(DeviceChange::format, DeviceChange::source, DeviceChange::reconnect,
                                           DeviceChange::new_window),
                         test_name);

// A null record with the right size fails, and so does a valid record with size 8, which leaves
// the record unwritten.
TEST_F(GstCaptureTest, StatusQueryWithoutARecordFails) {
    auto system = make();
    const Hwnd window = open_connected(*system);
    CapStatus record;
    EXPECT_EQ(system->SendMessage(window, WM_CAP_GET_STATUS, kStatusSize, 0), 0);
    EXPECT_EQ(system->SendMessage(window, WM_CAP_GET_STATUS, 8, reinterpret_cast<std::intptr_t>(&record)), 0);
    EXPECT_EQ(record.uiImageWidth, 0u);
}

// Handle 0, a value the system never returned, and a window that was connected and then closed.
enum class DeadHandle { zero, unknown, closed };

class GstDeadWindow : public GstCaptureTest, public ::testing::WithParamInterface<DeadHandle> {};

// For every kind of dead handle each message with zero arguments returns 0, including WM_CLOSE,
// the status query writes nothing, both style calls return 0, and no dialog is offered.
TEST_P(GstDeadWindow, EveryMessageReturnsZero) {
    auto system = make();
    Hwnd window = 0;
    switch (GetParam()) {
    case DeadHandle::zero: break;
    case DeadHandle::unknown: window = 4242; break;
    case DeadHandle::closed:
        window = open_connected(*system);
        EXPECT_NE(system->SendMessage(window, WM_CLOSE, 0, 0), 0);
        break;
    }
    CapStatus record;
    for (unsigned message : {WM_CAP_DRIVER_CONNECT, WM_CAP_DRIVER_DISCONNECT, WM_CAP_GRAB_FRAME, WM_CAP_EDIT_COPY,
                             WM_CAP_DLG_VIDEOFORMAT, WM_CAP_DLG_VIDEOSOURCE, WM_CAP_DLG_VIDEODISPLAY,
                             WM_CAP_SET_PREVIEW, WM_CAP_SET_PREVIEWRATE, WM_CLOSE}) {
        EXPECT_EQ(system->SendMessage(window, message, 0, 0), 0) << message;
    }
    EXPECT_EQ(system->SendMessage(window, WM_CAP_GET_STATUS, kStatusSize, reinterpret_cast<std::intptr_t>(&record)), 0);
    EXPECT_EQ(record.uiImageWidth, 0u);
    EXPECT_EQ(system->GetWindowLong(window, GWL_STYLE), 0);
    EXPECT_EQ(system->SetWindowLong(window, GWL_STYLE, WS_VISIBLE), 0);
    EXPECT_TRUE(presenter->offers().empty());
}

INSTANTIATE_TEST_SUITE_P(Handles, GstDeadWindow,
                         ::testing::Values(DeadHandle::zero, DeadHandle::unknown, DeadHandle::closed));

// With missing_element, window creation still succeeds but connect returns 0; the bitmap placed in
// the clipboard beforehand shows that the failed grab and copy empty it.
TEST_F(GstCaptureTest, PipelineThatCannotStartRefusesTheConnect) {
    GstCaptureOptions options;
    options.fault = PipelineFault::missing_element;
    auto system = make(options);
    clipboard.set_bitmap(QImage(4, 4, QImage::Format_RGB32));
    const Hwnd window = system->capCreateCaptureWindow("Zoriv", WS_CHILD, 0, 0, 160, 120, nullptr, 0);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(system->SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
    CapStatus record;
    EXPECT_FALSE(status(*system, window, &record));
    EXPECT_TRUE(grab_and_copy(*system, window).isNull());
    EXPECT_FALSE(clipboard.has_bitmap());
}

// The pipeline errors after 3 frames on its streaming thread; the test grabs until status fails,
// at most 100 times, then expects every grab and copy to fail until a fresh connect restores
// 320x240 frames.
TEST_F(GstCaptureTest, ErrorWhileRunningFailsEveryGrabUntilReconnected) {
    GstCaptureOptions options;
    options.fault = PipelineFault::error_while_running;
    options.fault_after_frames = 3;
    auto system = make(options);
    const Hwnd window = open_connected(*system);

    // The error comes a few frames in, on the streaming thread; the status query reports it once it has.
    CapStatus record;
    bool running = true;
    for (int attempt = 0; attempt < 100 && running; ++attempt) {
        system->SendMessage(window, WM_CAP_GRAB_FRAME, 0, 0);  // waits a frame period at most
        running = status(*system, window, &record);
    }
    ASSERT_FALSE(running);
    // From then on nothing is grabbed.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(system->SendMessage(window, WM_CAP_GRAB_FRAME, 0, 0), 0);
    }
    // Puts a bitmap back so the failing copy can be seen to clear it.
    clipboard.set_bitmap(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_EQ(system->SendMessage(window, WM_CAP_EDIT_COPY, 0, 0), 0);
    EXPECT_FALSE(clipboard.has_bitmap());
    EXPECT_FALSE(status(*system, window, &record));

    ASSERT_NE(system->SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
    EXPECT_EQ(grab_and_copy(*system, window).size(), QSize(320, 240));
}

}  // namespace
