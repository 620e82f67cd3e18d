// Publishing to an FTP server through the FTP control: the kept session (Inter-A), one send per picture
// (Inter-B), the login, and the control's event handlers.
#include <QObject>

#include <memory>

#include "clock.h"
#include "ftp_control.h"
#include "publishing.h"
#include "pump.h"
#include "sound.h"
#include "velmira.h"

namespace vp {

namespace {

constexpr int kFtpPort = 21;
const QString kGifName = QStringLiteral("VELCAP01.GIF");
constexpr std::int32_t kErrorExtended = 12003;    // carries the server's own reply
constexpr std::int32_t kErrorBadPassword = 12014;
constexpr int kSocketNoError = -10000;            // Windows Sockets error number 0
constexpr int kSocketNoData = 1004;               // WSANO_DATA: not a failure of the transfer
constexpr int kSocketTimedOut = 60;
// Passes of the transfer wait that may see the control settled before its ending event is taken as lost:
// the event is queued with the state change and each pass pumps several times.
constexpr int kSettledPasses = 3;

struct SocketMessage {
    int code;
    const char* text;
};
const SocketMessage kSocketMessages[] = {
    {35, "Blocking socket error!"},
    {36, "Socket error in progress!"},
    {37, "Socket error, no more socket calls!"},
    {38, "No available socket!"},
    {39, "Socket destination address requested!"},
    {40, "Socket error, Message size invalid!"},
    {41, "Socket prototype error!"},
    {42, "Socket prototype error!"},
    {43, "Socket does not support prototypes!"},
    {44, "No support!"},
    {48, "Address in use!"},
    {49, "Socket not available!"},
    {50, "Network went down!"},
    {51, "Network was unreachable!"},
    {52, "Network was reset!"},
    {53, "FTP Connection aborted!"},
    {54, "FTP Connection reset!"},
    {55, "Socket error, no available buffers!"},
    {56, "Socket error while connected!"},
    {57, "Socket error while unconnected!"},
    {58, "Socket error while shutting down!"},
    {59, "Too many socket references!"},
    {60, "Socket Timeout occurred."},
    {61, "Connection refused."},
    {62, "Looping..."},
    {63, "Hostname misidentified"},
    {64, "Host is DOWN."},
    {65, "Host unreachable"},
    {66, "Socket not empty?"},
    {67, "Socket reached limited processes"},
    {68, "Socket users ?"},
    {69, "WSAEDQUOT ERROR!"},
    {70, "Stale socket detected and cleared."},
    {71, "Remote socket cleared"},
    {91, "Socket system not ready"},
    {92, "Socket version not supported."},
    {93, "Socket not initialized."},
    {101, "Socket disconnected!"},
    {1001, "Host not found!"},
    {1002, "Socket error, try again."},
    {1003, "Unrecoverable socket error!"},
};

// States in which the control holds no session: an Inter-A cycle connects first.
bool needs_connect(int state) {
    return state == ftp::state::kDropped || state < ftp::state::kLoggingIn || state == ftp::state::kClosing;
}

bool session_ended(int state) {
    return state == ftp::state::kClosed || state == ftp::state::kDropped || state == ftp::state::kClosing;
}

// Nothing running in the control, so no further event of the current command is coming.
bool control_settled(int state, bool once) {
    if (once)
        return state == ftp::state::kClosed || state == ftp::state::kDropped;
    return session_ended(state) || state == ftp::state::kIdle;
}

bool is_transferring(int state) { return state >= ftp::state::kPassive && state <= ftp::state::kSending; }

// A reply line of the protocol trace that refuses the login (RFC 959: "530 Not logged in.").
bool has_refusal_line(const QString& trace) {
    for (const QString& line : trace.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("530")))
            return true;
    return false;
}

}  // namespace

QString socket_error_message(int code) {
    for (const SocketMessage& m : kSocketMessages)
        if (m.code == code)
            return QString::fromLatin1(m.text);
    return {};
}

void velmira::setup_ftp() {
    auto* ip_label = new tk::Label(m1, "Label5", QStringLiteral("IP:"));
    ip_label->move(1260, 330, 240, 195);  // its own row under the device name, clear of the history strip
    ip_label->set_fore_color(0x00FFFFFF);
    ip_label->set_font({QStringLiteral("Arial"), 7.5, true, false});
    ipnum = new tk::Label(m1, "ipnum", QStringLiteral("000.000.000.000"));
    ipnum->move(1500, 330, 1500, 195);  // room for the longest address
    ipnum->set_fore_color(0x0000FF00);
    ipnum->set_font({QStringLiteral("Arial"), 8.25, false, false});

    ftp::FtpControl* f = FTP();
    if (!f)
        return;
    auto binding = std::make_shared<QObject>();
    QObject* ctx = binding.get();
    QObject::connect(f, &ftp::FtpControl::Connected, ctx, [this] { FTP_Connected(); });
    QObject::connect(f, &ftp::FtpControl::Trace, ctx, [this](const QString& text) { FTP_Trace(text); });
    QObject::connect(f, &ftp::FtpControl::TransferDone, ctx, [this] { FTP_TransferDone(); });
    QObject::connect(f, &ftp::FtpControl::SendDone, ctx, [this] { FTP_SendDone(); });
    QObject::connect(f, &ftp::FtpControl::Query, ctx, [this] { FTP_Query(); });
    QObject::connect(f, &ftp::FtpControl::Prompt, ctx, [this] { FTP_Prompt(); });
    QObject::connect(f, &ftp::FtpControl::Error, ctx,
                     [this](std::int32_t code, const QString& text) { FTP_Error(code, text); });
    QObject::connect(f, &ftp::FtpControl::SocketError, ctx, [this](int code) { FTP_SocketError(code); });
    ftp_binding = std::move(binding);
}

// ---- sequences ---------------------------------------------------------------------------------------------

bool velmira::inter_a_sequence(double publish_start) {
    ftp::FtpControl* f = FTP();
    const auto play = [this](const char* name) {
        if (st.audio.sfx_on)
            services.sound->play_async(st.app.app_path + QString::fromLatin1(name));
    };
    ftp_error_ended_run = false;
    if (f) {
        f->setRemoteHost(st.transfer.hostaddr);
        f->setRemotePort(kFtpPort);
        f->setLoginUser(st.transfer.username);
        f->setLoginPassword(st.transfer.password);
        f->setTransferMode(0);
        f->setRemoteFile(kGifName);
        f->setLocalFile(st.app.app_path + kGifName);
        f->setTransferType(0);
    }

    for (int attempt = 0;; ++attempt) {
        const bool kept = f && !needs_connect(f->ConnectionState());
        if (f && !kept) {
            statusupd(QStringLiteral("SYS:Connecting at ") + services.clock->time_text());
            set_status_text(QStringLiteral("Connecting"));
            play("conn.wav");
            ftp_login_refused = false;
            f->Connect();
            // The login runs inside this wait, in FTP_Connected.
            const double give_up = services.clock->monotonic() + ftp_login_bound_s;
            for (;;) {
                tk::pump_wait(tk::kPumpSliceMs);
                if (!st.run.running)
                    break;
                const int state = f->ConnectionState();
                if (state == ftp::state::kIdle)
                    break;
                if (session_ended(state)) {
                    tk::pump();  // the event that came with the end
                    break;
                }
                if (services.clock->monotonic() > give_up) {
                    f->Abort();
                    log_error(socket_error_message(kSocketTimedOut));
                    break;
                }
            }
            if (f->ConnectionState() != ftp::state::kIdle) {
                // A refused login or a failed connection: the run ends like any other, menus and autopilot too.
                const bool ended_already = ftp_error_ended_run;
                st.run.running = false;
                if (!ended_already)
                    end_run();
                // end_run clears the status text; the reason for a refused login stays in view.
                if (ftp_login_refused)
                    set_status_text(QStringLiteral("Verify username & password"));
                return false;
            }
            set_status_text(QStringLiteral("Connected"));
        }

        if (!f || !st.run.running) {
            set_status_text(QStringLiteral("FTP error occurred!"));
            st.run.running = false;
            st.run.xfer_busy = false;
            end_run();
            return false;
        }

        set_status_text(QStringLiteral("Updating image"));
        st.run.xfer_busy = true;
        play("xfer.wav");
        // The server's idle timeout may have dropped the kept session, which shows only as this upload
        // starts: the control reports the session gone, and the cycle connects again once and sends the
        // picture anew. A session connected in this cycle gets no second chance.
        ftp_session_lost = false;
        ftp_reconnect_allowed = attempt == 0 && kept;
        f->PutFile();
        ftp_transfer_wait(false);
        ftp_reconnect_allowed = false;
        if (ftp_session_lost && st.run.running)
            continue;
        break;
    }
    play("exfer.wav");
    if (!st.run.running) {
        // Stopped mid-transfer: close the session, so its transfer-end cannot end a later run's wait.
        if (is_transferring(f->ConnectionState()))
            ftp_close_session();
        return false;
    }
    set_status_text(QStringLiteral("Update complete"));
    draw_ftp_gauge(publish_start);
    return true;
}

bool velmira::inter_b_sequence(double publish_start) {
    ftp::FtpControl* f = FTP();
    ftp_error_ended_run = false;
    set_status_text(QStringLiteral("Updating image"));
    if (st.audio.sfx_on)
        services.sound->play_async(st.app.app_path + QStringLiteral("xfer.wav"));
    if (!f) {
        set_status_text(QStringLiteral("FTP error occurred!"));
        st.run.running = false;
        end_run();
        return false;
    }
    f->setRemotePort(kFtpPort);
    f->setTransferMode(0);
    f->setRemoteHost(st.transfer.hostaddr.trimmed());
    f->setLoginUser(st.transfer.username.trimmed());
    f->setLoginPassword(st.transfer.password.trimmed());
    f->setRemoteDir(st.transfer.destpath.trimmed());
    f->setRemoteFile(kGifName);
    f->setLocalFile(st.app.app_path + kGifName);

    st.run.xfer_busy = true;
    f->SendFileOnce();
    ftp_transfer_wait(true);
    if (!st.run.running) {
        // Stopped mid-send: drop it, so its SendDone cannot end a later run's wait.
        if (!control_settled(f->ConnectionState(), true))
            f->Abort();
        return false;
    }
    set_status_text(QStringLiteral("Update complete"));
    if (st.audio.sfx_on)
        services.sound->play_async(st.app.app_path + QStringLiteral("exfer.wav"));
    draw_ftp_gauge(publish_start);
    return true;
}

void velmira::ftp_transfer_wait(bool once) {
    ftp::FtpControl* f = FTP();
    const QImage* const frames[] = {&pics.g_xfer, &pics.g_xfer2, &pics.g_xfer3, &pics.g_xfer4};
    const double give_up = services.clock->monotonic() + ftp_transfer_bound_s;
    int settled_passes = 0;
    while (st.run.xfer_busy && st.run.running) {
        for (const QImage* frame : frames) {
            status->set_panel_picture(panel_video, *frame);
            st.run.make_gif = false;
            if (!cmdgrab())
                wait_after_no_frame();
        }
        if (!st.run.xfer_busy || !st.run.running)
            break;
        // The control reports every transfer's end; one that went quiet without it must not hold the run.
        const bool settled = control_settled(f->ConnectionState(), once);
        settled_passes = settled ? settled_passes + 1 : 0;
        const bool timed_out = services.clock->monotonic() > give_up;
        if (settled_passes > kSettledPasses || timed_out) {
            if (timed_out)
                f->Abort();
            st.run.running = false;
            st.run.xfer_busy = false;
            log_error(timed_out ? socket_error_message(kSocketTimedOut)
                                : QStringLiteral("FTP transfer ended without confirmation."));
            end_run();
        }
    }
}

// ---- login -------------------------------------------------------------------------------------------------

void velmira::FTP_Connected() {
    ftp::FtpControl* f = FTP();
    ftp_login_refused = false;
    ipnum->set_caption(f->IPAddress());
    f->setTransferType("I");
    f->SendType();
    set_status_text(QStringLiteral("Sending username"));
    f->SendUser();
    set_status_text(QStringLiteral("Sending password"));
    f->SendPassword();
    f->CompleteLogin();
    tk::pump();
    if (!st.run.running) {
        log_error(QStringLiteral("Error logging in!"));
        st.run.running = false;
        return;
    }

    const QString folder = st.transfer.destpath.trimmed();
    f->setRemoteDir(folder);
    f->ChangeDir();
    f->setRemoteDir(QString());
    f->PrintDir();

    // Folder wait: PWD's answer, an idle session, a refused login (530 in a reply line of this login), or
    // the end of the session or of the run.
    const double give_up = services.clock->monotonic() + ftp_login_bound_s;
    while (f->RemoteDir().isEmpty() && st.run.running && f->ConnectionState() != ftp::state::kIdle &&
           !ftp_login_refused) {
        if (session_ended(f->ConnectionState())) {
            tk::pump();  // the trace lines that came with the end
            break;
        }
        if (services.clock->monotonic() > give_up)
            break;
        tk::pump_wait(tk::kPumpSliceMs);
    }
    if (ftp_login_refused) {
        set_status_text(QStringLiteral("Verify username & password"));
        log_error(QStringLiteral("Verify username & password for FTP server"));
        st.run.running = false;
        return;
    }
    set_status_text(f->RemoteDir() == folder ? QStringLiteral("Directory selected")
                                             : QStringLiteral("Specified directory not found."));
}

// ---- events ------------------------------------------------------------------------------------------------

void velmira::FTP_Trace(const QString& text) {
    if (has_refusal_line(text))
        ftp_login_refused = true;
    OutputText(text);
}

void velmira::FTP_TransferDone() { st.run.xfer_busy = false; }

void velmira::FTP_SendDone() { st.run.xfer_busy = false; }

void velmira::FTP_Query() {
    if (FTP())
        FTP()->Respond();
}

void velmira::FTP_Prompt() {
    if (FTP())
        FTP()->Acknowledge();
}

void velmira::FTP_Error(std::int32_t code, const QString& text) {
    if (code == ftp::error_code::kSessionDropped && ftp_reconnect_allowed) {
        ftp_reconnect_allowed = false;
        ftp_session_lost = true;
        st.run.xfer_busy = false;
        return;
    }
    if (statusbox->text().size() > kLogLimit)
        statusbox->set_text(QString());
    if (st.transfer.mode == transfer_mode::inter_b) {
        QString line;
        // 12003 also carries a refused folder or upload; only a refused login is the user name's fault.
        if (code == kErrorExtended && text.startsWith(QLatin1String("530")))
            line = QStringLiteral("ERR: Verify username");
        else if (code == kErrorBadPassword)
            line = QStringLiteral("ERR: Verify password");
        else
            line = QStringLiteral("IERR: ") + QString::number(code) + QLatin1Char(' ') + text;
        statusupd(line);
        if (st.audio.sfx_on)
            services.sound->play_async(st.app.app_path + QStringLiteral("error.wav"));
    } else {
        statusupd(QStringLiteral("IERR: ") + text);
    }
    st.run.xfer_busy = false;
    st.run.running = false;
    ftp_error_ended_run = true;
    end_run();
}

void velmira::FTP_SocketError(int code) {
    if (code == kSocketNoError || code == kSocketNoData)
        return;
    const QString message = socket_error_message(code);
    if (statusbox->text().size() > kLogLimit)
        statusbox->set_text(QString());
    log_error(message);
    statusupd(QStringLiteral("ERR: ") + message);
    if (st.audio.sfx_on)
        services.sound->play_async(st.app.app_path + QStringLiteral("error.wav"));
    st.run.running = false;
    st.run.xfer_busy = false;
    if (FTP())
        FTP()->Abort();
    ftp_error_ended_run = true;
    end_run();
}

// ---- what other areas call ---------------------------------------------------------------------------------

void velmira::ftp_close_session() {
    ftp::FtpControl* f = FTP();
    if (!f || st.transfer.mode != transfer_mode::inter_a)
        return;
    const int state = f->ConnectionState();
    if (session_ended(state) || state > ftp::state::kSending)
        return;
    statusupd(QStringLiteral("SYS: Closing connection."));
    f->Quit();
}

void velmira::ftp_abort() {
    if (FTP())
        FTP()->Abort();
}

}  // namespace vp
