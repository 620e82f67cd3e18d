/*
 * Exercises the gdi handle table: reading and writing pixels inside and outside a bitmap, creating
 * bitmaps and converting them into the palette, selecting and deleting bitmaps in device contexts,
 * refusing stale or foreign handles, the reported device capabilities, and use from several
 * threads at once. Each test frees the objects it makes before it ends. Some tests use the Surface
 * fixture, whose destructor deletes the DC before the bitmap the DC holds.
 */
#include "gdi_fixture.h"

#include <atomic>
#include <thread>

namespace {

using gdi_test::Surface;

TEST(Pixels, GetAndSetInsideAndOutside) {
    Surface s(3, 2, 0x336699);
    EXPECT_EQ(s.at(2, 1), 0x336699u);
    // Each point lies one step outside the 3x2 surface (x of -1 or 3, y of -1 or 2), so both calls
    // return kInvalidColor, and the pixels() check that follows shows that no write landed.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        EXPECT_EQ(gdi::GetPixel(s.dc, x, y), gdi::kInvalidColor);
        EXPECT_EQ(gdi::SetPixel(s.dc, x, y, 0xFFFFFF), gdi::kInvalidColor);
    }
    EXPECT_EQ(s.pixels(), (std::vector<std::vector<gdi::Colorref>>(2, {0x336699, 0x336699, 0x336699})));
    // The written colour is the palette's nearest, and that is what reads back.
    EXPECT_EQ(gdi::SetPixel(s.dc, 1, 1, 0x0203FA), 0x0000FFu);
    EXPECT_EQ(s.at(1, 1), 0x0000FFu);
}

TEST(Bitmaps, CreateAndConvert) {
    const gdi::Handle black = gdi::CreateBitmap(5, 4);
    ASSERT_NE(black, 0u);
    const QImage* image = gdi::bitmap_image(black);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(5, 4));
    EXPECT_EQ(image->format(), QImage::Format_RGB32);
    EXPECT_EQ(image->pixel(4, 3), qRgb(0, 0, 0));
    EXPECT_TRUE(gdi::DeleteObject(black));
    // Sides of zero or below fail, and so does the 1<<20 square, which asks for 2^40 pixels; every
    // failure returns the null handle 0.
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 1}, {1 << 20, 1 << 20}}) EXPECT_EQ(gdi::CreateBitmap(w, h), 0u);
    EXPECT_EQ(gdi::create_bitmap_from(QImage()), 0u);

    QImage picture(2, 1, QImage::Format_RGB32);
    picture.fill(qRgb(120, 7, 66));
    // With false the picture is stored as is, so the off-palette colour survives; the default
    // argument dithers it into the palette, so the same pixel reads back different.
    const gdi::Handle raw = gdi::create_bitmap_from(picture, false);
    const gdi::Handle dithered = gdi::create_bitmap_from(picture);
    EXPECT_EQ(gdi::bitmap_image(raw)->pixel(0, 0), qRgb(120, 7, 66));
    EXPECT_NE(gdi::bitmap_image(dithered)->pixel(0, 0), qRgb(120, 7, 66));
    gdi::DeleteObject(raw);
    gdi::DeleteObject(dithered);
}

TEST(Handles, SelectionAndDeletion) {
    const gdi::Handle first = gdi::CreateBitmap(2, 2), second = gdi::CreateBitmap(3, 3);
    const gdi::Handle dc = gdi::CreateCompatibleDC(first);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(gdi::dc_bitmap(dc), first);
    EXPECT_FALSE(gdi::DeleteObject(first));  // still selected
    // SelectObject returns the bitmap it replaced, which makes first deletable and leaves second
    // held by the DC.
    EXPECT_EQ(gdi::SelectObject(dc, second), first);
    EXPECT_TRUE(gdi::DeleteObject(first));
    EXPECT_FALSE(gdi::DeleteObject(second));
    EXPECT_FALSE(gdi::DeleteObject(dc));      // a DC is not an object
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_TRUE(gdi::DeleteObject(second));

    // With no argument the DC holds no bitmap, so the read and the blit below have nothing to work
    // on and fail.
    const gdi::Handle empty = gdi::CreateCompatibleDC();
    EXPECT_EQ(gdi::dc_bitmap(empty), 0u);
    EXPECT_EQ(gdi::GetPixel(empty, 0, 0), gdi::kInvalidColor);
    EXPECT_FALSE(gdi::BitBlt(empty, 0, 0, 1, 1, 0, 0, 0, gdi::WHITENESS));
    EXPECT_TRUE(gdi::DeleteDC(empty));
}

TEST(Handles, StaleAndUnknownHandlesFailSafely) {
    const gdi::Handle bitmap = gdi::CreateBitmap(2, 2);
    const gdi::Handle dc = gdi::CreateCompatibleDC(bitmap);
    const gdi::Handle font = gdi::CreateFontIndirect({});
    ASSERT_TRUE(gdi::DeleteDC(dc));
    ASSERT_TRUE(gdi::DeleteObject(bitmap));
    ASSERT_TRUE(gdi::DeleteObject(font));
    // New objects never take over a freed handle right away.
    const gdi::Handle again = gdi::CreateBitmap(2, 2);
    EXPECT_NE(again, bitmap);

    // The list holds the null handle, one freed handle of each kind, a value that was never
    // issued, and a live bitmap that is no DC; each DC operation must refuse every one of them.
    for (gdi::Handle h : {gdi::Handle(0), dc, bitmap, font, gdi::Handle(0xDEADBEEF), again}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(gdi::GetPixel(h, 0, 0), gdi::kInvalidColor);
        EXPECT_EQ(gdi::SetPixel(h, 0, 0, 0), gdi::kInvalidColor);
        EXPECT_FALSE(gdi::BitBlt(h, 0, 0, 1, 1, h, 0, 0, gdi::SRCCOPY));
        EXPECT_FALSE(gdi::StretchBlt(h, 0, 0, 1, 1, h, 0, 0, 1, 1, gdi::SRCCOPY));
        EXPECT_FALSE(gdi::TextOut(h, 0, 0, "x"));
        EXPECT_FALSE(gdi::DeleteDC(h));
        EXPECT_EQ(gdi::SelectObject(h, again), 0u);
        EXPECT_EQ(gdi::dc_bitmap(h), 0u);
        EXPECT_EQ(gdi::GetDeviceCaps(h, gdi::BITSPIXEL), 0);
        EXPECT_EQ(gdi::SetBkMode(h, gdi::TRANSPARENT), 0);
        // again is a live bitmap, so deleting it or reading its image would succeed; for it only
        // the DC operations are checked.
        if (h != again) {
            EXPECT_FALSE(gdi::DeleteObject(h));
            EXPECT_EQ(gdi::bitmap_image(h), nullptr);
        }
        if (h != again && h != 0) {
            EXPECT_EQ(gdi::CreateCompatibleDC(h), 0u);  // 0 would ask for an empty DC
        }
    }
    // A valid DC refuses a stale object and keeps its bitmap.
    const gdi::Handle live = gdi::CreateCompatibleDC(again);
    EXPECT_EQ(gdi::SelectObject(live, bitmap), 0u);
    EXPECT_EQ(gdi::SelectObject(live, font), 0u);
    EXPECT_EQ(gdi::dc_bitmap(live), again);
    EXPECT_FALSE(gdi::BitBlt(live, 0, 0, 1, 1, bitmap, 0, 0, gdi::SRCCOPY));  // bitmap handle is no DC
    gdi::DeleteDC(live);
    gdi::DeleteObject(again);
}

TEST(DeviceCaps, EightBitDisplay) {
    const gdi::Handle dc = gdi::CreateCompatibleDC();
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::PLANES), 1);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::BITSPIXEL), 8);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX), 96);
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY), 96);
    // PLANES shifted left by BITSPIXEL is 1 << 8 = 256 colours, the same count that device_colors
    // reports for the palette.
    EXPECT_EQ(gdi::GetDeviceCaps(dc, gdi::PLANES) << gdi::GetDeviceCaps(dc, gdi::BITSPIXEL), 256);
    gdi::DeleteDC(dc);
}

}  // namespace

namespace {

// The program and the GIF server share the table; several threads making, drawing into and freeing
// objects at once must each see only their own objects.
TEST(Handles, TableIsSharedSafelyAcrossThreads) {
    constexpr int kThreads = 4, kRounds = 300;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            const gdi::Colorref colour = 0x333333u * gdi::Colorref(t + 1);  // a different grey per thread
            for (int i = 0; i < kRounds; ++i) {
                const gdi::Handle bitmap = gdi::CreateBitmap(8, 8);
                const gdi::Handle dc = gdi::CreateCompatibleDC(bitmap);
                // Writing at column i%7+1 and then copying the bitmap one column to the left onto
                // itself (source x 1, destination x 0) must leave the colour at column i%7. For
                // example, round 9 writes at column 3 and expects the colour at column 2.
                gdi::SetPixel(dc, i % 7 + 1, 3, colour);
                gdi::BitBlt(dc, 0, 0, 8, 8, dc, 1, 0, gdi::SRCCOPY);
                if (gdi::GetPixel(dc, i % 7, 3) != colour) ++failures;  // moved one to the left
                // The DC is deleted first so that the bitmap is no longer selected and
                // DeleteObject can succeed; a table shared badly between threads would show up
                // here as a failed delete.
                if (!gdi::DeleteDC(dc) || !gdi::DeleteObject(bitmap)) ++failures;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
