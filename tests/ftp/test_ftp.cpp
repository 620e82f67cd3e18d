// The FTP control against a real FTP server on 127.0.0.1: per scenario, the commands the server saw,
// the bytes it stored, and the events and trace the program would get.
#include "ftp_client.h"
#include "ftp_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::FtpServer;
using testsupport::FtpServerOptions;
using testsupport::pump_for;
using testsupport::pump_until;

constexpr int kBoundMs = 8000;   // far above what any step takes; only a fault reaches it
constexpr int kQuietMs = 300;    // how long to listen for stray events after a scenario
const QString kFile = QStringLiteral("VELCAP01.GIF");

// Everything the control told the program, in order.
struct Recorder {
    QStringList events;  // "Connected", "TransferDone", "SendDone", "Error <code> <text>", "SocketError <n>"
    QString trace;

    explicit Recorder(ftp::FtpControl& control)
    {
        QObject::connect(&control, &ftp::FtpControl::Connected, [this] { events << "Connected"; });
        QObject::connect(&control, &ftp::FtpControl::TransferDone, [this] { events << "TransferDone"; });
        QObject::connect(&control, &ftp::FtpControl::SendDone, [this] { events << "SendDone"; });
        QObject::connect(&control, &ftp::FtpControl::Query, [this] { events << "Query"; });
        QObject::connect(&control, &ftp::FtpControl::Prompt, [this] { events << "Prompt"; });
        QObject::connect(&control, &ftp::FtpControl::Error, [this](std::int32_t code, const QString& text) {
            events << QStringLiteral("Error %1 %2").arg(code).arg(text);
        });
        QObject::connect(&control, &ftp::FtpControl::SocketError,
                         [this](int code) { events << QStringLiteral("SocketError %1").arg(code); });
        QObject::connect(&control, &ftp::FtpControl::Trace, [this](const QString& text) { trace += text; });
    }
    bool has(const QString& prefix) const
    {
        return std::any_of(events.begin(), events.end(), [&](const QString& e) { return e.startsWith(prefix); });
    }
};

// Delivers the events already queued: a state change is visible at once, its events a pump later.
void settle()
{
    QCoreApplication::sendPostedEvents();
}

// Pumps until the control reaches the state, then delivers what came with it.
bool wait_state(const ftp::FtpClient& client, int state)
{
    const bool reached = pump_until([&] { return client.ConnectionState() == state; }, kBoundMs);
    settle();
    return reached;
}

// Binary content that an ASCII-mode transfer or a lost byte would change.
QByteArray picture_bytes(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

class FtpTest : public ::testing::Test {
protected:
    void start_server(FtpServerOptions options = {})
    {
        server_ = std::make_unique<FtpServer>(std::move(options));
        QString why;
        ASSERT_TRUE(server_->start(&why)) << why.toStdString();
        QDir(server_->home()).mkpath(QStringLiteral("pub"));
    }

    // The control as the program sets it up for a cycle, with short bounds and the test server's port.
    std::unique_ptr<ftp::FtpClient> make_client(quint16 port, int timeout_ms = 2000)
    {
        ftp::FtpOptions options;
        options.port_override = port;
        options.connect_timeout_ms = timeout_ms;
        options.reply_timeout_ms = timeout_ms;
        options.data_timeout_ms = timeout_ms;
        auto client = std::make_unique<ftp::FtpClient>(options);
        client->setRemoteHost(QStringLiteral("127.0.0.1"));
        client->setRemotePort(21);
        client->setLoginUser(QStringLiteral("cam"));
        client->setLoginPassword(QStringLiteral("secret"));
        client->setTransferMode(0);
        client->setTransferType(0);
        client->setRemoteFile(kFile);
        client->setLocalFile(local_path());
        return client;
    }

    // The program's login on Connected: TYPE asked for before USER, one pump, then the folder.
    static void login_on_connect(ftp::FtpClient& client, const QString& folder)
    {
        QObject::connect(&client, &ftp::FtpControl::Connected, &client, [&client, folder] {
            client.setTransferType("I");
            client.SendType();
            client.SendUser();
            client.SendPassword();
            client.CompleteLogin();
            QCoreApplication::processEvents();
            client.setRemoteDir(folder);
            client.ChangeDir();
            client.setRemoteDir(QString());
            client.PrintDir();
            // The program's folder wait ends at state 104, so the control must not look idle while
            // the folder commands are still to be answered.
            EXPECT_NE(client.ConnectionState(), ftp::state::kIdle);
        });
    }

    // Connect and log in; returns once the control is idle (104) or has given up.
    static void connect_and_login(ftp::FtpClient& client, const QString& folder)
    {
        login_on_connect(client, folder);
        client.Connect();
        pump_until([&] { return client.ConnectionState() == ftp::state::kIdle ||
                                client.ConnectionState() == ftp::state::kDropped; },
                   kBoundMs);
        settle();
    }

    void write_local(const QByteArray& bytes)
    {
        QFile file(local_path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QString local_path() const { return local_.path() + QLatin1Char('/') + kFile; }

    // No event may still be on its way once a scenario has ended.
    static void expect_quiet(const Recorder& recorder)
    {
        const QStringList before = recorder.events;
        pump_for(kQuietMs);
        EXPECT_EQ(recorder.events, before);
    }

    QTemporaryDir local_;
    std::unique_ptr<FtpServer> server_;
};

// A kept session: login with TYPE deferred until after it, CWD and PWD, then two uploads.
TEST_F(FtpTest, SessionLogsInAndPutsTwice)
{
    start_server();
    auto client = make_client(server_->port());
    Recorder rec(*client);

    connect_and_login(*client, QStringLiteral("/pub"));
    ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle) << rec.trace.toStdString();
    EXPECT_EQ(client->RemoteDir(), QStringLiteral("/pub"));
    EXPECT_EQ(client->IPAddress(), QStringLiteral("127.0.0.1"));

    // PutFile takes the file as it is at the call: a later rewrite does not reach the server.
    const QByteArray first = picture_bytes(70000, 1);
    const QByteArray second = picture_bytes(3000, 2);
    write_local(first);
    client->PutFile();
    write_local(second);
    ASSERT_TRUE(pump_until([&] { return rec.events.size() == 2; }, kBoundMs)) << rec.trace.toStdString();
    EXPECT_EQ(server_->stored("pub/" + kFile), first);
    EXPECT_EQ(client->ConnectionState(), ftp::state::kIdle);

    client->PutFile();
    ASSERT_TRUE(pump_until([&] { return rec.events.size() == 3; }, kBoundMs));
    EXPECT_EQ(server_->stored("pub/" + kFile), second);

    client->Quit();
    ASSERT_TRUE(wait_state(*client, ftp::state::kClosed));
    EXPECT_EQ(server_->transcript(),
              (QStringList{"USER cam", "PASS ****", "TYPE I", "CWD /pub", "PWD", "PASV", "STOR VELCAP01.GIF",
                           "PASV", "STOR VELCAP01.GIF", "QUIT"}));
    EXPECT_EQ(rec.events, (QStringList{"Connected", "TransferDone", "TransferDone"}));
    EXPECT_TRUE(rec.trace.contains("PASS ****\r\n"));
    EXPECT_TRUE(rec.trace.contains("\r\n226 "));
    EXPECT_TRUE(rec.trace.contains("221 "));
    EXPECT_FALSE(rec.trace.contains("secret"));
    expect_quiet(rec);
}

TEST_F(FtpTest, SendFileOnceStoresAndCloses)
{
    start_server();
    auto client = make_client(server_->port());
    Recorder rec(*client);
    const QByteArray bytes = picture_bytes(50000, 3);
    write_local(bytes);

    client->setRemoteDir(QStringLiteral("/pub"));
    client->SendFileOnce();
    ASSERT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs)) << rec.trace.toStdString();

    EXPECT_EQ(rec.events, QStringList{"SendDone"});
    EXPECT_EQ(client->ConnectionState(), ftp::state::kClosed);
    EXPECT_EQ(server_->stored("pub/" + kFile), bytes);
    EXPECT_EQ(server_->transcript(), (QStringList{"USER cam", "PASS ****", "CWD /pub", "TYPE I", "PASV",
                                                  "STOR VELCAP01.GIF", "QUIT"}));
    EXPECT_FALSE(rec.trace.contains("secret"));
    expect_quiet(rec);
}

// A long greeting arrives as a multi-line reply, and a folder name with a quote comes back from PWD
// with the quote doubled.
TEST_F(FtpTest, MultiLineGreetingAndQuotedFolder)
{
    FtpServerOptions options;
    options.banner = QString(100, QLatin1Char('w'));
    start_server(options);
    QDir(server_->home()).mkpath(QStringLiteral("we\"ird"));
    auto client = make_client(server_->port());
    Recorder rec(*client);

    connect_and_login(*client, QStringLiteral("/we\"ird"));
    ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle) << rec.trace.toStdString();
    EXPECT_TRUE(rec.trace.startsWith("220-"));
    EXPECT_TRUE(rec.trace.contains("\"/we\"\"ird\""));
    EXPECT_EQ(client->RemoteDir(), QStringLiteral("/we\"ird"));
    EXPECT_EQ(rec.events, QStringList{"Connected"});
}

// A local file that cannot be read is reported by an event after the call, and nothing goes out.
TEST_F(FtpTest, UnreadableLocalFileIsReportedAfterTheCall)
{
    start_server();
    auto client = make_client(server_->port());
    client->setLocalFile(local_.path() + QStringLiteral("/missing.gif"));
    Recorder rec(*client);
    connect_and_login(*client, QStringLiteral("/pub"));
    ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle);

    client->PutFile();
    client->SendFileOnce();
    EXPECT_EQ(rec.events, QStringList{"Connected"}) << "no event from inside the calls";
    ASSERT_TRUE(pump_until([&] { return rec.events.size() == 3; }, kBoundMs));
    EXPECT_TRUE(rec.events[1].startsWith("Error 2 ") && rec.events[1].contains("missing.gif"));
    EXPECT_TRUE(rec.events[2].startsWith("Error 2 "));
    EXPECT_EQ(client->ConnectionState(), ftp::state::kIdle) << "the open session is left as it was";
    expect_quiet(rec);
    EXPECT_EQ(server_->transcript().size(), 5) << "USER, PASS, TYPE, CWD, PWD and nothing more";
}

// A refused login ends a kept session quietly (the program finds the 530 in the trace); SendFileOnce
// reports it as an incorrect password, since nothing else would end its wait.
struct LoginCase {
    const char* name;
    const char* user;
    const char* password;
};
void PrintTo(const LoginCase& c, std::ostream* os)
{
    *os << c.name;
}
class FtpLoginRefused : public FtpTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(FtpLoginRefused, EndsSessionWithoutErrorAndOnceWithError)
{
    start_server();
    write_local(picture_bytes(1000, 4));
    const QString user = GetParam().user;
    const QString password = GetParam().password;
    {
        auto client = make_client(server_->port());
        client->setLoginUser(user);
        client->setLoginPassword(password);
        Recorder rec(*client);
        connect_and_login(*client, QStringLiteral("/pub"));
        EXPECT_EQ(client->ConnectionState(), ftp::state::kDropped);
        EXPECT_EQ(rec.events, QStringList{"Connected"});
        EXPECT_TRUE(rec.trace.contains("\r\n530 "));
        EXPECT_FALSE(rec.trace.contains(password));
        // The login's TYPE, CWD and PWD are never sent; a PutFile now is refused as sessionless.
        pump_until([&] { return server_->transcript().size() == 3; }, kBoundMs);
        EXPECT_EQ(server_->transcript(), (QStringList{"USER " + user, "PASS ****", "QUIT"}));
        client->PutFile();
        EXPECT_EQ(rec.events, QStringList{"Connected"}) << "no event from inside the call";
        ASSERT_TRUE(pump_until([&] { return rec.events.size() == 2; }, kBoundMs));
        EXPECT_TRUE(rec.events[1].startsWith("Error 12111 "));
        expect_quiet(rec);
    }
    {
        auto client = make_client(server_->port());
        client->setLoginUser(user);
        client->setLoginPassword(password);
        client->setRemoteDir(QStringLiteral("/pub"));
        Recorder rec(*client);
        client->SendFileOnce();
        ASSERT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs));
        ASSERT_EQ(rec.events.size(), 1);
        EXPECT_TRUE(rec.events[0].startsWith("Error 12014 530 ")) << rec.events[0].toStdString();
        EXPECT_TRUE(pump_until([&] { return client->ConnectionState() == ftp::state::kClosed; }, kBoundMs));
        EXPECT_FALSE(server_->exists("pub/" + kFile));
        EXPECT_EQ(server_->transcript().mid(3), (QStringList{"USER " + user, "PASS ****", "QUIT"}));
        expect_quiet(rec);
    }
}

INSTANTIATE_TEST_SUITE_P(Credentials, FtpLoginRefused,
                         ::testing::Values(LoginCase{"WrongUser", "nobody", "secret"},
                                           LoginCase{"WrongPassword", "cam", "guess"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The server refuses CWD or STOR: an Error event with code 12003 and the server's reply. A kept session
// stays usable; SendFileOnce stops and closes.
TEST_F(FtpTest, MissingFolderIsReportedWithServerText)
{
    start_server();
    write_local(picture_bytes(1000, 5));
    {
        auto client = make_client(server_->port());
        Recorder rec(*client);
        connect_and_login(*client, QStringLiteral("/nope"));
        ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle);
        ASSERT_EQ(rec.events.size(), 2) << rec.events.join(" | ").toStdString();
        EXPECT_TRUE(rec.events[1].startsWith("Error 12003 550 ")) << rec.events[1].toStdString();
        EXPECT_EQ(client->RemoteDir(), QStringLiteral("/")) << "PWD still answered after the failed CWD";
        client->Quit();
        pump_until([&] { return client->ConnectionState() == ftp::state::kClosed; }, kBoundMs);
    }
    {
        auto client = make_client(server_->port());
        client->setRemoteDir(QStringLiteral("/nope"));
        Recorder rec(*client);
        client->SendFileOnce();
        ASSERT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs));
        EXPECT_TRUE(rec.events[0].startsWith("Error 12003 550 ")) << rec.events[0].toStdString();
        EXPECT_TRUE(pump_until([&] { return client->ConnectionState() == ftp::state::kClosed; }, kBoundMs));
        EXPECT_EQ(server_->transcript().mid(6), (QStringList{"USER cam", "PASS ****", "CWD /nope", "QUIT"}));
        expect_quiet(rec);
        EXPECT_EQ(rec.events.size(), 1);
    }
}

// A line end typed into a value must not reach the server as a command of its own.
TEST_F(FtpTest, LineEndsInValuesCannotAddCommands)
{
    start_server();
    QFile keep(server_->home() + QStringLiteral("/keep.gif"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    write_local(picture_bytes(100, 12));
    auto client = make_client(server_->port());
    client->setRemoteDir(QStringLiteral("/pub\r\nDELE keep.gif"));
    Recorder rec(*client);
    client->SendFileOnce();
    ASSERT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs));
    EXPECT_TRUE(rec.events[0].startsWith("Error 12003 550 ")) << rec.events[0].toStdString();
    wait_state(*client, ftp::state::kClosed);
    EXPECT_EQ(server_->transcript(), (QStringList{"USER cam", "PASS ****", "CWD /pubDELE keep.gif", "QUIT"}));
    EXPECT_TRUE(server_->exists("keep.gif"));
}

TEST_F(FtpTest, NoWritePermissionIsReportedWithServerText)
{
    FtpServerOptions options;
    options.perm = QStringLiteral("elr");
    start_server(options);
    write_local(picture_bytes(1000, 6));
    {
        auto client = make_client(server_->port());
        Recorder rec(*client);
        connect_and_login(*client, QStringLiteral("/pub"));
        ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle);
        client->PutFile();
        ASSERT_TRUE(pump_until([&] { return rec.events.size() == 2; }, kBoundMs));
        EXPECT_TRUE(rec.events[1].startsWith("Error 12003 550 ")) << rec.events[1].toStdString();
        EXPECT_TRUE(pump_until([&] { return client->ConnectionState() == ftp::state::kIdle; }, kBoundMs));
        client->Quit();
        pump_until([&] { return client->ConnectionState() == ftp::state::kClosed; }, kBoundMs);
        expect_quiet(rec);
        EXPECT_EQ(rec.events.size(), 2);
    }
    {
        auto client = make_client(server_->port());
        client->setRemoteDir(QStringLiteral("/pub"));
        Recorder rec(*client);
        client->SendFileOnce();
        ASSERT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs));
        EXPECT_TRUE(rec.events[0].startsWith("Error 12003 550 ")) << rec.events[0].toStdString();
        EXPECT_TRUE(pump_until([&] { return client->ConnectionState() == ftp::state::kClosed; }, kBoundMs));
        expect_quiet(rec);
        EXPECT_EQ(rec.events.size(), 1) << "no SendDone after a refused STOR";
    }
    EXPECT_FALSE(server_->exists("pub/" + kFile));
}

// Events match when each starts with the expected text, in order and with none extra.
bool events_match(const QStringList& events, const QStringList& expected)
{
    if (events.size() != expected.size()) return false;
    for (qsizetype i = 0; i < events.size(); ++i)
        if (!events[i].startsWith(expected[i])) return false;
    return true;
}

// Servers that break the rules in one scripted way: the events and the state each leaves behind, for a
// kept session (Connect, login, PutFile) and for SendFileOnce.
TEST_F(FtpTest, MisbehavingServersEndWithTheEventsOfTheContract)
{
    const QString line_too_long = QStringLiteral("Error 12152 Reply from the server longer than");
    const struct Case {
        const char* misbehave;
        QStringList session;  // after Connect and PutFile
        int session_state;
        QStringList once;  // after SendFileOnce; empty: not run
        int once_state;
        bool stored;  // the file lies on the server afterwards
    } cases[] = {
        // "120 ready in nnn minutes" is not the greeting: the login waits for the 220 that follows.
        {"greet-120", {"Connected", "TransferDone"}, ftp::state::kIdle, {"SendDone"}, ftp::state::kClosed, true},
        // STOR accepted with 150, refused after the data: an error, and the kept session goes on.
        {"stor-150-451", {"Connected", "Error 12003 451 Requested action aborted"}, ftp::state::kIdle,
         {"Error 12003 451 "}, ftp::state::kClosed, true},
        {"stor-150-552", {"Connected", "Error 12003 552 Exceeded storage allocation."}, ftp::state::kIdle,
         {"Error 12003 552 "}, ftp::state::kClosed, true},
        // 421 while busy is that command's failure, and the server has gone.
        {"stor-421", {"Connected", "Error 12003 421 Service not available"}, ftp::state::kDropped,
         {"Error 12003 421 "}, ftp::state::kDropped, false},
        {"transfer-421", {"Connected", "Error 12003 421 Service not available"}, ftp::state::kDropped,
         {"Error 12003 421 "}, ftp::state::kDropped, true},
        // A line that never ends is cut off at the bound instead of filling the memory.
        {"endless-greeting", {line_too_long}, ftp::state::kDropped, {line_too_long}, ftp::state::kDropped, false},
        {"endless-pwd", {"Connected", line_too_long}, ftp::state::kDropped, {}, 0, false},
        {"endless-multiline", {"Connected", line_too_long}, ftp::state::kDropped, {}, 0, false},
    };
    const QByteArray bytes = picture_bytes(20000, 21);
    write_local(bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.misbehave);
        FtpServerOptions options;
        options.misbehave = QString::fromLatin1(c.misbehave);
        start_server(options);
        {
            auto client = make_client(server_->port());
            Recorder rec(*client);
            connect_and_login(*client, QStringLiteral("/pub"));
            if (client->ConnectionState() == ftp::state::kIdle) client->PutFile();
            EXPECT_TRUE(pump_until(
                [&] { return rec.events.size() >= c.session.size() && client->ConnectionState() == c.session_state; },
                kBoundMs))
                << rec.events.join(" | ").toStdString() << " state " << client->ConnectionState();
            expect_quiet(rec);
            EXPECT_TRUE(events_match(rec.events, c.session)) << rec.events.join(" | ").toStdString();
            EXPECT_EQ(server_->stored("pub/" + kFile) == bytes, c.stored);
            client->Quit();
        }
        if (!c.once.isEmpty()) {
            QFile::remove(server_->home() + "/pub/" + kFile);
            auto client = make_client(server_->port());
            client->setRemoteDir(QStringLiteral("/pub"));
            Recorder rec(*client);
            client->SendFileOnce();
            EXPECT_TRUE(pump_until(
                [&] { return rec.events.size() >= c.once.size() && client->ConnectionState() == c.once_state; },
                kBoundMs))
                << rec.events.join(" | ").toStdString() << " state " << client->ConnectionState();
            expect_quiet(rec);
            EXPECT_TRUE(events_match(rec.events, c.once)) << rec.events.join(" | ").toStdString();
            EXPECT_EQ(server_->stored("pub/" + kFile) == bytes, c.stored);
        }
        server_->stop();
    }
}

// An IPv6 server: a 227 reply cannot carry its address, so the client asks with EPSV, and falls back
// to PASV for the rest of the session when the server refuses EPSV.
TEST_F(FtpTest, IPv6ServerTakesEpsvOrFallsBackToPasv)
{
    if (!testsupport::has_ipv6_loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
    const struct {
        const char* misbehave;
        QStringList transfer;  // the commands of two uploads
    } cases[] = {
        {"", {"EPSV", "STOR VELCAP01.GIF", "EPSV", "STOR VELCAP01.GIF"}},
        {"no-epsv", {"EPSV", "PASV", "STOR VELCAP01.GIF", "PASV", "STOR VELCAP01.GIF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.misbehave);
        FtpServerOptions options;
        options.host = QStringLiteral("::1");
        options.misbehave = QString::fromLatin1(c.misbehave);
        start_server(options);
        auto client = make_client(server_->port());
        client->setRemoteHost(QStringLiteral("::1"));
        Recorder rec(*client);
        connect_and_login(*client, QStringLiteral("/pub"));
        ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle) << rec.trace.toStdString();
        EXPECT_EQ(client->IPAddress(), QStringLiteral("::1"));
        for (int seed : {31, 32}) {
            const QByteArray bytes = picture_bytes(40000, seed);
            write_local(bytes);
            const qsizetype before = rec.events.size();
            client->PutFile();
            ASSERT_TRUE(pump_until([&] { return rec.events.size() > before; }, kBoundMs));
            EXPECT_EQ(rec.events.last(), "TransferDone") << rec.trace.toStdString();
            EXPECT_EQ(server_->stored("pub/" + kFile), bytes);
        }
        client->Quit();
        ASSERT_TRUE(wait_state(*client, ftp::state::kClosed));
        EXPECT_EQ(server_->transcript().mid(5), c.transfer + QStringList{"QUIT"});

        // SendFileOnce on its own session finds its passive mode the same way.
        const QByteArray once = picture_bytes(5000, 33);
        write_local(once);
        auto sender = make_client(server_->port());
        sender->setRemoteHost(QStringLiteral("::1"));
        sender->setRemoteDir(QStringLiteral("/pub"));
        Recorder sent(*sender);
        sender->SendFileOnce();
        ASSERT_TRUE(pump_until([&] { return !sent.events.isEmpty(); }, kBoundMs));
        EXPECT_EQ(sent.events, QStringList{"SendDone"}) << sent.trace.toStdString();
        EXPECT_EQ(server_->stored("pub/" + kFile), once);
        server_->stop();
    }
}

// Nothing to talk to: a refused port reports 61 at once, a listener that never greets 60 after the
// reply timeout. Both for a kept session and for SendFileOnce.
TEST_F(FtpTest, RefusedPortAndSilentListenerEndWithSocketErrors)
{
    write_local(picture_bytes(100, 7));
    testsupport::SilentListener silent;
    const struct {
        const char* name;
        quint16 port;
        int code;
    } cases[] = {{"refused", testsupport::refused_port(), ftp::socket_code::kRefused},
                 {"silent", silent.port(), ftp::socket_code::kTimedOut}};
    for (const auto& c : cases) {
        for (const bool once : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (once ? " once" : " session"));
            auto client = make_client(c.port, 500);
            Recorder rec(*client);
            once ? client->SendFileOnce() : client->Connect();
            EXPECT_TRUE(rec.events.isEmpty());
            ASSERT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs));
            EXPECT_EQ(rec.events, QStringList{QStringLiteral("SocketError %1").arg(c.code)});
            EXPECT_EQ(client->ConnectionState(), ftp::state::kDropped);
            expect_quiet(rec);
        }
    }
    EXPECT_EQ(silent.accepted(), 2);
}

// A connection that never opens, and a data connection the server stops reading, both end in a
// timeout (60) within their bounds.
TEST_F(FtpTest, StalledConnectionsTimeOut)
{
    write_local(picture_bytes(8 * 1024 * 1024, 11));
    {
        testsupport::UnansweredPort unanswered;
        ASSERT_NE(unanswered.port(), 0);
        auto client = make_client(unanswered.port(), 500);
        Recorder rec(*client);
        client->Connect();
        EXPECT_EQ(client->ConnectionState(), ftp::state::kResolving);
        ASSERT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs));
        EXPECT_EQ(rec.events, QStringList{"SocketError 60"});
        EXPECT_EQ(client->ConnectionState(), ftp::state::kDropped);
    }
    {
        FtpServerOptions options;
        options.read_limit = 1000;  // takes one chunk, then sleeps for a minute
        start_server(options);
        auto client = make_client(server_->port(), 1000);  // every reply must still come in time
        client->setRemoteDir(QStringLiteral("/pub"));
        Recorder rec(*client);
        client->SendFileOnce();
        ASSERT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs));
        EXPECT_EQ(rec.events, QStringList{"SocketError 60"});
        EXPECT_EQ(client->ConnectionState(), ftp::state::kDropped);
        EXPECT_EQ(server_->transcript().last(), QStringLiteral("STOR VELCAP01.GIF"));
        expect_quiet(rec);
    }
}

// The server drops a session left idle: the state shows it, no event ends the run, and the next cycle
// connects again.
TEST_F(FtpTest, IdleDropIsNoticedAndNextCycleReconnects)
{
    FtpServerOptions options;
    options.idle_timeout_s = 1;
    start_server(options);
    auto client = make_client(server_->port());
    Recorder rec(*client);
    connect_and_login(*client, QStringLiteral("/pub"));
    ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle);

    ASSERT_TRUE(wait_state(*client, ftp::state::kDropped));
    EXPECT_TRUE(rec.trace.contains("\r\n421 "));
    EXPECT_EQ(rec.events, QStringList{"Connected"});

    const QByteArray bytes = picture_bytes(2000, 8);
    write_local(bytes);
    client->Connect();
    ASSERT_TRUE(pump_until([&] { return client->ConnectionState() == ftp::state::kIdle; }, kBoundMs));
    client->PutFile();
    ASSERT_TRUE(pump_until([&] { return rec.events.size() == 3; }, kBoundMs));
    EXPECT_EQ(rec.events, (QStringList{"Connected", "Connected", "TransferDone"}));
    EXPECT_EQ(server_->stored("pub/" + kFile), bytes);
}

// The server's idle timeout crosses the next upload: the upload's first command meets "421 Timeout." or
// a closed connection. On a session that has stored a file already (kept across cycles) that is the drop
// of an idle session, reported as 12111 so the program can connect again; on a session that has not, the
// failure is reported as any failed command or broken connection is.
TEST_F(FtpTest, SessionGoneAtTheUploadsFirstCommand)
{
    const struct Case {
        const char* misbehave;
        QList<int> fault_at;  // which PASV fails
        QString event;        // the event of the failed upload
    } cases[] = {
        {"passive-421", {2}, "Error 12111 421 Timeout."},
        {"passive-close", {2}, "Error 12111 Connection closed by the server."},
        {"passive-421", {1}, "Error 12003 421 Timeout."},
        {"passive-close", {1}, "SocketError 101"},
    };
    write_local(picture_bytes(3000, 41));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.misbehave) + " at PASV " + std::to_string(c.fault_at.first()));
        FtpServerOptions options;
        options.misbehave = QString::fromLatin1(c.misbehave);
        options.fault_at = c.fault_at;
        start_server(options);
        auto client = make_client(server_->port());
        Recorder rec(*client);
        connect_and_login(*client, QStringLiteral("/pub"));
        ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle);
        QStringList expected{"Connected"};
        if (c.fault_at.first() == 2) {
            client->PutFile();
            ASSERT_TRUE(pump_until([&] { return rec.events.size() == 2; }, kBoundMs));
            expected << "TransferDone";
        }
        client->PutFile();
        ASSERT_TRUE(pump_until([&] { return rec.events.size() == expected.size() + 1; }, kBoundMs))
            << rec.trace.toStdString();
        EXPECT_EQ(rec.events, expected + QStringList{c.event});
        EXPECT_EQ(client->ConnectionState(), ftp::state::kDropped);
        expect_quiet(rec);
        server_->stop();
    }
}

// A server that floods an idle session with replies nobody asked for: the session is dropped after a
// bounded number of them, quietly, as any idle drop; the next cycle connects again.
TEST_F(FtpTest, UnsolicitedFloodDropsTheIdleSession)
{
    FtpServerOptions options;
    options.misbehave = QStringLiteral("idle-flood");
    start_server(options);
    write_local(picture_bytes(2000, 42));
    auto client = make_client(server_->port());
    Recorder rec(*client);
    connect_and_login(*client, QStringLiteral("/pub"));
    ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle);
    client->PutFile();
    ASSERT_TRUE(pump_until([&] { return rec.events.size() == 2; }, kBoundMs));

    ASSERT_TRUE(wait_state(*client, ftp::state::kDropped)) << rec.trace.right(500).toStdString();
    pump_for(kQuietMs);  // the trace lines still queued
    EXPECT_EQ(rec.events, (QStringList{"Connected", "TransferDone"}));
    EXPECT_EQ(rec.trace.count(QStringLiteral("200 Idle ")), 100);
    EXPECT_TRUE(rec.trace.endsWith(
        QStringLiteral("200 Idle 99\r\nToo many replies from the server while idle; connection closed.\r\n")))
        << rec.trace.right(300).toStdString();
}

// A server that never answers QUIT, or floods replies instead of its goodbye: the control closes the
// connection after a short wait or a bounded number of lines, far inside the reply timeout, and says why in
// the trace. SendFileOnce's file is stored and its SendDone follows; a kept session's Quit raises nothing.
TEST_F(FtpTest, GoodbyeThatNeverComesIsNotAwaited)
{
    const struct {
        const char* misbehave;
        QString trace_end;
        int flood_lines;  // of "200 Still here <n>" in the trace
    } cases[] = {
        {"quit-silent", "QUIT\r\nNo reply to QUIT; connection closed.\r\n", 0},
        {"quit-flood", "200 Still here 99\r\nToo many replies from the server after QUIT; connection closed.\r\n",
         100},
    };
    // The real reply bound: only the control's own bound on the goodbye can end the waits within kBoundMs.
    constexpr int reply_ms = ftp::FtpOptions{}.reply_timeout_ms;
    static_assert(reply_ms > kBoundMs);
    const QByteArray bytes = picture_bytes(4000, 51);
    write_local(bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.misbehave);
        FtpServerOptions options;
        options.misbehave = QString::fromLatin1(c.misbehave);
        start_server(options);
        {
            auto client = make_client(server_->port(), reply_ms);
            client->setRemoteDir(QStringLiteral("/pub"));
            Recorder rec(*client);
            client->SendFileOnce();
            EXPECT_TRUE(pump_until([&] { return !rec.events.isEmpty(); }, kBoundMs))
                << rec.trace.right(300).toStdString();
            EXPECT_EQ(rec.events, QStringList{"SendDone"});
            EXPECT_EQ(client->ConnectionState(), ftp::state::kClosed);
            EXPECT_EQ(server_->stored("pub/" + kFile), bytes);
            EXPECT_EQ(server_->transcript().last(), QStringLiteral("QUIT"));
            EXPECT_TRUE(rec.trace.endsWith(c.trace_end)) << rec.trace.right(300).toStdString();
            EXPECT_EQ(rec.trace.count(QStringLiteral("200 Still here ")), c.flood_lines);
            expect_quiet(rec);
        }
        {
            auto client = make_client(server_->port(), reply_ms);
            Recorder rec(*client);
            connect_and_login(*client, QStringLiteral("/pub"));
            ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle) << rec.trace.toStdString();
            client->Quit();
            EXPECT_EQ(client->ConnectionState(), ftp::state::kClosing);
            EXPECT_TRUE(wait_state(*client, ftp::state::kClosed)) << rec.trace.right(300).toStdString();
            pump_for(kQuietMs);  // the trace lines still queued
            EXPECT_TRUE(rec.trace.endsWith(c.trace_end)) << rec.trace.right(300).toStdString();
            EXPECT_EQ(rec.events, QStringList{"Connected"});
        }
        server_->stop();
    }
}

// Transfers slow enough to be interrupted: big enough to outlast the socket buffers, throttled by the
// server.
class FtpSlowTransfer : public FtpTest {
protected:
    static constexpr int kBigFile = 8 * 1024 * 1024;

    void start_slow_session(std::unique_ptr<ftp::FtpClient>& client, std::unique_ptr<Recorder>& rec)
    {
        FtpServerOptions options;
        options.read_limit = 256 * 1024;
        start_server(options);
        write_local(picture_bytes(kBigFile, 9));
        client = make_client(server_->port());
        rec = std::make_unique<Recorder>(*client);
        connect_and_login(*client, QStringLiteral("/pub"));
        ASSERT_EQ(client->ConnectionState(), ftp::state::kIdle);
        client->PutFile();
        ASSERT_TRUE(pump_until([&] { return client->ConnectionState() == ftp::state::kSending; }, kBoundMs));
        pump_for(200);
        ASSERT_EQ(client->ConnectionState(), ftp::state::kSending);
    }
};

TEST_F(FtpSlowTransfer, ServerStoppedMidTransferIsSocketError)
{
    std::unique_ptr<ftp::FtpClient> client;
    std::unique_ptr<Recorder> rec;
    start_slow_session(client, rec);
    server_->kill_now();

    ASSERT_TRUE(pump_until([&] { return rec->events.size() == 2; }, kBoundMs));
    // Which connection notices first is the kernel's choice: the data connection (reset) or the
    // control connection (ended).
    EXPECT_TRUE(rec->events[1] == "SocketError 54" || rec->events[1] == "SocketError 101")
        << rec->events[1].toStdString();
    EXPECT_EQ(client->ConnectionState(), ftp::state::kDropped);
    expect_quiet(*rec);
    EXPECT_FALSE(rec->has("TransferDone"));
}

TEST_F(FtpSlowTransfer, AbortCutsTransferWithoutFurtherEvents)
{
    std::unique_ptr<ftp::FtpClient> client;
    std::unique_ptr<Recorder> rec;
    start_slow_session(client, rec);
    client->Abort();
    EXPECT_EQ(client->ConnectionState(), ftp::state::kClosed);
    pump_for(500);
    EXPECT_EQ(rec->events, QStringList{"Connected"});
    EXPECT_LT(server_->stored("pub/" + kFile).size(), kBigFile) << "the server must not get the whole file";

    // The control is at once usable again, with nothing left over from the aborted session.
    const QByteArray small = picture_bytes(500, 10);
    write_local(small);
    client->setRemoteDir(QStringLiteral("/pub"));
    client->SendFileOnce();
    ASSERT_TRUE(pump_until([&] { return rec->events.size() == 2; }, kBoundMs)) << rec->trace.toStdString();
    EXPECT_EQ(rec->events[1], QStringLiteral("SendDone"));
    EXPECT_EQ(server_->stored("pub/" + kFile), small);
    EXPECT_EQ(server_->transcript().mid(5, 2), (QStringList{"PASV", "STOR VELCAP01.GIF"}));
    expect_quiet(*rec);
}

TEST_F(FtpSlowTransfer, QuitDuringTransferClosesWithoutEvents)
{
    std::unique_ptr<ftp::FtpClient> client;
    std::unique_ptr<Recorder> rec;
    start_slow_session(client, rec);
    client->Quit();
    EXPECT_EQ(client->ConnectionState(), ftp::state::kClosing);
    ASSERT_TRUE(pump_until([&] { return client->ConnectionState() == ftp::state::kClosed; }, kBoundMs));
    EXPECT_EQ(server_->transcript().last(), QStringLiteral("QUIT"));
    EXPECT_LT(server_->stored("pub/" + kFile).size(), kBigFile);
    expect_quiet(*rec);
    EXPECT_EQ(rec->events, QStringList{"Connected"});
}

// Quit and Abort may come in any state (Stop, errors, the window's unload) and never raise an event.
TEST_F(FtpTest, QuitAndAbortAreSafeInEveryState)
{
    start_server();
    testsupport::SilentListener silent;
    const quint16 refused = testsupport::refused_port();
    struct Situation {
        const char* name;
        quint16 port;
        std::function<void(ftp::FtpClient&)> reach;
        int state;
    };
    const Situation situations[] = {
        {"closed", server_->port(), [](ftp::FtpClient&) {}, ftp::state::kClosed},
        {"greeting", silent.port(),
         [](ftp::FtpClient& c) {
             c.Connect();
             pump_until([&] { return c.ConnectionState() == ftp::state::kGreeting; }, kBoundMs);
         },
         ftp::state::kGreeting},
        {"login", server_->port(),
         [](ftp::FtpClient& c) {
             c.Connect();
             pump_until([&] { return c.ConnectionState() == ftp::state::kLoggingIn; }, kBoundMs);
         },
         ftp::state::kLoggingIn},
        {"idle", server_->port(), [](ftp::FtpClient& c) { connect_and_login(c, QStringLiteral("/pub")); },
         ftp::state::kIdle},
        {"dropped", refused,
         [](ftp::FtpClient& c) {
             c.Connect();
             pump_until([&] { return c.ConnectionState() == ftp::state::kDropped; }, kBoundMs);
         },
         ftp::state::kDropped},
    };
    for (const Situation& s : situations) {
        for (const bool quit_first : {true, false}) {
            SCOPED_TRACE(std::string(s.name) + (quit_first ? " quit, abort" : " abort, quit"));
            auto client = make_client(s.port);
            s.reach(*client);
            ASSERT_EQ(client->ConnectionState(), s.state);
            Recorder rec(*client);
            if (quit_first) {
                client->Quit();
                pump_until([&] { return client->ConnectionState() != ftp::state::kClosing; }, kBoundMs);
                client->Abort();
            } else {
                client->Abort();
                client->Quit();
            }
            EXPECT_EQ(client->ConnectionState(), ftp::state::kClosed);
            pump_for(100);
            EXPECT_TRUE(rec.events.isEmpty()) << rec.events.join(" | ").toStdString();
            EXPECT_EQ(client->ConnectionState(), ftp::state::kClosed);
        }
    }
}

}  // namespace
