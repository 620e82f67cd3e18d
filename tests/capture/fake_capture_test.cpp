// The fake the program's tests use must behave like the real layer where the program can tell.
#include "platform/capture/fake_capture.h"

#include <gtest/gtest.h>

using namespace capture;

namespace {

// Each test builds its FakeCaptureSystem on the fixture's one Clipboard, so the checks read the
// frames the fake copies there.
class FakeCaptureTest : public ::testing::Test {
protected:
    // Returns the handle even when connecting fails, so the test records the failure and goes on.
    Hwnd open_connected(FakeCaptureSystem& system) {
        const Hwnd window = system.capCreateCaptureWindow("Zoriv", WS_CHILD, 0, 0, 160, 120, nullptr, 0);
        EXPECT_NE(system.SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
        return window;
    }

    // Sends the copy even after a failed grab; the copy's result must match whether the clipboard
    // holds a bitmap, so a failed copy has to leave it empty.
    bool grab_and_copy(FakeCaptureSystem& system, Hwnd window) {
        const bool grabbed = system.SendMessage(window, WM_CAP_GRAB_FRAME, 0, 0) != 0;
        const bool copied = system.SendMessage(window, WM_CAP_EDIT_COPY, 0, 0) != 0;
        EXPECT_EQ(copied, clipboard.has_bitmap());
        return grabbed && copied;
    }

    Clipboard clipboard;
};

// Messages to a closed window and to handle 0 return 0 yet still appear in the log, in the order
// sent; the status query reports 320x240 with the default configuration.
TEST_F(FakeCaptureTest, RecordsEveryMessageInOrderIncludingThoseToDeadWindows) {
    FakeCaptureSystem system(clipboard);
    const Hwnd window = system.capCreateCaptureWindow("Zoriv", WS_CHILD, 0, 0, 160, 120, nullptr, 0);
    CapStatus record;
    system.SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0);
    system.SendMessage(window, WM_CAP_SET_PREVIEWRATE, 83, 0);
    system.SendMessage(window, WM_CAP_SET_PREVIEW, -1, 0);
    // wParam carries the record's size and lParam its address as an integer.
    system.SendMessage(window, WM_CAP_GET_STATUS, sizeof record, reinterpret_cast<std::intptr_t>(&record));
    system.SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(system.SendMessage(window, WM_CAP_GRAB_FRAME, 0, 0), 0);
    EXPECT_EQ(system.SendMessage(0, WM_CAP_EDIT_COPY, 0, 0), 0);

    // Each expected entry gives handle, message and wParam; the status entry's wParam is the
    // record size.
    const std::vector<SentMessage> expected{
        {window, WM_CAP_DRIVER_CONNECT, 0},  {window, WM_CAP_SET_PREVIEWRATE, 83},
        {window, WM_CAP_SET_PREVIEW, -1},    {window, WM_CAP_GET_STATUS, sizeof record},
        {window, WM_CLOSE, 0},               {window, WM_CAP_GRAB_FRAME, 0},
        {0, WM_CAP_EDIT_COPY, 0},
    };
    EXPECT_EQ(system.messages(), expected);
    EXPECT_EQ(record.uiImageWidth, 320u);
    EXPECT_EQ(record.uiImageHeight, 240u);
}

// Indices 0 to n-1 return the configured names in order and index n fails; with an empty list,
// index 0 already fails.
TEST_F(FakeCaptureTest, DriverListFollowsTheConfiguration) {
    struct Case {
        std::vector<std::string> drivers;
    };
    for (const Case& c : {Case{{"Cam A", "Cam B"}}, Case{{}}}) {
        FakeCaptureSystem system(clipboard, FakeCaptureConfig{.drivers = c.drivers});
        std::string name;
        for (std::size_t i = 0; i < c.drivers.size(); ++i) {
            // A null version pointer is passed, so only the name is asked for.
            ASSERT_TRUE(system.capGetDriverDescription(static_cast<int>(i), &name, nullptr));
            EXPECT_EQ(name, c.drivers[i]);
        }
        EXPECT_FALSE(system.capGetDriverDescription(static_cast<int>(c.drivers.size()), &name, nullptr));
    }
}

// With refuse_connect the window is still created but connect returns 0 and grabs fail;
// fail_window_creation makes creation itself return 0.
TEST_F(FakeCaptureTest, RefusedConnectAndFailedWindowCreation) {
    FakeCaptureSystem refusing(clipboard, FakeCaptureConfig{.refuse_connect = true});
    const Hwnd window = refusing.capCreateCaptureWindow("Zoriv", WS_CHILD, 0, 0, 160, 120, nullptr, 0);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(refusing.SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
    EXPECT_FALSE(grab_and_copy(refusing, window));

    FakeCaptureSystem no_window(clipboard, FakeCaptureConfig{.fail_window_creation = true});
    EXPECT_EQ(no_window.capCreateCaptureWindow("Zoriv", WS_CHILD, 0, 0, 160, 120, nullptr, 0), 0u);
}

// fail_next_grabs(2) fails exactly the next two rounds and the third succeeds; fail_grabs(true)
// holds until switched off.
TEST_F(FakeCaptureTest, GrabsFailForTheNextCallsThenRecover) {
    FakeCaptureSystem system(clipboard);
    const Hwnd window = open_connected(system);
    ASSERT_TRUE(grab_and_copy(system, window));
    system.fail_next_grabs(2);
    EXPECT_FALSE(grab_and_copy(system, window));
    EXPECT_FALSE(clipboard.has_bitmap()) << "a failed grab must not leave the old frame";
    EXPECT_FALSE(grab_and_copy(system, window));
    EXPECT_TRUE(grab_and_copy(system, window));

    system.fail_grabs(true);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(grab_and_copy(system, window));
    system.fail_grabs(false);
    EXPECT_TRUE(grab_and_copy(system, window));
}

// After disappear both grab and status fail on the still-open window; a fresh connect on the same
// handle makes grabs work again.
TEST_F(FakeCaptureTest, DisappearedDeviceFailsUntilReconnected) {
    FakeCaptureSystem system(clipboard);
    const Hwnd window = open_connected(system);
    system.disappear();
    EXPECT_FALSE(grab_and_copy(system, window));
    CapStatus record;
    EXPECT_EQ(system.SendMessage(window, WM_CAP_GET_STATUS, sizeof record, reinterpret_cast<std::intptr_t>(&record)),
              0);
    ASSERT_NE(system.SendMessage(window, WM_CAP_DRIVER_CONNECT, 0, 0), 0);
    EXPECT_TRUE(grab_and_copy(system, window));
}

// Consecutive frames must differ, and after the format dialog takes answer 2 frames go from
// 320x240 to 640x480; the display dialog returns 0.
TEST_F(FakeCaptureTest, FramesChangePerGrabAndFollowTheFormatDialog) {
    FakeCaptureSystem system(clipboard, FakeCaptureConfig{.format_answer = 2});
    const Hwnd window = open_connected(system);
    ASSERT_TRUE(grab_and_copy(system, window));
    const QImage first = clipboard.bitmap();
    ASSERT_TRUE(grab_and_copy(system, window));
    EXPECT_NE(first, clipboard.bitmap());
    EXPECT_EQ(first.size(), QSize(320, 240));

    EXPECT_NE(system.SendMessage(window, WM_CAP_DLG_VIDEOFORMAT, 0, 0), 0);
    ASSERT_TRUE(grab_and_copy(system, window));
    EXPECT_EQ(clipboard.bitmap().size(), QSize(640, 480));
    EXPECT_EQ(system.SendMessage(window, WM_CAP_DLG_VIDEODISPLAY, 0, 0), 0);
}

}  // namespace
