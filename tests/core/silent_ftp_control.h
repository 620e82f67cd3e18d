// A fake FTP control for tests of the program: it takes every call and reports nothing, so its state
// stays where the test put it.
#pragma once

#include "ftp_control.h"

namespace testsupport {

// A control that takes every call and then never reports anything: its state stays where the test put it.
class SilentControl final : public ftp::FtpControl {
public:
    int state = ftp::state::kClosed;
    int connects = 0, puts = 0, aborts = 0, quits = 0;
    int RemotePort() const override { return 21; }
    void setRemotePort(int) override {}
    QString LocalFile() const override { return {}; }
    void setLocalFile(const QString&) override {}
    QString IPAddress() const override { return {}; }
    QString RemoteHost() const override { return {}; }
    void setRemoteHost(const QString&) override {}
    QString LoginUser() const override { return {}; }
    void setLoginUser(const QString&) override {}
    QString LoginPassword() const override { return {}; }
    void setLoginPassword(const QString&) override {}
    QVariant TransferType() const override { return 0; }
    void setTransferType(const QVariant&) override {}
    QString RemoteFile() const override { return {}; }
    void setRemoteFile(const QString&) override {}
    QString RemoteDir() const override { return {}; }
    void setRemoteDir(const QString&) override {}
    int TransferMode() const override { return 0; }
    void setTransferMode(int) override {}
    int ConnectionState() const override { return state; }
    void Abort() override {
        ++aborts;
        state = ftp::state::kClosed;
    }
    void Connect() override {
        ++connects;
        state = ftp::state::kGreeting;
    }
    void Acknowledge() override {}
    void ChangeDir() override {}
    void SendPassword() override {}
    void PutFile() override { ++puts; }
    void PrintDir() override {}
    void Quit() override {
        ++quits;
        state = ftp::state::kClosed;
    }
    void Respond() override {}
    void CompleteLogin() override {}
    void SendType() override {}
    void SendUser() override {}
    void SendFileOnce() override { state = ftp::state::kSending; }
};

}  // namespace testsupport
