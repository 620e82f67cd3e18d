// The GIF server's registration at start-up: the program makes the server in its own folder the registered
// one, and publishes with it even when the registry cannot take it.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <filesystem>
#include <optional>

#include "gifstep_fixture.h"
#include "makegif_interface.h"
#include "platform/com/registry.h"

namespace {

const std::string kServerKey = "CLSID\\" + com::guid_to_string(CLSID_MakeGIF) + "\\InprocServer32";

std::string server_file() { return std::filesystem::canonical(TESSORA_PATH).string(); }
QString server_folder() { return QFileInfo(QString::fromLocal8Bit(TESSORA_PATH)).absolutePath(); }

// The server entry of the registry file under `config` (read here, not through this process's environment).
std::optional<std::string> server_entry(const QString& config) {
    QFile file(config + "/vpcom/registry");
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = QByteArray::fromStdString(kServerKey) + '=';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toStdString();
    return std::nullopt;
}

}  // namespace

class StartUpRegistration : public GifStepFixture {
protected:
    // The start-up step as the program runs it: with the folder the server lies in.
    void register_at_start() {
        win->program_folder = server_folder();
        win->register_gif_server();
        win->program_folder = folder.path();
    }
    void SetUp() override {
        GifStepFixture::SetUp();
        QFile::remove(registry_home.filePath("vpcom/registry"));  // each case starts with an empty registry
    }
    void TearDown() override {
        // A server left registered for this process alone would outlive the test: register it for real.
        qputenv("XDG_CONFIG_HOME", registry_home.path().toLocal8Bit());
        register_at_start();
        GifStepFixture::TearDown();
    }
};

// A new user's empty registry, and an entry left by a program folder that was moved: both end up naming the
// server next to the program, and the first published frame is converted.
TEST_F(StartUpRegistration, ServerInTheProgramFolderBecomesTheRegisteredOne) {
    const char* const earlier_entries[] = {nullptr, "/opt/moved/libTessora.so"};
    for (const char* earlier : earlier_entries) {
        SCOPED_TRACE(earlier ? earlier : "empty registry");
        TearDown();
        SetUp();
        if (earlier) {
            ASSERT_TRUE(com::registry_set({{kServerKey, earlier}, {"Other\\Key", "kept"}}));
        }

        register_at_start();

        EXPECT_EQ(com::registry_get(kServerKey), server_file());
        EXPECT_EQ(com::registry_get("Other\\Key"), earlier ? std::optional<std::string>("kept") : std::nullopt);
        EXPECT_FALSE(activity().contains("GIF server"));
        publish(frame());
        EXPECT_TRUE(win->gif_written);
        EXPECT_EQ(win->st.app.err_count, 0);
    }
}

// The line the activity log shows when registration fails, and whether a published frame is still converted.
TEST_F(StartUpRegistration, FailureIsOneActivityLineAndAServerThatLoadsIsStillUsed) {
    struct Case {
        const char* name;
        bool registry_under_a_file;  // a folder that cannot be made, even by root
        bool server_in_folder;
        QString line;
        bool published;
    };
    const QString not_a_folder = folder.filePath("not-a-folder");
    const Case cases[] = {
        {"registry cannot be written", true, true,
         "SYS: GIF server not registered: DllRegisterServer failed with 0x80040201 (registry " + not_a_folder +
             "/config/vpcom/registry); used from the program folder.",
         true},
        {"no server in the program folder", false, false,
         "SYS: GIF server not registered: cannot load " + folder.filePath(TESSORA_FILE_NAME) + ": ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        touch("not-a-folder");
        if (c.registry_under_a_file)
            qputenv("XDG_CONFIG_HOME", (not_a_folder + "/config").toLocal8Bit());
        win->program_folder = c.server_in_folder ? server_folder() : folder.path();
        win->register_gif_server();
        win->program_folder = folder.path();

        const QString last = activity().section(QStringLiteral("\r\n"), -1);
        EXPECT_TRUE(last.startsWith(c.line)) << last.toStdString();
        EXPECT_EQ(activity().count(QStringLiteral("GIF server")), 1);
        EXPECT_EQ(win->st.app.err_count, 0);
        publish(frame());
        EXPECT_EQ(win->gif_written, c.published);
        EXPECT_EQ(win->st.app.err_count, c.published ? 0 : 1);
    }
}

// The program itself, started with a registry folder of its own as a new user's, registers its server before
// it shows anything, and replaces an entry that names another file.
TEST(ProgramStart, RegistersTheServerInItsFolder) {
    for (const bool stale_entry : {false, true}) {
        SCOPED_TRACE(stale_entry ? "entry names another file" : "empty registry");
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        if (stale_entry) {
            ASSERT_TRUE(QDir(config.path()).mkpath("vpcom"));
            QFile file(config.filePath("vpcom/registry"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(kServerKey) + "=/opt/moved/libTessora.so\n");
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", config.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QProcess::nullDevice());
        program.start(VELPRO_PATH, {});
        ASSERT_TRUE(program.waitForStarted(10000));

        std::optional<std::string> entry;
        QElapsedTimer waited;
        waited.start();
        while ((entry = server_entry(config.path())) != server_file() && waited.elapsed() < 30000 &&
               program.state() == QProcess::Running)
            QThread::msleep(20);
        program.kill();
        program.waitForFinished(10000);
        EXPECT_EQ(entry, server_file());
    }
}
