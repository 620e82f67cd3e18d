/*
 * Keeps each picture box's image in a display bitmap selected into the box's device context. The
 * background picture is written in first and drawing calls write on top into the same bitmap. Each
 * drawing call then maps the area it changed to the display palette and asks the widget to
 * repaint, and PictureWidget paints that bitmap as it stands. Geometry changes go through
 * fit_image, which resizes the bitmap while keeping what was drawn. set_picture sizes the bitmap
 * before it copies the background in, so the copy always has room. ImageBox is separate:
 * ImageWidget paints its picture directly, with no bitmap and no palette step.
 */
#include "picture_box.h"

#include <QFrame>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../gdi/gdi.h"
#include "twips.h"
#include "widgets_p.h"

namespace tk {

namespace {

// Paints the back colour, then the bitmap, shifted by one pixel when there is a border. The frame
// is drawn last, over both. box stays null until the PictureBox constructor sets it, and only the
// fill is painted until then.
class PictureWidget : public detail::Hooked<QFrame> {
public:
    using Hooked<QFrame>::Hooked;
    const PictureBox* box = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        if (box) {
            const int b = box->border_style() ? 1 : 0;
            // The bitmap itself: a copy per paint would cost a full frame.
            if (const QImage* img = gdi::bitmap_image(box->image_handle()))
                p.drawImage(b, b, *img);
        }
        // The painter is ended before QFrame paints its frame, so two painters are never active on
        // the widget at once.
        p.end();
        QFrame::paintEvent(e);
    }
};

// Draws the picture, stretched to the inner rectangle or at its own size, then the one-pixel black
// border over its edges.
class ImageWidget : public detail::Hooked<QWidget> {
public:
    using Hooked<QWidget>::Hooked;
    const ImageBox* box = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!box)
            return;
        QPainter p(this);
        // Stretching takes the nearest pixel instead of blending neighbours, so enlarged pixels
        // stay as hard blocks.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const int b = box->border_style() ? 1 : 0;
        if (!box->picture().isNull()) {
            if (box->stretch())
                p.drawImage(rect().adjusted(b, b, -b, -b), box->picture());
            else
                p.drawImage(b, b, box->picture());
        }
        if (b) {
            p.setPen(Qt::black);
            // With a one-pixel pen the outline covers one more pixel than the rectangle, so it is
            // shrunk by one: a 100 by 50 widget gets an outline along columns 0 and 99.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

// Hands back the image itself, sharing its data, when it is already RGB32; any other format is
// converted to a new image.
QImage rgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

bool holds_only_palette_colors(const QImage& image) { return gdi::holds_only_palette_colors(image); }

// ---- PictureBox ----------------------------------------------------------------------------------------

PictureBox::PictureBox(Control* parent, QString name)
    : Control(parent, std::move(name), new PictureWidget(parent ? parent->client_widget() : nullptr)) {
    // Set once the Control base exists, so paints from then on draw the bitmap.
    static_cast<PictureWidget*>(widget())->box = this;
    widget()->setMouseTracking(true);
    set_click_on_release(true);
    set_border_style(1);
    // A 1 by 1 bitmap and its DC exist before any geometry is applied; fit_image later gives the
    // bitmap its real size.
    bitmap_ = gdi::CreateBitmap(1, 1);
    dc_ = gdi::CreateCompatibleDC(bitmap_);
    // With no picture yet, the override fills the bitmap with this colour.
    set_back_color(0x00C0C0C0);
}

PictureBox::~PictureBox() {
    // The DC is deleted before the bitmap that is selected into it.
    gdi::DeleteDC(dc_);
    gdi::DeleteObject(bitmap_);
}

QImage* PictureBox::bitmap() const { return gdi::bitmap_image(bitmap_); }

gdi::Handle PictureBox::image_handle() const { return bitmap_; }

QImage PictureBox::image() const {
    const QImage* img = bitmap();
    if (!img)
        return QImage();
    QImage copy = img->copy();
    // Marking the copy lets set_picture take it back without scanning or dithering it.
    gdi::mark_palette_only(copy);  // a bitmap holds only palette colours
    return copy;
}

int PictureBox::image_width() const { return bitmap() ? bitmap()->width() : 0; }
int PictureBox::image_height() const { return bitmap() ? bitmap()->height() : 0; }

double PictureBox::scale_per_pixel_x() const {
    // In pixel mode a unit is one pixel; otherwise a unit is one twip.
    return scale_mode_ == ScaleMode::pixels ? 1.0 : twips_per_pixel_x();
}
double PictureBox::scale_per_pixel_y() const {
    return scale_mode_ == ScaleMode::pixels ? 1.0 : twips_per_pixel_y();
}

double PictureBox::scale_width() const {
    const double border = border_style() ? 2 * twips_per_pixel_x() : 0;
    // At 15 twips per pixel, a bordered box 1500 twips wide has 1470 inner twips: 98 pixels, so 98
    // in pixel mode or 1470 in twips mode.
    return std::max(0.0, width() - border) / twips_per_pixel_x() * scale_per_pixel_x();
}
double PictureBox::scale_height() const {
    const double border = border_style() ? 2 * twips_per_pixel_y() : 0;
    return std::max(0.0, height() - border) / twips_per_pixel_y() * scale_per_pixel_y();
}

void PictureBox::apply_geometry() {
    Control::apply_geometry();
    fit_image();
}

void PictureBox::set_back_color(Colorref c) {
    Control::set_back_color(c);
    if (!has_picture())
        redraw_from_background();
}

void PictureBox::fit_image() {
    const int bw = border_style() ? 2 : 0;
    // The bitmap is never smaller than the background. An inner size of 98 by 48 with a 120 by 40
    // picture gives 120 by 48.
    const int w = std::max({1, to_pixels_x(width()) - bw, picture_.width()});
    const int h = std::max({1, to_pixels_y(height()) - bw, picture_.height()});
    QImage* img = bitmap();
    // An unchanged size keeps the bitmap and everything drawn on it.
    if (img && img->width() == w && img->height() == h)
        return;
    // A new bitmap of the new size, keeping what was drawn; the DC keeps its handle.
    QImage grown(w, h, QImage::Format_RGB32);
    // New area beyond the old bitmap shows the back colour, taken to its nearest palette colour.
    grown.fill(gdi::nearest_palette_color(gdi::to_qrgb(back_color())));
    if (img) {
        QPainter p(&grown);
        p.drawImage(0, 0, *img);
    }
    const gdi::Handle replacement = gdi::create_bitmap_from(grown, false);
    // If the new bitmap cannot be made, the old one stays, at its old size.
    if (!replacement)
        return;
    // The new bitmap is selected before the old one is deleted, so the DC never holds a deleted
    // bitmap, and hdc() keeps returning the same handle.
    gdi::SelectObject(dc_, replacement);
    gdi::DeleteObject(bitmap_);
    bitmap_ = replacement;
    widget()->update();
}

// Rewrites every pixel of the bitmap, so anything drawn before is lost.
void PictureBox::redraw_from_background() {
    QImage* img = bitmap();
    if (!img)
        return;
    const QRgb back = gdi::nearest_palette_color(gdi::to_qrgb(back_color()));
    // The background picture row by row (fit_image made the bitmap at least as large), the back colour
    // around it.
    const int pw = picture_.isNull() ? 0 : std::min(picture_.width(), img->width());
    const int ph = picture_.isNull() ? 0 : std::min(picture_.height(), img->height());
    const int w = img->width(), h = img->height();
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(bits + y * stride);
        int x = 0;
        if (y < ph) {
            const auto* in = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
            for (; x < pw; ++x)
                out[x] = in[x] | 0xFF000000u;
        }
        std::fill(out + x, out + w, back);
    }
    widget()->update();
}

void PictureBox::set_picture(const QImage& picture) {
    if (picture.isNull()) {
        clear_picture();
        return;
    }
    // A picture known to hold only palette colours is shared (copy on write keeps it a real copy); any other
    // is copied, by the dithering's own detach or explicitly, so that it never aliases a foreign buffer.
    QImage entering = rgb32(picture);
    if (!gdi::known_palette_only(entering)) {
        if (gdi::holds_only_palette_colors(entering)) {
            entering = entering.copy();
            gdi::mark_palette_only(entering);
        } else {
            gdi::dither_to_palette(entering);
        }
    }
    picture_ = entering;
    if (auto_size_) {
        // The box becomes the picture plus two border pixels: a 100 by 80 picture makes a bordered
        // box 102 by 82 pixels, converted to twips.
        const double border = border_style() ? 2 : 0;
        move(left(), top(), to_twips_x(picture_.width() + border), to_twips_y(picture_.height() + border));
    }
    // The bitmap is sized first so that the background copy below fits.
    fit_image();
    redraw_from_background();
    current_x = current_y = 0;
    // Runs only after the new image and position are in place, so the handler sees them.
    if (on_change)
        on_change();
}

// Neither resizes the box nor raises Change.
void PictureBox::clear_picture() {
    picture_ = QImage();
    redraw_from_background();
}

void PictureBox::set_auto_size(bool on) {
    auto_size_ = on;
    if (on && has_picture()) {
        const double border = border_style() ? 2 : 0;
        move(left(), top(), to_twips_x(picture_.width() + border), to_twips_y(picture_.height() + border));
    }
}

void PictureBox::cls() {
    redraw_from_background();
    current_x = current_y = 0;
}

void PictureBox::refresh() { widget()->update(); }

// Only the area given is mapped to the palette; pixels outside it are left as they are.
void PictureBox::changed_area(const QRect& area) {
    if (QImage* img = bitmap())
        gdi::map_to_palette(*img, area);
    widget()->update();
}

void PictureBox::paint_picture(const QImage& source, double x, double y, double w, double h, double sx, double sy,
                               double sw, double sh) {
    QImage* img = bitmap();
    if (!img || source.isNull())
        return;
    // At 15 twips per pixel in twips mode, x = 1500 becomes pixel 100.
    const QRect dst(int(std::lround(to_px_x(x))), int(std::lround(to_px_y(y))), int(std::lround(to_px_x(w))),
                    int(std::lround(to_px_y(h))));
    const QRect src(int(std::lround(to_px_x(sx))), int(std::lround(to_px_y(sy))), int(std::lround(to_px_x(sw))),
                    int(std::lround(to_px_y(sh))));
    if (dst.width() <= 0 || dst.height() <= 0 || src.width() <= 0 || src.height() <= 0)
        return;
    const QImage from = rgb32(source);
    // Nearest neighbour: destination offset k takes source offset floor((2k + 1) * s / 2d), the pixel under
    // its centre. Columns are mapped once; -1 marks a source column outside the picture.
    const int dx0 = std::max(0, -dst.x()), dx1 = std::min(dst.width(), img->width() - dst.x());
    const int dy0 = std::max(0, -dst.y()), dy1 = std::min(dst.height(), img->height() - dst.y());
    if (dx0 < dx1 && dy0 < dy1) {
        const auto source_offset = [](int k, int s, int d) {
            // Worked example, stretching 4 source pixels over 8: k = 0 and 1 take source 0, k = 2
            // takes 1, and k = 7 takes 15 * 4 / 16 = 3. The 64-bit product cannot overflow.
            return int((2 * std::int64_t(k) + 1) * s / (2 * std::int64_t(d)));
        };
        std::vector<int> cols(std::size_t(dx1 - dx0));
        for (int dx = dx0; dx < dx1; ++dx) {
            const int sxx = src.x() + source_offset(dx, src.width(), dst.width());
            cols[std::size_t(dx - dx0)] = sxx >= 0 && sxx < from.width() ? sxx : -1;
        }
        const qsizetype stride = img->bytesPerLine();
        uchar* bits = img->bits();
        for (int dy = dy0; dy < dy1; ++dy) {
            const int syy = src.y() + source_offset(dy, src.height(), dst.height());
            // Source rows outside the picture leave their destination row untouched.
            if (syy < 0 || syy >= from.height())
                continue;
            auto* out = reinterpret_cast<QRgb*>(bits + (dst.y() + dy) * stride) + dst.x() + dx0;
            const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(syy));
            for (std::size_t k = 0; k < cols.size(); ++k)
                if (cols[k] >= 0)
                    out[k] = in[cols[k]] | 0xFF000000u;
        }
    }
    // Copies of palette colours need no mapping.
    if (gdi::known_palette_only(source))
        widget()->update();
    else
        changed_area(dst);
}

void PictureBox::paint_picture(const QImage& source, double x, double y) {
    // Converting the natural size to the scale unit means the recursive call rounds back to the
    // source's own pixel size.
    const double w = source.width() * scale_per_pixel_x();
    const double h = source.height() * scale_per_pixel_y();
    paint_picture(source, x, y, w, h, 0, 0, w, h);
}

void PictureBox::line(double x1, double y1, double x2, double y2, Colorref color, LineKind kind) {
    QImage* img = bitmap();
    if (!img)
        return;
    const int px1 = int(std::lround(to_px_x(x1))), py1 = int(std::lround(to_px_y(y1)));
    const int px2 = int(std::lround(to_px_x(x2))), py2 = int(std::lround(to_px_y(y2)));
    // Corners may be given in any order; for a plain line this is only the area to repaint.
    const QRect box = QRect(QPoint(px1, py1), QPoint(px2, py2)).normalized();
    QPainter p(img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor c = to_qcolor(color);
    switch (kind) {
    case LineKind::filled_box:
        p.fillRect(box, c);
        break;
    case LineKind::box:
        // The solid fill goes in before the outline, so the outline stays on top.
        if (fill_style == FillStyle::solid)
            p.fillRect(box, to_qcolor(fill_color));
        p.setPen(QPen(c, draw_width));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        break;
    case LineKind::line:
        p.setPen(QPen(c, draw_width));
        p.drawLine(px1, py1, px2, py2);
        break;
    }
    p.end();
    current_x = x2;
    current_y = y2;
    // Widened by the pen width, so a thick pen's spread is mapped to the palette too.
    changed_area(box.adjusted(-draw_width, -draw_width, draw_width, draw_width));
}

void PictureBox::print(const QString& text) {
    QImage* img = bitmap();
    if (!img)
        return;
    const QFont f = font().to_qfont();
    const QFontMetrics metrics(f);
    const int px = int(std::lround(to_px_x(current_x))), py = int(std::lround(to_px_y(current_y)));
    QPainter p(img);
    p.setFont(f);
    p.setPen(to_qcolor(fore_color()));
    // drawText takes a baseline, so adding the ascent puts the top of the text at CurrentY.
    p.drawText(px, py + metrics.ascent(), text);
    p.end();
    // Two extra pixels cover glyphs that reach past their advance.
    changed_area(QRect(px, py, metrics.horizontalAdvance(text) + 2, metrics.height()));
    current_x = 0;
    // A 16-pixel line height advances CurrentY by 240 in twips mode at 15 twips per pixel.
    current_y += metrics.height() * scale_per_pixel_y();
}

void PictureBox::pset(double x, double y, Colorref color) {
    // Goes through the DC, and only repaints, with no palette mapping of the area.
    gdi::SetPixel(dc_, int(std::lround(to_px_x(x))), int(std::lround(to_px_y(y))), color);
    widget()->update();
}

// ---- ImageBox ------------------------------------------------------------------------------------------

ImageBox::ImageBox(Control* parent, QString name)
    : Control(parent, std::move(name), new ImageWidget(parent ? parent->client_widget() : nullptr)) {
    static_cast<ImageWidget*>(widget())->box = this;
    widget()->setMouseTracking(true);
    set_click_on_release(true);
}

void ImageBox::set_picture(const QImage& picture) {
    // The copy owns its pixels, so a later change to the caller's image does not show in the box.
    picture_ = picture.isNull() ? QImage() : rgb32(picture).copy();
    widget()->update();
}

void ImageBox::set_stretch(bool on) {
    stretch_ = on;
    widget()->update();
}

}  // namespace tk
