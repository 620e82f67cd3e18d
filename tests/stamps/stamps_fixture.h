// A main window on fakes with the stamps' start fonts and colours, and a black work picture as the stamps'
// target; helpers read the picture's pixels.
#pragma once

#include <QImage>
#include <QRect>

#include "fixture.h"
#include "platform/gdi/gdi.h"
#include "text_stamps.h"
#include "toolbar.h"

struct StampsFixture : CoreFixture {
    vp::toolbar* bar = nullptr;
    vp::imaging_settings* im = nullptr;
    tk::PictureBox* target = nullptr;
    static constexpr int kWidth = 200, kHeight = 120;

    void SetUp() override {
        CoreFixture::SetUp();
        bar = win->toolbar.get();
        im = &win->st.imaging;
        win->init_stamp_fonts();
        for (vp::stamp_settings* s : stamps()) {
            s->x = 1;
            s->y = 1;
        }
        im->pip.size = 1;  // the load step's start value
        target = win->PicCapture;
        target->set_picture(black(kWidth, kHeight));
        win->st.capture.stamp_target = target;
    }

    std::vector<vp::stamp_settings*> stamps() const {
        return {&im->time_stamp, &im->date_stamp, &im->both_stamp, &im->text_stamp, &im->frame_stamp};
    }

    static QImage black(int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 0));
        return img;
    }

    // A second black picture box of the target's size, for drawing what a stamp should look like.
    tk::PictureBox* reference() {
        auto* box = new tk::PictureBox(win->form.get(), QStringLiteral("reference"));
        box->set_border_style(0);
        box->set_auto_size(true);
        box->set_picture(black(kWidth, kHeight));
        return box;
    }

    // The picture as it stands.
    static QImage pixels(const tk::PictureBox* box) { return box->image(); }

    // Pixels of `color` (0x00BBGGRR, mapped to the palette) and their bounding box.
    static int count(const QImage& img, gdi::Colorref color, QRect* box = nullptr) {
        const QRgb want = gdi::nearest_palette_color(gdi::to_qrgb(color));
        int n = 0;
        QRect found;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) | 0xFF000000u) == want) {
                    ++n;
                    found |= QRect(x, y, 1, 1);
                }
        if (box)
            *box = found;
        return n;
    }

    QString error_log() const { return win->errbox->text(); }
};
