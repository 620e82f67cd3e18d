#include "ftp_client.h"

#include "socket_errors.h"

#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <sys/socket.h>

#include <utility>

namespace ftp {

// State changes are traced for debugging with QT_LOGGING_RULES="vp.ftp.debug=true".
Q_LOGGING_CATEGORY(lcFtp, "vp.ftp", QtWarningMsg)

namespace {

constexpr int kReplyPassword = 331;  // RFC 959: user name okay, need password
constexpr int kReplyLoggedIn = 230;
constexpr int kReplyNotLoggedIn = 530;
constexpr int kReplyServiceClosing = 421;
constexpr int kReplyClosing = 221;
constexpr int kReplyReadyInMinutes = 120;  // "service ready in nnn minutes": the greeting follows

const QString kEndOfLine = QStringLiteral("\r\n");

// Closes a socket with a reset instead of an orderly end, so a server that sees a data connection cut
// short reports an aborted transfer instead of storing the part it got as if it were whole.
void reset_connection(QTcpSocket* socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd != -1) {
        const linger hard{1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    socket->abort();
}

// Stops a socket from reaching us and lets it go; safe from inside its own signal.
void discard_socket(QTcpSocket*& socket, QObject* owner, bool reset)
{
    if (!socket) return;
    socket->disconnect(owner);
    if (reset) {
        reset_connection(socket);
    } else {
        socket->abort();
    }
    socket->deleteLater();
    socket = nullptr;
}

}  // namespace

FtpClient::FtpClient(FtpOptions options, QObject* parent) : FtpControl(parent), options_(options)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FtpClient::on_timeout);
}

FtpClient::~FtpClient()
{
    release_sockets();
}

// ---- state -------------------------------------------------------------------------------------

const char* FtpClient::wait_name(Wait wait)
{
    switch (wait) {
    case Wait::closed: return "closed";
    case Wait::connection: return "connection";
    case Wait::greeting_220: return "greeting_220";
    case Wait::login_step: return "login_step";
    case Wait::user_331: return "user_331";
    case Wait::pass_230: return "pass_230";
    case Wait::type_200: return "type_200";
    case Wait::cwd_250: return "cwd_250";
    case Wait::pwd_257: return "pwd_257";
    case Wait::idle: return "idle";
    case Wait::epsv_229: return "epsv_229";
    case Wait::pasv_227: return "pasv_227";
    case Wait::stor_150: return "stor_150";
    case Wait::stor_226: return "stor_226";
    case Wait::quit_221: return "quit_221";
    case Wait::dropped: return "dropped";
    }
    return "?";
}

void FtpClient::set_wait(Wait next)
{
    qCDebug(lcFtp) << "from" << wait_name(wait_) << "to" << wait_name(next);
    wait_ = next;
    switch (next) {
    case Wait::connection:
        timer_.start(options_.connect_timeout_ms);
        break;
    case Wait::quit_221:
        timer_.start(options_.quit_timeout_ms);
        break;
    case Wait::closed:
    case Wait::login_step:
    case Wait::idle:
    case Wait::dropped:
        timer_.stop();
        break;
    default:
        timer_.start(options_.reply_timeout_ms);
        break;
    }
}

int FtpClient::ConnectionState() const
{
    switch (wait_) {
    case Wait::closed: return state::kClosed;
    case Wait::connection: return state::kResolving;
    case Wait::greeting_220: return state::kGreeting;
    case Wait::login_step:
    case Wait::user_331:
    case Wait::pass_230: return state::kLoggingIn;
    case Wait::dropped: return state::kDropped;
    case Wait::quit_221: return state::kClosing;
    case Wait::type_200:
    case Wait::cwd_250:
    case Wait::pwd_257: return state::kBusy;
    case Wait::idle: return state::kIdle;
    case Wait::epsv_229:
    case Wait::pasv_227: return state::kPassive;
    case Wait::stor_150: return state::kStoring;
    case Wait::stor_226: return state::kSending;
    }
    return state::kClosed;
}

bool FtpClient::has_session() const
{
    return wait_ != Wait::closed && wait_ != Wait::dropped && wait_ != Wait::quit_221;
}

// SendFileOnce's session is never idle: it sends its next command as soon as a reply allows.
bool FtpClient::idle_session() const
{
    return (wait_ == Wait::idle || wait_ == Wait::login_step) && !once_;
}

// ---- events ------------------------------------------------------------------------------------

// Every event goes through the event queue, never out of the method that caused it. An event still
// queued when its session is aborted, quit or replaced is dropped.
template <class Fn> void FtpClient::post(Fn fn)
{
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, fn = std::move(fn)] {
            if (generation == generation_) fn();
        },
        Qt::QueuedConnection);
}

// Trace lines are the log of what was said, so they are delivered even after the session has ended.
void FtpClient::post_trace(const QString& line)
{
    QMetaObject::invokeMethod(
        this, [this, text = line + kEndOfLine] { emit Trace(text); }, Qt::QueuedConnection);
}

void FtpClient::post_error(std::int32_t code, const QString& text)
{
    post([this, code, text] { emit Error(code, text); });
}

void FtpClient::post_socket_error(int code)
{
    post([this, code] { emit SocketError(code); });
}

// ---- methods -----------------------------------------------------------------------------------

void FtpClient::Abort()
{
    ++generation_;
    queue_.clear();
    release_sockets();
    once_ = false;
    set_wait(Wait::closed);
}

void FtpClient::Connect()
{
    start_session(false);
}

void FtpClient::SendFileOnce()
{
    const std::optional<QByteArray> data = read_local_file(local_file_);
    if (!data) return;
    start_session(true);
    enqueue({Cmd::user, login_user_, {}});
    enqueue({Cmd::pass, login_password_, {}});
    if (!remote_dir_.isEmpty()) enqueue({Cmd::cwd, remote_dir_, {}});
    enqueue({Cmd::type, QStringLiteral("I"), {}});
    enqueue({Cmd::put, remote_file_, *data});
    enqueue({Cmd::quit, {}, {}});
}

void FtpClient::SendUser()
{
    enqueue({Cmd::user, login_user_, {}});
}

void FtpClient::SendPassword()
{
    enqueue({Cmd::pass, login_password_, {}});
}

void FtpClient::SendType()
{
    const bool ascii = transfer_type_.toString().compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0;
    enqueue({Cmd::type, ascii ? QStringLiteral("A") : QStringLiteral("I"), {}});
}

void FtpClient::ChangeDir()
{
    enqueue({Cmd::cwd, remote_dir_, {}});
}

void FtpClient::PrintDir()
{
    enqueue({Cmd::pwd, {}, {}});
}

void FtpClient::PutFile()
{
    if (!has_session()) {
        enqueue({Cmd::put, {}, {}});  // reports the missing session
        return;
    }
    const std::optional<QByteArray> data = read_local_file(local_file_);
    if (data) enqueue({Cmd::put, remote_file_, *data});
}

void FtpClient::Quit()
{
    switch (wait_) {
    case Wait::closed:
    case Wait::dropped:
    case Wait::quit_221:
        return;
    case Wait::connection:
    case Wait::greeting_220:
        ++generation_;
        release_sockets();
        set_wait(Wait::closed);
        return;
    default:
        ++generation_;  // nothing of the session reaches the program after its Quit
        once_ = false;
        close_politely();
        return;
    }
}

std::optional<QByteArray> FtpClient::read_local_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        post_error(error_code::kLocalFile, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// ---- session -----------------------------------------------------------------------------------

void FtpClient::start_session(bool once)
{
    ++generation_;
    release_sockets();
    queue_.clear();
    reader_.reset();
    once_ = once;
    stored_ = false;
    logged_in_ = false;
    epsv_refused_ = false;
    kept_ = false;
    upload_opening_ = false;
    unasked_lines_ = 0;

    control_ = new QTcpSocket(this);
    // Qt stops reading from the kernel once this much is buffered, so a server that never ends a line
    // cannot fill the memory; a full buffer without a line end is caught in on_control_ready_read.
    control_->setReadBufferSize(ReplyReader::kMaxLineBytes + 2);
    connect(control_, &QTcpSocket::connected, this, &FtpClient::on_control_connected);
    connect(control_, &QTcpSocket::readyRead, this, &FtpClient::on_control_ready_read);
    connect(control_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { on_control_lost(socket_error_code(error)); });
    connect(control_, &QTcpSocket::disconnected, this,
            [this] { on_control_lost(socket_error_code(QAbstractSocket::RemoteHostClosedError)); });

    set_wait(Wait::connection);
    const int port = options_.port_override > 0 ? options_.port_override : remote_port_;
    control_->connectToHost(remote_host_, quint16(port));
}

void FtpClient::enqueue(Command command)
{
    if (!has_session()) {
        post_error(error_code::kSessionDropped, QStringLiteral("No FTP session is open."));
        return;
    }
    queue_.push_back(std::move(command));
    if (wait_ == Wait::login_step || wait_ == Wait::idle) send_next();
}

// Sends the next command the session is ready for. Until the login has completed only USER and PASS
// may go; the rest (TYPE above all, which the program asks for before USER) waits for the login.
void FtpClient::send_next()
{
    auto next = queue_.begin();
    if (!logged_in_) {
        while (next != queue_.end() && next->cmd != Cmd::user && next->cmd != Cmd::pass) ++next;
    }
    if (next == queue_.end()) {
        set_wait(logged_in_ ? Wait::idle : Wait::login_step);
        return;
    }
    current_ = std::move(*next);
    queue_.erase(next);

    switch (current_.cmd) {
    case Cmd::user: send_command(QStringLiteral("USER ") + current_.arg, Wait::user_331); break;
    case Cmd::pass: send_command(QStringLiteral("PASS ") + current_.arg, Wait::pass_230); break;
    case Cmd::type: send_command(QStringLiteral("TYPE ") + current_.arg, Wait::type_200); break;
    case Cmd::cwd: send_command(QStringLiteral("CWD ") + current_.arg, Wait::cwd_250); break;
    case Cmd::pwd: send_command(QStringLiteral("PWD"), Wait::pwd_257); break;
    case Cmd::put: {
        // A 227 reply carries only an IPv4 address; an IPv6 server needs EPSV.
        bool mapped = false;
        const QHostAddress peer = control_->peerAddress();
        peer.toIPv4Address(&mapped);
        const bool ipv6 = peer.protocol() == QAbstractSocket::IPv6Protocol && !mapped;
        if (ipv6 && !epsv_refused_) {
            send_command(QStringLiteral("EPSV"), Wait::epsv_229);
        } else {
            send_command(QStringLiteral("PASV"), Wait::pasv_227);
        }
        upload_opening_ = true;
        break;
    }
    case Cmd::quit: close_politely(); break;
    }
}

void FtpClient::send_command(const QString& text, Wait next)
{
    // A line end inside a typed value would smuggle a second command onto the connection.
    QString line = text;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const bool password = line.startsWith(QStringLiteral("PASS "));
    post_trace(password ? QStringLiteral("PASS ****") : line);
    control_->write((line + kEndOfLine).toUtf8());
    unasked_lines_ = 0;
    set_wait(next);
}

// ---- control connection ------------------------------------------------------------------------

void FtpClient::on_control_connected()
{
    QHostAddress peer = control_->peerAddress();
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    if (mapped) peer = QHostAddress(v4);
    ip_address_ = peer.toString();
    set_wait(Wait::greeting_220);
}

void FtpClient::on_control_ready_read()
{
    QTcpSocket* const socket = control_;
    while (socket == control_ && socket->canReadLine()) {
        QByteArray raw = socket->readLine(ReplyReader::kMaxLineBytes + 3);
        if (!raw.endsWith('\n')) {  // the line goes on past the bound
            on_reply_too_long();
            return;
        }
        if (idle_session() && ++unasked_lines_ > kMaxIdleLines) {
            on_idle_flood();
            return;
        }
        if (wait_ == Wait::quit_221 && ++unasked_lines_ > kMaxClosingLines) {
            close_without_goodbye(QStringLiteral("Too many replies from the server after QUIT; connection closed."));
            return;
        }
        while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        post_trace(line);
        const std::optional<Reply> reply = reader_.add_line(line);
        if (reader_.overflowed()) {
            on_reply_too_long();
            return;
        }
        if (reply) on_reply(*reply);
    }
    if (socket == control_ && socket->bytesAvailable() > ReplyReader::kMaxLineBytes + 1) on_reply_too_long();
}

// A reply line or reply beyond the bounds: nothing more of this server can be read sensibly. Like a
// 421, it ends a running command with an error and an idle session quietly.
void FtpClient::on_reply_too_long()
{
    const QString why = QStringLiteral("Reply from the server longer than %1 bytes; connection closed.")
                            .arg(reader_.overflowed() ? ReplyReader::kMaxReplyBytes : ReplyReader::kMaxLineBytes);
    post_trace(why);
    reader_.reset();
    if (wait_ == Wait::quit_221) {
        finish_close();
        return;
    }
    if (!idle_session()) post_error(error_code::kInvalidResponse, why);
    drop_session_quietly();
}

// Every line a server sends unasked costs a trace line in the program's log; a server that keeps talking
// to an idle session would take the program's time without end.
void FtpClient::on_idle_flood()
{
    post_trace(QStringLiteral("Too many replies from the server while idle; connection closed."));
    reader_.reset();
    drop_session_quietly();
}

// A server that never says goodbye, or talks on instead, would hold the connection (and a SendFileOnce's
// SendDone) for as long as it likes. Nothing is left to learn from it after QUIT.
void FtpClient::close_without_goodbye(const QString& why)
{
    post_trace(why);
    reader_.reset();
    finish_close();
}

// The control connection failed or ended.
void FtpClient::on_control_lost(int code)
{
    switch (wait_) {
    case Wait::quit_221:
        finish_close();
        return;
    case Wait::closed:
    case Wait::dropped:
        return;
    case Wait::login_step:
    case Wait::idle:
        if (!once_) {  // dropped while idle: noticed, and the next cycle connects again
            post_trace(QStringLiteral("Connection closed by the server."));
            drop_session_quietly();
            return;
        }
        break;
    default:
        if (upload_opening_ && kept_) {
            const QString why = QStringLiteral("Connection closed by the server.");
            post_trace(why);
            on_session_gone_at_upload(why);
            return;
        }
        break;
    }
    drop_session(code);
}

void FtpClient::on_reply(const Reply& reply)
{
    const bool upload_opening = std::exchange(upload_opening_, false);
    if (reply.code == kReplyServiceClosing) {
        on_service_closing(reply, upload_opening);
        return;
    }
    switch (wait_) {
    case Wait::greeting_220: on_greeting(reply); break;
    case Wait::user_331: on_user_reply(reply); break;
    case Wait::pass_230: on_pass_reply(reply); break;
    case Wait::type_200:
    case Wait::cwd_250: on_simple_reply(reply); break;
    case Wait::pwd_257: on_pwd_reply(reply); break;
    case Wait::epsv_229: on_epsv_reply(reply); break;
    case Wait::pasv_227: on_pasv_reply(reply); break;
    case Wait::stor_150:
    case Wait::stor_226: on_stor_reply(reply); break;
    case Wait::quit_221:
        // Replies to a command cut short by QUIT come first; the session ends with 221.
        if (reply.code == kReplyClosing) finish_close();
        break;
    default:
        break;  // nothing asked: traced and otherwise ignored
    }
}

// RFC 959 421: the server is closing the control connection. While idle it is an idle drop, noticed in
// the state only; in answer to a kept session's next upload it is the same drop, met a moment late;
// while something else runs it is that command's failure.
void FtpClient::on_service_closing(const Reply& reply, bool upload_opening)
{
    if (wait_ == Wait::quit_221) {
        finish_close();
        return;
    }
    if (idle_session()) {
        drop_session_quietly();
        return;
    }
    if (upload_opening && kept_) {
        on_session_gone_at_upload(reply.text());
        return;
    }
    post_error(error_code::kExtendedError, reply.text());
    drop_session_quietly();
}

// The server dropped the kept session while it sat idle, and the drop met the upload's first command:
// nothing of the upload reached the server, and a new session can send it.
void FtpClient::on_session_gone_at_upload(const QString& why)
{
    post_error(error_code::kSessionDropped, why);
    drop_session_quietly();
}

void FtpClient::on_greeting(const Reply& reply)
{
    if (reply.code == kReplyReadyInMinutes) {
        set_wait(Wait::greeting_220);  // the real greeting follows; wait for it afresh
        return;
    }
    if (!reply.completed()) {
        post_error(error_code::kExtendedError, reply.text());
        drop_session_quietly();
        return;
    }
    set_wait(Wait::login_step);
    if (once_) {
        send_next();
    } else {
        post([this] { emit Connected(); });
    }
}

void FtpClient::on_user_reply(const Reply& reply)
{
    if (reply.code == kReplyPassword) {
        set_wait(Wait::login_step);
        send_next();
    } else if (reply.code == kReplyLoggedIn) {
        // No password wanted: drop the PASS the program queued.
        std::erase_if(queue_, [](const Command& c) { return c.cmd == Cmd::pass; });
        on_logged_in();
    } else if (reply.code == kReplyNotLoggedIn) {
        on_login_refused(reply, error_code::kExtendedError);
    } else {
        command_failed(reply);
    }
}

void FtpClient::on_pass_reply(const Reply& reply)
{
    if (reply.completed()) {
        on_logged_in();
    } else if (reply.code == kReplyNotLoggedIn) {
        on_login_refused(reply, error_code::kIncorrectPassword);
    } else {
        command_failed(reply);  // 332 (account) included: accounts are not supported
    }
}

void FtpClient::on_logged_in()
{
    logged_in_ = true;
    send_next();
}

// A session opened by Connect ends quietly: the 530 in the trace is what the program looks for.
// SendFileOnce reports it, since nothing else would end its wait.
void FtpClient::on_login_refused(const Reply& reply, std::int32_t once_code)
{
    if (once_) {
        post_error(once_code, reply.text());
        once_ = false;
        close_politely();
        return;
    }
    control_->write(QByteArrayLiteral("QUIT\r\n"));
    post_trace(QStringLiteral("QUIT"));
    control_->flush();
    drop_session_quietly();
}

void FtpClient::on_simple_reply(const Reply& reply)
{
    if (reply.completed()) {
        send_next();
    } else if (!reply.preliminary()) {
        command_failed(reply);
    }
}

void FtpClient::on_pwd_reply(const Reply& reply)
{
    if (reply.preliminary()) return;
    if (!reply.completed()) {
        command_failed(reply);
        return;
    }
    if (const std::optional<QString> folder = parse_folder_reply(reply.lines.first())) remote_dir_ = *folder;
    send_next();
}

// A command the server refused. The session goes on with the next command, except SendFileOnce,
// which stops at its first failure.
void FtpClient::command_failed(const Reply& reply)
{
    post_error(error_code::kExtendedError, reply.text());
    if (once_) {
        once_ = false;
        close_politely();
        return;
    }
    if (!logged_in_ && (current_.cmd == Cmd::user || current_.cmd == Cmd::pass)) {
        drop_session_quietly();  // a login that failed otherwise than by 530 cannot go on either
        return;
    }
    send_next();
}

// ---- transfer ----------------------------------------------------------------------------------

// RFC 2428: a server that does not know EPSV (500, 502) or refuses it may still offer PASV.
void FtpClient::on_epsv_reply(const Reply& reply)
{
    if (reply.preliminary()) return;
    if (reply.negative()) {
        epsv_refused_ = true;
        send_command(QStringLiteral("PASV"), Wait::pasv_227);
        return;
    }
    const std::optional<std::uint16_t> port = reply.completed() ? parse_extended_passive_reply(reply.lines.last())
                                                                : std::nullopt;
    if (!port) {
        command_failed(reply);
        return;
    }
    open_data_connection(*port);
}

void FtpClient::on_pasv_reply(const Reply& reply)
{
    if (reply.preliminary()) return;
    if (!reply.completed()) {
        command_failed(reply);
        return;
    }
    const std::optional<PassiveAddress> address = parse_passive_reply(reply.lines.last());
    if (!address) {
        command_failed(reply);
        return;
    }
    open_data_connection(address->port);
}

// The data connection goes to the control connection's peer: the address inside a 227 reply is often
// a private one behind a router, and only its port is needed.
void FtpClient::open_data_connection(quint16 port)
{
    data_sent_ = false;
    data_ = new QTcpSocket(this);
    connect(data_, &QTcpSocket::connected, this, &FtpClient::on_data_connected);
    connect(data_, &QTcpSocket::bytesWritten, this, [this] { timer_.start(options_.data_timeout_ms); });
    connect(data_, &QTcpSocket::disconnected, this, &FtpClient::on_data_disconnected);
    connect(data_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { on_data_error(socket_error_code(error)); });
    timer_.start(options_.data_timeout_ms);
    data_->connectToHost(control_->peerAddress(), port);
}

void FtpClient::on_data_connected()
{
    send_command(QStringLiteral("STOR ") + current_.arg, Wait::stor_150);
}

// RFC 959 STOR: 125/150 opens the transfer, 226/250 confirms it after the data connection has closed.
void FtpClient::on_stor_reply(const Reply& reply)
{
    if (reply.preliminary()) {
        if (wait_ != Wait::stor_150 || !data_) return;
        set_wait(Wait::stor_226);
        timer_.start(options_.data_timeout_ms);
        data_->write(current_.data);
        data_->disconnectFromHost();  // closes once the last byte is out
        return;
    }
    if (reply.completed()) {
        on_transfer_stored();
        return;
    }
    discard_socket(data_, this, true);
    command_failed(reply);
}

void FtpClient::on_data_disconnected()
{
    if (wait_ != Wait::stor_226 || data_sent_) return;
    if (data_ && data_->bytesToWrite() > 0) return;  // an error, reported by on_data_error
    data_sent_ = true;
    timer_.start(options_.reply_timeout_ms);
}

void FtpClient::on_data_error(int code)
{
    if (data_sent_) return;
    // The data connection broke before the last byte went out: the file on the server is incomplete.
    if (code == socket_code::kDisconnected) code = socket_code::kReset;
    drop_session(code);
}

void FtpClient::on_transfer_stored()
{
    discard_socket(data_, this, false);
    if (once_) {
        stored_ = true;
    } else {
        kept_ = true;
        post([this] { emit TransferDone(); });
    }
    send_next();
}

// ---- endings -----------------------------------------------------------------------------------

// Sends QUIT and waits, briefly and for a bounded number of lines, for 221 or the end of the stream.
// Queued commands are dropped and a running transfer is cut off.
void FtpClient::close_politely()
{
    queue_.clear();
    discard_socket(data_, this, true);
    if (!control_ || control_->state() != QAbstractSocket::ConnectedState) {
        finish_close();
        return;
    }
    send_command(QStringLiteral("QUIT"), Wait::quit_221);
}

void FtpClient::finish_close()
{
    release_sockets();
    set_wait(Wait::closed);
    if (once_ && stored_) post([this] { emit SendDone(); });
    once_ = false;
}

void FtpClient::drop_session(int code)
{
    post_socket_error(code);
    drop_session_quietly();
}

void FtpClient::drop_session_quietly()
{
    queue_.clear();
    release_sockets();
    once_ = false;
    set_wait(Wait::dropped);
}

void FtpClient::release_sockets()
{
    discard_socket(data_, this, true);
    discard_socket(control_, this, false);
}

void FtpClient::on_timeout()
{
    if (wait_ == Wait::quit_221) {
        close_without_goodbye(QStringLiteral("No reply to QUIT; connection closed."));
        return;
    }
    post_trace(QStringLiteral("Timed out."));
    drop_session(socket_code::kTimedOut);
}

}  // namespace ftp
