// The main window on fakes, with a scripted mixer launcher, the real help window, and distinct faces on
// the palette's picture holders so a test can tell which face a button shows.
#pragma once

#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/help/help_window.h"
#include "platform/sound/mixer.h"
#include "pump.h"

// Programs on the "search path" are those in `installed`; starts are recorded.
class FakeLauncher : public sound::ProgramLauncher {
public:
    std::string find_program(const std::string& name) override {
        for (const std::string& p : installed)
            if (p == name)
                return "/usr/bin/" + name;
        return {};
    }
    bool start_detached(const std::string& path, const std::vector<std::string>&) override {
        started.push_back(path);
        return true;
    }
    std::vector<std::string> installed;
    std::vector<std::string> started;
};

// Ends the process for real, after handing the activity log to stderr, so a death test can read it.
class ExitingEnd : public tk::ProgramEnd {
public:
    [[noreturn]] void end_program(int code) override {
        if (before_end)
            before_end();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    std::function<void()> before_end;
};

struct ControlFixture : CoreFixture {
    FakeLauncher launcher;
    help::HelpWindow help_window;
    ExitingEnd exiting_end;

    void SetUp() override {
        CoreFixture::SetUp();
        services.launcher = &launcher;
        services.help = &help_window;
        vp::toolbar& t = *win->toolbar;
        const std::pair<tk::PictureBox*, std::uint32_t> faces[] = {
            {t.th1, 0xFF0000}, {t.th2, 0x00FF00}, {t.pauseylo, 0xFFFF00},
            {t.pausenor, 0x808080}, {t.sndon, 0x0000FF}, {t.sndoff, 0xFF00FF}};
        for (const auto& [holder, rgb] : faces) {
            QImage face(24, 22, QImage::Format_RGB32);
            face.fill(QColor::fromRgb(0xFF000000u | rgb));
            holder->set_picture(face);
        }
    }

    // Real ends (for death tests): the activity log goes to stderr first.
    void end_for_real() {
        services.program_end = &exiting_end;
        exiting_end.before_end = [this] { std::fprintf(stderr, "%s\n", qPrintable(activity())); };
    }

    QStringList lines() const { return activity().split(QStringLiteral("\r\n")); }
    int count(const QString& line) const { return int(lines().count(line)); }
    // Lines written after the first `from` lines.
    QStringList lines_since(qsizetype from) const { return lines().mid(from); }

    // Presses and releases a palette button as the user does.
    static void press(tk::Control* button) {
        const tk::MouseEvent ev;
        button->on_mouse_down(ev);
        button->on_mouse_up(ev);
    }

    // Runs `f` from the event loop once `ms` of real time have passed.
    void after(int ms, std::function<void()> f) { QTimer::singleShot(ms, std::move(f)); }

    // Same face: compares pixels, not image identity.
    static bool same(const QImage& a, const QImage& b) {
        return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
    }
};
