// Starts Xvfb (on a free display it picks itself) and openbox, runs the tests on it through Qt's X11 platform,
// and stops both. When a tool is missing (the X tools xdotool, xprop and xwininfo included) every test is
// skipped with the reason.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "desktop.h"

namespace {

// Filled once by start_desktop before any test runs; tests read it through desktop() and skip when
// missing is set.
Desktop g_desktop;
// Both stay -1 when the process was never started, and stop() ignores any value of zero or less.
pid_t g_xvfb = -1, g_wm = -1;

// Returns the full path of the first executable tool found in a PATH entry, or an empty string if
// none is found. If PATH is unset, "/usr/bin:/bin" is searched. For "/a::/b" it tries "/a/tool",
// skips the empty entry, then tries "/b/tool".
std::string on_path(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // Using <= lets a trailing ':' produce one last, empty entry, which the test below skips.
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = dir + "/" + tool;
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// In the parent, returns the child's pid. In the child, stdio goes to /dev/null and descriptors 3
// to 255 are closed except keep_fd. args[0] must be a full path because execv does no PATH search.
// Exit status 127 means the exec failed.
pid_t spawn(const std::vector<std::string>& args, int keep_fd = -1) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd)
            close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Xvfb writes the display number it chose to the given descriptor once it accepts clients.
std::string start_xvfb(const std::string& xvfb) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    // The write end is kept open in the child so Xvfb can report on it.
    g_xvfb = spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                   fds[1]);
    // With the parent's copy closed, read gets end-of-file once Xvfb exits, instead of the loop
    // waiting out the deadline.
    close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads one byte at a time until a newline, end-of-file or 30 s. A 200 ms poll timeout only
    // rechecks the deadline. For example, "7\n" becomes ":7".
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

void start_desktop() {
    const std::string xvfb = on_path("Xvfb"), openbox = on_path("openbox"), xdotool = on_path("xdotool");
    // Every tool is checked before anything starts, and the first one missing gives the reason.
    for (const auto& [tool, found] : {std::pair{"Xvfb", xvfb}, {"openbox", openbox}, {"xdotool", xdotool},
                                      {"xprop", on_path("xprop")}, {"xwininfo", on_path("xwininfo")}})
        if (found.empty()) {
            g_desktop.missing = std::string(tool) + " is not installed (scripts/install-deps.sh installs it)";
            return;
        }
    g_desktop.display = start_xvfb(xvfb);
    if (g_desktop.display.empty()) {
        g_desktop.missing = "Xvfb did not start";
        return;
    }
    // Set before openbox is spawned, so it, the X tools the tests run, and Qt's xcb platform all
    // use this display.
    setenv("DISPLAY", g_desktop.display.c_str(), 1);
    // openbox runs the start-up command once it manages the screen.
    char dir_template[] = "/tmp/vp_desktop_XXXXXX";
    const char* dir = mkdtemp(dir_template);
    // The file appears only when openbox runs touch as its start-up command, which marks the
    // window manager as ready.
    const std::string marker = std::string(dir ? dir : "/tmp") + "/wm-ready";
    g_wm = spawn({openbox, "--startup", on_path("touch") + " " + marker});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!std::filesystem::exists(marker))
        g_desktop.missing = "openbox did not start";
    std::filesystem::remove_all(dir ? dir : "");
}

// Sends SIGTERM and reaps the child so it is not left as a zombie.
void stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

const Desktop& desktop() { return g_desktop; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no desktop, so the offscreen platform is enough.
    if (::testing::GTEST_FLAG(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    start_desktop();
    // Without a desktop, every test skips itself, but QApplication still needs a platform to
    // start.
    qputenv("QT_QPA_PLATFORM", g_desktop.missing.empty() ? "xcb" : "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        // What Qt's dialogs remember goes to a folder of this run, never to the user's settings.
        const QTemporaryDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        result = RUN_ALL_TESTS();
    }
    // openbox, a client of Xvfb, is stopped first.
    stop(g_wm);
    stop(g_xvfb);
    return result;
}
