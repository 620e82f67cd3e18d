// Cost of one preview frame through cmdgrab on the real capture layer's test pattern, and the program's
// CPU share while it shows the paced 30 fps pattern.
#include <QApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "clock.h"
#include "dialogs.h"
#include "platform/capture/capture.h"
#include "platform/capture/dialog_presenter.h"
#include "platform/capture/gst_capture.h"
#include "program_end.h"
#include "services.h"
#include "sound.h"
#include "velmira.h"

namespace {

using steady = std::chrono::steady_clock;

// Sums the user and system CPU time of the whole process across all its threads. For example, 1 s
// plus 250000 us gives 1.25.
double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// Forwards to the real capture layer and adds up the time spent waiting in the grab message, which is the
// test pattern's own production time whenever the program is faster than the source.
class TimedCapture : public capture::CaptureSystem {
public:
    // Takes ownership of the real capture layer and forwards every call to it.
    explicit TimedCapture(std::unique_ptr<capture::CaptureSystem> inner) : inner_(std::move(inner)) {}
    // Accumulates over all grabs and is never reset, so callers read it before and after and take
    // the difference.
    double grab_ms = 0;

    bool capGetDriverDescription(int index, std::string* name, std::string* version) override {
        return inner_->capGetDriverDescription(index, name, version);
    }
    capture::Hwnd capCreateCaptureWindow(const std::string& name, std::uint32_t style, int x, int y, int w, int h,
                                         QWidget* parent, int id) override {
        return inner_->capCreateCaptureWindow(name, style, x, y, w, h, parent, id);
    }
    // Only WM_CAP_GRAB_FRAME is timed. Every other message passes straight to the inner layer.
    std::intptr_t SendMessage(capture::Hwnd window, unsigned message, std::intptr_t wparam,
                              std::intptr_t lparam) override {
        if (message != capture::WM_CAP_GRAB_FRAME)
            return inner_->SendMessage(window, message, wparam, lparam);
        const auto t0 = steady::now();
        const std::intptr_t result = inner_->SendMessage(window, message, wparam, lparam);
        grab_ms += std::chrono::duration<double, std::milli>(steady::now() - t0).count();
        return result;
    }
    std::int32_t GetWindowLong(capture::Hwnd window, int index) override {
        return inner_->GetWindowLong(window, index);
    }
    std::int32_t SetWindowLong(capture::Hwnd window, int index, std::int32_t value) override {
        return inner_->SetWindowLong(window, index, value);
    }

private:
    std::unique_ptr<capture::CaptureSystem> inner_;
};

// Member order matters. Services and the window are built after everything they point to, and
// destruction runs in reverse, so the window goes first.
struct Program {
    QTemporaryDir folder;
    tk::SystemClock clock;
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::SilentSound sound;
    capture::Clipboard clipboard;
    // Shared with the capture options, so choose_size can queue the Format dialog's answer.
    std::shared_ptr<capture::ScriptedPresenter> presenter = std::make_shared<capture::ScriptedPresenter>();
    std::unique_ptr<TimedCapture> capture_system;
    tk::Services services;
    std::unique_ptr<vp::velmira> win;

    // With unpaced true, the test pattern is produced as fast as it is asked for. Camera probing
    // is off in both modes.
    explicit Program(bool unpaced) {
        capture::GstCaptureOptions options;
        options.probe_cameras = false;
        options.unpaced = unpaced;
        options.presenter = presenter;
        capture_system = std::make_unique<TimedCapture>(capture::make_gstreamer_capture(clipboard, options));
        services = {&clock, &dialogs, &program_end, &sound, capture_system.get(), &clipboard};
        win = std::make_unique<vp::velmira>(services);
        win->program_folder = folder.path();
        // Clicking Command1 as soon as the driver list shows lets load_step finish without a user.
        // The empty pause removes animation waits.
        win->driver_list->on_shown = [this] { win->driver_list->Command1->click(); };
        win->animation_pause = [] {};
        win->load_step();
    }

    // The Format dialog picks the test pattern's size `index` (0 160x120, 1 320x240, 2 640x480).
    void choose_size(int index) {
        // The answer is queued before the menu opens the dialog that consumes it.
        presenter->answer_choice(index);
        win->menu_format_Click();
        win->cmdgrab();  // reopens the output picture
    }
};

// Uses zoom 5 and runs 30 grabs first, untimed, to warm up.
void frame_cost(Program& program, const char* size) {
    auto& win = *program.win;
    win.st.capture.zoom = 5;
    for (int i = 0; i < 30; ++i)
        win.cmdgrab();
    constexpr int kRuns = 300;
    std::vector<double> ms, own;
    int failed = 0;
    const auto begin = steady::now();
    for (int i = 0; i < kRuns; ++i) {
        const double waited = program.capture_system->grab_ms;
        const auto t0 = steady::now();
        if (!win.cmdgrab())
            ++failed;
        ms.push_back(std::chrono::duration<double, std::milli>(steady::now() - t0).count());
        // The frame's own time is the whole call minus the growth of grab_ms during it. For
        // example, 9 ms total with 6 ms in the grab gives 3 ms.
        own.push_back(ms.back() - (program.capture_system->grab_ms - waited));
    }
    const double total = std::chrono::duration<double>(steady::now() - begin).count();
    std::sort(ms.begin(), ms.end());
    std::sort(own.begin(), own.end());
    // The median is the upper middle element, and p90 is index 270 of 300. With a 4 ms median the
    // fps figure is 250. The frames/s over the whole loop also includes the bookkeeping.
    const double median = ms[ms.size() / 2];
    std::printf("  %-8s zoom 5: median %.2f ms per frame (%.0f fps), p90 %.2f ms, %.0f frames/s over %d runs%s\n",
                size, median, 1000.0 / median, ms[ms.size() * 9 / 10], kRuns / total, kRuns,
                failed ? " (some grabs failed)" : "");
    std::printf("  %-8s         of which outside the grab message (copy, dither, zoom, hand-over): median %.2f ms\n",
                size, own[own.size() / 2]);
}

// The seven stamp switches of the palette, each flipped once.
void flip_every_switch(vp::toolbar& bar) {
    // Each switch is called through a member pointer and toggled once. all_overlays_off calls this
    // again to turn them back, so the two stay paired.
    for (void (vp::toolbar::*toggle)() : {&vp::toolbar::txtbox_fix, &vp::toolbar::both_fix, &vp::toolbar::timefix,
                                          &vp::toolbar::datefix, &vp::toolbar::frame_fix, &vp::toolbar::draw_fix,
                                          &vp::toolbar::pip_fix})
        (bar.*toggle)();
}

// Every overlay on, through the palette's own switches: the five text stamps (the time stamp turned by 30
// degrees), the picture stamp in "Overlay" mode, the inset at three tenths and the frame rotated by 30 degrees.
void all_overlays_on(Program& program) {
    auto& win = *program.win;
    vp::toolbar& bar = *win.toolbar;
    flip_every_switch(bar);
    bar.s_txt->set_text(QStringLiteral("Bench stamp"));
    // The rows are 30 apart, so the five text stamps do not overlap at x=10.
    const std::int16_t rows[] = {10, 40, 70, 100, 130};
    vp::stamp_settings* stamps[] = {&win.st.imaging.text_stamp, &win.st.imaging.both_stamp,
                                    &win.st.imaging.time_stamp, &win.st.imaging.date_stamp,
                                    &win.st.imaging.frame_stamp};
    for (std::size_t i = 0; i < std::size(stamps); ++i) {
        stamps[i]->x = 10;
        stamps[i]->y = rows[i];
    }
    // Overrides the time stamp's row, moving it away from the others so its rotation shows.
    win.st.imaging.time_stamp.x = 300;
    win.st.imaging.time_stamp.y = 300;
    win.st.imaging.time_stamp.rotation = 30;
    bar.Image2->on_mouse_up(tk::MouseEvent{});  // picture 7, the large colour bars
    bar.im_and->set_value(true);
    win.st.imaging.draw.x = 200 * 15;
    win.st.imaging.draw.y = 120 * 15;
    win.st.imaging.pip = {400, 20, 3};
    win.r_rot->set_value(true);
    win.rot->set_value(30);
}

// Toggles the same switches back and selects none. The stamp positions and text set by
// all_overlays_on stay as they are.
void all_overlays_off(Program& program) {
    auto& win = *program.win;
    vp::toolbar& bar = *win.toolbar;
    flip_every_switch(bar);
    win.none->set_value(true);
}

// Upper middle element of a sorted copy.
double median_ms(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The composing steps alone on the frame in PicCapture (no grab, no hand-over): the rotation, and every
// overlay in the pipeline's order.
void overlay_cost(Program& program) {
    auto& win = *program.win;
    constexpr int kRuns = 300;
    // Each step gets 10 untimed calls, then kRuns timed ones, and the median is kept.
    const auto time = [&](const std::function<void()>& step) {
        for (int i = 0; i < 10; ++i) step();
        std::vector<double> ms;
        for (int i = 0; i < kRuns; ++i) {
            const auto t0 = steady::now();
            step();
            ms.push_back(std::chrono::duration<double, std::milli>(steady::now() - t0).count());
        }
        return median_ms(ms);
    };
    // 30 degrees in radians, about 0.5236.
    const float angle = float(3.14159265359 * 30 / 180);
    const double rotation = time([&] { win.rotate_image(*win.PicCapture, *win.picrotate, angle); });
    const double all = time([&] {
        win.rotate_image(*win.PicCapture, *win.picrotate, angle);
        win.PicPip->set_picture(win.picrotate->image());
        win.stamp_image_on_rotated();
        win.paint_pip_on_rotated();
        // The stamp target points at picrotate only for this stamp() call and is cleared right
        // after, so later frames do not keep stamping it.
        win.st.capture.stamp_target = win.picrotate;
        win.stamp();
        win.st.capture.stamp_target = nullptr;
    });
    std::printf("  %dx%d rotation by 30 degrees: median %.2f ms per frame\n", win.PicCapture->picture().width(),
                win.PicCapture->picture().height(), rotation);
    std::printf("  %dx%d every overlay (rotation, picture stamp, inset, five text stamps): median %.2f ms\n",
                win.PicCapture->picture().width(), win.PicCapture->picture().height(), all);
}

// Sets zoom 1 and runs 10 warm-up passes. Passes are counted until the wall time reaches the
// target, so the last pass may overrun it. The measured wall time is what is reported. For
// example, 0.6 s of CPU in 5.0 s prints 12.0%.
void cpu_share(Program& program, const char* what, double seconds) {
    auto& win = *program.win;
    win.st.capture.zoom = 1;
    for (int i = 0; i < 10; ++i)
        win.main_loop_pass();
    int shown = 0;
    const double cpu0 = process_cpu_seconds();
    const auto begin = steady::now();
    double wall = 0;
    while (wall < seconds) {
        win.main_loop_pass();
        ++shown;
        wall = std::chrono::duration<double>(steady::now() - begin).count();
    }
    const double cpu = process_cpu_seconds() - cpu0;
    std::printf("%-26s %5.1f%% of one core (%.2f s CPU in %.2f s), %.1f turns/s\n", what, 100.0 * cpu / wall, cpu,
                wall, shown / wall);
}

// The count includes the iterator's own directory descriptor. That adds the same amount to every
// reading, so differences are unaffected.
int open_files() {
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return int(std::distance(begin(entries), end(entries)));
}

// The second field of statm is resident pages, converted to MB with the system page size. A failed
// read gives 0.
double resident_mb() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Open files and resident memory kept per Format change (640x480 and 320x240 in turn), each followed by the
// frame that reopens the output picture; in rounds, since the first ones also fill the logs and the heap.
void device_change_cost(Program& program) {
    // choose_size(2 - i % 2) gives 2 (640x480) for even i and 1 (320x240) for odd i. Each round
    // makes 50 alternating changes and ends on 320x240.
    constexpr int kRounds = 3, kChanges = 50;
    for (int round = 1; round <= kRounds; ++round) {
        const int files0 = open_files();
        const double mb0 = resident_mb();
        const auto begin = steady::now();
        for (int i = 0; i < kChanges; ++i)
            program.choose_size(2 - i % 2);
        const double seconds = std::chrono::duration<double>(steady::now() - begin).count();
        const int files = open_files();
        const double mb = resident_mb();
        // Per-change figures are the difference over 50. For example, 12 more open files prints
        // +0.24.
        std::printf("  round %d, %d Format changes: open files %d -> %d (%+.2f per change), resident %.1f -> %.1f MB "
                    "(%+.3f MB per change), %.0f ms per change\n",
                    round, kChanges, files0, files, double(files - files0) / kChanges, mb0, mb,
                    (mb - mb0) / kChanges, 1000.0 * seconds / kChanges);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the bench runs without a display, but keeps a platform
    // that is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        {
            std::printf("One preview frame through cmdgrab, unpaced test pattern:\n");
            // Scoped, so the unpaced program is destroyed before the paced one is built.
            Program unpaced(true);
            if (!unpaced.win->st.capture.connected) {
                std::fprintf(stderr, "preview_bench: the test pattern did not connect\n");
                return 1;
            }
            frame_cost(unpaced, "320x240");
            // Index 2 selects 640x480 for the next measurements.
            unpaced.choose_size(2);
            frame_cost(unpaced, "640x480");
            std::printf("Every overlay on (five text stamps, one rotated; picture stamp; inset; rotation 30):\n");
            all_overlays_on(unpaced);
            frame_cost(unpaced, "640x480");
            overlay_cost(unpaced);
            all_overlays_off(unpaced);
        }
        {
            Program paced(false);
            std::printf("CPU share of the program showing the paced 30 fps test pattern:\n");
            cpu_share(paced, "  320x240 live preview", 5.0);
            // Measures the passes with the picture held.
            paced.win->st.capture.frozen = true;
            cpu_share(paced, "  frozen", 3.0);
            paced.win->st.capture.frozen = false;
            paced.choose_size(2);
            cpu_share(paced, "  640x480 live preview", 5.0);
            all_overlays_on(paced);
            cpu_share(paced, "  640x480 every overlay on", 5.0);
            all_overlays_off(paced);
            std::printf("Device changes through Video > Devices > Format, paced test pattern:\n");
            device_change_cost(paced);
            // The device gone: every turn is a failed grab (and an error line).
            paced.capture_system->SendMessage(capture::Hwnd(std::uint32_t(paced.win->st.capture.hCapWnd)),
                                              capture::WM_CAP_DRIVER_DISCONNECT, 0, 0);
            // Runs after the disconnect, so every pass meets a missing device.
            cpu_share(paced, "  no device connected", 3.0);
        }
    } catch (const tk::ProgramEnded&) {
        std::fprintf(stderr, "preview_bench: the program ended during start-up\n");
        return 1;
    }
    return 0;
}
