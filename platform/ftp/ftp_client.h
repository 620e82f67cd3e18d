// The real FTP control over Qt Network: one control connection, passive-mode data connections, STOR
// uploads. Every wait is bounded by a timeout that ends in a SocketError event (60, timed out), except the
// wait for the server's goodbye after QUIT: it has a short bound of its own and ends in the close alone.
//
// Which event carries what:
//  - Connected: the greeting of a session opened by Connect (never for SendFileOnce, whose login the
//    control runs itself);
//  - TransferDone: PutFile's file was stored (226); SendDone: SendFileOnce's file was stored and its
//    session closed, with the server's 221 or, when that does not come within quit_timeout_ms or
//    kMaxClosingLines reply lines, without it;
//  - Error(12003, reply): the server refused CWD, PWD, TYPE, PASV or STOR (or answered EPSV without a
//    port), or closed the service (421) while a command was running; the session stays open except
//    after 421;
//  - Error(12152, text): a reply line or reply too long to hold while a command ran (the session is
//    dropped, state 101; while idle the drop is quiet, as below);
//  - Error(12014, reply): SendFileOnce's login was refused (530 to PASS); 530 to its USER gives 12003;
//  - a session opened by Connect whose login gets 530 ends in state 101 with no Error event: the
//    program learns of it from the 530 reply in the trace;
//  - SocketError(code): the connection failed, broke while a command or transfer ran, or a timeout
//    passed; the session is dropped (state 101);
//  - a session dropped by the server while idle (421, the end of the stream, or more than
//    kMaxIdleLines reply lines that nobody asked for) ends in state 101 with no event, so the next
//    cycle connects again;
//  - Error(12111, text): a session that has stored a file finds itself dropped (421, or the connection
//    closed) in answer to the first command of an upload; the server's idle timeout crossed the upload.
//    The session is in state 101, so the program can connect again and send the file once more;
//  - Query and Prompt are never raised: the control needs no answer from the program.
#pragma once

#include "ftp_control.h"
#include "ftp_reply.h"

#include <QByteArray>
#include <QTimer>

#include <deque>

class QTcpSocket;

namespace ftp {

struct FtpOptions {
    // Tests only: connect to this port instead of RemotePort (the program always sets 21).
    int port_override = 0;
    int connect_timeout_ms = 30000;  // host lookup and opening the control connection
    int reply_timeout_ms = 60000;    // each reply the control waits for, the greeting included
    int data_timeout_ms = 60000;     // opening the data connection, and each stall while sending
    // The server's goodbye (221) after QUIT. Whatever the session had to do is done or given up by then,
    // so the connection is closed without it once this passes.
    int quit_timeout_ms = 3000;
};

class FtpClient final : public FtpControl {
    Q_OBJECT

public:
    // Reply lines an idle session takes before it drops a server that talks without being asked.
    static constexpr int kMaxIdleLines = 100;
    // Reply lines a session takes after QUIT before it closes without waiting for the goodbye.
    static constexpr int kMaxClosingLines = 100;

    explicit FtpClient(FtpOptions options = {}, QObject* parent = nullptr);
    ~FtpClient() override;

    int RemotePort() const override { return remote_port_; }
    void setRemotePort(int port) override { remote_port_ = port; }
    QString LocalFile() const override { return local_file_; }
    void setLocalFile(const QString& path) override { local_file_ = path; }
    QString IPAddress() const override { return ip_address_; }
    QString RemoteHost() const override { return remote_host_; }
    void setRemoteHost(const QString& host) override { remote_host_ = host; }
    QString LoginUser() const override { return login_user_; }
    void setLoginUser(const QString& user) override { login_user_ = user; }
    QString LoginPassword() const override { return login_password_; }
    void setLoginPassword(const QString& password) override { login_password_ = password; }
    QVariant TransferType() const override { return transfer_type_; }
    void setTransferType(const QVariant& type) override { transfer_type_ = type; }
    using FtpControl::setTransferType;
    QString RemoteFile() const override { return remote_file_; }
    void setRemoteFile(const QString& name) override { remote_file_ = name; }
    QString RemoteDir() const override { return remote_dir_; }
    void setRemoteDir(const QString& dir) override { remote_dir_ = dir; }
    int TransferMode() const override { return transfer_mode_; }
    void setTransferMode(int mode) override { transfer_mode_ = mode; }
    int ConnectionState() const override;

    void Abort() override;
    void Connect() override;
    void Acknowledge() override {}
    void ChangeDir() override;
    void SendPassword() override;
    void PutFile() override;
    void PrintDir() override;
    void Quit() override;
    void Respond() override {}
    void CompleteLogin() override {}  // the login ends with the server's 230; nothing is left to send
    void SendType() override;
    void SendUser() override;
    void SendFileOnce() override;

private:
    // What the control waits for; each reply-waiting state is named after the reply it expects.
    enum class Wait {
        closed,
        connection,    // TCP connect (with host lookup)
        greeting_220,
        login_step,    // greeted, waiting for the program's next login command
        user_331,      // USER sent: 331 needs a password, 230 logs in
        pass_230,
        type_200,
        cwd_250,
        pwd_257,
        idle,          // logged in, nothing to send
        epsv_229,      // IPv6 control connection: RFC 2428 passive mode, PASV if refused
        pasv_227,      // also covers opening the data connection
        stor_150,      // STOR sent, waiting for the server to open the transfer
        stor_226,      // sending the data, then waiting for the server's confirmation
        quit_221,
        dropped,
    };
    enum class Cmd { user, pass, type, cwd, pwd, put, quit };
    struct Command {
        Cmd cmd;
        QString arg;      // user, password, type letter, folder, or remote file name
        QByteArray data;  // put: the file's bytes, read at the call
    };

    static const char* wait_name(Wait wait);
    void set_wait(Wait next);
    template <class Fn> void post(Fn fn);
    void post_trace(const QString& line);
    void post_error(std::int32_t code, const QString& text);
    void post_socket_error(int code);

    bool has_session() const;
    bool idle_session() const;  // a session of Connect with nothing asked of the server
    void start_session(bool once);
    void enqueue(Command command);
    void send_next();
    void send_command(const QString& line, Wait next);
    std::optional<QByteArray> read_local_file(const QString& path);

    // Control connection.
    void on_control_connected();
    void on_control_ready_read();
    void on_control_lost(int code);
    void on_reply_too_long();
    void on_idle_flood();
    void close_without_goodbye(const QString& why);
    void on_reply(const Reply& reply);
    void on_service_closing(const Reply& reply, bool upload_opening);
    void on_session_gone_at_upload(const QString& why);
    void on_greeting(const Reply& reply);
    void on_user_reply(const Reply& reply);
    void on_pass_reply(const Reply& reply);
    void on_logged_in();
    void on_login_refused(const Reply& reply, std::int32_t once_code);
    void on_simple_reply(const Reply& reply);  // TYPE, CWD
    void on_pwd_reply(const Reply& reply);
    void on_epsv_reply(const Reply& reply);
    void on_pasv_reply(const Reply& reply);
    void open_data_connection(quint16 port);
    void on_stor_reply(const Reply& reply);
    void command_failed(const Reply& reply);

    // Data connection.
    void on_data_connected();
    void on_data_disconnected();
    void on_data_error(int code);
    void on_transfer_stored();

    // Endings.
    void close_politely();
    void finish_close();
    void drop_session(int socket_code);
    void drop_session_quietly();
    void release_sockets();
    void on_timeout();

    FtpOptions options_;

    int remote_port_ = 21;
    QString local_file_;
    QString ip_address_;
    QString remote_host_;
    QString login_user_;
    QString login_password_;
    QVariant transfer_type_ = 0;
    QString remote_file_;
    QString remote_dir_;
    int transfer_mode_ = 0;

    Wait wait_ = Wait::closed;
    bool once_ = false;       // the session belongs to SendFileOnce
    bool stored_ = false;     // SendFileOnce's file was stored
    bool logged_in_ = false;
    bool data_sent_ = false;  // the data connection was closed after its last byte
    bool epsv_refused_ = false;  // this server refused EPSV once: PASV from then on
    // A file of this session was stored: it is kept across cycles and sits idle in between, long enough
    // for the server's idle timeout.
    bool kept_ = false;
    bool upload_opening_ = false;  // the first command of an upload is out and unanswered
    int unasked_lines_ = 0;  // reply lines received idle, or after QUIT, since the last command went out
    std::deque<Command> queue_;
    Command current_{Cmd::quit, {}, {}};
    QTcpSocket* control_ = nullptr;
    QTcpSocket* data_ = nullptr;
    ReplyReader reader_;
    QTimer timer_;  // the one bound on whatever the control waits for now
    quint64 generation_ = 0;  // events of an earlier session are dropped undelivered
};

}  // namespace ftp
