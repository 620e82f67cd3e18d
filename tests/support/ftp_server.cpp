/*
 * Runs the Python FTP script as a child process in a private temporary folder, and gives tests
 * handles on it. The constructor creates the home folder. start() launches the interpreter with
 * the options as flags and polls a ready file for the listening port. stop(), kill_now() and the
 * destructor all end the process through stop_with(). transcript(), stored() and exists() read
 * what the server left in that folder. Alongside are a listener that accepts and never speaks, a
 * port whose accept queue is filled by connects nobody accepts, and event pumps bounded by a
 * deadline.
 */
#include "ftp_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#ifndef VP_TEST_SUPPORT_DIR
#error "VP_TEST_SUPPORT_DIR must name the folder holding ftp_server.py"
#endif

namespace testsupport {

namespace {

// Debian's pyftpdlib belongs to the system interpreter; the first python3 on PATH may lack it.
const QString kPython = QStringLiteral("/usr/bin/python3");
// Bounds waitForStarted and, separately, the polling of the ready file, so start() can take up to
// about twice this.
constexpr int kStartTimeoutMs = 10000;
// Bounds each wait in stop_with(), so a server that ignores SIGTERM delays the stop by up to twice
// this.
constexpr int kStopTimeoutMs = 5000;

}  // namespace

FtpServer::FtpServer(FtpServerOptions options) : options_(std::move(options))
{
    // dir_ is declared after options_, so it exists by now; home() and everything read back later
    // rely on this folder.
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
}

FtpServer::~FtpServer()
{
    // Ends the child before process_ is destroyed; this does nothing when the process never
    // started or has already exited.
    stop();
}

QString FtpServer::home() const
{
    return dir_.path() + QStringLiteral("/home");
}

bool FtpServer::start(QString* why)
{
    // The script writes its port into this file, and start() takes a non-zero number read from it
    // as the sign that the server listens.
    const QString ready = dir_.path() + QStringLiteral("/ready");
    QStringList args{QStringLiteral(VP_TEST_SUPPORT_DIR "/ftp_server.py"),
                     QStringLiteral("--home"), home(),
                     QStringLiteral("--user"), options_.user,
                     QStringLiteral("--password"), options_.password,
                     QStringLiteral("--perm"), options_.perm,
                     QStringLiteral("--idle-timeout"), QString::number(options_.idle_timeout_s),
                     QStringLiteral("--read-limit"), QString::number(options_.read_limit),
                     QStringLiteral("--transcript"), dir_.path() + QStringLiteral("/transcript"),
                     QStringLiteral("--ready"), ready};
    if (!options_.banner.isEmpty()) args << QStringLiteral("--banner") << options_.banner;
    args << QStringLiteral("--host") << options_.host;
    if (!options_.misbehave.isEmpty()) args << QStringLiteral("--misbehave") << options_.misbehave;
    // --fault-at is always passed, as comma-joined numbers: the default {2} becomes "2", and an
    // empty list becomes an empty argument.
    QStringList fault_at;
    for (const int n : options_.fault_at) fault_at << QString::number(n);
    args << QStringLiteral("--fault-at") << fault_at.join(QLatin1Char(','));
    process_.setStandardOutputFile(dir_.path() + QStringLiteral("/server.log"));
    // Both streams go to one file, stderr appended, so the log read on failure holds both.
    process_.setStandardErrorFile(dir_.path() + QStringLiteral("/server.log"), QIODevice::Append);
    process_.start(kPython, args);
    if (!process_.waitForStarted(kStartTimeoutMs)) {
        *why = QStringLiteral("cannot start %1: %2").arg(kPython, process_.errorString());
        return false;
    }
    // A fresh bound starts once the process runs.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(ready);
        if (file.open(QIODevice::ReadOnly)) {
            // An empty or not-yet-complete file reads as 0 through toUInt(), and the loop tries
            // again.
            port_ = quint16(file.readAll().trimmed().toUInt());
            if (port_ != 0) return true;
        }
        // An exited process will never write the file, so polling stops early instead of waiting
        // out the deadline.
        if (process_.state() == QProcess::NotRunning) break;
        QThread::msleep(20);
    }
    QFile log(dir_.path() + QStringLiteral("/server.log"));
    log.open(QIODevice::ReadOnly);
    *why = QStringLiteral("the FTP server did not start listening: ") + QString::fromUtf8(log.readAll());
    // The server's state is unknown here, so it is killed outright rather than asked to stop.
    stop_with(SIGKILL);
    return false;
}

void FtpServer::stop()
{
    stop_with(SIGTERM);
}

void FtpServer::kill_now()
{
    stop_with(SIGKILL);
}

void FtpServer::stop_with(int signal_number)
{
    // Also covers a process that was never started.
    if (process_.state() == QProcess::NotRunning) return;
    const qint64 pid = process_.processId();
    // The given signal goes straight to the process id; a pid of 0 or less skips the signal, and
    // the wait below then only times out.
    if (pid > 0) ::kill(pid_t(pid), signal_number);
    // If the process does not end within the bound, SIGKILL follows with a second bounded wait.
    if (!process_.waitForFinished(kStopTimeoutMs) && pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
        process_.waitForFinished(kStopTimeoutMs);
    }
}

QStringList FtpServer::transcript() const
{
    QFile file(dir_.path() + QStringLiteral("/transcript"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // SkipEmptyParts drops the empty piece after the final newline; a missing transcript gives an
    // empty list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray FtpServer::stored(const QString& remote_path) const
{
    // remote_path is joined under home() as given, so "" names the home folder itself.
    QFile file(home() + QLatin1Char('/') + remote_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FtpServer::exists(const QString& remote_path) const
{
    return QFile::exists(home() + QLatin1Char('/') + remote_path);
}

SilentListener::SilentListener()
{
    // Accepted sockets are kept and never read or written, so a client sees the connection but no
    // greeting.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) held_.append(socket);
    });
    // Port 0 lets the system pick a free loopback port, which port() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
}

UnansweredPort::UnansweredPort()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname() fills address with the chosen port, and the fillers below connect to that same
    // address.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On any failure port_ stays 0 and no fillers are made.
        return;
    }
    port_ = ntohs(address.sin_port);
    // A backlog of 0 still queues one connection; a few more make sure the queue is full.
    for (int i = 0; i < 3; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(filler, F_SETFL, O_NONBLOCK);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers_.append(filler);
    }
    // The first filler takes the one queue place once its handshake completes; until then a client could still
    // get in. Wait (bounded) for that, not for a fixed time.
    if (!fillers_.isEmpty()) {
        // POLLOUT reports when the first filler's connect has completed or failed, bounded by
        // kStartTimeoutMs.
        pollfd first{fillers_.first(), POLLOUT, 0};
        ::poll(&first, 1, kStartTimeoutMs);
    }
}

UnansweredPort::~UnansweredPort()
{
    for (int filler : fillers_) ::close(filler);
    // listener_ is -1 only when socket() itself failed.
    if (listener_ != -1) ::close(listener_);
}

bool has_ipv6_loopback()
{
    QTcpServer probe;
    // Succeeds only where ::1 can be bound; the probe closes when it goes out of scope.
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

quint16 refused_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    // Closing frees the port, which another socket could take before the test connects.
    probe.close();
    return port;
}

bool pump_until(const std::function<bool()>& done, int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    QTimer tick;  // wakes the event wait, so the condition is checked at least this often
    tick.start(5);
    // done() is checked before the deadline, so a condition already true returns true even with a
    // zero timeout.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // WaitForMoreEvents blocks until an event arrives; the 5 ms tick guarantees one arrives,
        // so the loop wakes in time.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void pump_for(int ms)
{
    // The condition is never true, so this pumps for the full time and returns false.
    pump_until([] { return false; }, ms);
}

}  // namespace testsupport
