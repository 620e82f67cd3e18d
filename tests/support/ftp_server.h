// Test support: a real FTP server (pyftpdlib) on 127.0.0.1, a listener that never greets, a port
// nothing listens on, and bounded event pumping.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>

class QTcpSocket;

namespace testsupport {

struct FtpServerOptions {
    QString user = QStringLiteral("cam");
    QString password = QStringLiteral("secret");
    QString perm = QStringLiteral("elradfmw");  // pyftpdlib permission letters; "elr" is read-only
    double idle_timeout_s = 300;                // the server drops a silent session after this
    int read_limit = 0;                         // upload bytes per second; 0 means unthrottled
    QString banner;                             // empty: pyftpdlib's own
    QString host = QStringLiteral("127.0.0.1");  // "::1" for an IPv6 server
    QString misbehave;                          // a scripted fault of ftp_server.py's MISBEHAVIOUR table
    QList<int> fault_at{2};                     // passive-*: which PASV/EPSV commands (from 1) it hits
};

// pyftpdlib run by /usr/bin/python3 in its own process, serving a fresh temporary home folder.
// Every command line it receives is kept (password masked) and can be read with transcript().
class FtpServer {
public:
    explicit FtpServer(FtpServerOptions options = {});
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    // Starts the server and waits (bounded) until it listens. False with the reason on failure.
    bool start(QString* why);
    void stop();      // SIGTERM by process id, bounded, then SIGKILL
    void kill_now();  // SIGKILL by process id: the server vanishes mid-whatever

    quint16 port() const { return port_; }
    QString home() const;                              // the user's home folder, "/" on the server
    QStringList transcript() const;                    // received command lines, in order
    QByteArray stored(const QString& remote_path) const;  // bytes of a file below home()
    bool exists(const QString& remote_path) const;

private:
    void stop_with(int signal_number);

    FtpServerOptions options_;
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

// Accepts connections and says nothing, ever.
class SilentListener {
public:
    SilentListener();
    quint16 port() const { return server_.serverPort(); }
    int accepted() const { return int(held_.size()); }

private:
    QTcpServer server_;
    QList<QTcpSocket*> held_;
};

// A port whose accept queue is full: the kernel drops new connection requests, so a connect there
// neither succeeds nor fails until the client gives up.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    quint16 port() const { return port_; }

private:
    int listener_ = -1;
    QList<int> fillers_;
    quint16 port_ = 0;
};

// Whether the machine has an IPv6 loopback to run a server on.
bool has_ipv6_loopback();

// A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
quint16 refused_port();

// Pumps Qt events, sleeping in the event wait between pumps, until done() or the time is up.
bool pump_until(const std::function<bool()>& done, int timeout_ms);
void pump_for(int ms);

}  // namespace testsupport
