// Temporary capture set-up: takes driver 0 and connects it.
#include "platform/capture/capture.h"
#include "twips.h"
#include "velmira.h"

namespace vp {

void velmira::setup_capture() {
    st.capture.connected = false;
    std::string name, version;
    if (!services.capture || !services.capture->capGetDriverDescription(0, &name, &version))
        return;
    st.capture.driver_index = 0;
    st.capture.chosen_driver = 0;
    st.capture.driver_name = QString::fromStdString(name);
    devname->set_caption(st.capture.driver_name.left(20));
    st.capture.hCapWnd = std::int32_t(services.capture->capCreateCaptureWindow(
        "Zoriv", capture::WS_CHILD, tk::to_pixels_x(PicCapture->left()), tk::to_pixels_y(PicCapture->top()),
        tk::to_pixels_x(PicCapture->width()), tk::to_pixels_y(PicCapture->height()), PicCapture->widget(),
        st.capture.driver_index));
    if (st.capture.hCapWnd == 0)
        return;
    status->set_panel_picture(panel_video, pics.g_vidon);
    st.capture.connected =
        services.capture->SendMessage(capture::Hwnd(st.capture.hCapWnd), capture::WM_CAP_DRIVER_CONNECT,
                                      st.capture.driver_index, 0) != 0;
}

}  // namespace vp
