// MakeGIF against a display whose GetDIBits says what the test wants: sizes no real bitmap reaches
// and a pixel read that fails after the description succeeded. This program defines gdi::GetDIBits
// itself and exports it, so the server loaded through activation binds to it.
#include <gtest/gtest.h>

#include "com_fixture.h"
#include "platform/gdi/dib.h"
#include "strict_reader.h"

#include <cstdlib>
#include <new>

namespace {

// An allocator that fails once: the next array allocation of exactly this many bytes throws (0: none).
std::size_t g_fail_array_of = 0;

}  // namespace

void* operator new[](std::size_t size) {
    if (g_fail_array_of != 0 && size == g_fail_array_of) {
        g_fail_array_of = 0;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct FakeDisplay {
    std::int32_t width = 10;
    std::int32_t height = 10;
    bool pixels_fail = false;
    int pixel_reads = 0;
} g_display;

}  // namespace

namespace gdi {

int GetDIBits(Handle, Handle, unsigned, unsigned lines, void* bits, BitmapInfoHeader* info, unsigned) {
    if (!bits) {
        info->biWidth = g_display.width;
        info->biHeight = g_display.height;
        info->biBitCount = 8;
        return 1;
    }
    ++g_display.pixel_reads;
    if (g_display.pixels_fail)
        return 0;
    auto* out = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < std::size_t(g_display.width) * lines; ++i)
        out[i] = 0x204060;
    return int(lines);
}

}  // namespace gdi

using FakeDisplayMakeGif = ServerObject;

TEST_F(FakeDisplayMakeGif, SidesBeyond16BitsFailWithOverflowBeforeReadingPixels) {
    struct Case { std::int32_t w, h; std::int32_t result; };
    const Case cases[] = {{65536, 1, 6}, {1, 65536, 6}, {70000, 70000, 6}, {65535, 1, 0}, {1, 65535, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        g_display = {c.w, c.h, false, 0};
        std::int32_t dc = 1, bitmap = 2, result = -1;
        SAFEARRAY* bytes = nullptr;
        ASSERT_EQ(gif->MakeGIF(&dc, &bitmap, &bytes, &result), S_OK);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(number(&_MakeGIF::get_GIFwidth), c.w);
        EXPECT_EQ(number(&_MakeGIF::get_GIFheight), c.h);
        if (c.result == 6) {
            EXPECT_EQ(text(&_MakeGIF::get_ErrorDescription), "Overflow");
            EXPECT_EQ(g_display.pixel_reads, 0);
        } else {
            ASSERT_NE(bytes, nullptr);
            const auto* data = static_cast<const std::uint8_t*>(bytes->pvData);
            EXPECT_EQ(data[6] | data[7] << 8, c.w);
            EXPECT_EQ(data[8] | data[9] << 8, c.h);
        }
        SafeArrayDestroy(bytes);
    }
}

TEST_F(FakeDisplayMakeGif, FailedPixelReadGivesItsOwnError) {
    g_display = {10, 10, true, 0};
    std::int32_t dc = 1, bitmap = 2, result = -1;
    SAFEARRAY* bytes = nullptr;
    ASSERT_EQ(gif->MakeGIF(&dc, &bitmap, &bytes, &result), S_OK);
    EXPECT_EQ(result, -2147220502);
    EXPECT_EQ(text(&_MakeGIF::get_ErrorDescription), "GetDIBits Error - Obtaining Bitmap Data");
    EXPECT_EQ(bytes, nullptr);
    g_display.pixels_fail = false;
    ASSERT_EQ(gif->MakeGIF(&dc, &bitmap, &bytes, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(number(&_MakeGIF::get_BMPColors), 1);
    SafeArrayDestroy(bytes);
}

TEST_F(FakeDisplayMakeGif, ZeroSizesNeverCrash) {
    // No rows: the pixel read copies nothing and fails. No columns: an empty image, still a whole file.
    struct Case { std::int32_t w, h; std::int32_t result; };
    for (const Case c : {Case{10, 0, -2147220502}, Case{0, 0, -2147220502}, Case{0, 10, 0}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        g_display = {c.w, c.h, false, 0};
        std::int32_t dc = 1, bitmap = 2, result = -1;
        SAFEARRAY* bytes = nullptr;
        ASSERT_EQ(gif->MakeGIF(&dc, &bitmap, &bytes, &result), S_OK);
        EXPECT_EQ(result, c.result);
        if (c.result == 0) {
            ASSERT_NE(bytes, nullptr);
            const auto* data = static_cast<const std::uint8_t*>(bytes->pvData);
            const std::vector<std::uint8_t> file(data, data + bytes->rgsabound[0].cElements);
            EXPECT_EQ(strict::read(file).error, "");
            EXPECT_EQ(number(&_MakeGIF::get_GIFColors), 0);
        }
        SafeArrayDestroy(bytes);
    }
}

// Out of memory for the colour numbers of a picture larger than any before, then a smaller picture: the
// failed allocation must not leave the object believing it still holds the earlier, larger buffer.
TEST_F(FakeDisplayMakeGif, OutOfMemoryThenASmallerPictureConverts) {
    std::int32_t dc = 1, bitmap = 2, result = -1;
    SAFEARRAY* bytes = nullptr;
    g_display = {1000, 1000, false, 0};
    ASSERT_EQ(gif->MakeGIF(&dc, &bitmap, &bytes, &result), S_OK);
    ASSERT_EQ(result, 0);
    SafeArrayDestroy(bytes);
    bytes = nullptr;

    g_display = {2000, 1000, false, 0};
    g_fail_array_of = std::size_t(2000) * 1000 * sizeof(std::uint16_t);  // one colour number per pixel
    ASSERT_EQ(gif->MakeGIF(&dc, &bitmap, &bytes, &result), S_OK);
    EXPECT_EQ(g_fail_array_of, 0u) << "the colour numbers were never allocated";
    EXPECT_EQ(result, 7);
    EXPECT_EQ(text(&_MakeGIF::get_ErrorDescription), "Out of memory");
    SafeArrayDestroy(bytes);
    bytes = nullptr;

    g_display = {300, 200, false, 0};
    ASSERT_EQ(gif->MakeGIF(&dc, &bitmap, &bytes, &result), S_OK);
    ASSERT_EQ(result, 0);
    ASSERT_NE(bytes, nullptr);
    const auto* data = static_cast<const std::uint8_t*>(bytes->pvData);
    const std::vector<std::uint8_t> file(data, data + bytes->rgsabound[0].cElements);
    const strict::Gif read = strict::read(file);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.indexes.size(), std::size_t(300) * 200);
    EXPECT_EQ(number(&_MakeGIF::get_GIFwidth), 300);
    EXPECT_EQ(number(&_MakeGIF::get_GIFColors), 1);
    SafeArrayDestroy(bytes);
}
