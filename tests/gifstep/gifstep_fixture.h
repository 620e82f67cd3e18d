// A main window on fakes with the GIF server registered in a temporary per-user registry.
#pragma once

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "fixture.h"
#include "twips.h"

class GifStepFixture : public CoreFixture {
protected:
    QTemporaryDir registry_home;
    QByteArray saved_home;
    bool had_home = false;

    static constexpr int kW = 320, kH = 240;

    void SetUp() override {
        CoreFixture::SetUp();
        ASSERT_TRUE(registry_home.isValid());
        had_home = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        saved_home = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", registry_home.path().toLocal8Bit());
        // Panel 4's pictures: three plain squares told apart by colour.
        win->pics.g_prismel = square(Qt::red);
        win->pics.g_prssave = square(Qt::green);
        win->pics.blank = square(Qt::gray);
        // The output picture at the driver's size, as the capture set-up leaves it.
        win->PicCopied->move(win->PicCopied->left(), win->PicCopied->top(), tk::to_twips_x(kW),
                             tk::to_twips_y(kH));
    }
    void TearDown() override {
        win.reset();
        if (had_home)
            qputenv("XDG_CONFIG_HOME", saved_home);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    static int regsvr(const std::string& arguments) {
        const int status = std::system((std::string(REGSVR_PATH) + " " + arguments + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void register_server() { ASSERT_EQ(regsvr(TESSORA_PATH), 0); }

    static QImage square(Qt::GlobalColor c) {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    // A frame with smooth gradients and sharp detail, so the display dithers it and the colour table is full.
    static QImage frame(int w = kW, int h = kH, int seed = 0) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, qRgb((x * 255 / w + seed) & 255, (y * 255 / h) & 255, ((x ^ y) * 3 + seed) & 255));
        return img;
    }

    // One published frame: marked, then handed to the output picture (the step runs inside the assignment).
    void publish(const QImage& img) {
        win->st.run.make_gif = true;
        win->PicCopied->set_picture(img);
    }

    QString gif_path() const { return folder.filePath("VELCAP01.GIF"); }
    QString status_text() const { return win->status->panel_text(vp::panel_text); }
    const QImage& panel4() const { return win->status->panel_picture(vp::panel_conversion); }
    QString last_error_line() const { return win->errbox->text().section(QStringLiteral("\r\n"), -1); }
    QStringList folder_entries() const {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};
