// The password sealing layer with libsodium and a key file in a temporary folder.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "sealing.h"

namespace {

struct Sealing : ::testing::Test {
    QTemporaryDir home;
    std::string key_file() const { return (home.path() + "/cfg/velpro/seal.key").toStdString(); }
    static unsigned mode_of(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0xFFFFu;
    }
};

TEST_F(Sealing, SealsIntoOnePrintableLineAndBack) {
    seal::SodiumSealer sealer(key_file());
    for (const QString& clear : {QString("s3cret"), QString(""), QString("with, comma \"quote\" and blank"),
                                 QString::fromUtf8("p\xc3\xa4ss")}) {
        QString line, back;
        ASSERT_TRUE(sealer.seal(clear, &line));
        EXPECT_TRUE(line.startsWith("VPS1:"));
        EXPECT_TRUE(QRegularExpression("^VPS1:[A-Za-z0-9_-]+$").match(line).hasMatch()) << line.toStdString();
        ASSERT_TRUE(sealer.unseal(line, &back));
        EXPECT_EQ(back, clear);
        QString again;
        ASSERT_TRUE(sealer.seal(clear, &again));
        EXPECT_NE(again, line);  // a fresh nonce each time
    }
}

TEST_F(Sealing, KeyFileIsMadeOncePrivateAndChecked) {
    seal::SodiumSealer sealer(key_file());
    QString line;
    // Unsealing never makes a key.
    EXPECT_FALSE(sealer.unseal("VPS1:AAAA", &line));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(key_file())));
    ASSERT_TRUE(sealer.seal("pw", &line));
    EXPECT_EQ(mode_of(key_file()), 0600u);
    EXPECT_EQ(mode_of(home.path().toStdString() + "/cfg/velpro"), 0700u);
    QFile key(QString::fromStdString(key_file()));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray bytes = key.readAll();
    key.close();
    EXPECT_EQ(bytes.size(), 32);
    // A second sealer of the same user uses the same key.
    seal::SodiumSealer other(key_file());
    QString back;
    ASSERT_TRUE(other.unseal(line, &back));
    EXPECT_EQ(back, "pw");
    QString line2;
    ASSERT_TRUE(other.seal("x", &line2));
    QFile again(QString::fromStdString(key_file()));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);

    // Opened to others: refused for reading and sealing, and never replaced.
    ASSERT_EQ(chmod(key_file().c_str(), 0644), 0);
    EXPECT_FALSE(sealer.unseal(line, &back));
    EXPECT_FALSE(sealer.seal("pw", &line2));
    ASSERT_EQ(chmod(key_file().c_str(), 0600), 0);
    ASSERT_EQ(chmod((home.path().toStdString() + "/cfg/velpro").c_str(), 0755), 0);
    EXPECT_FALSE(sealer.unseal(line, &back));
    ASSERT_EQ(chmod((home.path().toStdString() + "/cfg/velpro").c_str(), 0700), 0);
    EXPECT_TRUE(sealer.unseal(line, &back));
}

TEST_F(Sealing, AnotherUsersKeyOrADamagedLineFails) {
    seal::SodiumSealer mine(key_file());
    seal::SodiumSealer theirs((home.path() + "/other/velpro/seal.key").toStdString());
    QString line, back, theirs_line;
    ASSERT_TRUE(mine.seal("pw", &line));
    ASSERT_TRUE(theirs.seal("pw", &theirs_line));
    EXPECT_FALSE(mine.unseal(theirs_line, &back));
    QString damaged = line;
    damaged[10] = damaged[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    for (const QString& bad : {damaged, line.left(line.size() - 4), QString("VPS1:"), QString("VPS1:!!"),
                               QString("pw")})
        EXPECT_FALSE(mine.unseal(bad, &back)) << bad.toStdString();
}

TEST_F(Sealing, KeyFolderFollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    EXPECT_EQ(seal::default_key_file(), (home.path() + "/velpro/seal.key").toStdString());
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
