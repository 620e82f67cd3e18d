// The picture stamp's seven raster operations and the picture-in-picture inset, pixel by pixel on small
// frames, on the plain path and on the effects path.
#include <functional>

#include "pipeline_fixture.h"
#include "platform/gdi/gdi.h"

namespace {

// Stamp positions are stored in twips, 15 to a pixel here, so (2, 3) pixels is stored as (30, 45).
constexpr int kTwips = 15;

QImage filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Each test sets device->picture as the source frame, runs cmdgrab(), and reads the result from
// PicCopied.
struct PictureStamp : PipelineFixture {
    vp::toolbar* bar = nullptr;
    void SetUp() override {
        PipelineFixture::SetUp();
        start_live();
        bar = win->toolbar.get();
    }
    // Stamp picture `number` is `picture`; the stamp is on at (x, y) pixels with `rop`.
    void stamp(int number, const QImage& picture, int x, int y, std::uint32_t rop) {
        bar->stamp_pictures[std::size_t(number - 1)]->set_picture(picture);
        // draw is filled as {on, picture number, raster operation, x, y}, with x and y in twips.
        win->st.imaging.draw = {true, std::int16_t(number), rop, x * kTwips, y * kTwips};
    }
    QImage frame() const { return win->PicCopied->picture(); }
    void pip(bool on, int x, int y, int size) {
        // The inset counts as on when tlb_pip has border style 1; pip holds x, y and the size in
        // tenths.
        bar->tlb_pip->set_border_style(on ? 1 : 0);
        win->st.imaging.pip = {std::int16_t(x), std::int16_t(y), std::int16_t(size)};
    }
};

TEST_F(PictureStamp, EachRasterOperationPixelByPixel) {
    const QImage base = striped(12, 10, true);
    const QImage picture = striped(4, 3, false);
    using Op = std::function<QRgb(QRgb d, QRgb s)>;
    struct Case {
        std::uint32_t rop;
        bool reads_stamp;
        Op op;
    };
    const Case cases[] = {
        {vp::SRCCOPY, true, [](QRgb, QRgb s) { return s; }},
        {vp::SRCAND, true, [](QRgb d, QRgb s) { return d & s; }},
        {vp::MERGEPAINT, true, [](QRgb d, QRgb s) { return ~s | d; }},
        {vp::NOTSRCCOPY, true, [](QRgb, QRgb s) { return ~s; }},
        {vp::DSTINVERT, false, [](QRgb d, QRgb) { return ~d; }},
        {vp::WHITENESS, false, [](QRgb, QRgb) { return QRgb(0xFFFFFF); }},
        {vp::BLACKNESS, false, [](QRgb, QRgb) { return QRgb(0); }},
    };
    device->picture = base;
    for (const Case& c : cases) {
        stamp(3, picture, 2, 3, c.rop);
        ASSERT_TRUE(win->cmdgrab());
        const QImage out = frame();
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) {
                const QRgb d = base.pixel(x, y);
                QRgb want = d;
                // Operations that read the stamp change only the 4 x 3 picture at (2, 3). The
                // others fill everything from (2, 3) to the frame's edge, so DSTINVERT must also
                // change (11, 9).
                const bool in_area = x >= 2 && y >= 3;
                const bool on_picture = in_area && x - 2 < 4 && y - 3 < 3;
                if (in_area && (!c.reads_stamp || on_picture))
                    want = gdi::nearest_palette_color(c.op(d, c.reads_stamp ? picture.pixel(x - 2, y - 3) : 0) |
                                                      0xFF000000u);
                ASSERT_EQ(out.pixel(x, y), want) << std::hex << c.rop << std::dec << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(PictureStamp, WhiteAndBlackPicturesOverlayAndMergeAsExpected) {
    device->picture = striped(8, 8, true);
    const struct {
        std::uint32_t rop;
        QRgb picture;
        bool unchanged;
        QRgb otherwise;
    } cases[] = {
        {vp::SRCAND, qRgb(255, 255, 255), true, 0},
        {vp::SRCAND, qRgb(0, 0, 0), false, qRgb(0, 0, 0)},
        {vp::MERGEPAINT, qRgb(255, 255, 255), true, 0},
        {vp::MERGEPAINT, qRgb(0, 0, 0), false, qRgb(255, 255, 255)},
        {vp::NOTSRCCOPY, qRgb(0, 0, 0), false, qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        stamp(8, filled(8, 8, c.picture), 0, 0, c.rop);
        ASSERT_TRUE(win->cmdgrab());
        EXPECT_EQ(frame(), c.unchanged ? device->picture : filled(8, 8, c.otherwise)) << std::hex << c.rop;
    }
}

TEST_F(PictureStamp, StandardAtTheCornerAndNegativeStartDoesNotAccumulate) {
    device->picture = striped(10, 10, true);
    stamp(1, filled(3, 2, qRgb(255, 0, 0)), 0, 0, vp::SRCCOPY);
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(frame().pixel(0, 0), qRgb(255, 0, 0));
    // The 3-column picture at (0, 0) stops before column 3, which keeps the source colour.
    EXPECT_EQ(frame().pixel(3, 0), device->picture.pixel(3, 0));

    stamp(1, filled(3, 2, qRgb(255, 0, 0)), 4, 4, vp::DSTINVERT);
    ASSERT_TRUE(win->cmdgrab());
    const QImage once = frame();
    // A second grab must give the same frame, so each grab starts from the source rather than the
    // last output. (9, 9) is inverted, while (3, 9), left of the area, is not.
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(frame(), once);
    EXPECT_EQ(once.pixel(9, 9), gdi::nearest_palette_color(~device->picture.pixel(9, 9) | 0xFF000000u));
    EXPECT_EQ(once.pixel(3, 9), device->picture.pixel(3, 9));
}

TEST_F(PictureStamp, PictureNumberOutsideTheRangeStampsTheLastOne) {
    device->picture = filled(6, 6, qRgb(0, 0, 0));
    stamp(2, filled(2, 2, qRgb(0, 255, 0)), 0, 0, vp::SRCCOPY);
    ASSERT_TRUE(win->cmdgrab());
    // Numbers 19 and 0 lie outside the range, yet the green picture stamped last is still drawn.
    win->st.imaging.draw.pic = 19;
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(frame().pixel(1, 1), qRgb(0, 255, 0));
    win->st.imaging.draw.pic = 0;
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(frame().pixel(1, 1), qRgb(0, 255, 0));
    // A new picture in the same control is taken up by the next frame.
    bar->picture1->set_picture(filled(2, 2, qRgb(0, 0, 255)));
    win->st.imaging.draw.pic = 2;
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_EQ(frame().pixel(1, 1), qRgb(0, 0, 255));
}

TEST_F(PictureStamp, InsetIsAReducedCopyOfTheFrameWithoutTheStamp) {
    device->picture = striped(20, 10, true);
    stamp(1, filled(20, 10, qRgb(255, 255, 255)), 0, 0, vp::SRCCOPY);
    // Size 5 is half of 20 x 10, i.e. 10 x 5 at (3, 2), sampled from the source rather than from
    // the white stamped frame: inset column 3 takes source column 1, and column 12 takes column
    // 19.
    pip(true, 3, 2, 5);
    ASSERT_TRUE(win->cmdgrab());
    const QImage out = frame();
    // Half the frame's width and height at (3, 2): each inset pixel is the frame pixel under its centre.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inset = x >= 3 && x < 13 && y >= 2 && y < 7;
            const QRgb want = inset ? device->picture.pixel(2 * (x - 3) + 1, 2 * (y - 2) + 1) : qRgb(255, 255, 255);
            ASSERT_EQ(out.pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(PictureStamp, InsetSizesFromATenthToNineTenths) {
    device->picture = striped(30, 20, true);
    const QImage blank = filled(30, 20, qRgb(0, 0, 0));
    // Size n is n tenths of 30 x 20: 1 gives 3 x 2, 9 gives 27 x 18 and 3 gives 9 x 6. The last
    // inset pixel must differ from the black stamp, and the pixels just past its right and bottom
    // edges must not.
    for (const auto& [size, w, h] : {std::tuple{1, 3, 2}, {9, 27, 18}, {3, 9, 6}}) {
        stamp(1, blank, 0, 0, vp::SRCCOPY);
        pip(true, 0, 0, size);
        ASSERT_TRUE(win->cmdgrab());
        const QImage out = frame();
        EXPECT_NE(out.pixel(w - 1, h - 1), qRgb(0, 0, 0)) << size;
        EXPECT_EQ(out.pixel(w, 0), qRgb(0, 0, 0)) << size;
        EXPECT_EQ(out.pixel(0, h), qRgb(0, 0, 0)) << size;
    }
}

TEST_F(PictureStamp, InsetSizeOutsideTheRangeDrawsNoInsetAndLogsOnce) {
    device->picture = striped(20, 10, true);
    // Sizes 0, 10 and -3 draw no inset, so the frame equals the source, and across all five grabs
    // only one error line is logged.
    for (const int size : {0, 0, 0, 10, -3}) {
        pip(true, 0, 0, size);
        ASSERT_TRUE(win->cmdgrab()) << size;
        EXPECT_EQ(frame(), device->picture) << size;
    }
    const QStringList errors = error_lines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("VP CG Error:")) << errors[0].toStdString();
    // A valid size afterwards draws an inset again, so a bad size leaves nothing stuck.
    pip(true, 0, 0, 5);
    ASSERT_TRUE(win->cmdgrab());
    EXPECT_NE(frame(), device->picture);
}

TEST_F(PictureStamp, EffectsPathInsetShowsTheMirroredFrameWithoutTheStamp) {
    device->picture = striped(20, 10, true);
    win->st.imaging.fx = vp::image_fx::fx_hflip;
    stamp(1, filled(20, 10, qRgb(255, 255, 255)), 0, 0, vp::SRCAND);  // leaves the frame as it is
    // The raster operation is switched to SRCCOPY after stamp(), so the white picture covers the
    // frame outside the inset, as the check at (15, 8) shows.
    win->st.imaging.draw.rop = vp::SRCCOPY;
    pip(true, 0, 0, 5);
    ASSERT_TRUE(win->cmdgrab());
    const QImage out = frame();
    // The inset samples the flipped frame: column 0 takes frame column 1, which comes from source
    // column 18, and row 0 takes source row 1.
    EXPECT_EQ(out.pixel(0, 0), device->picture.pixel(18, 1));  // mirrored: column 1 comes from 20 - 1 - 1
    EXPECT_EQ(out.pixel(15, 8), qRgb(255, 255, 255));          // the stamp beside the inset
    // On the effects path picrotate must hold the same image as the output frame.
    EXPECT_EQ(win->picrotate->image(), out);
}

}  // namespace
