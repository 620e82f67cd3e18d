// Flips and rotation against a literal per-pixel reference: the reference turns the frame with the display
// layer's own GetPixel and SetPixel calls, step by step as the algorithm is written, and the whole buffers
// are compared.
#include <cmath>

#include "pipeline_fixture.h"
#include "platform/gdi/gdi.h"

namespace {

// A frame of palette colours with no two neighbours alike, so a pixel off by one shows.
QImage patterned(int width, int height, int seed) {
    const auto& palette = gdi::display_palette();
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, palette[std::size_t((x * 7 + y * 31 + seed * 13 + (x * y) % 5) % 216)]);
    return image;
}

// Device context over a copy of `image`; the bitmap is freed with the context.
struct Dc {
    gdi::Handle bitmap, dc;
    explicit Dc(const QImage& image) : bitmap(gdi::create_bitmap_from(image, false)), dc(gdi::CreateCompatibleDC(bitmap)) {}
    ~Dc() {
        gdi::DeleteDC(dc);
        gdi::DeleteObject(bitmap);
    }
    QImage image() const { return gdi::bitmap_image(bitmap)->copy(); }
};

// The rotation exactly as written: four reads, then four writes each only when its read was valid.
QImage reference_rotation(const QImage& source, const QImage& previous, float a) {
    const Dc S(source), D(previous);
    const int scx = source.width() / 2, scy = source.height() / 2;
    const int dcx = previous.width() / 2, dcy = previous.height() / 2;
    const int R = (dcx >= dcy ? dcx : dcy) - 1;
    for (int i = 0; i <= R; ++i) {
        for (int j = 0; j <= R; ++j) {
            float t;
            if (i == 0)
                t = float(3.14159265359 / 2);
            else
                t = float(std::atan(double(j) / double(i)));
            const int rho = int(std::nearbyint(std::sqrt(double(i * i + j * j))));
            const float ta = t + a;
            const int e = int(std::nearbyint(rho * std::cos(double(ta))));
            const int f = int(std::nearbyint(rho * std::sin(double(ta))));
            const gdi::Colorref c1 = gdi::GetPixel(S.dc, scx + e, scy + f);
            const gdi::Colorref c2 = gdi::GetPixel(S.dc, scx - e, scy - f);
            const gdi::Colorref c3 = gdi::GetPixel(S.dc, scx + f, scy - e);
            const gdi::Colorref c4 = gdi::GetPixel(S.dc, scx - f, scy + e);
            if (c1 != gdi::kInvalidColor) gdi::SetPixel(D.dc, dcx + i, dcy + j, c1);
            if (c2 != gdi::kInvalidColor) gdi::SetPixel(D.dc, dcx - i, dcy - j, c2);
            if (c3 != gdi::kInvalidColor) gdi::SetPixel(D.dc, dcx + j, dcy - i, c3);
            if (c4 != gdi::kInvalidColor) gdi::SetPixel(D.dc, dcx - j, dcy + i, c4);
        }
    }
    return D.image();
}

// The angle as the pipeline passes it for a slider value.
float radians(int degrees) { return float(3.14159265359 / (360.0 / double(degrees) / 2)); }

struct Effects : PipelineFixture {
    void SetUp() override {
        PipelineFixture::SetUp();
        start_live();
    }
    // Puts a frame into PicCapture and the previous effects-path picture into picrotate.
    void load(const QImage& frame, const QImage& previous) {
        win->PicCapture->set_picture(frame);
        win->picrotate->set_picture(previous);
        win->picrotate->cls();
    }
};

TEST_F(Effects, RotationMatchesTheLiteralAlgorithm) {
    const QSize sizes[] = {{40, 30}, {41, 31}, {31, 41}, {17, 17}, {2, 1}};
    for (const QSize size : sizes) {
        for (const int degrees : {1, 30, 45, 60, 90, 180, 270, 359}) {
            const QImage frame = patterned(size.width(), size.height(), degrees);
            const QImage previous = patterned(size.width(), size.height(), degrees + 100);
            load(frame, previous);
            win->rotate_image(*win->PicCapture, *win->picrotate, radians(degrees));
            EXPECT_EQ(win->picrotate->image(), reference_rotation(frame, previous, radians(degrees)))
                << size.width() << "x" << size.height() << " at " << degrees;
            EXPECT_EQ(win->picrotate->scale_mode(), tk::ScaleMode::twips);
        }
    }
}

TEST_F(Effects, RotationAt640x480KeepsTheAngleInSinglePrecision) {
    // The small frames above come out the same with a double-precision angle sum or arctangent; at this
    // size such a rotation moves pixels, at 45 and at 359 degrees.
    for (const int degrees : {45, 359}) {
        const QImage frame = patterned(640, 480, degrees);
        const QImage previous = patterned(640, 480, degrees + 100);
        load(frame, previous);
        win->rotate_image(*win->PicCapture, *win->picrotate, radians(degrees));
        EXPECT_EQ(win->picrotate->image(), reference_rotation(frame, previous, radians(degrees))) << degrees;
    }
}

TEST_F(Effects, RotationOfAFullFrameThroughThePipeline) {
    win->st.imaging.fx = vp::image_fx::fx_rotate;
    device->picture = patterned(320, 240, 0);
    ASSERT_TRUE(win->cmdgrab());  // the buffer takes the frame's size
    for (const int degrees : {30, 60}) {
        win->st.imaging.fx_degrees = std::int16_t(degrees);
        device->picture = patterned(320, 240, degrees);
        const QImage previous = win->picrotate->image();
        ASSERT_TRUE(win->cmdgrab());
        const QImage expected = reference_rotation(device->picture, previous, radians(degrees));
        EXPECT_EQ(win->PicCopied->picture(), expected) << degrees;
        // Column 0 lies outside the turned square and keeps the previous picture.
        for (int y = 0; y < 240; ++y)
            ASSERT_EQ(expected.pixel(0, y), previous.pixel(0, y));
    }
}

TEST_F(Effects, RotationBy180IsAPointReflectionAndBy90ShowsABand) {
    const QImage frame = patterned(40, 30, 1);
    const QImage previous(40, 30, QImage::Format_RGB32);
    QImage black = previous;
    black.fill(qRgb(0, 0, 0));
    load(frame, black);
    win->rotate_image(*win->PicCapture, *win->picrotate, radians(180));
    const QImage turned = win->picrotate->image();
    // Pixels near the centre, where rounding the distance changes nothing: (dcx + u, dcy + v) <- (scx - u, scy - v).
    for (int u = -3; u <= 3; ++u)
        for (int v = -3; v <= 3; ++v)
            EXPECT_EQ(turned.pixel(20 + u, 15 + v), frame.pixel(20 - u, 15 - v)) << u << "," << v;

    load(frame, black);
    win->rotate_image(*win->PicCapture, *win->picrotate, radians(90));
    const QImage band = win->picrotate->image();
    // Anticlockwise on the screen: the frame's right edge comes up to the top.
    EXPECT_EQ(band.pixel(20, 15 - 10), frame.pixel(20 + 10, 15));
    EXPECT_EQ(band.pixel(0, 15), qRgb(0, 0, 0));  // beside the band the buffer keeps its old pixels
}

TEST_F(Effects, FlipsMirrorTheFrameAndRewriteTheWholeBuffer) {
    for (const QSize size : {QSize(40, 30), QSize(41, 31)}) {
        const QImage frame = patterned(size.width(), size.height(), 3);
        const QImage previous = patterned(size.width(), size.height(), 4);
        for (const bool horizontal : {true, false}) {
            load(frame, previous);
            // Drawing left from an earlier frame is cleared.
            win->picrotate->line(0, 0, 10 * 15, 10 * 15, 0x00FFFFFF, tk::PictureBox::LineKind::filled_box);
            if (horizontal)
                win->flip_horizontal();
            else
                win->flip_vertical();
            QImage expected(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    expected.setPixel(x, y, horizontal ? frame.pixel(size.width() - 1 - x, y)
                                                       : frame.pixel(x, size.height() - 1 - y));
            EXPECT_EQ(win->picrotate->image(), expected) << size.width() << (horizontal ? " horizontal" : " vertical");
            EXPECT_EQ(win->picrotate->scale_mode(), tk::ScaleMode::twips);
        }
    }
}

TEST_F(Effects, FlipOfHalvesSwapsThem) {
    QImage halves(20, 10, QImage::Format_RGB32);
    halves.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    device->picture = halves;
    win->st.imaging.fx = vp::image_fx::fx_hflip;
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(win->PicCopied->picture().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(win->PicCopied->picture().pixel(19, 9), qRgb(255, 0, 0));
    EXPECT_EQ(win->PicCopied->picture().size(), QSize(20, 10));
}

}  // namespace
