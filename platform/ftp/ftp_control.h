// The FTP client control: the properties, methods and events the program's publishing code uses, under
// the program's own role names. `FtpClient` (ftp_client.h) is the real one; tests of the program can
// put a fake of this interface in its place.
//
// Contract every implementation keeps:
//  - methods return at once and never raise an event from inside the call; every event is delivered
//    later from the event pump, in the order it happened;
//  - `Quit` and `Abort` are safe in every state;
//  - `ConnectionState` follows the numbers below, which the program reads to decide whether to connect
//    and whether to close.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace ftp {

// ConnectionState values.
namespace state {
constexpr int kClosed = 0;
constexpr int kResolving = 1;    // looking up the host and opening the control connection
constexpr int kGreeting = 2;     // connected, waiting for the server's greeting
constexpr int kLoggingIn = 100;  // greeting received, login commands running
constexpr int kDropped = 101;    // dropped by the server, refused login, or a socket error
constexpr int kClosing = 102;    // QUIT sent
constexpr int kBusy = 103;       // logged in, a command is running
constexpr int kIdle = 104;       // logged in, nothing running
constexpr int kPassive = 105;    // transfer: waiting for the passive-mode address
constexpr int kStoring = 106;    // transfer: STOR sent, waiting for the server to accept it
constexpr int kSending = 107;    // transfer: data flowing, then waiting for the server's confirmation
}  // namespace state

// Codes of the Error event. They follow the Windows Internet numbering the program tests.
namespace error_code {
// The server refused a command (CWD, STOR, TYPE, PWD, PASV, a login step of SendFileOnce other than the
// password, a 421 while busy); the text is the server's whole reply.
constexpr std::int32_t kExtendedError = 12003;
// SendFileOnce: the server refused the login with 530; the text is the server's reply.
constexpr std::int32_t kIncorrectPassword = 12014;
// The session is gone: a session command (ChangeDir, PrintDir, PutFile, SendType, SendUser,
// SendPassword) was called with none open, or the server dropped a session that has stored a file
// already (421, or the connection closed) in answer to the first command of its next upload: the idle
// drop of a kept session met as the upload starts. The text is the server's reply or what happened.
constexpr std::int32_t kSessionDropped = 12111;
// The server broke the protocol beyond reading (a reply line or reply longer than the client holds);
// the session is closed (state 101).
constexpr std::int32_t kInvalidResponse = 12152;
// PutFile or SendFileOnce could not read LocalFile at the call; the text names the file and the reason.
constexpr std::int32_t kLocalFile = 2;
}  // namespace error_code

// SocketError codes: Windows Sockets numbers minus 10000 (the full table is in socket_errors.h).
namespace socket_code {
constexpr int kTimedOut = 60;
constexpr int kRefused = 61;
constexpr int kReset = 54;          // the data connection broke before the transfer was confirmed
constexpr int kDisconnected = 101;  // the control connection ended while a command was running
constexpr int kHostNotFound = 1001;
}  // namespace socket_code

class FtpControl : public QObject {
    Q_OBJECT

public:
    explicit FtpControl(QObject* parent = nullptr) : QObject(parent) {}
    ~FtpControl() override = default;

    // Properties. Command methods take the values they need at the call, so a property changed after
    // the call does not change a command already asked for.
    virtual int RemotePort() const = 0;
    virtual void setRemotePort(int port) = 0;
    virtual QString LocalFile() const = 0;
    virtual void setLocalFile(const QString& path) = 0;
    virtual QString IPAddress() const = 0;  // the server's address once connected
    virtual QString RemoteHost() const = 0;
    virtual void setRemoteHost(const QString& host) = 0;
    virtual QString LoginUser() const = 0;
    virtual void setLoginUser(const QString& user) = 0;
    virtual QString LoginPassword() const = 0;
    virtual void setLoginPassword(const QString& password) = 0;
    // "A" asks SendType for ASCII; anything else (the number 0, the default, or "I") for image.
    virtual QVariant TransferType() const = 0;
    virtual void setTransferType(const QVariant& type) = 0;
    void setTransferType(int type) { setTransferType(QVariant(type)); }
    void setTransferType(const char* type) { setTransferType(QVariant(QString::fromUtf8(type))); }
    virtual QString RemoteFile() const = 0;
    virtual void setRemoteFile(const QString& name) = 0;
    virtual QString RemoteDir() const = 0;  // also receives PrintDir's answer
    virtual void setRemoteDir(const QString& dir) = 0;
    // Transfers always use a passive data connection; 0 is the only value the program sets.
    virtual int TransferMode() const = 0;
    virtual void setTransferMode(int mode) = 0;
    virtual int ConnectionState() const = 0;

    // Methods.
    virtual void Abort() = 0;         // drops everything at once; only Trace lines of it may follow
    virtual void Connect() = 0;       // new session to RemoteHost; Connected follows the greeting
    virtual void Acknowledge() = 0;   // answer to Prompt
    virtual void ChangeDir() = 0;     // CWD RemoteDir
    virtual void SendPassword() = 0;  // PASS LoginPassword
    virtual void PutFile() = 0;       // reads LocalFile now, stores it as RemoteFile; TransferDone follows
    virtual void PrintDir() = 0;      // PWD; the folder lands in RemoteDir
    virtual void Quit() = 0;          // closes the session politely, in seconds even with no goodbye;
                                      // only Trace lines of it follow
    virtual void Respond() = 0;       // answer to Query
    virtual void CompleteLogin() = 0; // ends the login steps
    virtual void SendType() = 0;      // TYPE from TransferType, sent once the login has completed
    virtual void SendUser() = 0;      // USER LoginUser
    // Connect, login, CWD RemoteDir (when not empty), TYPE I, STOR, QUIT; SendDone or an error event.
    virtual void SendFileOnce() = 0;

signals:
    void Connected();
    void Trace(const QString& text);  // one command or reply line, ending in CR LF
    void TransferDone();              // PutFile's file was stored
    void SendDone();                  // SendFileOnce's file was stored and the session closed
    void Query();
    void Prompt();
    void Error(std::int32_t code, const QString& text);
    void SocketError(int code);
};

}  // namespace ftp
