// A main window on fake layers with a connected test device, a stand-in for the GIF step that writes a
// real GIF (giflib) or fails on demand, and optionally the real FTP control aimed at a test server.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "fixture.h"
#include "ftp_client.h"
#include "platform/capture/capture.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
QT_END_NAMESPACE

// A GIF of w x h pixels whose four colours run in diagonal stripes shifted by `seed`; `noise` makes the
// pixels hard to compress, so the file is about one byte per pixel.
inline bool write_gif(const QString& path, int w, int h, int seed, bool noise = false) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &error);
    if (!gif)
        return false;
    const int colours = noise ? 256 : 4;
    std::vector<GifColorType> table(std::size_t(colours), GifColorType{0, 0, 0});
    for (int i = 0; i < colours; ++i)
        table[std::size_t(i)] = GifColorType{GifByteType(i * 51), GifByteType(255 - i), GifByteType(i * 7)};
    ColorMapObject* map = GifMakeMapObject(colours, table.data());
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(std::size_t(w), 0);
    std::uint32_t state = std::uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; ok && y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (noise) {
                state = state * 1664525u + 1013904223u;
                row[std::size_t(x)] = GifPixelType(state >> 24);
            } else {
                row[std::size_t(x)] = GifPixelType((x + y + seed) & 3);
            }
        }
        ok = EGifPutLine(gif, row.data(), w) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// The logical screen size giflib decodes from the bytes; (-1, -1) when they are not a whole GIF.
struct GifSize {
    int width = -1, height = -1;
    bool operator==(const GifSize&) const = default;
};
inline GifSize decode_gif(const QByteArray& bytes) {
    struct Reader {
        const QByteArray* bytes;
        int at = 0;
    } reader{&bytes};
    const auto read = [](GifFileType* g, GifByteType* out, int n) -> int {
        auto* r = static_cast<Reader*>(g->UserData);
        const int take = std::min(n, int(r->bytes->size()) - r->at);
        std::memcpy(out, r->bytes->constData() + r->at, std::size_t(std::max(take, 0)));
        r->at += std::max(take, 0);
        return std::max(take, 0);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read, &error);
    if (!gif)
        return {};
    GifSize size;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1)
        size = {gif->SWidth, gif->SHeight};
    DGifCloseFile(gif, &error);
    return size;
}
inline void PrintTo(const GifSize& s, std::ostream* out) { *out << s.width << 'x' << s.height; }

inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct PublishFixture : CoreFixture {
    std::unique_ptr<ftp::FtpClient> ftp_client;
    // Stand-in GIF step: counts, fails on demand, and records the status text at each handed frame.
    int previews = 0, conversions = 0;
    bool conversion_fails = false;
    bool noisy_gif = false;
    int gif_seed = 0;
    QStringList status_at_frames;
    std::function<void()> on_preview;
    QImage vidon, xfer1, xfer2, xfer3, xfer4, other;

    static constexpr int kW = 320, kH = 240;

    // The FTP control's connect port is `ftp_port` when not 0 (tests only), its reply bound `reply_ms`.
    void make(quint16 ftp_port = 0, int reply_ms = 8000) {
        on_preview = nullptr;  // a hook of an earlier case in the same test may point at its locals
        if (ftp_port) {
            ftp::FtpOptions options;
            options.port_override = ftp_port;
            options.connect_timeout_ms = reply_ms;
            options.reply_timeout_ms = reply_ms;
            options.data_timeout_ms = reply_ms;
            ftp_client = std::make_unique<ftp::FtpClient>(options);
            services.ftp = ftp_client.get();
        }
        CoreFixture::SetUp();
        clock.set_auto_advance(0.02);
        const auto hwnd = capture_system.capCreateCaptureWindow("cap", 0, 0, 0, kW, kH, nullptr, 0);
        capture_system.SendMessage(hwnd, capture::WM_CAP_DRIVER_CONNECT, 0, 0);
        win->st.capture.hCapWnd = std::int32_t(hwnd);
        win->st.capture.connected = true;
        win->st.capture.zoom = 1;
        win->st.run.next_slot = 1;
        win->st.audio.sfx_on = true;

        vidon = square(qRgb(0, 255, 0));
        xfer1 = square(qRgb(255, 0, 0));
        xfer2 = square(qRgb(0, 0, 255));
        xfer3 = square(qRgb(255, 255, 0));
        xfer4 = square(qRgb(0, 255, 255));
        other = square(qRgb(255, 0, 255));
        win->pics.g_vidon = vidon;
        win->pics.g_xfer = xfer1;
        win->pics.g_xfer2 = xfer2;
        win->pics.g_xfer3 = xfer3;
        win->pics.g_xfer4 = xfer4;

        win->PicCopied->on_change = [this] {
            vp::run_state& run = win->st.run;
            status_at_frames << win->status->panel_text(vp::panel_text);
            if (!run.make_gif) {
                ++previews;
                if (on_preview)
                    on_preview();
                return;
            }
            run.make_gif = false;
            ++conversions;
            win->gif_written = false;
            QFile::remove(gif_path());
            if (conversion_fails)
                return;
            ASSERT_TRUE(write_gif(gif_path(), noisy_gif ? 1024 : kW, noisy_gif ? 1024 : kH, gif_seed, noisy_gif));
            win->gif_written = true;
        };
        // The first frame opens the output picture (with grabs and a sound of its own); tests start after it.
        EXPECT_TRUE(win->cmdgrab());
        sound.played.clear();
        previews = conversions = 0;
        status_at_frames.clear();
    }
    void SetUp() override {}  // each test calls make() with what it needs
    void TearDown() override {
        win.reset();
        ftp_client.reset();
    }

    static QImage square(QRgb colour) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(colour);
        return img;
    }
    QString gif_path() const { return folder.filePath("VELCAP01.GIF"); }
    QString status_text() const { return win->status->panel_text(vp::panel_text); }
    const QImage& panel3() const { return win->status->panel_picture(vp::panel_video); }
    QStringList error_lines() const {
        QStringList lines = win->errbox->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.removeFirst();  // "No errors"
        return lines;
    }
    QStringList played() const {
        QStringList names;
        for (const QString& p : sound.played)
            names << QFileInfo(p).fileName();
        return names;
    }
    // The distinct texts the status bar showed at the handed frames, in order, empty ones left out.
    QStringList shown_texts() const {
        QStringList out;
        for (const QString& t : status_at_frames)
            if (!t.isEmpty() && (out.isEmpty() || out.back() != t))
                out << t;
        return out;
    }
    void start_run(vp::transfer_mode mode, const QString& dest, std::int32_t interval = 0) {
        vp::transfer_settings t;
        t.mode = mode;
        t.destpath = dest;
        t.hostaddr = QStringLiteral("127.0.0.1");
        t.username = QStringLiteral("cam");
        t.password = QStringLiteral("secret");
        win->st.transfer = t;
        win->st.schedule.update_interval = interval;
        win->st.run.cancel_publish = false;
        win->st.run.running = true;
    }
};
