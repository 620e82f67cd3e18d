/*
 * Checks BitBlt and StretchBlt pixel by pixel on small Surface bitmaps from the fixture, which
 * give a dc to draw through and read the pixels back. Expected colours come from the test's own
 * model of each raster operation, passed through the palette mapping so results that fall off the
 * colour cube match what the drawing stores. The cases cover clipping on each side, sources that
 * lie partly outside, overlapping copies, mirroring by negative extents and nearest-neighbour
 * scaling.
 */
#include "gdi_fixture.h"

namespace {

using gdi::Colorref;
using gdi_test::Surface;

// Cube levels chosen so that some results leave the palette (0x33 & 0x66 = 0x22) and must be mapped.
constexpr Colorref A = 0x336699, B = 0xCC9933, C = 0x00FF66, D = 0x6633CC;
constexpr Colorref W = 0xFFFFFF, K = 0x000000;

// The mask drops the high byte that ~ sets. For example, SRCAND of A and B gives 0x000011, which
// is not a cube level, so the nearest palette colour is expected instead.
Colorref mapped(Colorref c) { return gdi::from_qrgb(gdi::nearest_palette_color(gdi::to_qrgb(c & 0xFFFFFF))); }

// The name labels the instantiated test and each failure message; result gives the expected pixel
// from destination d and source s.
struct RopCase {
    const char* name;
    std::uint32_t rop;
    Colorref (*result)(Colorref d, Colorref s);
};

const RopCase kRops[] = {
    {"SRCCOPY", gdi::SRCCOPY, [](Colorref, Colorref s) { return s; }},
    {"SRCAND", gdi::SRCAND, [](Colorref d, Colorref s) { return d & s; }},
    {"MERGEPAINT", gdi::MERGEPAINT, [](Colorref d, Colorref s) { return ~s | d; }},
    {"NOTSRCCOPY", gdi::NOTSRCCOPY, [](Colorref, Colorref s) { return ~s; }},
    {"DSTINVERT", gdi::DSTINVERT, [](Colorref d, Colorref) { return ~d; }},
    {"WHITENESS", gdi::WHITENESS, [](Colorref, Colorref) { return W; }},
    {"BLACKNESS", gdi::BLACKNESS, [](Colorref, Colorref) { return K; }},
};

class RopTest : public ::testing::TestWithParam<RopCase> {};

// A 2x2 source blitted at (2,1) of a 4x3 destination with a 3x3 extent: one column runs off the
// destination (clipped) and the last source row and column lie outside the 2x2 source.
TEST_P(RopTest, PixelExactWithClippingAndSourceOutside) {
    const RopCase& c = GetParam();
    Surface dst({{A, B, C, D}, {D, C, B, A}, {A, A, B, B}});
    Surface src({{B, W}, {K, C}});
    const auto before = dst.pixels();
    ASSERT_TRUE(gdi::BitBlt(dst.dc, 2, 1, 3, 3, src.dc, 0, 0, c.rop));
    // Only these operations take a source pixel; the others are computed with 0 in its place.
    const bool reads_source = c.rop == gdi::SRCCOPY || c.rop == gdi::SRCAND || c.rop == gdi::MERGEPAINT ||
                              c.rop == gdi::NOTSRCCOPY;
    const std::vector<std::vector<Colorref>> source = {{B, W}, {K, C}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            Colorref expected = before[y][x];
            // Destination (x,y) lies in the blit rectangle exactly when these offsets are both
            // non-negative. For SRCAND, (3,2) expects B & C = 0x009922, mapped.
            const int sx = x - 2, sy = y - 1;
            if (sx >= 0 && sy >= 0) {
                const bool source_inside = sx < 2 && sy < 2;
                // A source-reading operation leaves pixels whose source lies outside unchanged, so
                // expected stays at its earlier value.
                if (!reads_source)
                    expected = mapped(c.result(before[y][x], 0));
                else if (source_inside)
                    expected = mapped(c.result(before[y][x], source[sy][sx]));
            }
            EXPECT_EQ(dst.at(x, y), expected) << c.name << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(AllRops, RopTest, ::testing::ValuesIn(kRops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitBlt, OperationsWithoutSourceNeedNoSourceDc) {
    Surface dst(3, 2, A);
    // A source dc of 0 is accepted here, and the 5x5 extent is clipped to columns 1 and 2, so
    // column 0 keeps A.
    EXPECT_TRUE(gdi::BitBlt(dst.dc, 1, 0, 5, 5, 0, 0, 0, gdi::DSTINVERT));
    EXPECT_EQ(dst.at(0, 0), A);
    EXPECT_EQ(dst.at(2, 1), ~A & 0xFFFFFF);
    EXPECT_FALSE(gdi::BitBlt(dst.dc, 0, 0, 1, 1, 0, 0, 0, gdi::SRCCOPY));  // reads a source it lacks
    EXPECT_FALSE(gdi::BitBlt(dst.dc, 0, 0, 1, 1, dst.dc, 0, 0, 0x00EE0086));  // SRCPAINT: not supported
}

// Destination pixel (x,y) takes source (x+1,y+1): the clipped top-left moves the source origin
// with it, so (0,0) gets A from source (1,1).
TEST(BitBlt, NegativeOriginsClipOnBothSides) {
    Surface dst(3, 3, K);
    Surface src({{A, B, C}, {D, A, B}, {C, D, A}});
    ASSERT_TRUE(gdi::BitBlt(dst.dc, -1, -1, 3, 3, src.dc, 0, 0, gdi::SRCCOPY));
    EXPECT_EQ(dst.pixels(), (std::vector<std::vector<Colorref>>{{A, B, K}, {D, A, K}, {K, K, K}}));
    // Here destination (x,y) reads source (x-1,y); column 0 would read column -1, so it keeps A, D
    // and K from the previous blit.
    ASSERT_TRUE(gdi::BitBlt(dst.dc, 0, 0, 3, 3, src.dc, -1, 0, gdi::SRCCOPY));  // source column -1 is outside
    EXPECT_EQ(dst.pixels(), (std::vector<std::vector<Colorref>>{{A, A, B}, {D, D, A}, {K, C, D}}));
    // The origin plus the extent is 2^31, one past the largest int, and the call still succeeds.
    EXPECT_TRUE(gdi::BitBlt(dst.dc, 1 << 30, 0, 1 << 30, 5, src.dc, 0, 0, gdi::SRCCOPY));  // fully outside
}

// Each pixel takes its left neighbour's original value; copying in place from left to right would
// give A, A, A, A.
TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
    Surface s({{A, B, C, D}});
    ASSERT_TRUE(gdi::BitBlt(s.dc, 1, 0, 3, 1, s.dc, 0, 0, gdi::SRCCOPY));
    EXPECT_EQ(s.pixels(), (std::vector<std::vector<Colorref>>{{A, A, B, C}}));
}

TEST(StretchBlt, NegativeExtentsMirrorExactly) {
    const std::vector<std::vector<Colorref>> frame = {{A, B, C, D, W}, {K, A, B, C, D}, {W, K, A, B, C}};
    Surface src(frame);
    Surface h(5, 3, K), v(5, 3, K), both(5, 3, K), src_mirrored(5, 3, K);
    // An origin of 5 with width -5 covers columns 4 down to 0, so destination column x shows
    // source column 4 - x.
    ASSERT_TRUE(gdi::StretchBlt(h.dc, 5, 0, -5, 3, src.dc, 0, 0, 5, 3, gdi::SRCCOPY));
    ASSERT_TRUE(gdi::StretchBlt(v.dc, 0, 3, 5, -3, src.dc, 0, 0, 5, 3, gdi::SRCCOPY));
    ASSERT_TRUE(gdi::StretchBlt(both.dc, 5, 3, -5, -3, src.dc, 0, 0, 5, 3, gdi::SRCCOPY));
    ASSERT_TRUE(gdi::StretchBlt(src_mirrored.dc, 0, 0, 5, 3, src.dc, 5, 0, -5, 3, gdi::SRCCOPY));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(h.at(x, y), frame[y][4 - x]);
            EXPECT_EQ(v.at(x, y), frame[2 - y][x]);
            EXPECT_EQ(both.at(x, y), frame[2 - y][4 - x]);
            EXPECT_EQ(src_mirrored.at(x, y), frame[y][4 - x]);
        }
}

TEST(StretchBlt, NearestNeighbourWithoutSmoothing) {
    Surface src({{A, B}, {C, D}});
    Surface big(4, 4, K);
    ASSERT_TRUE(gdi::StretchBlt(big.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, gdi::SRCCOPY));
    EXPECT_EQ(big.pixels(), (std::vector<std::vector<Colorref>>{{A, A, B, B}, {A, A, B, B}, {C, C, D, D}, {C, C, D, D}}));

    Surface wide({{A, B, C, D, W, K}});
    Surface small(3, 1, 0x999999);
    ASSERT_TRUE(gdi::StretchBlt(small.dc, 0, 0, 3, 1, wide.dc, 0, 0, 6, 1, gdi::SRCCOPY));
    // The expected indices 1, 3 and 5 are where each destination pixel's centre falls: (i + 0.5) *
    // 6 / 3.
    EXPECT_EQ(small.pixels(), (std::vector<std::vector<Colorref>>{{B, D, K}}));  // centres of each pair

    // A stretch with a raster operation combines per destination pixel.
    Surface inv(4, 1, W);
    // White ANDed with each stretched source pixel leaves the source colour, so the result shows
    // the same doubling as the plain copy.
    ASSERT_TRUE(gdi::StretchBlt(inv.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, gdi::SRCAND));
    EXPECT_EQ(inv.pixels(), (std::vector<std::vector<Colorref>>{{A, A, B, B}}));
}

TEST(StretchBlt, ZoomSourceRectangleCentre) {
    // Zoom-style crop: the centre 2x2 of a 4x4 picture stretched over the whole picture.
    Surface src({{K, K, K, K}, {K, A, B, K}, {K, C, D, K}, {K, K, K, K}});
    Surface dst(4, 4, W);
    // The K border never appears, which shows that sampling stays inside the 2x2 source rectangle
    // at (1,1).
    ASSERT_TRUE(gdi::StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 1, 1, 2, 2, gdi::SRCCOPY));
    EXPECT_EQ(dst.pixels(), (std::vector<std::vector<Colorref>>{{A, A, B, B}, {A, A, B, B}, {C, C, D, D}, {C, C, D, D}}));
}

}  // namespace
