// Flips and rotation of the grabbed frame into the rotation buffer `picrotate`.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/velmira.h"
#include "platform/gdi/gdi.h"
#include "pump.h"

namespace vp {

namespace {

// Conversions to whole numbers round halves to the even neighbour (the default rounding mode).
int round_even(double v) { return int(std::nearbyint(v)); }

// pi / 2 as the single-precision angle of the points on the vertical axis.
constexpr float kHalfPi = float(3.14159265359 / 2);

// Both boxes in pixels for the duration of an effect, back to twips after it.
struct PixelScale {
    tk::PictureBox &a, &b;
    PixelScale(tk::PictureBox& first, tk::PictureBox& second) : a(first), b(second) {
        a.set_scale_mode(tk::ScaleMode::pixels);
        b.set_scale_mode(tk::ScaleMode::pixels);
    }
    ~PixelScale() {
        a.set_scale_mode(tk::ScaleMode::twips);
        b.set_scale_mode(tk::ScaleMode::twips);
    }
};

// The destination box takes the source box's outer size (twips, rounded to whole numbers).
void size_like(tk::PictureBox& destination, const tk::PictureBox& source) {
    destination.move(destination.left(), destination.top(), std::nearbyint(source.width()),
                     std::nearbyint(source.height()));
}

// The rotation's pixel writes, worked out once per angle and geometry: for each destination pixel the
// source pixel of the last write that reached it with a valid read (later writes win, a read outside the
// source writes nothing). Applying the plan gives exactly the pixels of the per-pixel algorithm: read four
// source points per step of the (R + 1)^2 loop, write each whose read was inside the source.
struct RotationPlan {
    float angle = 0;
    int radius = -1, scx = 0, scy = 0, dcx = 0, dcy = 0;
    int source_width = 0, source_height = 0, source_stride = 0;
    int width = 0, height = 0, stride = 0;
    std::vector<std::uint32_t> to, from;  // pixel offsets, ascending in `to`

    bool same(const RotationPlan& o) const {
        return std::memcmp(&angle, &o.angle, sizeof angle) == 0 && radius == o.radius && scx == o.scx &&
               scy == o.scy && dcx == o.dcx && dcy == o.dcy && source_width == o.source_width &&
               source_height == o.source_height && source_stride == o.source_stride && width == o.width &&
               height == o.height && stride == o.stride;
    }

    void build() {
        std::vector<std::int64_t> winner(std::size_t(stride) * std::size_t(height), -1);
        const auto write = [&](int sx, int sy, int dx, int dy) {
            if (sx < 0 || sy < 0 || sx >= source_width || sy >= source_height)
                return;  // the read answers CLR_INVALID: no write
            if (dx < 0 || dy < 0 || dx >= width || dy >= height)
                return;  // a write outside the bitmap does nothing
            winner[std::size_t(dy) * std::size_t(stride) + std::size_t(dx)] =
                std::int64_t(sy) * source_stride + sx;
        };
        for (int i = 0; i <= radius; ++i) {
            for (int j = 0; j <= radius; ++j) {
                const float t = i == 0 ? kHalfPi : float(std::atan(double(j) / double(i)));
                const int rho = round_even(std::sqrt(double(i * i + j * j)));
                const float turned = t + angle;  // single precision, as the angle itself
                const int e = round_even(double(rho) * std::cos(double(turned)));
                const int f = round_even(double(rho) * std::sin(double(turned)));
                // All four reads come before the four writes; source and destination are two bitmaps, so the
                // order only matters among the writes.
                write(scx + e, scy + f, dcx + i, dcy + j);
                write(scx - e, scy - f, dcx - i, dcy - j);
                write(scx + f, scy - e, dcx + j, dcy - i);
                write(scx - f, scy + e, dcx - j, dcy + i);
            }
        }
        to.clear();
        from.clear();
        for (std::size_t k = 0; k < winner.size(); ++k) {
            if (winner[k] >= 0) {
                to.push_back(std::uint32_t(k));
                from.push_back(std::uint32_t(winner[k]));
            }
        }
    }
};

}  // namespace

void velmira::flip_horizontal() {
    const PixelScale pixels(*picrotate, *PicCapture);
    picrotate->cls();
    const int w = round_even(PicCapture->scale_width());
    const int h = round_even(PicCapture->scale_height());
    size_like(*picrotate, *PicCapture);
    // Column c of the frame lands in column w - 1 - c.
    gdi::StretchBlt(picrotate->hdc(), w, 0, -w, h, PicCapture->hdc(), 0, 0, w, h, gdi::SRCCOPY);
    picrotate->refresh();
    tk::pump();
}

void velmira::flip_vertical() {
    const PixelScale pixels(*picrotate, *PicCapture);
    size_like(*picrotate, *PicCapture);
    picrotate->cls();
    const int w = round_even(PicCapture->scale_width());
    const int h = round_even(PicCapture->scale_height());
    // Row r of the frame lands in row h - 1 - r.
    gdi::StretchBlt(picrotate->hdc(), 0, h, w, -h, PicCapture->hdc(), 0, 0, w, h, gdi::SRCCOPY);
    picrotate->refresh();
    tk::pump();
}

void velmira::rotate_image(tk::PictureBox& source, tk::PictureBox& destination, float a) {
    const PixelScale pixels(*PicCapture, *picrotate);
    size_like(*picrotate, *PicCapture);  // the buffer is not cleared: uncovered pixels keep the last frame

    const QImage* from = gdi::bitmap_image(source.image_handle());
    QImage* to = gdi::bitmap_image(destination.image_handle());
    if (!from || !to || from == to)
        return;

    RotationPlan want;
    want.angle = a;
    want.scx = round_even(source.scale_width()) / 2;
    want.scy = round_even(source.scale_height()) / 2;
    want.dcx = round_even(destination.scale_width()) / 2;
    want.dcy = round_even(destination.scale_height()) / 2;
    want.radius = (want.dcx >= want.dcy ? want.dcx : want.dcy) - 1;
    want.source_width = from->width();
    want.source_height = from->height();
    want.source_stride = int(from->bytesPerLine() / 4);
    want.width = to->width();
    want.height = to->height();
    want.stride = int(to->bytesPerLine() / 4);

    static RotationPlan plan;  // one angle at a time is in use: rebuilt when anything it depends on changes
    if (!plan.same(want)) {
        plan = want;
        plan.build();
    }

    // Bitmaps hold only palette colours, which a pixel write keeps as they are: a plain copy is the same.
    const auto* in = reinterpret_cast<const QRgb*>(from->constBits());
    auto* out = reinterpret_cast<QRgb*>(to->bits());
    const std::uint32_t* target = plan.to.data();
    const std::uint32_t* origin = plan.from.data();
    const std::size_t n = plan.to.size();
    for (std::size_t k = 0; k < n; ++k)
        out[target[k]] = in[origin[k]] | 0xFF000000u;
    destination.refresh();
}

}  // namespace vp
