// Block transfers with raster operations, stretched or not, on whole scan lines.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/handle_table.h"

namespace gdi {
namespace {

using detail::table;

constexpr QRgb kColorBits = 0x00FFFFFFu;
constexpr QRgb kAlpha = 0xFF000000u;

bool known_rop(std::uint32_t rop) {
    switch (rop) {
    case SRCCOPY: case SRCAND: case MERGEPAINT: case NOTSRCCOPY: case DSTINVERT: case WHITENESS: case BLACKNESS:
        return true;
    default:
        return false;
    }
}

bool reads_source(std::uint32_t rop) {
    return rop == SRCCOPY || rop == SRCAND || rop == MERGEPAINT || rop == NOTSRCCOPY;
}

// Destination offsets [first, last) of a span of `count` pixels, mapped to source indices (-1 when the
// source lies outside [0, limit)). Nearest neighbour: offset k samples the source at the centre of its share.
std::vector<int> source_map(std::int64_t first, std::int64_t last, std::int64_t count, std::int64_t source_first,
                            std::int64_t source_count, bool mirror, std::int64_t limit) {
    std::vector<int> map;
    map.reserve(std::size_t(std::max<std::int64_t>(0, last - first)));
    for (std::int64_t k = first; k < last; ++k) {
        std::int64_t s = (2 * k + 1) * source_count / (2 * count);
        if (mirror) s = source_count - 1 - s;
        const std::int64_t index = source_first + s;
        map.push_back(index >= 0 && index < limit ? int(index) : -1);
    }
    return map;
}

// Rows and columns arrive clipped to the destination, which starts at (ox, oy).
template <typename Op>
void apply_rows(QImage& dst, const QImage* src, int ox, int oy, const std::vector<int>& cols,
                const std::vector<int>& rows, Op op) {
    const detail::ColorMap& cm = detail::color_map();
    const qsizetype dstride = dst.bytesPerLine();
    uchar* dbits = dst.bits();
    const uchar* sbits = src ? src->constBits() : nullptr;
    const qsizetype sstride = src ? src->bytesPerLine() : 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto* drow = reinterpret_cast<QRgb*>(dbits + (oy + qsizetype(r)) * dstride) + ox;
        if (!src) {
            for (std::size_t k = 0; k < cols.size(); ++k) drow[k] = cm.map(op(drow[k], 0) & kColorBits);
            continue;
        }
        if (rows[r] < 0) continue;  // source row outside: the destination row stays unchanged
        const auto* srow = reinterpret_cast<const QRgb*>(sbits + rows[r] * sstride);
        for (std::size_t k = 0; k < cols.size(); ++k) {
            const int sc = cols[k];
            if (sc >= 0) drow[k] = cm.map(op(drow[k], srow[sc]) & kColorBits);
        }
    }
}

bool transfer(Handle dst, int x, int y, int width, int height, Handle src, int sx, int sy, int swidth,
              int sheight, std::uint32_t rop) {
    if (!known_rop(rop)) return false;
    std::lock_guard lock(table().mutex);
    QImage* dimage = table().dc_image(dst);
    if (!dimage) return false;
    const bool with_source = reads_source(rop);
    QImage source;  // a shallow copy: survives the destination's detach when both are one bitmap
    if (with_source) {
        const QImage* simage = table().dc_image(src);
        if (!simage) return false;
        source = *simage;
    }
    if (width == 0 || height == 0 || (with_source && (swidth == 0 || sheight == 0))) return true;

    // Spans in 64 bits: origin plus a negative extent must not overflow.
    const std::int64_t dx0 = width > 0 ? x : std::int64_t(x) + width;
    const std::int64_t dy0 = height > 0 ? y : std::int64_t(y) + height;
    const std::int64_t dw = std::abs(std::int64_t(width)), dh = std::abs(std::int64_t(height));
    // Clip to the destination before building the maps, so a huge extent costs nothing.
    const std::int64_t kx0 = std::max<std::int64_t>(0, -dx0), kx1 = std::min<std::int64_t>(dw, dimage->width() - dx0);
    const std::int64_t ky0 = std::max<std::int64_t>(0, -dy0), ky1 = std::min<std::int64_t>(dh, dimage->height() - dy0);
    if (kx0 >= kx1 || ky0 >= ky1) return true;
    std::vector<int> cols, rows;
    if (with_source) {
        const std::int64_t sx0 = swidth > 0 ? sx : std::int64_t(sx) + swidth;
        const std::int64_t sy0 = sheight > 0 ? sy : std::int64_t(sy) + sheight;
        cols = source_map(kx0, kx1, dw, sx0, std::abs(std::int64_t(swidth)), (width < 0) != (swidth < 0),
                          source.width());
        rows = source_map(ky0, ky1, dh, sy0, std::abs(std::int64_t(sheight)), (height < 0) != (sheight < 0),
                          source.height());
    } else {
        cols.assign(std::size_t(kx1 - kx0), 0);
        rows.assign(std::size_t(ky1 - ky0), 0);
    }
    const int ox = int(dx0 + kx0), oy = int(dy0 + ky0);
    const QImage* sp = with_source ? &source : nullptr;
    QImage& d = *dimage;
    switch (rop) {
    case SRCCOPY: apply_rows(d, sp, ox, oy, cols, rows, [](QRgb, QRgb s) { return s; }); break;
    case SRCAND: apply_rows(d, sp, ox, oy, cols, rows, [](QRgb dv, QRgb s) { return dv & s; }); break;
    case MERGEPAINT: apply_rows(d, sp, ox, oy, cols, rows, [](QRgb dv, QRgb s) { return ~s | dv; }); break;
    case NOTSRCCOPY: apply_rows(d, sp, ox, oy, cols, rows, [](QRgb, QRgb s) { return ~s; }); break;
    case DSTINVERT: apply_rows(d, sp, ox, oy, cols, rows, [](QRgb dv, QRgb) { return ~dv; }); break;
    case WHITENESS: apply_rows(d, sp, ox, oy, cols, rows, [](QRgb, QRgb) { return kColorBits; }); break;
    case BLACKNESS: apply_rows(d, sp, ox, oy, cols, rows, [](QRgb, QRgb) { return QRgb(0); }); break;
    }
    return true;
}

}  // namespace

bool BitBlt(Handle dst, int x, int y, int width, int height, Handle src, int sx, int sy, std::uint32_t rop) {
    if (width < 0 || height < 0) width = height = 0;  // a block transfer never mirrors
    return transfer(dst, x, y, width, height, src, sx, sy, width, height, rop);
}

bool StretchBlt(Handle dst, int x, int y, int width, int height, Handle src, int sx, int sy, int swidth,
                int sheight, std::uint32_t rop) {
    return transfer(dst, x, y, width, height, src, sx, sy, swidth, sheight, rop);
}

}  // namespace gdi
