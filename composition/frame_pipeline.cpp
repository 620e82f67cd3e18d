// One camera frame into the composed output picture: grab, zoom, effects or plain path, the layers, the
// hand-over to PicCopied, and the video load meter.
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "clock.h"
#include "core/velmira.h"
#include "platform/capture/capture.h"
#include "pump.h"

namespace vp {

namespace {

// Past this second of the day the time of day is about to wrap: the meter times with `uptime` instead.
constexpr double kNearMidnight = 86395;
constexpr int kMeterFrames = 5;
constexpr int kMeterCap = 100;  // hundredths of a second counted at most per frame
constexpr tk::Colorref kRed = 0x000000FF, kBlue = 0x00FF0000;
constexpr double kPi = 3.14159265359;

}  // namespace

bool velmira::cmdgrab() {
    // Frozen: nothing is grabbed and the output picture keeps its frame.
    if (st.capture.frozen) {
        tk::pump();
        for (tk::PictureBox* meter : {kload, vload}) {
            meter->cls();
            meter->current_x = 0;
            meter->current_y = 0;
            meter->print(QStringLiteral(" HOLD"));
        }
        tk::pump();
        return false;
    }

    // One clock for both readings of this call: near midnight the time of day is about to wrap.
    const bool by_uptime = services.clock->seconds_since_midnight() > kNearMidnight;
    const auto now = [&] { return by_uptime ? st.app.uptime : services.clock->seconds_since_midnight(); };
    const double start = now();

    PicCapture->cls();

    // Grab through the capture window and the clipboard. A failed message empties the clipboard, so a
    // frame left from an earlier grab is never taken for a new one.
    bool grabbed = false;
    try {
        auto* capture = services.capture;
        const auto current_device = [this] {
            return std::pair{capture::Hwnd(std::uint32_t(st.capture.hCapWnd)), st.capture.restarts};
        };
        if (capture && services.clipboard) {
            // A device chosen anew during the pump (Video > Devices > Select) replaced the capture window, and a
            // Format or Source change restarted the device: either way the frame grabbed before is gone, so the
            // grab is made again from the current window.
            auto device = current_device();
            bool frame_taken = false;
            do {
                device = current_device();
                frame_taken = capture->SendMessage(device.first, capture::WM_CAP_GRAB_FRAME, 0, 0) != 0;
                if (frame_taken)
                    tk::pump();
            } while (frame_taken && device != current_device());
            if (frame_taken) {
                if (capture->SendMessage(device.first, capture::WM_CAP_EDIT_COPY, 0, 0) != 0) {
                    tk::pump();
                    const QImage frame = services.clipboard->bitmap();
                    if (!frame.isNull()) {
                        PicCapture->set_picture(frame);
                        tk::pump();
                        grabbed = true;
                    }
                }
            }
            if (!grabbed)
                services.clipboard->clear();
        }
    } catch (const std::exception&) {
        grabbed = false;
        if (services.clipboard)
            services.clipboard->clear();
    }
    if (!grabbed) {
        log_error(QStringLiteral("System clipboard was busy, image skipped."));
        tk::pump();
        return false;
    }

    // Compose; a failure skips the rest of the frame.
    bool handed_over = false;
    try {
        // Digital zoom: the centre (1 - z/10) of each side stretched over the whole frame.
        const int z = st.capture.zoom;
        if (z > 1) {
            PicCapture->set_scale_mode(tk::ScaleMode::twips);
            const double W = PicCapture->scale_width(), H = PicCapture->scale_height();
            PicZoom->move(PicZoom->left(), PicZoom->top(), W + W * z / 10, H + H * z / 10);
            PicZoom->set_picture(PicCapture->picture());
            PicCapture->clear_picture();
            PicCapture->paint_picture(PicZoom->picture(), 0, 0, W, H, W * z / 20, H * z / 20, W - W * z / 10,
                                      H - H * z / 10);
            tk::pump();
            PicCapture->set_picture(PicCapture->image());
        }

        // Effects path into picrotate, or the plain path on PicCapture.
        if (st.imaging.fx != image_fx::fx_normal) {
            if (st.imaging.fx == image_fx::fx_vflip)
                flip_vertical();
            if (st.imaging.fx == image_fx::fx_hflip)
                flip_horizontal();
            if (st.imaging.fx == image_fx::fx_rotate)
                rotate_image(*PicCapture, *picrotate, float(kPi / (360.0 / double(st.imaging.fx_degrees) / 2)));
            if (pip_switch_on())
                PicPip->set_picture(picrotate->image());  // the inset shows the frame before any stamp
            if (st.imaging.draw.on)
                stamp_image_on_rotated();
            if (pip_switch_on())
                paint_pip_on_rotated();
            st.capture.stamp_target = picrotate;
            stamp();
            st.capture.stamp_target = nullptr;
            PicCopied->set_picture(picrotate->image());
            handed_over = true;
            tk::pump();
        } else {
            if (st.imaging.draw.on)
                stamp_image_on_capture();
            if (pip_switch_on())
                paint_pip_on_capture();
            st.capture.stamp_target = PicCapture;
            stamp();
            st.capture.stamp_target = nullptr;
            PicCopied->set_picture(PicCapture->image());
            handed_over = true;
            tk::pump();
        }

        // Follow-ups of the hand-over: the opening animation when the picture is hidden, full screen.
        tk::pump();
        if (!PicCopied->visible() && !st.capture.opening)
            opencopied();
        if (st.capture.full_screen && bigimg) {
            const QImage& shown = PicCopied->picture();
            bigimg->paint_picture(shown, 0, 0, bigimg->scale_width(), bigimg->scale_height(), 0, 0,
                                  shown.width() * bigimg->scale_per_pixel_x(),
                                  shown.height() * bigimg->scale_per_pixel_y());
        }

        // Video load meter: five frames per reading, each counted up to one second.
        ++st.app.vload_count;
        // The tiny bias keeps a whole number of hundredths from flooring one short on binary fractions.
        const int t = std::clamp(int(std::floor((now() - start) * 100 + 1e-6)), 0, kMeterCap);
        st.app.vload_sum += t;
        if (st.app.vload_count == kMeterFrames) {
            const int p = st.app.vload_sum / 10;
            vload->cls();
            vload->set_fore_color(kRed);
            const double bar = std::floor(vload->width() * p / 100.0);
            vload->line(0, 0, bar, vload->height(), kRed, tk::PictureBox::LineKind::filled_box);
            vload->current_x = 0;
            vload->current_y = 0;
            vload->set_fore_color(kBlue);
            vload->print(QStringLiteral("  %1%").arg(p));
            st.app.vload_count = 0;
            st.app.vload_sum = 0;
        }
    } catch (const std::exception& e) {
        st.capture.stamp_target = nullptr;
        log_error(QStringLiteral("VP CG Error:") + QString::fromLocal8Bit(e.what()));
    }

    tk::pump();
    return handed_over;
}

}  // namespace vp
