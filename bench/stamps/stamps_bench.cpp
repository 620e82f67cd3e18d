// Cost of the text stamps on one 640x480 frame: all five on, the text stamp in three lines, and the same
// with the time stamp rotated through a logical font.
#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "clock.h"
#include "dialogs.h"
#include "platform/capture/capture.h"
#include "platform/capture/fake_capture.h"
#include "program_end.h"
#include "services.h"
#include "sound.h"
#include "velmira.h"

namespace {

using steady = std::chrono::steady_clock;

double median_ms(vp::velmira& win, const QImage& frame) {
    constexpr int kRuns = 400;
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        // The picture is reset before each run, so every stamp starts from the same unstamped
        // frame rather than from the previous run's output.
        win.PicCapture->set_picture(frame);
        const auto t0 = steady::now();
        win.stamp();
        ms.push_back(std::chrono::duration<double, std::milli>(steady::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 400 sorted runs this is ms[200], the upper of the two middle values, taken without
    // averaging.
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tk::SystemClock clock;
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::SilentSound sound;
    capture::Clipboard clipboard;
    capture::FakeCaptureSystem capture_system{clipboard};
    tk::Services services{&clock, &dialogs, &program_end, &sound, &capture_system, &clipboard};
    vp::velmira win(services);
    win.init_stamp_fonts();
    auto& im = win.st.imaging;
    // Each stamp keeps x 10 and gets its own y, mostly 20 apart; the text stamp at 70 is followed
    // by a gap to 130 that leaves room for its three lines.
    const std::pair<vp::stamp_settings*, int> places[] = {
        {&im.time_stamp, 10}, {&im.date_stamp, 30}, {&im.both_stamp, 50}, {&im.text_stamp, 70}, {&im.frame_stamp, 130}};
    for (const auto& [s, y] : places) {
        s->x = 10;
        s->y = std::int16_t(y);
    }
    // Each toolbar toggle is called once through a member-function pointer, which switches the
    // five stamps on.
    for (auto toggle : {&vp::toolbar::timefix, &vp::toolbar::datefix, &vp::toolbar::both_fix, &vp::toolbar::txtbox_fix,
                        &vp::toolbar::frame_fix})
        (win.toolbar.get()->*toggle)();
    // The \r\n pairs split the text stamp into three lines.
    win.toolbar->s_txt->set_text(QStringLiteral("Gate camera\r\nNorth side\r\nVelmira"));

    QImage frame(640, 480, QImage::Format_RGB32);
    // Red rises with x and green with y, while blue stays at 128; for example, x 639 gives
    // 639*255/640 = 254.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480, 128));
    win.PicCapture->set_picture(frame);
    const QImage palette_frame = win.PicCapture->image();  // enters without dithering each run
    // stamp() draws on PicCapture here, as on the pipeline's plain path.
    win.st.capture.stamp_target = win.PicCapture;

    std::printf("text stamps on a 640x480 frame (median of 400):\n");
    std::printf("  five upright                 %.3f ms\n", median_ms(win, palette_frame));
    // The rotation is set only after the upright median is taken, so the two figures differ only
    // in the rotated time stamp.
    im.time_stamp.rotation = 30;
    std::printf("  five, the time stamp at 30   %.3f ms\n", median_ms(win, palette_frame));
    return 0;
}
