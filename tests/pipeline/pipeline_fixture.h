// A main window on fake layers whose driver list answers itself, and a capture device that can hand over a
// picture of the test's choosing.
#pragma once

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "clock.h"
#include "dialogs.h"
#include "platform/capture/capture.h"
#include "platform/capture/fake_capture.h"
#include "program_end.h"
#include "services.h"
#include "sound.h"
#include "velmira.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << 'x' << size.height(); }
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
QT_END_NAMESPACE

// The fake device, plus: driver slots left empty, a chosen picture for the clipboard, a hook run while a
// frame is grabbed, and a copy that fails without touching the clipboard.
class ScriptedCapture : public capture::FakeCaptureSystem {
public:
    ScriptedCapture(capture::Clipboard& clipboard, capture::FakeCaptureConfig config = {})
        : FakeCaptureSystem(clipboard, std::move(config)), clipboard_(clipboard) {}

    std::set<int> empty_slots;
    QImage picture;
    std::function<void()> on_grab;
    bool copy_fails = false;

    bool capGetDriverDescription(int index, std::string* name, std::string* version) override {
        if (empty_slots.count(index))
            return false;
        int shifted = index;
        for (int gap : empty_slots)
            if (gap < index)
                --shifted;
        return FakeCaptureSystem::capGetDriverDescription(shifted, name, version);
    }

    std::intptr_t SendMessage(capture::Hwnd window, unsigned message, std::intptr_t wparam,
                              std::intptr_t lparam) override {
        log_.emplace_back(message, wparam);
        if (message == capture::WM_CAP_EDIT_COPY && copy_fails)
            return 0;  // and the clipboard keeps whatever it held
        const std::intptr_t result = FakeCaptureSystem::SendMessage(window, message, wparam, lparam);
        if (message == capture::WM_CAP_GRAB_FRAME && on_grab)
            on_grab();
        if (message == capture::WM_CAP_EDIT_COPY && result && !picture.isNull())
            clipboard_.set_bitmap(picture);
        return result;
    }

    // Every message sent, as (message, wparam).
    using Sent = std::vector<std::pair<unsigned, std::intptr_t>>;
    const Sent& sent() const { return log_; }
    void forget() { log_.clear(); }

private:
    capture::Clipboard& clipboard_;
    Sent log_;
};

struct PipelineFixture : ::testing::Test {
    QTemporaryDir folder;
    tk::FakeClock clock;
    tk::FakeDialogs dialogs;
    tk::FakeProgramEnd program_end;
    tk::FakeSound sound;
    capture::Clipboard clipboard;
    std::unique_ptr<ScriptedCapture> device;
    tk::Services services;
    std::unique_ptr<vp::velmira> win;
    // How the driver list is answered each time it is shown: by default Select on the first entry.
    std::function<void(vp::vc_driver&)> answer = [](vp::vc_driver& list) { list.Command1->click(); };
    int list_shown = 0;
    QImage vidon, vidoff;

    void SetUp() override { make(capture::FakeCaptureConfig{}); }

    // A fresh window over a device with this configuration.
    void make(const capture::FakeCaptureConfig& config) {
        ASSERT_TRUE(folder.isValid());
        vidon = QImage(4, 4, QImage::Format_RGB32);
        vidon.fill(qRgb(0, 255, 0));
        vidoff = QImage(4, 4, QImage::Format_RGB32);
        vidoff.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(vidon.save(folder.filePath("g_vidon.bmp"), "BMP"));
        ASSERT_TRUE(vidoff.save(folder.filePath("g_vidoff.bmp"), "BMP"));
        clock.set_auto_advance(0.05);  // waits end without real time passing
        clock.set_time_of_day(QTime(12, 0, 0));
        device = std::make_unique<ScriptedCapture>(clipboard, config);
        services.clock = &clock;
        services.dialogs = &dialogs;
        services.program_end = &program_end;
        services.sound = &sound;
        services.capture = device.get();
        services.clipboard = &clipboard;
        win = std::make_unique<vp::velmira>(services);
        win->program_folder = folder.path();
        win->driver_list->on_shown = [this] {
            ++list_shown;
            if (answer)
                answer(*win->driver_list);
        };
    }

    // The load step up to the main loop; the driver list is answered by `answer`.
    void start() { win->load_step(); }

    // Start-up, then one frame so the output picture is open and the meter starts from zero.
    void start_live() {
        start();
        ASSERT_TRUE(win->cmdgrab());
        ASSERT_TRUE(win->PicCopied->visible());
        win->st.app.vload_count = 0;
        win->st.app.vload_sum = 0;
    }

    QStringList error_lines() const {
        QStringList lines = win->errbox->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeFirst();  // "No errors"
        return lines;
    }
    QString activity() const { return win->statusbox->text(); }
};

// A picture of palette colours only (so it enters a picture box unchanged) whose colour tells its column
// (`by_column`) or its row.
inline QImage striped(int width, int height, bool by_column) {
    static const int levels[] = {0, 51, 102, 153, 204, 255};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = by_column ? x : y;
            image.setPixel(x, y, qRgb(levels[i % 6], levels[(i / 6) % 6], levels[(i / 36) % 6]));
        }
    return image;
}
