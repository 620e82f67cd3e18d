// The fixed display palette and the table-driven colour reduction into it.
#include <algorithm>
#include <cmath>

#include "platform/gdi/handle_table.h"

namespace gdi {
namespace {

// Steps of 51 give six levels per channel and 6 × 6 × 6 = 216 cube colours, at index 36·r + 6·g +
// b over level numbers 0–5.
constexpr std::array<int, 6> kCubeLevels = {0, 51, 102, 153, 204, 255};
// Grey i is round(i × 255 / 45); i = 0, 9, 18, 27, 36, 45 give exactly 0, 51, 102, 153, 204, 255,
// so 40 new greys join the 216 cube colours to make 256.
constexpr int kGreySteps = 45;  // 46 evenly spaced greys; the six that are cube levels are not repeated
constexpr int kBayerSize = 8;
constexpr int kThresholds = kBayerSize * kBayerSize;

constexpr std::uint8_t kCubeLevel = detail::ColorMap::kCubeLevel;
constexpr std::uint8_t kGreyLevel = detail::ColorMap::kGreyLevel;

// Built once, on the first call to tables(), as a function-local static; the colour map and both
// dither paths then only read it.
struct Tables : detail::ColorMap {
    std::vector<int> grey_levels;  // all 46, ascending, cube greys included
    // Dithered channel value per Bayer threshold and input value.
    std::array<std::array<std::uint8_t, 256>, kThresholds> cube_dither{};
    std::array<std::array<std::uint8_t, 256>, kThresholds> grey_dither{};
    std::array<std::array<int, kBayerSize>, kBayerSize> bayer{};

    Tables() {
        for (int i = 0; i <= kGreySteps; ++i) grey_levels.push_back(int(std::lround(i * 255.0 / kGreySteps)));
        for (int v : kCubeLevels) level_flags[v] |= kCubeLevel;
        for (int v : grey_levels) level_flags[v] |= kGreyLevel;

        int n = 0;
        for (int r : kCubeLevels)
            for (int g : kCubeLevels)
                for (int b : kCubeLevels) palette[n++] = qRgb(r, g, b);
        for (int v : grey_levels)
            if (!(level_flags[v] & kCubeLevel)) palette[n++] = qRgb(v, v, v);
        Q_ASSERT(n == 256);

        build_nearest();
        // Without this flag a palette colour could map to a neighbour. Bucket 0 (channels 0–7) has
        // centre 3.5, nearest to grey 6, yet black lies in it too; the flag makes map check
        // is_palette and keep black.
        for (QRgb p : palette)
            nearest[((p >> 9) & 0x7C00u) | ((p >> 6) & 0x3E0u) | ((p >> 3) & 0x1Fu)] |= kExactCheck;
        build_bayer();
        std::vector<int> cube(kCubeLevels.begin(), kCubeLevels.end());
        build_dither(cube, cube_dither);
        build_dither(grey_levels, grey_dither);
    }

    void build_nearest() {
        for (int i = 0; i < 32768; ++i) {
            // Centre of the 8-wide bucket of each channel.
            const double r = ((i >> 10) & 31) * 8 + 3.5, g = ((i >> 5) & 31) * 8 + 3.5, b = (i & 31) * 8 + 3.5;
            // The nearest cube colour is the nearest level per channel; then the greys may beat it.
            auto level = [](double v) {
                return *std::min_element(kCubeLevels.begin(), kCubeLevels.end(),
                                         [v](int a, int c) { return std::abs(a - v) < std::abs(c - v); });
            };
            // The cube is a product of per-channel levels, so the nearest level in each channel
            // gives the nearest cube colour.
            const int cr = level(r), cg = level(g), cb = level(b);
            auto dist = [&](double x, double y, double z) {
                return (x - r) * (x - r) + (y - g) * (y - g) + (z - b) * (z - b);
            };
            QRgb best = qRgb(cr, cg, cb);
            double best_dist = dist(cr, cg, cb);
            for (int v : grey_levels) {
                const double d = dist(v, v, v);
                if (d < best_dist) {
                    best_dist = d;
                    best = qRgb(v, v, v);
                }
            }
            // best is always a palette entry, with a cube grey found at its cube index, so the
            // index fits in the low byte below kExactCheck.
            nearest[std::size_t(i)] = std::uint16_t(std::find(palette.begin(), palette.end(), best) - palette.begin());
        }
    }

    void build_bayer() {
        bayer[0][0] = 0;
        // Each doubling multiplies the square by 4 and adds 0, 2, 3, 1 per quadrant: the first
        // pass gives 0 2 / 3 1, and after three passes the 8x8 matrix holds 0 to 63.
        for (int size = 1; size < kBayerSize; size *= 2)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const int v = 4 * bayer[y][x];
                    bayer[y][x] = v;
                    bayer[y][x + size] = v + 2;
                    bayer[y + size][x] = v + 3;
                    bayer[y + size][x + size] = v + 1;
                }
    }

    // A value between two levels goes up with a probability equal to its position between them, so a
    // flat area averages to itself and a value on a level never moves.
    static void build_dither(const std::vector<int>& levels,
                             std::array<std::array<std::uint8_t, 256>, kThresholds>& out) {
        for (int t = 0; t < kThresholds; ++t) {
            // Thresholds run from 0.5/64 to 63.5/64, so frac 0 never rounds up. Take 76 between 51
            // and 102: frac 25/51 ≈ 0.49 rises for t 33 to 63, 31 of 64, averaging about 75.7.
            const double threshold = (t + 0.5) / kThresholds;
            std::size_t k = 0;
            for (int v = 0; v < 256; ++v) {
                while (k + 1 < levels.size() && levels[k + 1] <= v) ++k;
                int result = levels[k];
                // Here levels[k] <= v < levels[k+1]; the top level has no next level, so 255 stays
                // 255.
                if (k + 1 < levels.size()) {
                    const double frac = double(v - levels[k]) / (levels[k + 1] - levels[k]);
                    if (frac + threshold >= 1.0) result = levels[k + 1];
                }
                out[t][v] = std::uint8_t(result);
            }
        }
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

void ensure_rgb32(QImage& image) {
    // convertTo replaces the pixel data in place; an RGB32 image is left untouched.
    if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
}

}  // namespace

const detail::ColorMap& detail::color_map() { return tables(); }

const std::array<QRgb, 256>& display_palette() { return tables().palette; }

QRgb nearest_palette_color(QRgb c) { return tables().map(c); }

void dither_to_palette(QImage& image) {
    if (image.isNull()) return;
    ensure_rgb32(image);
    const Tables& t = tables();
    const int w = image.width(), h = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        // The eight threshold tables of this row, one per column modulo 8.
        std::array<const std::uint8_t*, kBayerSize> cube{}, grey{};
        for (int i = 0; i < kBayerSize; ++i) {
            // All three channels of a pixel share one threshold, chosen by row modulo 8 and column
            // modulo 8.
            cube[i] = t.cube_dither[t.bayer[y % kBayerSize][i]].data();
            grey[i] = t.grey_dither[t.bayer[y % kBayerSize][i]].data();
        }
        for (int x = 0; x < w; ++x) {
            const QRgb c = row[x];
            const unsigned r = qRed(c), g = qGreen(c), b = qBlue(c);
            const int i = x & (kBayerSize - 1);
            // Greys dither among the 46 grey levels rather than six cube levels, and stay grey;
            // other colours dither per channel to cube levels, so every output is a palette colour
            // with alpha 0xFF.
            if (r == g && g == b) {
                const unsigned v = grey[i][r];
                row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
            } else {
                const std::uint8_t* lev = cube[i];
                row[x] = 0xFF000000u | (unsigned(lev[r]) << 16) | (unsigned(lev[g]) << 8) | lev[b];
            }
        }
    }
    // Marked only after the last write, because writing through bits() gives the image a new
    // cacheKey.
    mark_palette_only(image);
}

bool holds_only_palette_colors(const QImage& image) {
    // A null image counts as palette-only; another format is checked on a converted copy.
    if (image.isNull()) return true;
    const QImage img = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const Tables& t = tables();
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (!t.is_palette(row[x])) return false;
    }
    return true;
}

namespace {

// Cache keys of the last pictures known to hold only palette colours. A frame passes through a handful of
// picture boxes; the ring leaves room for the other pictures marked meanwhile.
struct PaletteOnlyKeys {
    std::mutex mutex;
    // A ring of 256 keys: the 257th new mark overwrites the oldest.
    std::array<qint64, 256> keys{};
    std::size_t next = 0;
};

PaletteOnlyKeys& palette_only_keys() {
    static PaletteOnlyKeys instance;
    return instance;
}

}  // namespace

void mark_palette_only(const QImage& image) {
    if (image.isNull()) return;
    const qint64 key = image.cacheKey();
    auto& k = palette_only_keys();
    std::lock_guard lock(k.mutex);
    // A key already present is not added twice, so repeated marks don't push other pictures out.
    if (std::find(k.keys.begin(), k.keys.end(), key) != k.keys.end()) return;
    k.keys[k.next] = key;
    k.next = (k.next + 1) % k.keys.size();
}

bool known_palette_only(const QImage& image) {
    if (image.isNull()) return false;
    const qint64 key = image.cacheKey();
    auto& k = palette_only_keys();
    std::lock_guard lock(k.mutex);
    return std::find(k.keys.begin(), k.keys.end(), key) != k.keys.end();
}

void map_to_palette(QImage& image, const QRect& area) {
    if (image.isNull()) return;
    const QRect clipped = area.intersected(image.rect());
    // An area that misses the image returns before any conversion, leaving the format as it was;
    // otherwise the whole image becomes RGB32 even when only part is mapped.
    if (clipped.isEmpty()) return;
    ensure_rgb32(image);
    const Tables& t = tables();
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        // QRect's bottom and right are inclusive, hence <=. Mapping does not mark the image
        // palette-only.
        for (int x = clipped.left(); x <= clipped.right(); ++x) row[x] = t.map(row[x]);
    }
}

void map_to_palette(QImage& image) { map_to_palette(image, image.rect()); }

int device_colors() {
    constexpr int kPlanes = 1, kBitsPerPixel = 8;
    return kPlanes * (1 << kBitsPerPixel);
}

}  // namespace gdi
