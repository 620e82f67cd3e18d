/*
 * Checks the 256-colour display palette, nearest-colour lookup, dithering, and plain mapping of a
 * rectangle into the palette. Small helpers test whether a colour is in the palette and measure
 * the squared RGB distance between two colours.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/gdi/gdi.h"

namespace {

// Six channel levels spaced 51 apart; their 6x6x6 = 216 combinations form the cube that opens the
// palette, which leaves 40 entries for greys.
constexpr int kLevels[] = {0, 51, 102, 153, 204, 255};

bool in_palette(QRgb c) {
    for (QRgb p : gdi::display_palette())
        if (p == c) return true;
    return false;
}

// Squared Euclidean distance over red, green and blue; alpha is ignored.
int distance2(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

TEST(Palette, IsTheCubeThenFortyNewGreys) {
    const auto& palette = gdi::display_palette();
    int n = 0;
    for (int r : kLevels)
        for (int g : kLevels)
            for (int b : kLevels) EXPECT_EQ(palette[n++], qRgb(r, g, b)) << "cube entry " << n - 1;
    // A set of all 256 entries that still has 256 members proves that none of the added greys
    // repeats a cube colour.
    std::set<QRgb> distinct(palette.begin(), palette.end());
    EXPECT_EQ(distinct.size(), 256u);
    for (; n < 256; ++n) {
        const QRgb c = palette[n];
        EXPECT_EQ(qAlpha(c), 255);
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << "entry " << n << " is not a grey";
    }
    EXPECT_EQ(gdi::device_colors(), 256);
}

TEST(Palette, NearestKeepsPaletteColoursAndPicksAClosePaletteColour) {
    for (QRgb p : gdi::display_palette()) EXPECT_EQ(gdi::nearest_palette_color(p), p);
    // Any input maps into the palette, no further from it than the best entry plus the 5-bit table's
    // bucket error (at most 4 per channel off the bucket centre).
    for (int r = 0; r < 256; r += 17)
        for (int g = 3; g < 256; g += 23)
            for (int b = 7; b < 256; b += 29) {
                const QRgb c = qRgb(r, g, b);
                const QRgb m = gdi::nearest_palette_color(c);
                ASSERT_TRUE(in_palette(m));
                int best = INT_MAX;
                for (QRgb p : gdi::display_palette()) best = std::min(best, distance2(c, p));
                // The slack is the best distance plus the diagonal of a 4-per-channel error,
                // sqrt(48) or about 6.93. If the best entry lies 10 away, m may lie up to about
                // 16.93 away.
                const double slack = std::sqrt(double(best)) + std::sqrt(3.0 * 4 * 4);
                EXPECT_LE(distance2(c, m), slack * slack) << std::hex << c;
            }
    // (250,3,3) is nearest the cube's pure red, being 5, 3 and 3 off per channel, a squared
    // distance of 43.
    EXPECT_EQ(gdi::nearest_palette_color(qRgb(250, 3, 3)), qRgb(255, 0, 0));
    EXPECT_EQ(gdi::nearest_palette_color(qRgba(51, 102, 153, 0)), qRgb(51, 102, 153));  // alpha forced opaque
}

QImage flat(int w, int h, QRgb c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

TEST(Dither, OutputsOnlyPaletteColours) {
    QImage gradient(64, 48, QImage::Format_ARGB32);  // another format: converted first
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x) gradient.setPixel(x, y, qRgba(x * 4, y * 5, (x * y) % 256, 77));
    gdi::dither_to_palette(gradient);
    // The image comes back in RGB32 whatever format went in.
    EXPECT_EQ(gradient.format(), QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x) ASSERT_TRUE(in_palette(gradient.pixel(x, y))) << x << "," << y;
}

TEST(Dither, FlatPaletteColourStaysFlat) {
    for (QRgb p : gdi::display_palette()) {
        QImage image = flat(16, 16, p);
        gdi::dither_to_palette(image);
        ASSERT_EQ(image, flat(16, 16, p)) << std::hex << p;
    }
}

// Dithering may spread a flat colour over several entries, but over the 4096 pixels the average of
// each channel must stay within 1.5 of the input.
TEST(Dither, FlatOffPaletteColourAveragesToItself) {
    for (QRgb c : {qRgb(100, 30, 200), qRgb(128, 64, 32), qRgb(18, 18, 18), qRgb(240, 241, 5)}) {
        QImage image = flat(64, 64, c);
        gdi::dither_to_palette(image);
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb p = image.pixel(x, y);
                r += qRed(p), g += qGreen(p), b += qBlue(p);
            }
        const double n = 64.0 * 64.0;
        EXPECT_NEAR(r / n, qRed(c), 1.5) << std::hex << c;
        EXPECT_NEAR(g / n, qGreen(c), 1.5) << std::hex << c;
        EXPECT_NEAR(b / n, qBlue(c), 1.5) << std::hex << c;
    }
}

TEST(MapToPalette, MapsOnlyTheClippedArea) {
    const QRgb off = qRgb(120, 7, 66);
    QImage image = flat(6, 4, off);
    // The rectangle is clipped to the image first, so only the 2x2 corner from (4,2) to (5,3)
    // changes.
    gdi::map_to_palette(image, QRect(4, 2, 10, 10));  // reaches past the image
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 4 && y >= 2;
            EXPECT_EQ(image.pixel(x, y), inside ? gdi::nearest_palette_color(off) : off) << x << "," << y;
        }
    // Without a rectangle the whole image is mapped.
    gdi::map_to_palette(image);
    EXPECT_TRUE(in_palette(image.pixel(0, 0)));
}

}  // namespace
