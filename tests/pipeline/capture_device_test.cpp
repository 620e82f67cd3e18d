/*
 * Tests for how the main window finds, connects, reconnects and sizes its capture device, run
 * against a scripted device that records every message sent to it along with its parameter. The
 * fixture's start or start_live opens the driver list, counts each showing in list_shown, and
 * hands the list to the `answer` callback, which picks an entry. device->forget() clears the
 * record just before an action, so sent() holds only the messages that action produced. Tests that
 * loop over cases call make({}) first, so each case begins from a freshly built window and device.
 */
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

#include "pipeline_fixture.h"

namespace {

using capture::WM_CAP_DLG_VIDEODISPLAY;
using capture::WM_CAP_DLG_VIDEOFORMAT;
using capture::WM_CAP_DLG_VIDEOSOURCE;
using capture::WM_CAP_DRIVER_CONNECT;
using capture::WM_CAP_DRIVER_DISCONNECT;
using capture::WM_CAP_GET_STATUS;
using capture::WM_CAP_SET_PREVIEW;
using capture::WM_CAP_SET_PREVIEWRATE;
using capture::WM_CLOSE;
using Sent = ScriptedCapture::Sent;

// Connect, preview, size, then the preview once more after the window is made visible.
Sent connect_sequence(std::intptr_t driver) {
    // The expected connect exchange for one driver: connect, set the rate, start the preview,
    // query the status, then set the rate and start the preview a second time.
    return {{WM_CAP_DRIVER_CONNECT, driver}, {WM_CAP_SET_PREVIEWRATE, 83}, {WM_CAP_SET_PREVIEW, -1},
            {WM_CAP_GET_STATUS, 76},         {WM_CAP_SET_PREVIEWRATE, 83}, {WM_CAP_SET_PREVIEW, -1}};
}

using CaptureDevice = PipelineFixture;

// No answer callback is set, so the list keeps its default entry, driver 0, and the test expects a
// single connect.
TEST_F(CaptureDevice, StartUpConnectsThePickedDriverAndSizesThePictures) {
    start();
    EXPECT_EQ(list_shown, 1);
    EXPECT_FALSE(win->driver_list->form->visible());
    EXPECT_EQ(device->sent(), connect_sequence(0));
    const auto& st = win->st.capture;
    EXPECT_TRUE(st.connected);
    ASSERT_NE(st.hCapWnd, 0);
    EXPECT_TRUE(device->is_connected(capture::Hwnd(st.hCapWnd)));
    EXPECT_EQ(device->GetWindowLong(capture::Hwnd(st.hCapWnd), capture::GWL_STYLE),
              std::int32_t(capture::WS_CHILD | capture::WS_VISIBLE));
    EXPECT_EQ(st.chosen_driver, 0);
    EXPECT_EQ(st.driver_name, "Fake Camera");
    EXPECT_EQ(win->devname->caption(), "Fake Camera");
    // The status reports 320x240 pixels, and at 15 twips per pixel that gives 4800 by 3600 twips
    // for PicCapture.
    EXPECT_EQ(win->ssize->caption(), "320x240");
    EXPECT_DOUBLE_EQ(win->PicCapture->width(), 4800);
    EXPECT_DOUBLE_EQ(win->PicCapture->height(), 3600);
    // The output picture waits, hidden, for its opening animation.
    EXPECT_FALSE(win->PicCopied->visible());
    EXPECT_DOUBLE_EQ(win->PicCopied->left(), 1260);
    EXPECT_DOUBLE_EQ(win->PicCopied->top(), 2070);
    // A connected device shows the g_vidon picture in the video panel of the status bar.
    EXPECT_EQ(win->status->panel_picture(vp::panel_video), win->pics.g_vidon);
    EXPECT_FALSE(win->pics.g_vidon.isNull());
}

TEST_F(CaptureDevice, DriverListShowsTrimmedNamesInIndexOrderAndFollowsTheKeys) {
    // Names are trimmed for the list, and devname shows only the first 20 characters, so the long
    // name becomes "Cam B with a name lo".
    device->config().drivers = {"  Cam A  ", "Cam B with a name longer than twenty"};
    answer = [this](vp::vc_driver& list) {
        ASSERT_EQ(list.driver->items(), (std::vector<QString>{"Cam A", "Cam B with a name longer than twenty"}));
        EXPECT_EQ(list.driver->list_index(), 0);
        EXPECT_TRUE(list.Command1->enabled());
        EXPECT_EQ(list.Command1->caption(), "Select");
        // The driver list opens at a fixed offset of 1240 by 2860 twips from the main form's
        // corner.
        EXPECT_DOUBLE_EQ(list.form->left(), win->form->left() + 1240);
        EXPECT_DOUBLE_EQ(list.form->top(), win->form->top() + 2860);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(list.driver->widget(), &enter);
        EXPECT_EQ(list.form->widget()->focusWidget(), list.Command1->widget());
        EXPECT_TRUE(list.form->visible());  // Enter only moves the focus
        // A double click on the second entry takes it at once.
        list.driver->set_list_index(1);
        list.driver->on_dbl_click();
    };
    start();
    EXPECT_EQ(win->st.capture.driver_index, 1);
    EXPECT_EQ(win->devname->caption(), "Cam B with a name lo");
    // The double click is checked only through the connect message, whose parameter is the chosen
    // index 1.
    EXPECT_EQ(device->sent().front(), std::make_pair(unsigned(WM_CAP_DRIVER_CONNECT), std::intptr_t(1)));
}

// A click with list index -1 leaves the list open. The second click, on entry 0, lets start()
// finish connected.
TEST_F(CaptureDevice, SelectWithoutAnEntryDoesNothing) {
    answer = [](vp::vc_driver& list) {
        list.driver->set_list_index(-1);
        list.Command1->click();
        EXPECT_TRUE(list.form->visible());
        list.driver->set_list_index(0);
        list.Command1->click();
    };
    start();
    EXPECT_TRUE(win->st.capture.connected);
}

// The list shows only the devices that answer, so list entry 1 is the device at slot 2. Both
// driver_index and the connect parameter are 2, while the name is the second configured one, "Cam
// B".
TEST_F(CaptureDevice, AGapInTheDriverNumbersStillConnectsTheChosenDevice) {
    device->config().drivers = {"Cam A", "Cam B", "Cam C"};
    device->empty_slots = {1};  // answers at 0, 2 and 3
    answer = [](vp::vc_driver& list) {
        ASSERT_EQ(list.driver->list_count(), 3);
        list.driver->set_list_index(1);
        list.Command1->click();
    };
    start();
    EXPECT_EQ(win->st.capture.driver_index, 2);
    EXPECT_EQ(win->st.capture.chosen_driver, 2);
    EXPECT_EQ(win->st.capture.driver_name, "Cam B");
    EXPECT_EQ(device->sent().front(), std::make_pair(unsigned(WM_CAP_DRIVER_CONNECT), std::intptr_t(2)));
}

// With no drivers, the message box is shown and then ProgramEnded is thrown. The list never opens,
// chosen_driver stays -1, and nothing is sent to the device.
TEST_F(CaptureDevice, NoDeviceAtAllEndsTheProgramAfterTheMessage) {
    device->config().drivers.clear();
    EXPECT_THROW(start(), tk::ProgramEnded);
    EXPECT_EQ(list_shown, 0);
    EXPECT_EQ(win->st.capture.chosen_driver, -1);
    EXPECT_TRUE(activity().endsWith("\r\nERR: No devices found!"));
    EXPECT_EQ(win->status->panel_picture(vp::panel_video), win->pics.g_vidoff);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "msgbox");
    EXPECT_EQ(dialogs.calls[0].text,
              "No device drivers were detected!\r\n"
              "Velmira PRO requires a Video for Windows device driver.\r\n"
              "Refer to your camera installation manual for details on how to install it's driver.");
    EXPECT_EQ(dialogs.calls[0].style, tk::kInformation);
    EXPECT_EQ(dialogs.calls[0].title, "VP Critical - No devices");
    EXPECT_TRUE(device->sent().empty());
}

TEST_F(CaptureDevice, SetUpFailuresAreLoggedAndLeaveTheDeviceUnconnected) {
    // Each case names which step fails, the error line expected at the end of the activity log,
    // and whether the video panel should keep a picture.
    struct Case {
        bool fail_window, refuse;
        const char* line;
        bool vidon;
    };
    for (const Case c : {Case{true, false, "ERR: Capture window creation failed", false},
                         Case{false, true, "ERR: Capture driver can't find device", true}}) {
        make({});
        device->config().fail_window_creation = c.fail_window;
        device->config().refuse_connect = c.refuse;
        win->pics.g_vidon = vidon;
        win->setup_capture();
        EXPECT_FALSE(win->st.capture.connected) << c.line;
        EXPECT_TRUE(activity().endsWith(QStringLiteral("\r\n") + c.line)) << c.line;
        // Only the refused connect should leave a picture in the video panel; a failed window
        // creation leaves it null.
        EXPECT_EQ(win->status->panel_picture(vp::panel_video).isNull(), !c.vidon) << c.line;
    }
}

TEST_F(CaptureDevice, SelectClosesTheOldWindowAndConnectsANewOne) {
    start();
    const auto old = capture::Hwnd(win->st.capture.hCapWnd);
    // A grab made first makes PicCopied visible, so the later check that Select hides it again
    // means something.
    ASSERT_TRUE(win->cmdgrab());
    device->forget();
    win->menu("menu_dselect")->click();
    EXPECT_EQ(list_shown, 2);
    // The old window is disconnected and closed before the new device goes through the full
    // connect sequence.
    Sent expected{{WM_CAP_DRIVER_DISCONNECT, 0}, {WM_CLOSE, 0}};
    for (const auto& m : connect_sequence(0))
        expected.push_back(m);
    EXPECT_EQ(device->sent(), expected);
    const auto now = capture::Hwnd(win->st.capture.hCapWnd);
    EXPECT_NE(now, old);
    EXPECT_EQ(device->GetWindowLong(old, capture::GWL_STYLE), 0);  // destroyed
    EXPECT_TRUE(device->is_connected(now));
    EXPECT_TRUE(win->st.capture.connected);
    EXPECT_FALSE(win->PicCopied->visible());  // closed, reopens with the next frame
    EXPECT_TRUE(win->cmdgrab());
    EXPECT_TRUE(win->PicCopied->visible());
}

// Select taken by the pump that follows a frame's grab (a menu click waiting while the driver delivered the
// frame): the frame comes from the new device's window, and no false "clipboard busy" line is logged.
TEST_F(CaptureDevice, SelectDuringAGrabTakesTheFrameFromTheNewDevice) {
    start_live();
    const auto old = capture::Hwnd(win->st.capture.hCapWnd);
    bool clicked = false;
    // std::exchange makes sure the Select click is queued on the first grab only. The zero-delay
    // timer runs it at the next pump of events, which is the one after the grab.
    device->on_grab = [&] {
        if (!std::exchange(clicked, true))
            QTimer::singleShot(0, [this] { win->menu("menu_dselect")->click(); });
    };
    device->forget();
    EXPECT_TRUE(win->cmdgrab());
    // Clearing the hook before the checks keeps later grabs from queuing another click.
    device->on_grab = nullptr;
    ASSERT_TRUE(clicked);
    EXPECT_EQ(list_shown, 2);
    const auto now = capture::Hwnd(win->st.capture.hCapWnd);
    EXPECT_NE(now, old);
    EXPECT_TRUE(device->is_connected(now));
    EXPECT_EQ(error_lines(), QStringList());
    EXPECT_TRUE(win->PicCopied->visible());  // closed by Select, reopened by this very frame
}

TEST_F(CaptureDevice, DriverDialogsCloseThePictureAndRefitTheSize) {
    start();
    ASSERT_TRUE(win->cmdgrab());
    // Each menu item is paired with the dialog message its click should send.
    const std::pair<const char*, unsigned> dialogs_run[] = {
        {"menu_source", WM_CAP_DLG_VIDEOSOURCE},
        {"menu_format", WM_CAP_DLG_VIDEOFORMAT},
        {"menu_display", WM_CAP_DLG_VIDEODISPLAY},  // not offered by the device: the same steps
    };
    for (const auto& [item, message] : dialogs_run) {
        ASSERT_TRUE(win->PicCopied->visible()) << item;
        device->forget();
        win->menu(item)->click();
        // Each dialog is followed by a fresh status query and a restart of the preview, which is
        // how the size gets fitted again.
        EXPECT_EQ(device->sent(), (Sent{{message, 0}, {WM_CAP_GET_STATUS, 76}, {WM_CAP_SET_PREVIEWRATE, 83},
                                        {WM_CAP_SET_PREVIEW, -1}}))
            << item;
        EXPECT_FALSE(win->PicCopied->visible()) << item;
        EXPECT_TRUE(win->cmdgrab()) << item;
    }
}

TEST_F(CaptureDevice, FormatChangesFollowThroughToLabelsPicturesAndFrames) {
    struct Case {
        int answer;
        const char* size;
        double capture_w, capture_h, shown_left, shown_top, shown_w, shown_h;
        int frame_w, frame_h;
    };
    start();
    ASSERT_TRUE(win->cmdgrab());
    // The shown picture fits inside a 4800 by 3600 twip box whose corner is at 1260, 2070. For
    // 640x480, the 9600 by 7200 twip capture is shown at the box size. For 160x120, 2400 by 1800
    // twips is centred: 1260 + (4800 − 2400)/2 = 2460 and 2070 + (3600 − 1800)/2 = 2970. The frame
    // keeps its own pixel size in both cases.
    for (const Case& c : {Case{2, "640x480", 9600, 7200, 1260, 2070, 4800, 3600, 640, 480},
                         Case{0, "160x120", 2400, 1800, 2460, 2970, 2400, 1800, 160, 120}}) {
        device->config().format_answer = c.answer;
        win->menu_format_Click();
        EXPECT_EQ(win->ssize->caption(), c.size);
        EXPECT_DOUBLE_EQ(win->PicCapture->width(), c.capture_w) << c.size;
        EXPECT_DOUBLE_EQ(win->PicCapture->height(), c.capture_h) << c.size;
        ASSERT_TRUE(win->cmdgrab()) << c.size;
        EXPECT_DOUBLE_EQ(win->PicCopied->left(), c.shown_left) << c.size;
        EXPECT_DOUBLE_EQ(win->PicCopied->top(), c.shown_top) << c.size;
        EXPECT_DOUBLE_EQ(win->PicCopied->width(), c.shown_w) << c.size;
        EXPECT_DOUBLE_EQ(win->PicCopied->height(), c.shown_h) << c.size;
        EXPECT_EQ(win->PicCopied->picture().size(), QSize(c.frame_w, c.frame_h)) << c.size;
        EXPECT_EQ(win->PicCapture->picture().size(), QSize(c.frame_w, c.frame_h)) << c.size;
    }
}

TEST_F(CaptureDevice, ARefusedStatusQueryKeepsTheCurrentSizes) {
    start();
    ASSERT_TRUE(win->cmdgrab());
    // Once the status query stops answering, the new width of 640 is never read, so the label and
    // both pictures keep the 320x240 sizes.
    device->disappear();  // the device stops answering the status query
    device->config().width = 640;
    win->menu_source_Click();
    EXPECT_EQ(win->ssize->caption(), "320x240");
    EXPECT_DOUBLE_EQ(win->PicCapture->width(), 4800);
    EXPECT_DOUBLE_EQ(win->PicCopied->width(), 4800);
}

// A device that refuses, or goes away while running: one error line per failed frame, the program goes
// on, and Select brings the picture back.
TEST_F(CaptureDevice, LostDeviceLogsEachFrameAndSelectReconnects) {
    // Covers both ways of losing the device: it goes away while connected, or Select reconnects to
    // a driver that refuses. make({}) resets everything between the two runs.
    for (const bool refuse : {false, true}) {
        make({});
        start_live();
        if (refuse) {
            device->config().refuse_connect = true;
            win->menu_dselect_Click();
            EXPECT_FALSE(win->st.capture.connected);
            EXPECT_TRUE(activity().contains("ERR: Capture driver can't find device"));
        } else {
            device->disappear();
        }
        const QImage last = win->PicCopied->picture();
        // Each main loop pass tries one frame, and each failure adds one clipboard line and leaves
        // the last picture in place.
        for (int turn = 0; turn < 3; ++turn)
            win->main_loop_pass();
        EXPECT_EQ(error_lines(), QStringList(3, "12:00:00 System clipboard was busy, image skipped."));
        EXPECT_EQ(win->PicCopied->picture(), last);
        device->config().refuse_connect = false;
        win->menu_dselect_Click();
        EXPECT_TRUE(win->st.capture.connected);
        EXPECT_TRUE(win->cmdgrab());
        EXPECT_TRUE(win->PicCopied->visible());
        // After the reconnect and a good grab, the count is still 3, so a working frame logs no
        // error.
        EXPECT_EQ(error_lines().size(), 3);
    }
}

}  // namespace
