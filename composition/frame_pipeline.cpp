// Temporary frame grab: the grabbed frame goes straight to the output picture.
#include "core/velmira.h"
#include "platform/capture/capture.h"
#include "pump.h"

namespace vp {

void velmira::cmdgrab() {
    if (!services.capture || !services.clipboard)
        return;
    const auto window = capture::Hwnd(st.capture.hCapWnd);
    if (services.capture->SendMessage(window, capture::WM_CAP_GRAB_FRAME, 0, 0) == 0 ||
        services.capture->SendMessage(window, capture::WM_CAP_EDIT_COPY, 0, 0) == 0) {
        tk::pump();
        return;
    }
    PicCapture->set_picture(services.clipboard->bitmap());
    PicCopied->set_picture(PicCapture->image());
    tk::pump();
    if (!PicCopied->visible() && !st.capture.opening)
        opencopied();
    tk::pump();
}

}  // namespace vp
