// The whole program in this process as a new user runs it: start-up on the capture layer's test pattern, the
// real GIF server registered by the start-up into an empty temporary registry, the real FTP control against a
// real FTP server, the transfer settings, Run, turns of the main loop publishing by Inter-A, Inter-B and
// intranet copy, and Stop.
#include <QFileInfo>
#include <QTemporaryDir>

#include "ftp_server.h"
#include "history.h"
#include "platform/capture/gst_capture.h"
#include "publish_fixture.h"
#include "viewer/picture_viewer.h"

namespace {

using vp::transfer_mode;

struct EndToEnd : ::testing::Test {
    QTemporaryDir folder, registry_home, share;
    QByteArray saved_home;
    bool had_home = false;
    tk::FakeClock clock;
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::FakeSound sound;
    capture::Clipboard clipboard;
    std::unique_ptr<capture::CaptureSystem> device;
    std::unique_ptr<ftp::FtpClient> ftp_client;
    std::unique_ptr<testsupport::FtpServer> server;
    tk::Services services;
    std::unique_ptr<vp::velmira> win;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid() && registry_home.isValid() && share.isValid());
        had_home = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        saved_home = qgetenv("XDG_CONFIG_HOME");
        // A new user's empty registry: the program registers its server at start-up.
        qputenv("XDG_CONFIG_HOME", registry_home.path().toLocal8Bit());

        server = std::make_unique<testsupport::FtpServer>();
        QString why;
        ASSERT_TRUE(server->start(&why)) << why.toStdString();
        QDir(server->home()).mkpath(QStringLiteral("pub"));

        clock.set_auto_advance(0.05);  // countdowns end without real time passing
        capture::GstCaptureOptions options;
        options.probe_cameras = false;  // the built-in test pattern only
        device = capture::make_gstreamer_capture(clipboard, options);
        ftp::FtpOptions ftp_options;
        ftp_options.port_override = server->port();
        ftp_options.connect_timeout_ms = ftp_options.reply_timeout_ms = ftp_options.data_timeout_ms = 8000;
        ftp_client = std::make_unique<ftp::FtpClient>(ftp_options);

        services.clock = &clock;
        services.dialogs = &dialogs;
        services.program_end = &program_end;
        services.sound = &sound;
        services.capture = device.get();
        services.clipboard = &clipboard;
        services.ftp = ftp_client.get();
        win = std::make_unique<vp::velmira>(services);
        win->program_folder = QFileInfo(QString::fromLocal8Bit(TESSORA_PATH)).absolutePath();
        win->register_gif_server();
        win->program_folder = folder.path();
        win->driver_list->on_shown = [this] { win->driver_list->Command1->click(); };
        win->load_step();
        ASSERT_TRUE(win->st.capture.connected);
    }
    void TearDown() override {
        win.reset();
        device.reset();
        ftp_client.reset();
        server.reset();
        if (had_home)
            qputenv("XDG_CONFIG_HOME", saved_home);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    void set_transfer(transfer_mode mode, const QString& dest) {
        vp::transfer_settings t;
        t.mode = mode;
        t.hostaddr = QStringLiteral("127.0.0.1");
        t.username = QStringLiteral("cam");
        t.password = QStringLiteral("secret");
        t.destpath = dest;
        win->set_transfer_settings(t);
    }
    // Run, then main-loop passes until `frames` pictures were published (or a bound passes), then Stop.
    int publish(int frames, const std::function<QByteArray()>& stored, QList<QByteArray>* seen) {
        win->menu_run_Click();
        EXPECT_TRUE(win->st.run.running) << win->statusbox->text().toStdString();
        win->st.schedule.update_interval = 1;
        int published = 0;
        QByteArray last = stored();  // what an earlier mode left there
        for (int pass = 0; pass < 40 && published < frames && win->st.run.running; ++pass) {
            win->main_loop_pass();
            const QByteArray now = stored();
            if (!now.isEmpty() && now != last) {
                seen->append(now);
                last = now;
                ++published;
            }
        }
        win->menu_stop_Click();
        return published;
    }
    QStringList error_lines() const {
        QStringList lines = win->errbox->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeFirst();
        return lines;
    }
};

TEST_F(EndToEnd, PublishesByEveryTransferModeAndShowsTheHistory) {
    const QSize frame(320, 240);  // the test pattern's default size
    struct Mode {
        transfer_mode mode;
        QString dest;
        std::function<QByteArray()> stored;
    };
    const QString share_file = share.filePath("cam.gif");
    const Mode modes[] = {
        {transfer_mode::inter_a, QStringLiteral("/pub"), [&] { return server->stored("pub/VELCAP01.GIF"); }},
        {transfer_mode::inter_b, QStringLiteral("/pub"), [&] { return server->stored("pub/VELCAP01.GIF"); }},
        {transfer_mode::intranet, share_file, [&] { return read_file(share_file); }},
    };
    int total = 0;
    for (const Mode& m : modes) {
        SCOPED_TRACE(int(m.mode));
        set_transfer(m.mode, m.dest);
        QList<QByteArray> seen;
        EXPECT_EQ(publish(2, m.stored, &seen), 2) << win->statusbox->text().toStdString();
        for (const QByteArray& gif : seen)
            EXPECT_EQ(decode_gif(gif), (GifSize{frame.width(), frame.height()}));
        total += int(seen.size());
        EXPECT_FALSE(win->st.run.running);
    }
    EXPECT_TRUE(error_lines().isEmpty()) << win->errbox->text().toStdString();

    // The strip holds the published pictures, each with its time; the newest slot comes next.
    int filled = 0;
    for (int i = 0; i < vp::kHistorySlots; ++i) {
        if (win->pic[std::size_t(i)]->ImageFile().isEmpty())
            continue;
        ++filled;
        EXPECT_EQ(win->pic[std::size_t(i)]->viewer()->picture().size(), frame);
        EXPECT_FALSE(win->tim[std::size_t(i)]->caption().isEmpty());
    }
    EXPECT_EQ(filled, std::min(total, vp::kHistorySlots));
    EXPECT_EQ(win->st.run.next_slot, total % vp::kHistorySlots + 1);

    // The FTP log holds the last run's trace (Run replaces it); the server saw a kept session and sends.
    const QStringList transcript = server->transcript();
    EXPECT_GE(transcript.count(QStringLiteral("STOR VELCAP01.GIF")), 4);
    EXPECT_EQ(transcript.count(QStringLiteral("QUIT")), 3) << "Inter-A closed at Stop, Inter-B after each send";
    EXPECT_TRUE(win->statusbox->text().contains(QStringLiteral("SYS:Connecting at ")));
    EXPECT_FALSE(win->traceftp->text().contains(QStringLiteral("secret")));
}

}  // namespace
