// The capture device: the driver list window, the capture window and its set-up, and the driver dialogs.
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "dialogs.h"
#include "platform/capture/capture.h"
#include "program_end.h"
#include "pump.h"
#include "twips.h"
#include "velmira.h"

namespace vp {

namespace {

constexpr int kDriverSlots = 10;
constexpr int kNameBuffer = 160;  // characters, with the terminating zero
// Preview rate in milliseconds, roughly twelve frames a second (1000 / 83 ≈ 12).
constexpr std::intptr_t kPreviewRateMs = 83;
// Twips added to the main window's left and top when select_driver places the list window over it.
constexpr double kListOffsetLeft = 1240, kListOffsetTop = 2860;
// How long the modal list waits for events between looks at its visibility.
constexpr int kModalSliceMs = 20;

// Enter in the list (a plain event filter: the toolkit's list has no key event of its own).
class EnterFilter : public QObject {
public:
    explicit EnterFilter(vc_driver& owner) : owner_(owner) {}

protected:
    // Enter is handed to driver_KeyPress as ASCII 13, like a KeyPress event. Only if the handler
    // clears the code to 0 is the key swallowed; otherwise the list still receives it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                int ascii = 13;
                tk::Control::guarded([&] { owner_.driver_KeyPress(ascii); });
                if (ascii == 0)
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    vc_driver& owner_;
};

// The handle is stored as a signed 32-bit number; it is reinterpreted as unsigned to form the
// capture window handle.
capture::Hwnd capture_window(const velmira& w) { return capture::Hwnd(std::uint32_t(w.st.capture.hCapWnd)); }

// Without a capture service every message answers 0, which callers read as a refusal:
// connect_driver reports failure and fit_capture_size keeps the current sizes.
std::intptr_t send(velmira& w, unsigned message, std::intptr_t wparam = 0, std::intptr_t lparam = 0) {
    if (!w.services.capture)
        return 0;
    return w.services.capture->SendMessage(capture_window(w), message, wparam, lparam);
}

// The driver's own dialogs: the output picture closes first and reopens with the next frame; the size may
// have changed when the dialog returns.
void driver_dialog(velmira& w, unsigned message) {
    // The order matters: the output picture is closed before the dialog runs, and after it returns
    // the size is queried again and the window is made visible with preview restarted. Each dialog
    // counts as a restart.
    w.closecopied();
    send(w, message);
    ++w.st.capture.restarts;
    w.fit_capture_size();
    w.show_capture_window();
}

}  // namespace

// ---- the driver list window ------------------------------------------------------------------------------

vc_driver::vc_driver(capture_state& capture) : capture_(capture) {
    // Built hidden at the origin; select_driver moves it and sets its pictures before each
    // showing.
    form = std::make_unique<tk::Form>("vc_driver");
    form->set_form_border(tk::FormBorder::none);
    form->set_control_box(false);
    // No control box, no task bar entry, and modal while shown.
    form->widget()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    form->widget()->setWindowModality(Qt::ApplicationModal);
    form->move(0, 0, kWidth, kHeight);
    form->hide();

    heading = new tk::Label(form.get(), "Label1", QStringLiteral("Video Capture Driver Selection"));
    heading->move(0, 240, kWidth, 375);
    heading->set_alignment(tk::Label::kCenter);
    heading->set_transparent(true);
    heading->set_fore_color(0x0000FFFF);
    heading->set_font({QStringLiteral("Arial"), 14.25, true, false});

    prompt = new tk::Label(form.get(), "Label2", QStringLiteral("Please select a device"));
    prompt->move(0, 720, kWidth, 255);
    prompt->set_alignment(tk::Label::kCenter);
    prompt->set_transparent(true);
    prompt->set_fore_color(0x00FFFFFF);

    Image1 = new tk::ImageBox(form.get(), "Image1");
    Image1->move(240, 660, 360, 360);
    Image2 = new tk::ImageBox(form.get(), "Image2");
    Image2->move(kWidth - 600, 660, 360, 360);

    driver = new tk::ListBox(form.get(), "driver");
    driver->move(240, 1080, 4395, 1500);
    driver->on_click = [this] { driver_Click(); };
    driver->on_dbl_click = [this] { driver_DblClick(); };
    // The filter object is owned here and removed from the list in the destructor.
    key_filter_ = std::make_unique<EnterFilter>(*this);
    driver->widget()->installEventFilter(key_filter_.get());

    Command1 = new tk::CommandButton(form.get(), "Command1", QStringLiteral("Select"));
    Command1->move(kWidth / 2 - 600, 2700, 1200, 375);
    Command1->set_font({QStringLiteral("Arial"), 7.5, true, false});
    Command1->set_enabled(false);
    Command1->on_click = [this] { Command1_Click(); };
}

vc_driver::~vc_driver() {
    // The destructor body runs before the members are destroyed, so the filter is detached while
    // it still exists.
    if (driver && driver->widget())
        driver->widget()->removeEventFilter(key_filter_.get());
}

void vc_driver::driver_Click() { Command1->set_enabled(true); }

void vc_driver::driver_DblClick() {
    Command1->set_enabled(true);
    Command1_Click();
}

void vc_driver::driver_KeyPress(int& key_ascii) {
    if (key_ascii == 13)
        Command1->widget()->setFocus();
}

void vc_driver::Command1_Click() {
    const int entry = driver->list_index();
    if (entry < 0)
        return;
    // Maps the list position to the real driver number. For example, with drivers found at 0 and
    // 3, entry 1 selects driver 3. A position beyond `indices` is used as the number itself.
    capture_.driver_index = std::int16_t(std::size_t(entry) < indices.size() ? indices[std::size_t(entry)] : entry);
    capture_.driver_name = driver->list(entry);
    // show_modal keeps waiting while the form is visible; unloading it here is what lets that wait
    // return.
    form->unload();
}

void vc_driver::show_modal() {
    form->show();
    // The list window takes the keyboard as it opens: it is the active window and its list has the focus.
    form->widget()->raise();
    form->widget()->activateWindow();
    driver->widget()->setFocus(Qt::ActiveWindowFocusReason);
    if (on_shown)
        on_shown();
    // A local event loop: events are pumped in 20 ms slices, so Select, double-click and Enter all
    // run their handlers inside this call.
    while (form->visible())
        tk::pump_wait(kModalSliceMs);
}

// ---- set-up ----------------------------------------------------------------------------------------------

std::int16_t velmira::select_driver() {
    vc_driver& list = *driver_list;
    list.driver->clear();
    list.indices.clear();
    for (int index = 0; index < kDriverSlots; ++index) {
        std::string name, version;
        // A number whose description cannot be read is skipped, so list positions and driver
        // numbers can differ.
        if (!services.capture || !services.capture->capGetDriverDescription(index, &name, &version))
            continue;
        // A name of 160 characters or more is cut to 159, one place being kept for the terminating
        // zero.
        if (name.size() >= std::size_t(kNameBuffer))
            name.resize(kNameBuffer - 1);
        list.driver->add_item(QString::fromStdString(name).trimmed());
        list.indices.push_back(index);
    }

    std::int16_t chosen = -1;
    // With no drivers, the window never shows and -1 is returned. Otherwise the first entry is
    // preselected and Select enabled, so pressing Select or Enter at once takes it.
    if (list.driver->list_count() > 0) {
        list.driver->set_list_index(0);
        list.Command1->set_enabled(true);
        list.form->move(form->left() + kListOffsetLeft, form->top() + kListOffsetTop);
        list.form->set_picture(pics.panel);
        list.Image1->set_picture(pics.g_vidon);
        list.Image2->set_picture(pics.g_vidon);
        list.show_modal();
        // Unloaded again after the wait, however the window came to be hidden.
        list.form->unload();
        // If the window closed without a selection, the previous driver_index is reported.
        chosen = st.capture.driver_index;
    }
    st.capture.chosen_driver = chosen;
    // The device caption shows at most the first 20 characters of the driver name.
    devname->set_caption(st.capture.driver_name.left(20));
    return chosen;
}

void velmira::setup_capture() {
    if (select_driver() == -1) {
        statusupd(QStringLiteral("ERR: No devices found!"));
        status->set_panel_picture(panel_video, pics.g_vidoff);
        services.dialogs->msgbox(
            QStringLiteral("No device drivers were detected!\r\n"
                           "Velmira PRO requires a Video for Windows device driver.\r\n"
                           "Refer to your camera installation manual for details on how to install it's driver."),
            tk::kInformation, QStringLiteral("VP Critical - No devices"));
        services.program_end->end_program(0);
    }
    st.capture.connected = false;
    // Any earlier capture window is closed first; a zero handle afterwards means creation failed.
    create_capture_window();
    if (st.capture.hCapWnd == 0) {
        statusupd(QStringLiteral("ERR: Capture window creation failed"));
        return;
    }
    status->set_panel_picture(panel_video, pics.g_vidon);
    if (!connect_driver()) {
        statusupd(QStringLiteral("ERR: Capture driver can't find device"));
        return;
    }
    st.capture.connected = true;
    start_preview();
    // Pumping before the status query gives the preview a chance to start before the image size is
    // read.
    tk::pump();
    fit_capture_size();
    show_capture_window();
}

void velmira::create_capture_window() {
    // A reselect must not leave the previous window (and its device) behind.
    if (st.capture.hCapWnd != 0) {
        send(*this, capture::WM_CLOSE);
        st.capture.hCapWnd = 0;
    }
    if (!services.capture)
        return;
    // Each pixel value is truncated to 16 bits, signed; for example 70000 becomes 4464.
    const auto px16 = [](int v) { return int(std::int16_t(v)); };
    st.capture.hCapWnd = std::int32_t(services.capture->capCreateCaptureWindow(
        "Zoriv", capture::WS_CHILD, px16(tk::to_pixels_x(PicCapture->left())),
        px16(tk::to_pixels_y(PicCapture->top())), px16(tk::to_pixels_x(PicCapture->width())),
        px16(tk::to_pixels_y(PicCapture->height())), PicCapture->widget(), st.capture.driver_index));
}

bool velmira::connect_driver() {
    // Each connect attempt counts as a restart, as each driver dialog does.
    ++st.capture.restarts;
    return send(*this, capture::WM_CAP_DRIVER_CONNECT, st.capture.driver_index) != 0;
}

void velmira::start_preview() {
    send(*this, capture::WM_CAP_SET_PREVIEWRATE, kPreviewRateMs);
    // A nonzero wparam turns preview on; the rate is set first.
    send(*this, capture::WM_CAP_SET_PREVIEW, -1);
}

void velmira::fit_capture_size() {
    capture::CapStatus record;
    // A refused query leaves the record unfilled: the sizes stay as they are.
    const bool known = send(*this, capture::WM_CAP_GET_STATUS, std::intptr_t(sizeof record),
                            reinterpret_cast<std::intptr_t>(&record)) != 0;
    if (known) {
        const double w = tk::to_twips_x(record.uiImageWidth), h = tk::to_twips_y(record.uiImageHeight);
        PicCapture->set_width(w);
        PicCapture->set_height(h);
        PicCopied->set_width(w);
        PicCopied->set_height(h);
    }
    // The view is re-centred even when the size is unknown; the size caption changes only with a
    // filled record.
    centre_view();
    if (known)
        ssize->set_caption(QStringLiteral("%1x%2").arg(record.uiImageWidth).arg(record.uiImageHeight));
}

void velmira::show_capture_window() {
    PicCapture->auto_redraw = true;
    if (services.capture) {
        const capture::Hwnd window = capture_window(*this);
        // The window is created with WS_CHILD alone, so it stays hidden until WS_VISIBLE is added
        // to its existing style bits here.
        const std::int32_t style = services.capture->GetWindowLong(window, capture::GWL_STYLE);
        services.capture->SetWindowLong(window, capture::GWL_STYLE, style | std::int32_t(capture::WS_VISIBLE));
    }
    tk::pump();
    start_preview();
}

// ---- Video > Devices ----------------------------------------------------------------------------------------

void velmira::menu_dselect_Click() {
    // Disconnects and waits a second, then closes the copy and runs the whole set-up again, driver
    // list included.
    send(*this, capture::WM_CAP_DRIVER_DISCONNECT);
    wait(1);
    closecopied();
    setup_capture();
    PicCapture->cls();
}

void velmira::menu_source_Click() { driver_dialog(*this, capture::WM_CAP_DLG_VIDEOSOURCE); }
void velmira::menu_format_Click() { driver_dialog(*this, capture::WM_CAP_DLG_VIDEOFORMAT); }
void velmira::menu_display_Click() { driver_dialog(*this, capture::WM_CAP_DLG_VIDEODISPLAY); }

}  // namespace vp
