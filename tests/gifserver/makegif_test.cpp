// MakeGIF through activation on bitmaps of the display layer: results and texts, the properties it
// sets, the byte array it returns, and an object that stays usable after every kind of failure.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <random>

#include "com_fixture.h"
#include "platform/gdi/gdi.h"
#include "strict_reader.h"
#include "test_support.h"

namespace {

// Handles of one test picture; drop releases both once a test is done with them.
struct Picture {
    gdi::Handle bitmap = 0;
    gdi::Handle dc = 0;
};

// A bitmap holding exactly these pixels (0x00RRGGBB) and a device context with it selected.
Picture make_picture(const std::vector<std::uint32_t>& pixels, int w, int h) {
    // Format_RGB32 with the alpha byte forced to 0xFF. The false flag here contrasts with the true
    // flag of the dithered frame test, which reads its pixels back from the bitmap instead of
    // assuming them.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | pixels[std::size_t(y) * w + x]);
    Picture p;
    p.bitmap = gdi::create_bitmap_from(image, false);
    p.dc = gdi::CreateCompatibleDC(p.bitmap);
    return p;
}

void drop(Picture& p) {
    gdi::DeleteDC(p.dc);
    gdi::DeleteObject(p.bitmap);
}

// Blocks of 16 colours: compresses well enough for any size to fit the output array.
std::vector<std::uint32_t> gradient(int w, int h) {
    // Red and green each step through 0, 64, 128 and 192 every three pixels, and blue is fixed at
    // 0x40, giving 16 colours; for x = 7, 7 / 3 = 2 and 2 % 4 * 64 = 128. No channel has a low
    // nibble of F, so each colour is stored unchanged and decoded pixels equal the input.
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[std::size_t(y) * w + x] = std::uint32_t(x / 3 % 4 * 64) << 16 | std::uint32_t(y / 3 % 4 * 64) << 8 | 0x40;
    return pixels;
}

// result starts at -1 so a call that never writes it shows up; lower, upper and bytes are filled
// only on success.
struct Outcome {
    std::int32_t result = -1;
    std::int32_t lower = 0, upper = 0;
    std::vector<std::uint8_t> bytes;
};

}  // namespace

class MakeGif : public ServerObject {
protected:
    // Hands MakeGIF a byte array, either empty or the given start. The bytes and bounds are copied
    // out only when the result is 0 and an array came back. Whatever array is left is destroyed
    // here, so callers own nothing afterwards.
    Outcome run(std::int32_t dc, std::int32_t bitmap, SAFEARRAY* start = nullptr) {
        Outcome o;
        SAFEARRAY* array = start;
        EXPECT_EQ(gif->MakeGIF(&dc, &bitmap, &array, &o.result), S_OK);
        if (o.result == 0 && array) {
            SafeArrayGetLBound(array, 1, &o.lower);
            SafeArrayGetUBound(array, 1, &o.upper);
            const auto* data = static_cast<const std::uint8_t*>(array->pvData);
            o.bytes.assign(data, data + array->rgsabound[0].cElements);
        }
        SafeArrayDestroy(array);
        return o;
    }
    Outcome run(const Picture& p) { return run(std::int32_t(p.dc), std::int32_t(p.bitmap)); }
    // Reads back the Interlaced property, which MakeGIF itself may switch off; any nonzero
    // VARIANT_BOOL counts as true.
    bool interlaced() {
        VARIANT_BOOL v = 0;
        gif->get_Interlaced(&v);
        return v != VARIANT_FALSE;
    }
};

// The server's bytes must equal support::encode's for the same pixels, the array must run from 1
// to its length, and the file must end in the 0x3B trailer.
TEST_F(MakeGif, ConvertsABitmapToTheCoreBytes) {
    const int w = 40, h = 30;
    const auto pixels = gradient(w, h);
    Picture p = make_picture(pixels, w, h);
    const Outcome o = run(p);
    ASSERT_EQ(o.result, 0);
    const auto expected = support::encode(pixels, w, h);
    EXPECT_EQ(o.bytes, expected.file);
    EXPECT_EQ(o.lower, 1);
    EXPECT_EQ(o.upper, std::int32_t(o.bytes.size()));
    EXPECT_EQ(o.bytes.back(), 0x3B);
    EXPECT_EQ(number(&_MakeGIF::get_GIFwidth), w);
    EXPECT_EQ(number(&_MakeGIF::get_GIFheight), h);
    // The colour counts are compared with the core's own counts for the same pixels.
    EXPECT_EQ(number(&_MakeGIF::get_BMPColors), expected.bmp_colors);
    EXPECT_EQ(number(&_MakeGIF::get_Singletons), expected.singletons);
    EXPECT_EQ(number(&_MakeGIF::get_GIFColors), expected.gif_colors);
    const auto decoded = support::decode_with_giflib(o.bytes);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.pixels, pixels);  // no channel of the gradient ends in F
    drop(p);
}

// One-pixel sides, and the 8x8 and 8x9 sizes around the interlacing threshold, must all round-trip
// exactly through giflib and the strict reader.
TEST_F(MakeGif, ThinAndTinyPicturesConvert) {
    struct Case { int w, h; };
    for (const Case c : {Case{1, 1}, Case{1, 37}, Case{37, 1}, Case{8, 8}, Case{8, 9}, Case{300, 2}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const auto pixels = gradient(c.w, c.h);
        Picture p = make_picture(pixels, c.w, c.h);
        const Outcome o = run(p);
        ASSERT_EQ(o.result, 0);
        const auto decoded = support::decode_with_giflib(o.bytes);
        ASSERT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.pixels, pixels);
        EXPECT_EQ(strict::read(o.bytes).error, "");
        drop(p);
    }
}

// Interlacing survives only with at least 8 columns and 9 rows. In 7x20 and 20x7 one side is short
// of 8, and 8x8 has 8 rows but needs 9, so each of these sets the property to False; 8x9 and 64x48
// keep it.
TEST_F(MakeGif, InterlacingNeedsEightColumnsAndNineRows) {
    struct Case { int w, h; bool stays; };
    for (const Case c : {Case{7, 20, false}, Case{20, 7, false}, Case{8, 8, false}, Case{8, 9, true}, Case{64, 48, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Set again for every case because a small case switches it off.
        ASSERT_EQ(gif->put_Interlaced(VARIANT_TRUE), S_OK);
        const auto pixels = gradient(c.w, c.h);
        Picture p = make_picture(pixels, c.w, c.h);
        const Outcome o = run(p);
        ASSERT_EQ(o.result, 0);
        EXPECT_EQ(interlaced(), c.stays);
        const auto decoded = support::decode_with_giflib(o.bytes);
        ASSERT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.interlaced, c.stays);
        EXPECT_EQ(decoded.pixels, pixels);
        drop(p);
    }
    // Set to False by a small picture, it stays False for the next one.
    Picture small = make_picture(gradient(4, 4), 4, 4);
    Picture large = make_picture(gradient(32, 32), 32, 32);
    // Set once only: the small picture turns it off and nothing turns it back on, so the large one
    // is written plain.
    gif->put_Interlaced(VARIANT_TRUE);
    ASSERT_EQ(run(small).result, 0);
    ASSERT_EQ(run(large).result, 0);
    EXPECT_FALSE(interlaced());
    drop(small);
    drop(large);
}

TEST_F(MakeGif, BadHandlesFailAndTheObjectStaysUsable) {
    const auto pixels = gradient(16, 12);
    Picture p = make_picture(pixels, 16, 12);
    const Outcome good = run(p);
    ASSERT_EQ(good.result, 0);

    // Made and then deleted, so its handles name objects that no longer exist.
    Picture stale = make_picture(pixels, 16, 12);
    gdi::DeleteDC(stale.dc);
    gdi::DeleteObject(stale.bitmap);
    struct Case { std::int32_t dc, bitmap; };
    const Case cases[] = {
        {0, 0},
        {std::int32_t(p.dc), 0},
        {std::int32_t(p.dc), std::int32_t(stale.bitmap)},  // deleted bitmap
        {std::int32_t(stale.dc), std::int32_t(p.bitmap)},  // deleted device context
        {std::int32_t(p.bitmap), std::int32_t(p.bitmap)},  // a bitmap is no device context
        {std::int32_t(p.dc), std::int32_t(p.dc)},          // a device context is no bitmap
        {std::int32_t(p.dc), 0x7FFF1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dc << " " << c.bitmap);
        // Every bad pair gives the same number and text, whichever handle is wrong or of the wrong
        // kind.
        EXPECT_EQ(run(c.dc, c.bitmap).result, -2147220503);
        EXPECT_EQ(text(&_MakeGIF::get_ErrorDescription), "GetDIBits Error - Obtaining Bitmap Specifications");
        // The next good call gives the same bytes and leaves the error text alone.
        const Outcome again = run(p);
        EXPECT_EQ(again.result, 0);
        EXPECT_EQ(again.bytes, good.bytes);
        EXPECT_EQ(text(&_MakeGIF::get_ErrorDescription), "GetDIBits Error - Obtaining Bitmap Specifications");
    }
    drop(p);
}

TEST_F(MakeGif, ConversionFailuresKeepTheirNumbersAndTexts) {
    // far puts colours 16 apart in the green and blue bytes; once keyed, the smallest gap between
    // two of them is 256, far above the merge distance of 32, so the reduction can merge none.
    auto far = [](int i) { return std::uint32_t((i % 16) * 16) << 8 | std::uint32_t((i / 16) * 16); };
    // many holds 256 distinct colours, too_many cycles through 257 (j % 257), and overflow gives
    // each of its 33124 pixels a colour of its own.
    std::vector<std::uint32_t> many(16 * 16), too_many(32 * 32), overflow(182 * 182);
    for (int i = 0; i < 256; ++i) many[i] = far(i);
    for (std::size_t j = 0; j < too_many.size(); ++j) too_many[j] = far(int(j % 257));
    // digit(15) = 16 and digit(14) = 14, so no channel ends in F and the server's adjustment
    // cannot make two colours meet.
    auto digit = [](std::uint32_t v) { return v / 15 * 16 + v % 15; };  // never ends in F
    for (std::uint32_t j = 0; j < overflow.size(); ++j)
        overflow[j] = digit(j % 240) << 16 | digit(j / 240 % 240) << 8 | digit(j / 57600);
    // A failed colour step counts colours but writes no colour table; a writer's failure comes after it.
    constexpr std::int32_t kKept = -1;
    struct Case {
        const std::vector<std::uint32_t>* pixels;
        int w, h;
        std::int32_t result;
        const char* text;
        std::int32_t bmp_colors, gif_colors;
    };
    // A 16x16 picture with 256 colours passes the colour step, but its 13-byte header and 768-byte
    // table already exceed the 16*16 + 64 = 320-byte output array, giving 9. 257 colours that
    // never merge give the too-complicated failure. In the overflow picture the colour numbered
    // 32768 is the 32769th counted, and then the step stops with 6.
    const Case cases[] = {
        {&many, 16, 16, 9, "Subscript out of range", 256, 256},
        {&too_many, 32, 32, -2147220490, "Color Compression Failure - Picture too complicated", 257, kKept},
        {&overflow, 182, 182, 6, "Overflow", 32769, kKept},
    };
    const auto good_pixels = gradient(20, 20);
    Picture good = make_picture(good_pixels, 20, 20);
    const Outcome reference = run(good);
    ASSERT_EQ(reference.result, 0);
    // GIFColors of the good 16-colour picture, which failures marked kKept must leave in place.
    const std::int32_t good_colors = number(&_MakeGIF::get_GIFColors);
    ASSERT_EQ(good_colors, 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        Picture p = make_picture(*c.pixels, c.w, c.h);
        // Converting the good picture first makes its 16 colours the value a failure has to keep.
        ASSERT_EQ(run(good).result, 0);
        EXPECT_EQ(run(p).result, c.result);
        EXPECT_EQ(text(&_MakeGIF::get_ErrorDescription), c.text);
        EXPECT_EQ(number(&_MakeGIF::get_GIFwidth), c.w);
        EXPECT_EQ(number(&_MakeGIF::get_BMPColors), c.bmp_colors);
        EXPECT_EQ(number(&_MakeGIF::get_GIFColors), c.gif_colors == kKept ? good_colors : c.gif_colors);
        // A failure leaves nothing that changes the next good conversion.
        EXPECT_EQ(run(good).bytes, reference.bytes);
        EXPECT_EQ(run(p).result, c.result);  // same input, same outcome
        drop(p);
    }
    drop(good);
}

// Trace and transparency settings are accepted, yet the output stays byte for byte the same.
TEST_F(MakeGif, IgnoredPropertiesChangeNoByte) {
    const auto pixels = gradient(24, 24);
    Picture p = make_picture(pixels, 24, 24);
    const Outcome before = run(p);
    ASSERT_EQ(before.result, 0);
    gif->put_TraceControl(-1);
    gif->put_TransparencyMode(2);
    gif->put_TransparencyRed(255);
    gif->put_TransparencyGreen(128);
    gif->put_TransparencyBlue(7);
    gif->put_TransparencyX(3);
    gif->put_TransparencyY(-9);
    EXPECT_EQ(run(p).bytes, before.bytes);
    drop(p);
}

TEST_F(MakeGif, ByteArrayInAnyStateIsReplaced) {
    const auto pixels = gradient(10, 10);
    Picture p = make_picture(pixels, 10, 10);
    const Outcome fresh = run(p);
    ASSERT_EQ(fresh.result, 0);
    // A 5000-byte array with lower bound 0 is passed in; MakeGIF must return the same 1-based file
    // in its place.
    SAFEARRAY* old = SafeArrayCreateVector(VT_UI1, 0, 5000);
    const Outcome replaced = run(std::int32_t(p.dc), std::int32_t(p.bitmap), old);
    EXPECT_EQ(replaced.result, 0);
    EXPECT_EQ(replaced.lower, 1);
    EXPECT_EQ(replaced.bytes, fresh.bytes);

    std::int32_t dc = std::int32_t(p.dc), bitmap = std::int32_t(p.bitmap), result = 0;
    SAFEARRAY* array = nullptr;
    // A null array, result or handle pointer gives E_POINTER, and the array pointer passed
    // alongside stays null.
    EXPECT_EQ(gif->MakeGIF(&dc, &bitmap, nullptr, &result), E_POINTER);
    EXPECT_EQ(gif->MakeGIF(&dc, &bitmap, &array, nullptr), E_POINTER);
    EXPECT_EQ(gif->MakeGIF(nullptr, &bitmap, &array, &result), E_POINTER);
    EXPECT_EQ(array, nullptr);
    drop(p);
}

TEST_F(MakeGif, DitheredFrameConvertsThroughDispatchToo) {
    // A noisy photo-like frame entering the display: dithered to the palette, then converted.
    QImage photo(160, 120, QImage::Format_RGB32);
    // A fixed seed makes the noisy frame, and so the dithered bitmap, the same on every run.
    std::mt19937 random(3);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 255 / 160 + int(random() % 30)) % 256, (y * 2 + int(random() % 20)) % 256,
                                      int(random() % 256)));
    // true asks for dithering, so MakeGIF reads the dithered pixels, which held copies for the
    // comparison below.
    const gdi::Handle bitmap = gdi::create_bitmap_from(photo, true);
    const gdi::Handle dc = gdi::CreateCompatibleDC(bitmap);
    const QImage held = *gdi::bitmap_image(bitmap);

    SAFEARRAY* bytes = nullptr;
    std::int32_t dc_arg = std::int32_t(dc);
    // IDispatch takes arguments in reverse order: args[2] is the device context by reference,
    // args[1] the bitmap by value and args[0] the byte array by reference.
    VARIANT args[3], result;
    for (auto& a : args) VariantInit(&a);
    VariantInit(&result);
    args[2].vt = VT_I4 | VT_BYREF;
    args[2].plVal = &dc_arg;
    args[1].vt = VT_I4;
    args[1].lVal = std::int32_t(bitmap);
    args[0].vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    args[0].pparray = &bytes;
    DISPPARAMS call{args, nullptr, 3, 0};
    // The name is given in lower case and must still resolve to MakeGIF's dispatch id.
    OLECHAR* names[] = {const_cast<OLECHAR*>(u"makegif")};
    DISPID id = 0;
    ASSERT_EQ(gif->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    ASSERT_EQ(gif->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &call, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_I4);
    ASSERT_EQ(result.lVal, 0);
    ASSERT_NE(bytes, nullptr);
    const auto* data = static_cast<const std::uint8_t*>(bytes->pvData);
    const std::vector<std::uint8_t> file(data, data + bytes->rgsabound[0].cElements);
    SafeArrayDestroy(bytes);

    // The dithered frame already fits in 256 colours, so no colours are merged.
    EXPECT_LE(number(&_MakeGIF::get_BMPColors), 256);
    const auto decoded = support::decode_with_giflib(file);
    ASSERT_EQ(decoded.error, "");
    // Display colours whose channels end in F are stored one step up (0x3F as 0x40).
    auto stored = [](std::uint32_t rgb) {
        std::uint32_t out = 0;
        for (int s = 0; s < 24; s += 8) {
            std::uint32_t c = rgb >> s & 0xFF;
            // The same rule as the core's adjust: 0x3F becomes 0x40, while 0xFF stays because its
            // high nibble is F.
            if ((c & 0xF) == 0xF && c < 0xF0) ++c;
            out |= c << s;
        }
        return out;
    };
    for (int y = 0; y < held.height(); ++y)
        for (int x = 0; x < held.width(); ++x)
            ASSERT_EQ(decoded.pixels[std::size_t(y) * held.width() + x], stored(held.pixel(x, y) & 0xFFFFFF))
                << x << "," << y;
    gdi::DeleteDC(dc);
    gdi::DeleteObject(bitmap);
}

int main(int argc, char** argv) {
    // The offscreen platform lets QGuiApplication start without a display, and a platform already
    // chosen in the environment is kept. The variable must be set before the application is
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
