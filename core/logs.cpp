// The activity, error and FTP logs, the error counter and the status bar text.
#include <QFile>

#include "clock.h"
#include "sound.h"
#include "velmira.h"

namespace vp {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct SavedLog {
    tk::TextBox* velmira::*box;
    const char* file;
    const char* title;
    const char* log_name;
};
// In the order Save Log looks for the first visible box.
const SavedLog kSavedLogs[] = {
    {&velmira::statusbox, "VPSTATUS.LOG", "Velmira PRO Status Log @ ", "status log"},
    {&velmira::errbox, "VPERR.LOG", "Velmira PRO Error Log @ ", "error log"},
    {&velmira::traceftp, "VPFTP.LOG", "Velmira PRO FTP Log @ ", "FTP log"},
};

}  // namespace

void velmira::statusupd(const QString& stuff) {
    if (statusbox->text().size() > kLogLimit)
        statusbox->set_text(QString());
    statusbox->set_text(statusbox->text() + kCrLf + stuff);
}

void velmira::log_error(const QString& text) {
    errors->set_fore_color(0x000000FF);
    ++st.app.err_count;
    errors->set_caption(QString::number(st.app.err_count));
    if (errbox->text().size() > kLogLimit)
        errbox->set_text(QStringLiteral("Buffer cleared"));
    if (st.audio.sfx_on)
        services.sound->play_async(st.app.app_path + QStringLiteral("error.wav"));
    else
        services.sound->beep();
    statusupd(QStringLiteral("ERR: Check the error log for details."));
    errbox->set_text(errbox->text() + kCrLf + services.clock->time_text_24h() + QLatin1Char(' ') + text);
}

void velmira::OutputText(const QString& sText) {
    if (traceftp->text().size() > kLogLimit)
        traceftp->set_text(QString());
    traceftp->append_text(sText);
    traceftp->scroll_to_end();
}

void velmira::set_status_text(const QString& text) { status->set_panel_text(panel_text, text); }

void velmira::clear_status() { status->set_panel_text(panel_text, QString()); }

void velmira::menu_activ_log_Click() {
    statusbox->show();
    statusbox->zorder_front();
    errbox->hide();
    traceftp->hide();
}

void velmira::menu_errlog_Click() {
    errbox->show();
    errbox->zorder_front();
    statusbox->hide();
    traceftp->hide();
}

void velmira::menu_ftp_log_Click() {
    traceftp->show();
    traceftp->zorder_front();
    statusbox->hide();
    errbox->hide();
}

void velmira::menu_slog_Click() {
    const SavedLog* log = nullptr;
    for (const SavedLog& l : kSavedLogs)
        if ((this->*l.box)->visible()) {
            log = &l;
            break;
        }
    if (!log)
        return;
    const QString text = (this->*log->box)->text();
    statusupd(QStringLiteral("SYS: Saving %1 characters in %2").arg(text.size()).arg(QString::fromLatin1(log->log_name)));

    const QString path = st.app.app_path + QString::fromLatin1(log->file);
    const QString title = QString::fromLatin1(log->title) + services.clock->time_text() + QStringLiteral(" on ") +
                          services.clock->date_text();
    // CR LF line ends: title, an empty line, the log as it stands. The system's 8-bit text is UTF-8 here, so
    // every character survives: other digits in the time, a folder name in any script.
    const QByteArray bytes = (title + kCrLf + kCrLf + text + kCrLf).toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        file.close();
        log_error(QStringLiteral("Error saving log"));
        return;
    }
    file.close();
    statusupd(QStringLiteral("SYS: Log saved as ") + path);
}

}  // namespace vp
