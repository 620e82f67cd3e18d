// The program's FTP sequences and event handlers against a real FTP server on 127.0.0.1: per scenario the
// commands the server saw, the bytes it stored, and what the program showed and logged.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include "ftp_server.h"
#include "silent_ftp_control.h"
#include "publish_fixture.h"

namespace {

using testsupport::FtpServer;
using testsupport::FtpServerOptions;
using testsupport::pump_for;
using testsupport::pump_until;
using vp::transfer_mode;

const QStringList kInterALogin{"USER cam", "PASS ****", "TYPE I", "CWD /pub", "PWD"};
const QStringList kPut{"PASV", "STOR VELCAP01.GIF"};
const QStringList kPasv{"PASV"};  // an upload that went no further

struct FtpPublish : PublishFixture {
    std::unique_ptr<FtpServer> server;

    void start_server(FtpServerOptions options = {}, int reply_ms = 8000) {
        server = std::make_unique<FtpServer>(std::move(options));
        QString why;
        ASSERT_TRUE(server->start(&why)) << why.toStdString();
        QDir(server->home()).mkpath(QStringLiteral("pub"));
        make(server->port(), reply_ms);
    }
    void TearDown() override {
        PublishFixture::TearDown();
        server.reset();
    }
    void start_ftp_run(transfer_mode mode, const QString& folder = QStringLiteral("/pub")) {
        start_run(mode, folder, 0);
    }
    // The server logs a command when it handles it: give the last ones (QUIT) time to arrive.
    QStringList transcript(int lines) const {
        pump_until([&] { return server->transcript().size() >= lines; }, 3000);
        return server->transcript();
    }
    QStringList activity_lines() const { return activity().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }
    bool activity_has(const QString& line) const { return activity_lines().contains(line); }
    // The gauge is drawn only after a transfer that left the run active, with "Update complete".
    bool gauge_drawn() const { return win->fload->image() != blank_gauge; }
    QImage blank_gauge;
    void remember_gauge() { blank_gauge = win->fload->image(); }
    // After a scenario: no event of it is left to reach a later run.
    void expect_quiet() {
        const int errors = win->st.app.err_count;
        const QString log = activity();
        win->st.run.xfer_busy = true;
        pump_for(400);
        EXPECT_TRUE(win->st.run.xfer_busy) << "a stale transfer-end event";
        EXPECT_EQ(win->st.app.err_count, errors);
        EXPECT_EQ(activity(), log);
        win->st.run.xfer_busy = false;
    }
};

// A kept session: the first turn connects, logs in and puts; the second only puts. Both frames arrive whole.
TEST_F(FtpPublish, InterAKeepsOneSessionAcrossTurns) {
    start_server();
    remember_gauge();
    start_ftp_run(transfer_mode::inter_a, QStringLiteral("/pub "));  // the folder is trimmed for CWD
    gif_seed = 1;
    win->run_turn();
    ASSERT_TRUE(win->st.run.running) << activity().toStdString() << win->traceftp->text().toStdString();
    EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), read_file(gif_path()));
    EXPECT_EQ(win->ipnum->caption(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(gauge_drawn());
    EXPECT_EQ(win->FTP()->ConnectionState(), ftp::state::kIdle);

    gif_seed = 2;
    win->run_turn();
    ASSERT_TRUE(win->st.run.running);
    const QByteArray second = read_file(gif_path());
    EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), second);
    EXPECT_EQ(decode_gif(second), (GifSize{kW, kH}));
    EXPECT_EQ(server->transcript(), kInterALogin + kPut + kPut);
    EXPECT_EQ(activity().count(QStringLiteral("SYS:Connecting at ")), 1);
    EXPECT_EQ(played(), (QStringList{"conn.wav", "xfer.wav", "exfer.wav", "xfer.wav", "exfer.wav"}));
    EXPECT_FALSE(win->traceftp->text().contains(QStringLiteral("secret")));
    EXPECT_EQ(win->st.run.next_slot, 3);

    // Stop closes the session.
    win->menu_stop_Click();
    EXPECT_TRUE(activity_has(QStringLiteral("SYS: Closing connection.")));
    ASSERT_TRUE(pump_until([&] { return server->transcript().size() == 10; }, 5000));
    EXPECT_EQ(server->transcript().back(), QStringLiteral("QUIT"));
    expect_quiet();
}

TEST_F(FtpPublish, InterBSendsOncePerTurnWithTrimmedSettings) {
    start_server();
    remember_gauge();
    start_ftp_run(transfer_mode::inter_b, QStringLiteral(" /pub "));
    win->st.transfer.username = QStringLiteral(" cam ");
    win->run_turn();
    ASSERT_TRUE(win->st.run.running) << activity().toStdString();
    EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), read_file(gif_path()));
    EXPECT_EQ(transcript(7),
              (QStringList{"USER cam", "PASS ****", "CWD /pub", "TYPE I", "PASV", "STOR VELCAP01.GIF", "QUIT"}));
    EXPECT_EQ(played(), (QStringList{"xfer.wav", "exfer.wav"}));
    EXPECT_TRUE(gauge_drawn());
    EXPECT_EQ(win->FTP()->ConnectionState(), ftp::state::kClosed);
    expect_quiet();
}

// A refused login (530) in Inter-A ends the run through the login check; nothing is stored.
TEST_F(FtpPublish, InterARefusedLoginEndsTheRun) {
    for (const char* wrong : {"user", "password"}) {
        SCOPED_TRACE(wrong);
        start_server();
        start_ftp_run(transfer_mode::inter_a);
        if (std::string(wrong) == "user")
            win->st.transfer.username = QStringLiteral("intruder");
        else
            win->st.transfer.password = QStringLiteral("guess");
        win->run_turn();
        EXPECT_FALSE(win->st.run.running);
        EXPECT_TRUE(win->st.run.cancel_publish) << "end_run ran";
        EXPECT_TRUE(win->traceftp->text().contains(QStringLiteral("\r\n530 ")));
        ASSERT_FALSE(error_lines().isEmpty());
        EXPECT_TRUE(error_lines().back().endsWith(QStringLiteral(" Verify username & password for FTP server")));
        EXPECT_EQ(status_text(), QStringLiteral("Verify username & password"));
        EXPECT_EQ(transcript(3),
                  (QStringList{QStringLiteral("USER ") + win->st.transfer.username, "PASS ****", "QUIT"}));
        expect_quiet();
        win.reset();
        ftp_client.reset();
        server.reset();
    }
}

// "530" elsewhere in the FTP log (an earlier run's text, a folder name) is no refused login.
TEST_F(FtpPublish, A530OutsideALoginReplyIsNoRefusal) {
    start_server();
    QDir(server->home()).mkpath(QStringLiteral("cam530"));
    start_ftp_run(transfer_mode::inter_a, QStringLiteral("/cam530"));
    win->traceftp->set_text(QStringLiteral("227 Entering Passive Mode (127,0,0,1,530,12)\r\n"));
    win->run_turn();
    ASSERT_TRUE(win->st.run.running) << activity().toStdString();
    EXPECT_EQ(server->stored("cam530/VELCAP01.GIF"), read_file(gif_path()));
    EXPECT_EQ(win->st.app.err_count, 0);
}

// Inter-B: the control refuses the login with 12014; the run ends with the password line and its sound.
TEST_F(FtpPublish, InterBRefusedLoginEndsTheRun) {
    start_server();
    start_ftp_run(transfer_mode::inter_b);
    win->st.transfer.password = QStringLiteral("guess");
    win->run_turn();
    EXPECT_FALSE(win->st.run.running);
    EXPECT_TRUE(activity_has(QStringLiteral("ERR: Verify password")));
    EXPECT_TRUE(played().contains(QStringLiteral("error.wav")));
    EXPECT_FALSE(server->exists("pub/VELCAP01.GIF"));
    EXPECT_EQ(win->st.app.err_count, 0);
    EXPECT_EQ(transcript(3), (QStringList{"USER cam", "PASS ****", "QUIT"}));
    expect_quiet();
}

// A refused folder or upload ends the run with the server's reply; the file is stored nowhere.
TEST_F(FtpPublish, RefusedFolderOrUploadEndsTheRunWithTheServersText) {
    struct Case {
        const char* name;
        transfer_mode mode;
        const char* folder;
        const char* perm;
        const char* line_start;
        const char* transcript;
    };
    const Case cases[] = {
        {"Inter-A missing folder", transfer_mode::inter_a, "/missing", "elradfmw", "IERR: 550 ",
         "USER cam|PASS ****|TYPE I|CWD /missing|PWD|QUIT"},
        {"Inter-B missing folder", transfer_mode::inter_b, "/missing", "elradfmw", "IERR: 12003 550 ",
         "USER cam|PASS ****|CWD /missing|QUIT"},
        {"Inter-A read-only", transfer_mode::inter_a, "/pub", "elr", "IERR: 550 ",
         "USER cam|PASS ****|TYPE I|CWD /pub|PWD|PASV|STOR VELCAP01.GIF|QUIT"},
        {"Inter-B read-only", transfer_mode::inter_b, "/pub", "elr", "IERR: 12003 550 ",
         "USER cam|PASS ****|CWD /pub|TYPE I|PASV|STOR VELCAP01.GIF|QUIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServerOptions options;
        options.perm = QString::fromLatin1(c.perm);
        start_server(options);
        remember_gauge();
        start_ftp_run(c.mode, QString::fromLatin1(c.folder));
        win->run_turn();
        EXPECT_FALSE(win->st.run.running);
        const QStringList lines = activity_lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const QString& l) { return l.startsWith(QLatin1String(c.line_start)); }))
            << activity().toStdString();
        EXPECT_FALSE(server->exists("VELCAP01.GIF"));
        EXPECT_FALSE(server->exists("pub/VELCAP01.GIF"));
        EXPECT_FALSE(gauge_drawn());
        expect_quiet();
        const QStringList expected = QString::fromLatin1(c.transcript).split(QLatin1Char('|'));
        EXPECT_EQ(transcript(int(expected.size())), expected);
        win.reset();
        ftp_client.reset();
        server.reset();
        sound.played.clear();
    }
}

// Socket failures: the table's message in the error log and the activity log, and the run ends.
TEST_F(FtpPublish, UnreachableServersEndTheRunWithTheSocketMessage) {
    struct Case {
        const char* name;
        std::function<quint16()> port;
        const char* message;
    };
    std::unique_ptr<testsupport::SilentListener> silent;
    const Case cases[] = {
        {"refused port", [] { return testsupport::refused_port(); }, "Connection refused."},
        {"never greets",
         [&] {
             silent = std::make_unique<testsupport::SilentListener>();
             return silent->port();
         },
         "Socket Timeout occurred."},
    };
    for (const Case& c : cases) {
        for (const transfer_mode mode : {transfer_mode::inter_a, transfer_mode::inter_b}) {
            SCOPED_TRACE(std::string(c.name) + (mode == transfer_mode::inter_a ? " Inter-A" : " Inter-B"));
            make(c.port(), 1500);
            start_ftp_run(mode);
            win->run_turn();
            EXPECT_FALSE(win->st.run.running);
            ASSERT_FALSE(error_lines().isEmpty());
            EXPECT_TRUE(error_lines().back().endsWith(QLatin1Char(' ') + QString::fromLatin1(c.message)));
            EXPECT_TRUE(activity_has(QStringLiteral("ERR: ") + QString::fromLatin1(c.message)));
            EXPECT_EQ(win->st.app.err_count, 1);
            expect_quiet();
            win.reset();
            ftp_client.reset();
        }
    }
}

// The server drops the idle kept session between turns; the next turn connects again and stores.
TEST_F(FtpPublish, IdleDropIsFollowedByAReconnect) {
    FtpServerOptions options;
    options.idle_timeout_s = 1;
    start_server(options);
    start_ftp_run(transfer_mode::inter_a);
    win->run_turn();
    ASSERT_TRUE(win->st.run.running);
    ASSERT_TRUE(pump_until([&] { return win->FTP()->ConnectionState() == ftp::state::kDropped; }, 5000));
    EXPECT_TRUE(win->st.run.running) << "an idle drop is no error";
    gif_seed = 5;
    win->run_turn();
    ASSERT_TRUE(win->st.run.running) << activity().toStdString();
    EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), read_file(gif_path()));
    EXPECT_EQ(activity().count(QStringLiteral("SYS:Connecting at ")), 2);
    EXPECT_EQ(server->transcript().count(QStringLiteral("USER cam")), 2);
    EXPECT_EQ(win->st.app.err_count, 0);
}

// Every status text of an Inter-A cycle in order: the first turn connects, logs in and reports the folder,
// the second only puts. A missing folder ends the run after its status text, before any upload.
TEST_F(FtpPublish, InterAStatusTextsFollowTheSession) {
    const struct {
        const char* folder;
        QStringList first;   // the texts of the first turn (all of them, or the start when the run ends)
        QStringList second;  // empty: the run has ended
    } cases[] = {
        {"/pub ",
         {"Connecting", "Sending username", "Sending password", "Directory selected", "Connected",
          "Updating image", "Update complete", "Preparing new image"},
         {"Updating image", "Update complete", "Preparing new image"}},
        {"/missing", {"Connecting", "Sending username", "Sending password", "", "Specified directory not found."}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        start_server();
        QStringList texts;
        win->status->on_panel_text_change = [&](int panel) {
            if (panel == vp::panel_text)
                texts << status_text();
        };
        start_ftp_run(transfer_mode::inter_a, QString::fromLatin1(c.folder));
        win->run_turn();
        if (!c.second.isEmpty()) {
            EXPECT_EQ(texts, c.first) << activity().toStdString();
            texts.clear();
            win->run_turn();
            EXPECT_EQ(texts, c.second);
            EXPECT_TRUE(win->st.run.running);
        } else {
            EXPECT_EQ(texts.mid(0, c.first.size()), c.first) << activity().toStdString();
            EXPECT_FALSE(texts.contains("Updating image")) << texts.join(" | ").toStdString();
            EXPECT_FALSE(win->st.run.running);
        }
        win->menu_stop_Click();
        win.reset();
        ftp_client.reset();
        server.reset();
    }
}

// The server's idle timeout crosses the next upload of a kept session: its first command meets "421
// Timeout." or a closed connection. The turn connects again once and sends that picture; a second failure,
// or a failure on a session the turn has just connected, ends the run as any failed upload does.
TEST_F(FtpPublish, KeptSessionGoneAsTheUploadStartsReconnectsOnce) {
    const struct Case {
        const char* name;
        const char* misbehave;
        QList<int> fault_at;   // which PASV the server fails
        int failing_turn;      // 0: the run goes on
        const char* ending;    // the activity line that ends the run
        QStringList transcript;
    } cases[] = {
        {"421, then stored", "passive-421", {2}, 0, nullptr, kInterALogin + kPut + kPasv + kInterALogin + kPut},
        {"closed, then stored", "passive-close", {2}, 0, nullptr, kInterALogin + kPut + kPasv + kInterALogin + kPut},
        {"421 twice", "passive-421", {2, 3}, 2, "IERR: 421 Timeout.",
         kInterALogin + kPut + kPasv + kInterALogin + kPasv},
        {"closed twice", "passive-close", {2, 3}, 2, "ERR: Socket disconnected!",
         kInterALogin + kPut + kPasv + kInterALogin + kPasv},
        {"421 on a new session", "passive-421", {1}, 1, "IERR: 421 Timeout.", kInterALogin + kPasv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServerOptions options;
        options.misbehave = QString::fromLatin1(c.misbehave);
        options.fault_at = c.fault_at;
        start_server(options);
        start_ftp_run(transfer_mode::inter_a);
        QByteArray stored_before;
        for (int turn = 1; turn <= 2 && win->st.run.running; ++turn) {
            stored_before = server->stored("pub/VELCAP01.GIF");
            gif_seed = turn;
            win->run_turn();
            EXPECT_EQ(win->st.run.running, c.failing_turn != turn) << turn << activity().toStdString();
        }
        EXPECT_EQ(server->transcript(), c.transcript);
        EXPECT_EQ(activity().count(QStringLiteral("SYS:Connecting at ")), c.failing_turn == 1 ? 1 : 2);
        // The FTP log tells why the session was opened again.
        const QString why = QString::fromLatin1(c.misbehave) == "passive-421"
                                ? QStringLiteral("\r\n421 Timeout.\r\n")
                                : QStringLiteral("\r\nConnection closed by the server.\r\n");
        EXPECT_TRUE(win->traceftp->text().contains(why)) << win->traceftp->text().toStdString();
        if (c.ending) {
            EXPECT_TRUE(activity_has(QString::fromLatin1(c.ending))) << activity().toStdString();
            EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), stored_before) << "nothing of the failed turn";
        } else {
            EXPECT_FALSE(activity().contains(QStringLiteral("ERR")));
            EXPECT_EQ(status_text(), QStringLiteral("Preparing new image"));
            EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), read_file(gif_path()));
            EXPECT_EQ(win->st.app.err_count, 0);
            win->menu_stop_Click();
        }
        expect_quiet();
        win.reset();
        ftp_client.reset();
        server.reset();
    }
}

// A server that floods the idle kept session with short replies nobody asked for: the session is dropped
// after a bounded number of them, the countdown keeps its time, and the next upload connects again.
TEST_F(FtpPublish, UnsolicitedFloodCannotStretchTheCountdown) {
    FtpServerOptions options;
    options.misbehave = QStringLiteral("idle-flood");
    start_server(options);
    start_ftp_run(transfer_mode::inter_a);
    win->run_turn();
    ASSERT_TRUE(win->st.run.running) << activity().toStdString();

    // The countdown on the real clock, as the program runs it; the bound leaves a busy machine room.
    tk::SystemClock real;
    services.clock = &real;
    constexpr int kCountdownSecs = 3;
    constexpr qint64 kBoundMs = 12000;
    win->st.schedule.update_interval = kCountdownSecs;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(win->countdown());
    EXPECT_LT(elapsed.elapsed(), kBoundMs);
    EXPECT_TRUE(pump_until([&] { return win->FTP()->ConnectionState() == ftp::state::kDropped; }, 8000));
    pump_for(300);  // the trace lines still queued
    EXPECT_EQ(win->traceftp->text().count(QStringLiteral("200 Idle ")), 100);
    EXPECT_TRUE(win->traceftp->text().endsWith(
        QStringLiteral("Too many replies from the server while idle; connection closed.\r\n")));

    services.clock = &clock;
    win->st.schedule.update_interval = 0;
    gif_seed = 2;
    win->run_turn();
    ASSERT_TRUE(win->st.run.running) << activity().toStdString();
    EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), read_file(gif_path()));
    EXPECT_EQ(activity().count(QStringLiteral("SYS:Connecting at ")), 2);
    EXPECT_EQ(win->st.app.err_count, 0);
    win->menu_stop_Click();
}

// Servers that never answer QUIT, or flood replies instead of their goodbye, and how the FTP log ends after
// the control has closed the connection on them.
struct NoGoodbye {
    const char* misbehave;
    QString trace_end;
};
const NoGoodbye kNoGoodbyes[] = {
    {"quit-silent", "\r\nQUIT\r\nNo reply to QUIT; connection closed.\r\n"},
    {"quit-flood", "\r\nToo many replies from the server after QUIT; connection closed.\r\n"},
};
// Far below one reply bound, with room for a busy machine.
constexpr qint64 kNoGoodbyeBoundMs = 20000;
static_assert(ftp::FtpOptions{}.reply_timeout_ms > kNoGoodbyeBoundMs);

struct FtpNoGoodbye : FtpPublish {
    // The control's reply bound is the real one, so only its own bound on the goodbye ends the waits in time.
    void start(const NoGoodbye& c) {
        FtpServerOptions options;
        options.misbehave = QString::fromLatin1(c.misbehave);
        start_server(options, ftp::FtpOptions{}.reply_timeout_ms);
    }
};

// The picture is stored and confirmed before QUIT: Inter-B cycles go on at their interval, every picture
// stored, with no error.
TEST_F(FtpNoGoodbye, InterBCyclesKeepTheirInterval) {
    for (const NoGoodbye& c : kNoGoodbyes) {
        SCOPED_TRACE(c.misbehave);
        start(c);
        tk::SystemClock real;  // the interval as the program runs it
        services.clock = &real;
        start_run(transfer_mode::inter_b, QStringLiteral("/pub"), 1);
        QElapsedTimer elapsed;
        elapsed.start();
        for (int turn = 1; turn <= 2; ++turn) {
            gif_seed = turn;
            win->run_turn();
            EXPECT_TRUE(win->st.run.running) << turn << activity().toStdString();
            EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), read_file(gif_path())) << turn;
            EXPECT_TRUE(win->traceftp->text().endsWith(c.trace_end)) << win->traceftp->text().right(300).toStdString();
            if (elapsed.elapsed() > kNoGoodbyeBoundMs) {
                ADD_FAILURE() << "turn " << turn << " ended after " << elapsed.elapsed() << " ms";
                break;
            }
        }
        EXPECT_EQ(win->st.app.err_count, 0);
        EXPECT_EQ(server->transcript().count(QStringLiteral("QUIT")), 2);
        services.clock = &clock;
        win.reset();
        ftp_client.reset();
        server.reset();
    }
}

// Stop closes a kept Inter-A session at once and the control lets the connection go within a few seconds.
TEST_F(FtpNoGoodbye, StopClosesAnInterASessionPromptly) {
    for (const NoGoodbye& c : kNoGoodbyes) {
        SCOPED_TRACE(c.misbehave);
        start(c);
        start_ftp_run(transfer_mode::inter_a);
        win->run_turn();
        ASSERT_TRUE(win->st.run.running) << activity().toStdString();
        EXPECT_EQ(server->stored("pub/VELCAP01.GIF"), read_file(gif_path()));
        win->menu_stop_Click();
        EXPECT_TRUE(activity_has(QStringLiteral("SYS: Closing connection.")));
        EXPECT_TRUE(pump_until([&] { return win->FTP()->ConnectionState() == ftp::state::kClosed; },
                               int(kNoGoodbyeBoundMs)));
        pump_for(300);  // the trace lines still queued
        EXPECT_TRUE(win->traceftp->text().endsWith(c.trace_end)) << win->traceftp->text().right(300).toStdString();
        EXPECT_EQ(server->transcript().back(), QStringLiteral("QUIT"));
        expect_quiet();
        win.reset();
        ftp_client.reset();
        server.reset();
    }
}

// Interrupted transfers of a picture big enough to outlast the socket buffers on a throttled server.
struct FtpInterrupted : FtpPublish {
    void start_slow(transfer_mode mode) {
        FtpServerOptions options;
        options.read_limit = 64 * 1024;
        start_server(options);
        remember_gauge();
        noisy_gif = true;  // about a megabyte
        start_ftp_run(mode);
    }
    // Runs `act` once the transfer wait has shown a few frames with the server receiving.
    void during_transfer(std::function<void()> act) {
        on_preview = [this, act, done = false]() mutable {
            if (done || !win->st.run.xfer_busy || previews < 8)
                return;
            const int s = win->FTP()->ConnectionState();
            if (s != ftp::state::kSending)
                return;
            done = true;
            act();
        };
    }
};

TEST_F(FtpInterrupted, ServerStoppedMidTransferEndsTheRun) {
    for (const transfer_mode mode : {transfer_mode::inter_a, transfer_mode::inter_b}) {
        SCOPED_TRACE(mode == transfer_mode::inter_a ? "Inter-A" : "Inter-B");
        start_slow(mode);
        during_transfer([this] { server->kill_now(); });
        win->run_turn();
        EXPECT_FALSE(win->st.run.running);
        ASSERT_FALSE(error_lines().isEmpty());
        const QString last = error_lines().back();
        EXPECT_TRUE(last.endsWith(QStringLiteral(" FTP Connection reset!")) ||
                    last.endsWith(QStringLiteral(" Socket disconnected!")))
            << last.toStdString();
        EXPECT_FALSE(gauge_drawn());
        expect_quiet();
        win.reset();
        ftp_client.reset();
        server.reset();
        previews = 0;
    }
}

// Stop during the transfer: the wait ends at once, no "Update complete", and nothing of the cut transfer
// reaches a later run.
TEST_F(FtpInterrupted, StopDuringTransferEndsTheWait) {
    for (const transfer_mode mode : {transfer_mode::inter_a, transfer_mode::inter_b}) {
        SCOPED_TRACE(mode == transfer_mode::inter_a ? "Inter-A" : "Inter-B");
        start_slow(mode);
        during_transfer([this] { win->menu_stop_Click(); });
        win->run_turn();
        EXPECT_FALSE(win->st.run.running);
        EXPECT_TRUE(activity_has(QStringLiteral("USR: Stopped")));
        EXPECT_FALSE(gauge_drawn());
        EXPECT_EQ(win->st.app.err_count, 0);
        // Inter-A ends every transfer with its sound; Inter-B only a transfer that left the run active.
        EXPECT_EQ(played().back(), mode == transfer_mode::inter_a ? QStringLiteral("exfer.wav")
                                                                  : QStringLiteral("xfer.wav"));
        EXPECT_LT(server->stored("pub/VELCAP01.GIF").size(), read_file(gif_path()).size());
        expect_quiet();
        win.reset();
        ftp_client.reset();
        server.reset();
        previews = 0;
        sound.played.clear();
    }
}

// The program's loop never returns to Qt's: the sockets the FTP control lets go when a send is stopped are
// deleted by the main loop's next pass, not kept until the program ends.
TEST_F(FtpInterrupted, SocketsLetGoByAStopAreDeletedByTheMainLoop) {
    start_slow(transfer_mode::inter_b);
    for (int stop = 0; stop < 3; ++stop) {
        SCOPED_TRACE(stop);
        previews = 0;
        during_transfer([this] { win->menu_stop_Click(); });
        win->main_loop_pass();
        ASSERT_FALSE(win->st.run.running);
        ASSERT_TRUE(pump_until([&] { return win->FTP()->ConnectionState() == ftp::state::kClosed; }, 5000));
        win->main_loop_pass();
        start_ftp_run(transfer_mode::inter_b);
    }
    win->st.run.running = false;
    EXPECT_LE(ftp_client->findChildren<QTcpSocket*>().size(), 1);
}

}  // namespace

namespace {

using testsupport::SilentControl;

// Every FTP wait of the turn ends by itself when the control goes silent: a connection that never
// completes, a transfer that never ends, and a control that went idle without reporting the end.
TEST_F(PublishFixture, SilentControlCannotHoldTheRun) {
    struct Case {
        const char* name;
        vp::transfer_mode mode;
        int state;  // the control's state when the cycle starts and, for transfers, during it
    };
    const Case cases[] = {
        {"connect never completes", vp::transfer_mode::inter_a, ftp::state::kClosed},
        {"Inter-A transfer never ends", vp::transfer_mode::inter_a, ftp::state::kSending},
        {"Inter-A idle without an event", vp::transfer_mode::inter_a, ftp::state::kIdle},
        {"Inter-B send never ends", vp::transfer_mode::inter_b, ftp::state::kClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SilentControl control;
        control.state = c.state;
        services.ftp = &control;
        make();
        win->ftp_login_bound_s = 3;
        win->ftp_transfer_bound_s = 3;
        start_run(c.mode, QStringLiteral("/pub"), 0);
        win->run_turn();
        EXPECT_FALSE(win->st.run.running);
        EXPECT_FALSE(win->st.run.xfer_busy);
        EXPECT_EQ(win->st.app.err_count, 1) << win->errbox->text().toStdString();
        EXPECT_NE(status_text(), QStringLiteral("Update complete"));
        if (c.state == ftp::state::kClosed && c.mode == vp::transfer_mode::inter_a) {
            EXPECT_EQ(control.puts, 0);
        }
        win.reset();
        services.ftp = nullptr;
    }
}

}  // namespace

namespace {

// The control's error events, by mode and code: the activity line, the sound, and the end of the run.
TEST_F(PublishFixture, ErrorEventLinesBySendModeAndCode) {
    struct Case {
        vp::transfer_mode mode;
        std::int32_t code;
        const char* text;
        const char* line;
        bool sound;
    };
    const Case cases[] = {
        {vp::transfer_mode::inter_b, 12003, "530 Login incorrect.", "ERR: Verify username", true},
        {vp::transfer_mode::inter_b, 12014, "530 Login incorrect.", "ERR: Verify password", true},
        {vp::transfer_mode::inter_b, 12003, "550 No such file or directory.",
         "IERR: 12003 550 No such file or directory.", true},
        {vp::transfer_mode::inter_b, 2, "cannot read VELCAP01.GIF", "IERR: 2 cannot read VELCAP01.GIF", true},
        {vp::transfer_mode::inter_a, 12003, "550 Not enough privileges.", "IERR: 550 Not enough privileges.", false},
        {vp::transfer_mode::intranet, 12014, "530 Login incorrect.", "IERR: 530 Login incorrect.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        make();
        start_run(c.mode, QStringLiteral("/pub"));
        win->st.run.xfer_busy = true;
        win->statusbox->set_text(QString(9001, QLatin1Char('x')));  // over the limit: emptied first
        win->FTP_Error(c.code, QString::fromLatin1(c.text));
        EXPECT_TRUE(activity().startsWith(QStringLiteral("\r\n") + QString::fromLatin1(c.line)))
            << activity().left(200).toStdString();
        EXPECT_EQ(played().contains(QStringLiteral("error.wav")), c.sound);
        EXPECT_FALSE(win->st.run.running);
        EXPECT_FALSE(win->st.run.xfer_busy);
        EXPECT_TRUE(win->st.run.cancel_publish) << "the run ends through end_run";
        EXPECT_EQ(win->st.app.err_count, 0);
        win.reset();
        sound.played.clear();
    }
}

// Socket errors: the message table into both logs; codes 0 and 1004 are no failure at all.
TEST_F(PublishFixture, SocketErrorEventsByCode) {
    struct Case {
        int code;
        const char* message;  // nullptr: the event is ignored
    };
    const Case cases[] = {{61, "Connection refused."}, {1001, "Host not found!"}, {45, ""},
                          {1004, nullptr}, {-10000, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        make();
        start_run(vp::transfer_mode::inter_a, QStringLiteral("/pub"));
        win->st.run.xfer_busy = true;
        const QString before = activity();
        win->FTP_SocketError(c.code);
        if (!c.message) {
            EXPECT_TRUE(win->st.run.running);
            EXPECT_TRUE(win->st.run.xfer_busy);
            EXPECT_EQ(activity(), before);
            EXPECT_EQ(win->st.app.err_count, 0);
        } else {
            const QString message = QString::fromLatin1(c.message);
            EXPECT_FALSE(win->st.run.running);
            EXPECT_FALSE(win->st.run.xfer_busy);
            EXPECT_EQ(win->st.app.err_count, 1);
            ASSERT_EQ(error_lines().size(), 1);
            EXPECT_EQ(error_lines()[0], clock.time_text_24h() + QLatin1Char(' ') + message);
            EXPECT_TRUE(activity().endsWith(QStringLiteral("\r\nERR: Check the error log for details.\r\nERR: ") +
                                            message))
                << activity().toStdString();
            EXPECT_EQ(played(), (QStringList{"error.wav", "error.wav"}));
        }
        win.reset();
        sound.played.clear();
    }
}

}  // namespace
