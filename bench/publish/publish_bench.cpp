// Milliseconds of one whole publish cycle (grab, compose, GIF step with the real GIF server, write, intranet
// copy) at 320x240 and 640x480, and of one Inter-A upload of such a frame on a kept session to a real FTP
// server on 127.0.0.1, and microseconds of one trace line added to the FTP log, near empty and near its
// 9000-character limit. Medians of many runs.
// With --soak N: N whole main-loop cycles of an Inter-A run (interval 0) to the loopback server, printing
// the resident memory every 1,000 cycles and its growth after the first 1,000, to show that a run left
// going for weeks does not grow.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "clock.h"
#include "dialogs.h"
#include "ftp_client.h"
#include "ftp_server.h"
#include "platform/capture/capture.h"
#include "platform/capture/fake_capture.h"
#include "program_end.h"
#include "publishing.h"
#include "pump.h"
#include "services.h"
#include "sound.h"
#include "velmira.h"

namespace {

using steady = std::chrono::steady_clock;

double ms_since(steady::time_point t0) { return std::chrono::duration<double, std::milli>(steady::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A camera-like frame: smooth gradients with fine detail, moving with `t`, so every frame differs and the
// display dithers it to a full palette.
QImage camera_frame(int w, int h, int t) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255 / w + t) & 255, (y * 255 / h) & 255, ((x ^ y) + t * 3) & 255);
    }
    return img;
}

// The fake device with a camera-like picture on the clipboard after every copy.
class PictureCapture : public capture::FakeCaptureSystem {
public:
    PictureCapture(capture::Clipboard& clipboard, capture::FakeCaptureConfig config)
        : FakeCaptureSystem(clipboard, config), clipboard_(clipboard), w_(config.width), h_(config.height) {}
    std::intptr_t SendMessage(capture::Hwnd window, unsigned message, std::intptr_t wparam,
                              std::intptr_t lparam) override {
        const std::intptr_t result = FakeCaptureSystem::SendMessage(window, message, wparam, lparam);
        if (message == capture::WM_CAP_EDIT_COPY && result)
            clipboard_.set_bitmap(camera_frame(w_, h_, ++t_));
        return result;
    }

private:
    capture::Clipboard& clipboard_;
    int w_, h_, t_ = 0;
};

struct Program {
    QTemporaryDir folder;
    tk::SystemClock clock;
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::SilentSound sound;
    capture::Clipboard clipboard;
    std::unique_ptr<PictureCapture> device;
    std::unique_ptr<ftp::FtpClient> ftp;
    tk::Services services;
    std::unique_ptr<vp::velmira> win;

    Program(int w, int h, quint16 ftp_port) {
        capture::FakeCaptureConfig config;
        config.width = w;
        config.height = h;
        device = std::make_unique<PictureCapture>(clipboard, config);
        services.clock = &clock;
        services.dialogs = &dialogs;
        services.program_end = &program_end;
        services.sound = &sound;
        services.capture = device.get();
        services.clipboard = &clipboard;
        if (ftp_port) {
            ftp::FtpOptions options;
            options.port_override = ftp_port;
            ftp = std::make_unique<ftp::FtpClient>(options);
            services.ftp = ftp.get();
        }
        win = std::make_unique<vp::velmira>(services);
        win->program_folder = folder.path();
        win->st.app.app_path = folder.path() + "/";
        win->st.app.screen_colors = 256;
        const auto hwnd = device->capCreateCaptureWindow("cap", 0, 0, 0, w, h, nullptr, 0);
        device->SendMessage(hwnd, capture::WM_CAP_DRIVER_CONNECT, 0, 0);
        win->st.capture.hCapWnd = std::int32_t(hwnd);
        win->st.capture.connected = true;
        win->st.capture.zoom = 1;
        win->cmdgrab();  // opens the output picture
    }
    QString gif() const { return folder.filePath("VELCAP01.GIF"); }
};

// Grab, compose, GIF step and write (the publish grab), then the intranet copy (without its animation,
// which waits 0.4 s by design).
void bench_cycle(int w, int h, int runs) {
    Program p(w, h, 0);
    QTemporaryDir share;
    const QString dest = share.filePath("cam.gif");
    std::vector<double> cycle, grab_only, preview;
    for (int i = 0; i < runs + 3; ++i) {
        const auto p0 = steady::now();
        p.win->st.run.make_gif = false;
        p.win->cmdgrab();
        if (i >= 3)
            preview.push_back(ms_since(p0));
        const auto t0 = steady::now();
        const bool ready = p.win->publish_grab();
        const double grabbed = ms_since(t0);
        const bool copied = ready && vp::copy_through_temp(p.gif(), dest);
        const double all = ms_since(t0);
        if (!copied) {
            std::printf("cycle %dx%d failed: %s\n", w, h, qPrintable(p.win->errbox->text()));
            return;
        }
        if (i >= 3) {  // the first cycles create the GIF server and warm the caches
            cycle.push_back(all);
            grab_only.push_back(grabbed);
        }
    }
    std::printf("publish cycle %dx%d: median %.2f ms (grab+compose %.2f ms, +GIF step and write %.2f ms, "
                "+intranet copy %.2f ms), GIF %lld bytes, %d runs\n",
                w, h, median(cycle), median(preview), median(grab_only) - median(preview),
                median(cycle) - median(grab_only), QFileInfo(dest).size(), runs);
}

// Inter-A to the loopback server's "pub" folder.
vp::transfer_settings loopback_inter_a() {
    vp::transfer_settings t;
    t.mode = vp::transfer_mode::inter_a;
    t.hostaddr = QStringLiteral("127.0.0.1");
    t.destpath = QStringLiteral("/pub");
    t.username = QStringLiteral("cam");
    t.password = QStringLiteral("secret");
    return t;
}

// PutFile to TransferDone on a logged-in session, and the program's whole Inter-A sequence on that session
// (which also shows the transfer animation with live preview frames while it waits).
void bench_upload(int w, int h, int runs) {
    testsupport::FtpServer server;
    QString why;
    if (!server.start(&why)) {
        std::printf("upload: no FTP server (%s)\n", qPrintable(why));
        return;
    }
    QDir(server.home()).mkpath(QStringLiteral("pub"));
    Program p(w, h, server.port());
    p.win->st.transfer = loopback_inter_a();
    p.win->st.run.running = true;
    if (!p.win->publish_grab() || !p.win->inter_a_sequence(0)) {
        std::printf("upload: first cycle failed: %s\n", qPrintable(p.win->statusbox->text()));
        return;
    }
    ftp::FtpControl* f = p.win->FTP();
    bool done = false;
    QObject::connect(f, &ftp::FtpControl::TransferDone, [&] { done = true; });
    std::vector<double> put, sequence;
    // With VP_BENCH_TRACE set, the last upload's trace lines are printed with their times.
    const bool show_trace = qEnvironmentVariableIsSet("VP_BENCH_TRACE");
    QStringList trace;
    steady::time_point t0;
    QObject::connect(f, &ftp::FtpControl::Trace, [&](const QString& line) {
        trace << QStringLiteral("%1 ms %2").arg(ms_since(t0), 0, 'f', 2).arg(line.trimmed());
    });
    for (int i = 0; i < runs + 3; ++i) {
        done = false;
        trace.clear();
        t0 = steady::now();
        f->PutFile();
        while (!done && ms_since(t0) < 5000)
            tk::pump_wait(1);
        if (!done) {
            std::printf("upload: no TransferDone\n");
            return;
        }
        if (i >= 3)
            put.push_back(ms_since(t0));
    }
    if (show_trace)
        std::printf("%s\n", qPrintable(trace.join(QLatin1Char('\n'))));
    for (int i = 0; i < runs / 4 + 1; ++i) {
        const auto s0 = steady::now();
        if (!p.win->inter_a_sequence(0)) {
            std::printf("upload: sequence failed\n");
            return;
        }
        sequence.push_back(ms_since(s0));
    }
    std::printf("Inter-A upload %dx%d frame (%lld bytes) on a kept session: median %.2f ms (PutFile to "
                "TransferDone), %.2f ms (program sequence with its transfer animation), %d runs\n",
                w, h, QFileInfo(p.gif()).size(), median(put), median(sequence), runs);
    p.win->st.run.running = false;
    f->Quit();
}

// A trace line into the FTP log of the shown main window, as a server's replies arrive: the cost must not
// grow with what the box already holds.
void bench_ftp_log(int runs) {
    Program p(320, 240, 0);
    p.win->form->show();
    const QString line = QStringLiteral("200 Idle 1234567, a short reply nobody asked for\r\n");
    constexpr int kBatch = 10;
    double near_empty = 0;
    for (const int fill : {0, 8400}) {
        std::vector<double> per_line;
        for (int i = 0; i < runs; ++i) {
            p.win->traceftp->set_text(QString());
            while (p.win->traceftp->text().size() < fill)
                p.win->OutputText(line);
            const auto t0 = steady::now();
            for (int n = 0; n < kBatch; ++n)
                p.win->OutputText(line);
            per_line.push_back(ms_since(t0) * 1000 / kBatch);
        }
        if (fill == 0)
            near_empty = median(per_line);
        else
            std::printf("FTP log line: median %.1f us into an empty box, %.1f us into one of %d characters, "
                        "%d runs\n",
                        near_empty, median(per_line), fill, runs);
    }
}

// Resident set size in KiB, from /proc.
long resident_kib() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Whole cycles as the main loop runs them: pumps, a turn with the publish grab, the GIF step through the real
// server, the history strip and an Inter-A upload on the kept session.
int soak(int cycles, int w, int h) {
    testsupport::FtpServer server;
    QString why;
    if (!server.start(&why)) {
        std::printf("soak: no FTP server (%s)\n", qPrintable(why));
        return 1;
    }
    QDir(server.home()).mkpath(QStringLiteral("pub"));
    Program p(w, h, server.port());
    p.win->st.transfer = loopback_inter_a();
    p.win->st.schedule.update_interval = 0;
    p.win->st.run.next_slot = 1;
    p.win->st.run.running = true;
    int uploads = 0;
    long base = -1;
    const auto t0 = steady::now();
    QObject::connect(p.win->FTP(), &ftp::FtpControl::TransferDone, [&] { ++uploads; });
    for (int i = 1; i <= cycles; ++i) {
        p.win->main_loop_pass();
        // The fake device keeps every message sent to it for tests to inspect (16 bytes each, about twenty
        // a cycle): that record is the bench's, not the program's, and must not count as its growth.
        p.device->clear_messages();
        if (!p.win->st.run.running) {
            std::printf("soak: the run ended at cycle %d: %s\n", i, qPrintable(p.win->errbox->text()));
            return 1;
        }
        if (i % 1000 == 0) {
            const long rss = resident_kib();
            if (i == 1000)
                base = rss;
            // The allocator's own figures tell live memory apart from memory it holds but has free.
            const struct mallinfo2 heap = mallinfo2();
            std::printf("soak %dx%d: cycle %6d, uploads %6d, resident %ld KiB, growth since cycle 1000 %+ld KiB "
                        "(heap in use %zu KiB, held %zu KiB, mapped %zu KiB), %.1f ms per cycle\n",
                        w, h, i, uploads, rss, base < 0 ? 0 : rss - base, heap.uordblks / 1024,
                        heap.arena / 1024, heap.hblkhd / 1024, ms_since(t0) / i);
            std::fflush(stdout);
        }
    }
    p.win->st.run.running = false;
    p.win->FTP()->Quit();
    std::printf("soak %dx%d: %d cycles, %d uploads, %d errors\n", w, h, cycles, uploads, p.win->st.app.err_count);
    if (uploads < cycles - 1)
        std::printf("%s\n%s\n", qPrintable(p.win->statusbox->text().right(2000)),
                    qPrintable(p.win->errbox->text().right(2000)));
    return uploads >= cycles - 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir registry;
    qputenv("XDG_CONFIG_HOME", registry.path().toLocal8Bit());
    const int rc = std::system((std::string(REGSVR_PATH) + " " + TESSORA_PATH + " >/dev/null 2>&1").c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
        std::printf("registering the GIF server failed\n");
        return 1;
    }
    if (argc > 2 && std::string(argv[1]) == "--soak") {
        const int cycles = std::max(1, std::atoi(argv[2]));
        const int size = argc > 3 ? std::atoi(argv[3]) : 320;
        // Run from inside Qt's event loop, as the program runs its main loop, so deleteLater() and
        // event levels behave as they do there.
        int rc = 1;
        QTimer::singleShot(0, [&] {
            rc = soak(cycles, size, size * 3 / 4);
            QCoreApplication::exit(rc);
        });
        app.exec();
        return rc;
    }
    const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 101;
    bench_cycle(320, 240, runs);
    bench_cycle(640, 480, runs);
    bench_upload(320, 240, runs);
    bench_upload(640, 480, runs);
    bench_ftp_log(runs);
    return 0;
}
