// The run turn on fake layers: preview turns, the countdown, what the publish grab lets through, the
// intranet copy and the FTP time gauge.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "publish_fixture.h"
#include "publishing.h"
#include "twips.h"

namespace {

using vp::transfer_mode;

TEST(CountdownText, TwoDigitsEachForHoursMinutesSeconds) {
    const std::pair<int, const char*> cases[] = {
        {5, "Waiting 00:00:05"}, {60, "Waiting 00:01:00"}, {3600, "Waiting 01:00:00"},
        {3661, "Waiting 01:01:01"}, {359999, "Waiting 99:59:59"},
    };
    for (const auto& [secs, text] : cases)
        EXPECT_EQ(vp::countdown_text(secs), QString::fromLatin1(text)) << secs;
}

TEST(SocketErrorMessage, TableAndUnknownCodes) {
    EXPECT_EQ(vp::socket_error_message(61), QStringLiteral("Connection refused."));
    EXPECT_EQ(vp::socket_error_message(41), vp::socket_error_message(42));
    EXPECT_EQ(vp::socket_error_message(1001), QStringLiteral("Host not found!"));
    EXPECT_EQ(vp::socket_error_message(45), QString());
}

struct TurnTest : PublishFixture {
    QTemporaryDir dest;
    QString dest_file() const { return dest.filePath("cam.gif"); }
};

TEST_F(TurnTest, PreviewTurnGrabsOneFrameAndTouchesNothingElse) {
    make();
    win->set_status_text(QStringLiteral("left alone"));
    win->status->set_panel_picture(vp::panel_video, other);
    win->st.run.make_gif = true;  // a stale mark must not convert the preview frame
    capture_system.clear_messages();
    win->run_turn();
    const auto& sent = capture_system.messages();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const capture::SentMessage& m) { return m.message == capture::WM_CAP_GRAB_FRAME; }),
              1);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(conversions, 0);
    EXPECT_EQ(status_text(), QStringLiteral("left alone"));
    EXPECT_EQ(panel3(), other);
}

// Each second of the interval shows once, counting down to one; the text is gone when the frame is
// grabbed for publishing, and the frame then goes out.
TEST_F(TurnTest, CountdownShowsEverySecondThenPublishes) {
    make();
    start_run(transfer_mode::intranet, dest_file(), 5);
    win->run_turn();
    EXPECT_EQ(shown_texts(), (QStringList{"Waiting 00:00:05", "Waiting 00:00:04", "Waiting 00:00:03",
                                          "Waiting 00:00:02", "Waiting 00:00:01"}));
    EXPECT_GT(previews, 5);
    ASSERT_EQ(conversions, 1);
    EXPECT_EQ(status_at_frames.back(), QString());
    EXPECT_EQ(read_file(dest_file()), read_file(gif_path()));
    EXPECT_EQ(win->st.run.next_slot, 2);
    EXPECT_EQ(panel3(), vidon);
}

TEST_F(TurnTest, LongIntervalStartsWithItsWholeLength) {
    make();
    start_run(transfer_mode::intranet, dest_file(), 60);
    on_preview = [this] {
        if (shown_texts().size() == 2)
            win->menu_stop_Click();
    };
    win->run_turn();
    EXPECT_EQ(shown_texts(), (QStringList{"Waiting 00:01:00", "Waiting 00:00:59"}));
}

// Stop inside the countdown: it ends at the next pass and nothing is published; panel 3 shows the video
// picture unless the video is frozen.
TEST_F(TurnTest, StopDuringCountdownPublishesNothing) {
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "live");
        make();
        start_run(transfer_mode::intranet, dest_file(), 30);
        win->st.capture.frozen = frozen;
        win->status->set_panel_picture(vp::panel_video, other);
        int passes = 0;
        const auto stop_at_third = [&] {
            if (++passes == 3)
                win->menu_stop_Click();
        };
        on_preview = stop_at_third;
        if (frozen)  // a frozen turn hands over no frame; the stop comes through the event pump instead
            QTimer::singleShot(20, [this] { win->menu_stop_Click(); });
        win->run_turn();
        EXPECT_FALSE(win->st.run.running);
        EXPECT_EQ(conversions, 0);
        EXPECT_FALSE(QFile::exists(dest_file()));
        EXPECT_EQ(status_text(), QString());
        EXPECT_EQ(panel3(), frozen ? other : vidon);
        win.reset();
        previews = 0;
        status_at_frames.clear();
    }
}

// The publish grab: a fresh conversion is sent; a failed grab or conversion sends nothing (not even the
// old picture); frozen video sends the last picture again.
TEST_F(TurnTest, OnlyAConvertedOrFrozenPictureIsPublished) {
    enum class Case { converted, grab_fails, conversion_fails, frozen };
    const std::pair<Case, const char*> cases[] = {{Case::converted, "converted"},
                                                  {Case::grab_fails, "grab fails"},
                                                  {Case::conversion_fails, "conversion fails"},
                                                  {Case::frozen, "frozen"}};
    for (const auto& [c, name] : cases) {
        SCOPED_TRACE(name);
        make();
        QFile::remove(dest_file());
        ASSERT_TRUE(write_gif(gif_path(), kW, kH, 7));  // the picture of the last turn
        const QByteArray old = read_file(gif_path());
        gif_seed = 1;
        conversion_fails = c == Case::conversion_fails;
        win->st.capture.frozen = c == Case::frozen;
        if (c == Case::grab_fails)
            capture_system.fail_next_grabs(1);
        start_run(transfer_mode::intranet, dest_file(), 0);
        win->run_turn();

        EXPECT_FALSE(win->st.run.make_gif);
        EXPECT_TRUE(win->st.run.running);
        switch (c) {
        case Case::converted:
            EXPECT_EQ(read_file(dest_file()), read_file(gif_path()));
            EXPECT_NE(read_file(dest_file()), old);
            EXPECT_EQ(win->st.run.next_slot, 2);
            break;
        case Case::frozen:
            EXPECT_EQ(read_file(dest_file()), old);
            EXPECT_EQ(win->st.run.next_slot, 2);
            break;
        case Case::grab_fails:
        case Case::conversion_fails:
            EXPECT_FALSE(QFile::exists(dest_file()));
            EXPECT_EQ(win->st.run.next_slot, 1) << "the history strip must not show a stale picture";
            EXPECT_EQ(status_text(), QString());
            break;
        }
        win.reset();
        conversions = previews = 0;
        conversion_fails = false;
    }
}

// A device whose every grab fails (lost, or its pipeline broken) is tried at most once per 50 ms of the clock
// in each loop that grabs: preview turns, publishing turns without an interval, and a countdown. The fake
// clock moves only when read, so the count does not depend on the machine's speed; each try logs one error
// line and plays one error sound.
TEST_F(TurnTest, FailingGrabsAreTriedAtMostTwentyTimesASecond) {
    struct Case {
        const char* name;
        bool running;
        std::int32_t interval;
    };
    const Case cases[] = {{"preview turns", false, 0}, {"publishing turns, no interval", true, 0},
                          {"countdown", true, 2}};
    constexpr double kSpan = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        clock.set_auto_advance(0.005);
        start_run(transfer_mode::intranet, dest_file(), c.interval);
        win->st.run.running = c.running;
        capture_system.fail_grabs(true);
        sound.played.clear();
        const double start = clock.monotonic();
        int passes = 0;
        do {
            win->main_loop_pass();
        } while (clock.monotonic() - start < kSpan && ++passes < 2000);
        const double span = clock.monotonic() - start;
        const int errors = win->st.app.err_count;
        EXPECT_GE(errors, 2);
        EXPECT_LE(errors, span / 0.05 + 1) << errors << " failed grabs in " << span << " s";
        EXPECT_EQ(played().count(QStringLiteral("error.wav")), errors);
        EXPECT_EQ(win->st.run.running, c.running);
        capture_system.fail_grabs(false);
        win.reset();
    }
}

// The same loops on the real clock: the wait after a failed grab blocks for its 50 ms of real time, so n
// failures in a row take at least (n - 1) x 50 ms however fast the machine is. Only a lower bound: a busy
// machine makes it longer, never shorter.
TEST_F(TurnTest, FailingGrabsWaitInRealTime) {
    struct Case {
        const char* name;
        bool running;
        std::int32_t interval;
    };
    const Case cases[] = {{"preview turns", false, 0}, {"publishing turns, no interval", true, 0},
                          {"countdown", true, 1}};
    constexpr int kFailures = 6;
    tk::SystemClock real;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        services.clock = &real;
        start_run(transfer_mode::intranet, dest_file(), c.interval);
        win->st.run.running = c.running;
        capture_system.fail_grabs(true);
        const int before = win->st.app.err_count;
        const auto start = std::chrono::steady_clock::now();
        // Every pass fails at least once.
        for (int pass = 0; pass < kFailures && win->st.app.err_count - before < kFailures; ++pass)
            win->main_loop_pass();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const int errors = win->st.app.err_count - before;
        ASSERT_GE(errors, kFailures);
        EXPECT_GE(elapsed.count(), (errors - 1) * 0.05) << errors << " failed grabs";
        capture_system.fail_grabs(false);
        win.reset();
        services.clock = &clock;
    }
}

TEST_F(TurnTest, IntranetCopyReplacesTheDestinationWhole) {
    make();
    ASSERT_TRUE(write_gif(gif_path(), kW, kH, 3));
    QFile old(dest_file());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));  // longer than the new picture: no tail of it may remain
    old.close();
    start_run(transfer_mode::intranet, dest_file());

    win->publish_intranet();
    EXPECT_EQ(read_file(dest_file()), read_file(gif_path()));
    EXPECT_EQ(decode_gif(read_file(dest_file())), (GifSize{kW, kH}));
    EXPECT_EQ(QDir(dest.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cam.gif"});
    EXPECT_EQ(status_text(), QStringLiteral("Update complete"));
    EXPECT_EQ(played(), (QStringList{"xfer.wav", "exfer.wav"}));
    EXPECT_EQ(panel3(), xfer4);
    EXPECT_EQ(win->st.app.err_count, 0);
}

// The copy is readable like any file the program writes: an existing destination keeps its permissions,
// a new one gets the usual ones (not the temporary file's private ones).
TEST_F(TurnTest, IntranetCopyKeepsOrGivesUsualPermissions) {
    make();
    ASSERT_TRUE(write_gif(gif_path(), kW, kH, 3));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};

    ASSERT_TRUE(vp::copy_through_temp(gif_path(), dest_file()));
    ASSERT_EQ(::stat(QFile::encodeName(dest_file()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    ASSERT_EQ(::chmod(QFile::encodeName(dest_file()).constData(), 0640), 0);
    ASSERT_TRUE(vp::copy_through_temp(gif_path(), dest_file()));
    ASSERT_EQ(::stat(QFile::encodeName(dest_file()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // Through a link: the file it points to is replaced and the link stays.
    const QString link = dest.filePath("link.gif");
    ASSERT_TRUE(QFile::link(dest_file(), link));
    ASSERT_TRUE(write_gif(gif_path(), kW, kH, 4));
    ASSERT_TRUE(vp::copy_through_temp(gif_path(), link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read_file(dest_file()), read_file(gif_path()));
}

TEST_F(TurnTest, FailedIntranetCopyIsLoggedAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::function<QString(TurnTest&)> prepare;  // returns the destination path
    };
    const Case cases[] = {
        {"folder missing", [](TurnTest& t) { return t.dest.filePath("nowhere/cam.gif"); }},
        {"destination is a folder",
         [](TurnTest& t) {
             QDir(t.dest.path()).mkdir("cam.gif");
             return t.dest.filePath("cam.gif");
         }},
        {"no picture to copy",
         [](TurnTest& t) {
             QFile::remove(t.gif_path());
             return t.dest_file();
         }},
        {"folder not writable",
         [](TurnTest& t) {
             QDir(t.dest.path()).mkdir("ro");
             QFile::setPermissions(t.dest.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
             return t.dest.filePath("ro/cam.gif");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() == 0 && std::string(c.name) == "folder not writable")
            continue;  // root writes anywhere
        make();
        ASSERT_TRUE(write_gif(gif_path(), kW, kH, 3));
        const QString target = c.prepare(*this);
        const QStringList before = QDir(dest.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        start_run(transfer_mode::intranet, target);
        win->set_status_text(QStringLiteral("before"));

        win->publish_intranet();
        EXPECT_EQ(win->st.app.err_count, 1);
        ASSERT_EQ(error_lines().size(), 1);
        EXPECT_TRUE(error_lines()[0].endsWith(" Intranet file copy failed.")) << error_lines()[0].toStdString();
        EXPECT_EQ(played(), (QStringList{"xfer.wav", "error.wav", "exfer.wav"}));
        EXPECT_NE(status_text(), QStringLiteral("Update complete"));
        EXPECT_TRUE(win->st.run.running) << "the next cycle tries again";
        EXPECT_EQ(QDir(dest.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QFile::setPermissions(dest.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        win.reset();
        sound.played.clear();
    }
}

// The gauge: one hundredth of its width per second since the publish grab, full (and clipped) beyond.
TEST_F(TurnTest, FtpGaugeWidthFollowsTheSecondsSinceThePublishGrab) {
    make();
    clock.set_auto_advance(0);
    const int width_px = win->fload->image().width();
    const int bottom = win->fload->image().height() - 1;
    const auto red_columns = [&] {
        const QImage img = win->fload->image();
        int n = 0;
        while (n < img.width() && (img.pixel(n, bottom) & 0xFFFFFF) == 0xFF0000)
            ++n;
        return n;
    };
    const double now = std::round(clock.monotonic());
    // The box's right edge is a column of its own: L twips cover columns 0 to L/15.
    win->draw_ftp_gauge(now - 7);
    EXPECT_EQ(red_columns(), tk::to_pixels_x(35) + 1);
    win->draw_ftp_gauge(now - 50);
    EXPECT_EQ(red_columns(), tk::to_pixels_x(250) + 1);
    win->draw_ftp_gauge(now - 130);
    EXPECT_EQ(red_columns(), width_px);
    win->draw_ftp_gauge(now + 5);  // a reading before the start is never a negative bar
    EXPECT_LE(red_columns(), 1);
}

}  // namespace
