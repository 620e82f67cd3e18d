// The password sealing layer with libsodium and a key file in a temporary folder.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "sealing.h"

namespace {

// Each test gets its own temporary home folder. Every key path is built beneath it, so the tests
// touch nothing outside that folder.
struct Sealing : ::testing::Test {
    QTemporaryDir home;
    // The key sits two folders down, under cfg/velpro, and the sealer has to create those folders
    // on its first seal. The tests check the folder's mode as well as the file's.
    std::string key_file() const { return (home.path() + "/cfg/velpro/seal.key").toStdString(); }
    // Returns only the permission bits; for example, 0100600 masked with 0777 gives 0600. A
    // missing path gives 0xFFFF, which matches no expected mode, so an absent file fails the mode
    // checks.
    static unsigned mode_of(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0xFFFFu;
    }
};

TEST_F(Sealing, SealsIntoOnePrintableLineAndBack) {
    seal::SodiumSealer sealer(key_file());
    // The cases cover an empty password, commas, quotes and blanks, and a non-ASCII UTF-8
    // character. Each must still come out as one line in the base64url alphabet.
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

// The unseal comes before any seal, so the test can check that a failed read leaves no key file
// behind. Only the seal that follows creates the key.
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
    // A key holds 32 raw bytes, the size the unusable-key cases compare against.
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
    // The second sealer's seal read the existing key rather than writing a new one, so the bytes
    // are unchanged.
    EXPECT_EQ(again.readAll(), bytes);

    // Opened to others: refused for reading and sealing, and never replaced.
    ASSERT_EQ(chmod(key_file().c_str(), 0644), 0);
    EXPECT_FALSE(sealer.unseal(line, &back));
    EXPECT_FALSE(sealer.seal("pw", &line2));
    ASSERT_EQ(chmod(key_file().c_str(), 0600), 0);
    // The folder is checked as well: a private key file inside a folder open to others is refused.
    ASSERT_EQ(chmod((home.path().toStdString() + "/cfg/velpro").c_str(), 0755), 0);
    EXPECT_FALSE(sealer.unseal(line, &back));
    ASSERT_EQ(chmod((home.path().toStdString() + "/cfg/velpro").c_str(), 0700), 0);
    // Back at 0700, the same line opens again, so neither refusal replaced or damaged the key.
    EXPECT_TRUE(sealer.unseal(line, &back));
}

struct Unusable {
    const char* name;
    std::function<void(const std::string& folder, const std::string& key)> spoil;  // after a good key is made
    const char* says;  // the failure names the file or folder and this
};

// gtest uses PrintTo to show a parameter in test output; printing only the name keeps the
// std::function out of it.
void PrintTo(const Unusable& c, std::ostream* os) { *os << c.name; }

// Joins the fixture's temporary home to a parameter, so each Unusable case runs in a fresh folder.
class UnusableKey : public Sealing, public ::testing::WithParamInterface<Unusable> {};

// A seal or unseal that cannot use the key says why, for the error log, and never gives away the password.
TEST_P(UnusableKey, SaysWhatIsWrongWithTheKey) {
    seal::SodiumSealer sealer(key_file());
    QString sealed, line, back;
    ASSERT_TRUE(sealer.seal("s3cret-pw", &sealed));
    EXPECT_TRUE(sealer.failure().isEmpty());
    const std::string folder = home.path().toStdString() + "/cfg/velpro";
    GetParam().spoil(folder, key_file());
    EXPECT_FALSE(sealer.seal("s3cret-pw", &line));
    // The failure is read after the failed seal and then compared with what the failed unseal
    // leaves, so both paths must give the same reason.
    const QString seal_failure = sealer.failure();
    EXPECT_TRUE(seal_failure.contains(GetParam().says)) << seal_failure.toStdString();
    EXPECT_TRUE(seal_failure.contains(QString::fromStdString(folder))) << seal_failure.toStdString();
    // No part of the password may appear in the text meant for the error log.
    EXPECT_FALSE(seal_failure.contains("s3cret"));
    EXPECT_FALSE(sealer.unseal(sealed, &back));
    EXPECT_EQ(sealer.failure(), seal_failure);
    // Undoes the FolderOpenToOthers spoil; for the other cases the folder is already 0700.
    chmod(folder.c_str(), 0700);
}

// The last lambda names each instance after its case, such as
// Keys/UnusableKey.SaysWhatIsWrongWithTheKey/ShortFile.
INSTANTIATE_TEST_SUITE_P(
    Keys, UnusableKey,
    ::testing::Values(
        Unusable{"FileOpenToOthers", [](const std::string&, const std::string& key) { chmod(key.c_str(), 0644); },
                 "is open to other users (mode 0644)"},
        Unusable{"FolderOpenToOthers",
                 [](const std::string& folder, const std::string&) { chmod(folder.c_str(), 0755); },
                 "is open to other users (mode 0755)"},
        Unusable{"ShortFile", [](const std::string&, const std::string& key) { truncate(key.c_str(), 5); },
                 "holds 5 bytes, not 32"},
        Unusable{"FolderInItsPlace",
                 [](const std::string&, const std::string& key) {
                     // Puts a private folder at the key path, so the path exists but is not a
                     // regular file.
                     unlink(key.c_str());
                     mkdir(key.c_str(), 0700);
                 },
                 "is not a regular file"},
        Unusable{"LinkInItsPlace",
                 [](const std::string&, const std::string& key) {
                     // Keeps the good key under .real and links to it from the key path. The
                     // sealer must refuse the link even though its target holds a valid key.
                     rename(key.c_str(), (key + ".real").c_str());
                     symlink((key + ".real").c_str(), key.c_str());
                 },
                 "is a symbolic link"}),
    [](const ::testing::TestParamInfo<Unusable>& info) { return std::string(info.param.name); });

TEST_F(Sealing, AKeyThatCannotBeMadeSaysWhy) {
    // A plain file takes the place of the key's parent folder, so the folders cannot be created.
    const std::string blocked = home.path().toStdString() + "/file";
    QFile(QString::fromStdString(blocked)).open(QIODevice::WriteOnly);
    seal::SodiumSealer sealer(blocked + "/velpro/seal.key");
    QString line;
    EXPECT_FALSE(sealer.seal("pw", &line));
    EXPECT_TRUE(sealer.failure().contains("cannot be made")) << sealer.failure().toStdString();
}

// Another user's key and an altered line look the same to the cipher; a line that is no sealed value at all is
// told apart.
TEST_F(Sealing, AnotherUsersKeyOrADamagedLineFails) {
    seal::SodiumSealer mine(key_file());
    // This sealer has its own key file in a separate folder, so its seals use a different key.
    seal::SodiumSealer theirs((home.path() + "/other/velpro/seal.key").toStdString());
    QString line, back, theirs_line;
    ASSERT_TRUE(mine.seal("a longer password", &line));
    ASSERT_TRUE(theirs.seal("pw", &theirs_line));
    const QString does_not_open = "the sealed line does not open with the key file " +
                                  QString::fromStdString(key_file()) +
                                  ": it was sealed by another user or with another key, or altered";
    QString altered = line;
    // Index 10 lies past the five-character prefix. Swapping one letter keeps the line decodable,
    // but it no longer opens.
    altered[10] = altered[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    for (const QString& bad : {theirs_line, altered, line.left(line.size() - 4)}) {
        EXPECT_FALSE(mine.unseal(bad, &back)) << bad.toStdString();
        EXPECT_EQ(mine.failure(), does_not_open);
    }
    // An empty body, characters outside the alphabet, a 40-character head and a line without the
    // prefix are all reported as malformed, not as a wrong key.
    for (const QString& bad : {QString("VPS1:"), QString("VPS1:!!"), line.left(40), QString("pw")}) {
        EXPECT_FALSE(mine.unseal(bad, &back)) << bad.toStdString();
        EXPECT_EQ(mine.failure(), "the sealed line is malformed");
    }
    ASSERT_TRUE(mine.unseal(line, &back));
    // A successful unseal clears the failure left by the earlier calls.
    EXPECT_TRUE(mine.failure().isEmpty());
}

TEST_F(Sealing, KeyFolderFollowsXdgConfigHome) {
    // isNull tells an unset variable from an empty one, so the environment is restored exactly for
    // later tests.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    // With XDG_CONFIG_HOME set, the key sits in velpro directly under it, with no cfg level.
    EXPECT_EQ(seal::default_key_file(), (home.path() + "/velpro/seal.key").toStdString());
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
