/*
 * Checks GetDIBits on a 3x4 bitmap with distinct pixels: a call with no bits buffer and no lines
 * fills in the header, and a second call copies scan lines as 32-bit values. The sign of biHeight
 * chooses the row order, and the return value counts the lines copied. Bad handles and bad headers
 * must return 0.
 */
#include "gdi_fixture.h"

#include "platform/gdi/dib.h"

namespace {

using gdi_test::Surface;

// 3 wide, 4 high: every pixel distinct so a row or byte order mistake shows.
const std::vector<std::vector<gdi::Colorref>> kRows = {
    {0x000000, 0x000033, 0x000066}, {0x003300, 0x003333, 0x003366},
    {0x330000, 0x330033, 0x330066}, {0xFF0000, 0x00FF00, 0x0000FF}};

// Swaps the outer bytes. For example, 0x003366 becomes 0x663300 and 0x0000FF becomes 0xFF0000.
std::uint32_t dib_value(gdi::Colorref c) {  // blue low, then green, then red
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TEST(GetDIBits, DescribesTheBitmap) {
    Surface s(kRows);
    gdi::BitmapInfoHeader info;
    EXPECT_NE(gdi::GetDIBits(s.dc, s.bitmap, 0, 0, nullptr, &info, gdi::kDibRgbColors), 0);
    EXPECT_EQ(info.biWidth, 3);
    EXPECT_EQ(info.biHeight, 4);
    EXPECT_EQ(info.biPlanes, 1);
    EXPECT_EQ(info.biBitCount, 8);
    EXPECT_EQ(info.biCompression, gdi::kBiRgb);
    // Three 8-bit pixels are 3 bytes, padded to 4, times 4 rows gives 16.
    EXPECT_EQ(info.biSizeImage, 4u * 4u);  // rows padded to 4 bytes
}

TEST(GetDIBits, ReadsTopDownAndBottomUpRows) {
    Surface s(kRows);
    for (bool top_down : {true, false}) {
        SCOPED_TRACE(top_down ? "top-down" : "bottom-up");
        gdi::BitmapInfoHeader info;
        ASSERT_NE(gdi::GetDIBits(s.dc, s.bitmap, 0, 0, nullptr, &info, gdi::kDibRgbColors), 0);
        info.biBitCount = 32;
        // A negative height asks for top-down rows, so buffer row 0 is kRows[0]; a positive height
        // puts kRows[3] first.
        info.biHeight = top_down ? -info.biHeight : info.biHeight;
        // The 0xAA fill shows up if any value is left unwritten.
        std::vector<std::uint32_t> bits(12, 0xAAAAAAAA);
        ASSERT_EQ(gdi::GetDIBits(s.dc, s.bitmap, 0, 4, bits.data(), &info, gdi::kDibRgbColors), 4);
        for (int row = 0; row < 4; ++row)
            for (int x = 0; x < 3; ++x) {
                const int y = top_down ? row : 3 - row;
                EXPECT_EQ(bits[std::size_t(row * 3 + x)], dib_value(kRows[y][x])) << row << "," << x;
            }
        // A part of the rows: two lines from scan line 1.
        std::vector<std::uint32_t> part(6, 0);
        ASSERT_EQ(gdi::GetDIBits(s.dc, s.bitmap, 1, 2, part.data(), &info, gdi::kDibRgbColors), 2);
        EXPECT_EQ(part[0], dib_value(kRows[top_down ? 1 : 2][0]));
        EXPECT_EQ(part[3], dib_value(kRows[top_down ? 2 : 1][0]));
        // Lines past the bottom are not copied.
        EXPECT_EQ(gdi::GetDIBits(s.dc, s.bitmap, 3, 5, part.data(), &info, gdi::kDibRgbColors), 1);
    }
}

TEST(GetDIBits, RefusesBadArguments) {
    Surface s(kRows);
    // The handle is deleted at once, so it names no live bitmap.
    const gdi::Handle stale = gdi::CreateBitmap(3, 4);
    gdi::DeleteObject(stale);
    std::vector<std::uint32_t> bits(12);
    // A valid top-down 32-bit header matching the 3x4 bitmap; each case spoils one field of a
    // fresh copy.
    auto good = [] {
        gdi::BitmapInfoHeader info;
        info.biWidth = 3;
        info.biHeight = -4;
        info.biPlanes = 1;
        info.biBitCount = 32;
        return info;
    };
    gdi::BitmapInfoHeader info = good();
    EXPECT_EQ(gdi::GetDIBits(s.dc, s.bitmap, 0, 4, bits.data(), &info, 0), 4);  // the baseline works

    struct Case {
        const char* what;
        gdi::Handle dc, bitmap;
        void (*spoil)(gdi::BitmapInfoHeader&);
    };
    const Case cases[] = {
        {"stale bitmap", s.dc, stale, [](gdi::BitmapInfoHeader&) {}},
        {"unknown bitmap", s.dc, 0x7777, [](gdi::BitmapInfoHeader&) {}},
        {"DC as bitmap", s.dc, s.dc, [](gdi::BitmapInfoHeader&) {}},
        {"bitmap as DC", s.bitmap, s.bitmap, [](gdi::BitmapInfoHeader&) {}},
        {"header size", s.dc, s.bitmap, [](gdi::BitmapInfoHeader& i) { i.biSize = 44; }},
        {"bit count", s.dc, s.bitmap, [](gdi::BitmapInfoHeader& i) { i.biBitCount = 24; }},
        {"width differs", s.dc, s.bitmap, [](gdi::BitmapInfoHeader& i) { i.biWidth = 4; }},
        {"height differs", s.dc, s.bitmap, [](gdi::BitmapInfoHeader& i) { i.biHeight = -5; }},
    };
    for (const Case& c : cases) {
        gdi::BitmapInfoHeader spoiled = good();
        c.spoil(spoiled);
        EXPECT_EQ(gdi::GetDIBits(c.dc, c.bitmap, 0, 4, bits.data(), &spoiled, 0), 0) << c.what;
        gdi::BitmapInfoHeader query;
        c.spoil(query);
        // With valid handles and a 40-byte header, a query succeeds whatever the other fields
        // hold, so the bit count and size cases skip the query check.
        if (c.bitmap == s.bitmap && c.dc == s.dc && query.biSize == 40) continue;  // a query ignores the rest
        EXPECT_EQ(gdi::GetDIBits(c.dc, c.bitmap, 0, 0, nullptr, &query, 0), 0) << c.what;
    }
    // A null header is refused even for a query.
    EXPECT_EQ(gdi::GetDIBits(s.dc, s.bitmap, 0, 0, nullptr, nullptr, 0), 0);
}

}  // namespace
