// One pass of the main loop's work: a live preview frame, or while a run is active one whole publishing
// cycle (countdown, publish grab, history strip, transfer, waiting text).
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "clock.h"
#include "publishing.h"
#include "pump.h"
#include "sound.h"
#include "velmira.h"

namespace vp {

namespace {

// A grab that gave no new frame (frozen, a lost device, a failed pipeline) is followed by this long a wait
// for events, measured on the monotonic clock: a live frame paces a loop by itself (the grab waits for it),
// a failing one would otherwise retry, log and sound at once, over and over.
constexpr double kNoFrameWaitSecs = 0.05;
const QString kGifName = QStringLiteral("VELCAP01.GIF");
constexpr tk::Colorref kRed = 0x000000FF;
constexpr tk::Colorref kBlue = 0x00FF0000;
// The remaining time must have dropped this far below the shown value before the next text goes up.
constexpr double kCountdownStep = 0.8;
constexpr double kIntranetFrameSecs = 0.1;
constexpr double kGaugeFullSecs = 100;  // the gauge is full after this many seconds

// The process's file mode mask, read without changing it (umask() can only be read by setting it, which
// would race with any other thread creating a file).
mode_t process_umask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    return 022;
}

}  // namespace

QString countdown_text(std::int32_t secs) {
    const auto two = [](std::int32_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("Waiting ") + two(secs / 3600) + QLatin1Char(':') + two(secs % 3600 / 60) +
           QLatin1Char(':') + two(secs % 60);
}

bool copy_through_temp(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    // A link is replaced in the place it points to, as a plain copy would write through it.
    const QFileInfo link(to);
    const QFileInfo target(link.isSymLink() ? link.symLinkTarget() : to);
    if (target.isDir())
        return false;
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush())
        return false;
    // The temporary file is private (0600); the picture gets the old file's permissions, or a new file's.
    if (target.exists()) {
        temp.setPermissions(QFile::permissions(target.absoluteFilePath()));
    } else {
        ::fchmod(temp.handle(), 0666 & ~process_umask());
    }
    // rename() replaces the destination in one step, so a reader sees the old picture or the new one. No
    // fsync: the picture is rewritten every cycle, and a crash may lose the newest but never leaves half.
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return false;
    temp.setAutoRemove(false);  // its name is gone; it is the destination now
    return true;
}

double velmira::turn_clock() const { return std::round(services.clock->monotonic()); }

void velmira::wait_after_no_frame() { wait(kNoFrameWaitSecs); }

void velmira::run_turn() {
    // No run: one live preview frame.
    if (!st.run.running) {
        st.run.make_gif = false;
        if (!cmdgrab())
            wait_after_no_frame();
        return;
    }

    // A publishing cycle: the countdown with the preview live, then the frame to publish.
    if (countdown()) {
        const double publish_start = turn_clock();
        const bool ready = publish_grab();

        // A frame that was not converted is not shown or sent: the old file would go out with a new time.
        bool shown = false;
        if (ready)
            update_history(st.run.next_slot, shown);
        if (!shown || st.run.cancel_publish || !st.run.running) {
            clear_status();
            // A transfer paces the cycle; without one and without an interval nothing else would.
            if (!shown && st.run.running)
                wait_after_no_frame();
        } else {
            bool go_on = true;
            switch (st.transfer.mode) {
            case transfer_mode::intranet: publish_intranet(); break;
            case transfer_mode::inter_a: go_on = inter_a_sequence(publish_start); break;
            case transfer_mode::inter_b: go_on = inter_b_sequence(publish_start); break;
            }
            if (go_on && st.run.running)
                show_waiting();
        }
    }

    // While frozen, panel 3 keeps what the transfer left there.
    if (!st.capture.frozen)
        status->set_panel_picture(panel_video, pics.g_vidon);
}

bool velmira::countdown() {
    const std::int32_t interval = st.schedule.update_interval;
    if (interval == 0)
        return st.run.running;
    const double deadline = turn_clock() + interval;
    double shown = interval;
    double now = 0;
    do {
        tk::pump();
        now = turn_clock();
        if (shown - (deadline - now) > kCountdownStep) {
            set_status_text(countdown_text(std::int32_t(shown)));
            shown = deadline - now;
        }
        st.run.make_gif = false;
        if (!cmdgrab())
            wait_after_no_frame();
    } while (now < deadline && st.run.running);
    set_status_text(QString());
    return st.run.running;
}

bool velmira::publish_grab() {
    const bool frozen = st.capture.frozen;
    gif_written = false;
    st.run.make_gif = true;
    cmdgrab();
    // A frozen or failed grab runs no GIF step; the flag must not convert a later preview frame.
    st.run.make_gif = false;
    // While frozen the last converted picture is sent again.
    return gif_written || frozen;
}

void velmira::publish_intranet() {
    const auto play = [this](const char* name) {
        if (st.audio.sfx_on)
            services.sound->play_async(st.app.app_path + QString::fromLatin1(name));
    };
    set_status_text(QStringLiteral("Updating Image..."));
    play("xfer.wav");
    for (const QImage* frame : {&pics.g_xfer, &pics.g_xfer2, &pics.g_xfer3, &pics.g_xfer4}) {
        status->set_panel_picture(panel_video, *frame);
        wait(kIntranetFrameSecs);
    }
    // The path is taken as typed: it names the destination file itself.
    const bool copied = copy_through_temp(st.app.app_path + kGifName, st.transfer.destpath);
    if (!copied)
        log_error(QStringLiteral("Intranet file copy failed."));
    play("exfer.wav");
    if (copied)
        set_status_text(QStringLiteral("Update complete"));
}

void velmira::draw_ftp_gauge(double publish_start) {
    const double elapsed = std::max(0.0, turn_clock() - publish_start);
    fload->cls();
    fload->set_fore_color(kRed);
    const double bar = std::floor(fload->width() * elapsed / kGaugeFullSecs);
    fload->line(0, 0, bar, fload->height(), kRed, tk::PictureBox::LineKind::filled_box);
    fload->current_x = 0;
    fload->current_y = 0;
    fload->set_fore_color(kBlue);
    fload->print(QStringLiteral("   %1%").arg(qint64(elapsed)));
}

}  // namespace vp
