// Milliseconds to save one profile (sealed password, written through a temporary file flushed to disk), to
// load one (read, check, unseal, apply), and to open the profile loader with 1,000 profiles in the folder
// (list the folder, read every description, fill the list). Medians of many runs.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "clock.h"
#include "dialogs.h"
#include "platform/capture/capture.h"
#include "platform/capture/fake_capture.h"
#include "program_end.h"
#include "sealing.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    tk::FakeClock clock;
    clock.set_auto_advance(0.005);
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::SilentSound sound;
    capture::Clipboard clipboard;
    capture::FakeCaptureSystem capture_system{clipboard};
    seal::SodiumSealer sealer((folder.path() + "/key/velpro/seal.key").toStdString());
    tk::Services services;
    services.clock = &clock;
    services.dialogs = &dialogs;
    services.program_end = &program_end;
    services.sound = &sound;
    services.capture = &capture_system;
    services.clipboard = &clipboard;
    services.sealer = &sealer;
    vp::velmira win(services);
    win.driver_list->on_shown = [&] { win.driver_list->Command1->click(); };
    win.program_folder = folder.path();
    win.load_step();
    win.password->set_text("s3cret");
    win.toolbar->s_txt->set_text("Lobby camera\r\nSecond line");
    win.profile_name->set_text("Bench profile");

    std::vector<double> save, load;
    for (int i = 0; i < 200; ++i) {
        auto t0 = steady::now();
        win.write_profile("bench.VLP");
        save.push_back(ms_since(t0));
        t0 = steady::now();
        win.load_profile("bench.VLP");
        load.push_back(ms_since(t0));
    }
    std::printf("save one profile: %.3f ms (median of %zu)\n", median(save), save.size());
    // Where a save's time goes: sealing the password, and the flushed write of the file.
    std::vector<double> seal_ms, write_ms;
    const QByteArray bytes(700, 'x');
    for (int i = 0; i < 200; ++i) {
        QString line;
        auto t0 = steady::now();
        sealer.seal(QStringLiteral("s3cret"), &line);
        seal_ms.push_back(ms_since(t0));
        t0 = steady::now();
        profiles::write_file_atomically(folder.filePath("raw.bin"), bytes, profiles::WriteOps::system());
        write_ms.push_back(ms_since(t0));
    }
    std::printf("  of which sealing: %.3f ms, flushed write: %.3f ms\n", median(seal_ms), median(write_ms));
    // The same save with the disk flush left out: what the program itself spends.
    std::vector<double> unflushed;
    win.write_ops.fsync = [](int) { return 0; };
    for (int i = 0; i < 200; ++i) {
        const auto t0 = steady::now();
        win.write_profile("bench.VLP");
        unflushed.push_back(ms_since(t0));
    }
    win.write_ops = profiles::WriteOps::system();
    std::printf("  save without the disk flush: %.3f ms\n", median(unflushed));
    std::printf("load one profile: %.3f ms (median of %zu)\n", median(load), load.size());

    for (int i = 0; i < 1000; ++i) {
        win.profile_name->set_text(QStringLiteral("Profile number %1").arg(i));
        win.write_profile(QStringLiteral("%1.VLP").arg(i, 4, 10, QLatin1Char('0')));
    }
    std::vector<double> open;
    for (int i = 0; i < 20; ++i) {
        double shown_ms = 0;
        const auto t0 = steady::now();
        // Measured up to the moment the filled loader waits for the user, who closes it at once.
        QTimer::singleShot(0, [&] {
            shown_ms = ms_since(t0);
            win.prof_load->hide();
        });
        win.menu_lsettings_Click();
        if (win.prof_select->list_count() != 1001) {
            std::fprintf(stderr, "loader lists %d entries\n", win.prof_select->list_count());
            return 1;
        }
        open.push_back(shown_ms);
    }
    std::printf("open the loader with 1001 profiles: %.3f ms (median of %zu)\n", median(open), open.size());
    std::fflush(stdout);
    std::_Exit(0);  // windows live until the process ends
}
