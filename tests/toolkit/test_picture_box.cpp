/*
 * Tests for the picture box's two layers: set_picture stores a background, and drawing calls
 * (line, the gdi device context, paint_picture and print) write into a layer above it. image()
 * returns the combination, picture() the background alone, and cls empties the layer. on_change
 * runs inside set_picture but never for drawing. True-colour pictures are dithered to the palette,
 * while pictures that already hold only palette colours pass unchanged.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "form.h"
#include "gdi/gdi.h"
#include "picture_box.h"

namespace {

QImage solid(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Each channel follows its own formula, giving many colours; for example, pixel (1, 2) is rgb(10,
// 27, 19).
QImage gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + 3) % 256, (y * 11 + 5) % 256, (x * y + 17) % 256));
    return img;
}

struct PictureBoxTest : ::testing::Test {
    tk::Form form{"f"};
    tk::PictureBox* box = nullptr;
    void SetUp() override {
        form.move(0, 0, 9000, 9000);
        box = new tk::PictureBox(&form, "PicCapture");
        box->set_border_style(0);
        // With 15 units to a pixel, 300 units give 20 pixels, which matches the auto-size check of
        // 64 * 15 below.
        box->move(0, 0, 300, 300);  // 20 x 20 pixels
        // In pixel scale mode, drawing coordinates are pixel indices of the image.
        box->set_scale_mode(tk::ScaleMode::pixels);
    }
};

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0);

TEST_F(PictureBoxTest, DrawingGoesIntoALayerThatClsEmpties) {
    box->set_picture(solid(20, 20, kBlue));
    // The filled box covers pixels 2 to 5, so (3, 3) turns red and (10, 10) stays blue.
    box->line(2, 2, 5, 5, 0x000000FF, tk::PictureBox::LineKind::filled_box);  // red, 0x00BBGGRR
    EXPECT_EQ(box->image().pixel(3, 3), kRed);
    EXPECT_EQ(box->image().pixel(10, 10), kBlue);
    EXPECT_EQ(box->picture().pixel(3, 3), kBlue);  // the background is untouched
    box->cls();
    EXPECT_EQ(box->image().pixel(3, 3), kBlue);
}

TEST_F(PictureBoxTest, NewBackgroundReplacesTheWholeImage) {
    box->set_picture(solid(20, 20, kBlue));
    box->line(0, 0, 19, 19, 0x000000FF, tk::PictureBox::LineKind::filled_box);
    // A new background also drops the drawn layer, so (5, 5), red before, now shows green.
    box->set_picture(solid(20, 20, kGreen));
    EXPECT_EQ(box->image().pixel(5, 5), kGreen);
}

TEST_F(PictureBoxTest, ChangeEventRunsInsideTheAssignmentWithTheNewImage) {
    std::vector<QRgb> seen;
    box->on_change = [&] { seen.push_back(box->image().pixel(0, 0)); };
    box->set_picture(solid(20, 20, kGreen));
    ASSERT_EQ(seen.size(), 1u);  // already ran when set_picture returned
    EXPECT_EQ(seen[0], kGreen);
    box->cls();
    // With colour 0, the box is drawn in black.
    box->line(0, 0, 3, 3, 0, tk::PictureBox::LineKind::filled_box);
    EXPECT_EQ(seen.size(), 1u);  // drawing is no change of the picture
}

TEST_F(PictureBoxTest, TrueColourEntersDitheredPaletteColoursEnterUnchanged) {
    box->set_picture(gradient(20, 20));
    EXPECT_TRUE(tk::holds_only_palette_colors(box->image()));
    EXPECT_TRUE(tk::holds_only_palette_colors(box->picture()));

    // A palette picture (a composed frame handed on) is not dithered again.
    QImage palette_only = box->image();
    // other has no parent, and only its top-left 20 x 20 area is compared, since its image may be
    // larger than the picture.
    tk::PictureBox other(nullptr, "PicCopied");
    other.set_picture(palette_only);
    EXPECT_EQ(other.image().copy(0, 0, 20, 20), palette_only);
}

TEST_F(PictureBoxTest, ImageIsARealCopy) {
    box->set_picture(solid(20, 20, kBlue));
    QImage copy = box->image();
    // Filling the copy must leave the box's pixels unchanged, which shows that image() hands out
    // its own data.
    copy.fill(kRed);
    EXPECT_EQ(box->image().pixel(1, 1), kBlue);
}

TEST_F(PictureBoxTest, AutoSizeAndPersistentImageKeepTheWholePicture) {
    box->set_auto_size(true);
    box->set_picture(solid(64, 48, kBlue));
    // 64 pixels at 15 units each give 960 units.
    EXPECT_DOUBLE_EQ(box->width(), 64 * 15);
    EXPECT_DOUBLE_EQ(box->height(), 48 * 15);

    // Without AutoSize a larger picture is kept whole in the image, even where the box is smaller.
    auto* shown = new tk::PictureBox(&form, "PicCopied");
    shown->set_border_style(0);
    shown->move(0, 0, 300, 300);
    shown->set_picture(solid(64, 48, kGreen));
    EXPECT_DOUBLE_EQ(shown->width(), 300);
    // The box keeps its 300 units (20 pixels), yet the image holds all 64 x 48 pixels.
    EXPECT_EQ(shown->image_width(), 64);
    EXPECT_EQ(shown->image_height(), 48);
}

TEST_F(PictureBoxTest, DeviceContextDrawsOnTheSameImage) {
    box->set_picture(solid(20, 20, kBlue));
    gdi::SetPixel(box->hdc(), 4, 5, 0x000000FF);
    EXPECT_EQ(box->image().pixel(4, 5), kRed);
    // image_handle resolves to the same bitmap, so the pixel set through the device context shows
    // there too.
    EXPECT_EQ(gdi::bitmap_image(box->image_handle())->pixel(4, 5), kRed);
    // Growing the box keeps the handles usable and the drawing.
    box->move(0, 0, 600, 600);
    // 600 units are 40 pixels. The pixel at (4, 5) must survive the resize and read back through
    // hdc as 0x000000FF.
    EXPECT_EQ(box->image_width(), 40);
    EXPECT_EQ(gdi::GetPixel(box->hdc(), 4, 5), 0x000000FFu);
}

TEST_F(PictureBoxTest, PaintPictureStretchesNearestNeighbourInScaleUnits) {
    QImage src(2, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, kRed);
    src.setPixel(1, 0, kBlue);
    src.setPixel(0, 1, kGreen);
    src.setPixel(1, 1, qRgb(255, 255, 255));
    box->set_scale_mode(tk::ScaleMode::twips);
    // In twips, the destination 60 x 60 is 4 x 4 pixels and the source 30 x 30 is 2 x 2 pixels, so
    // each source pixel becomes a 2 x 2 block: red at (0..1, 0..1), blue at (2, 0), green at (0,
    // 3), white at (3, 3).
    box->paint_picture(src, 0, 0, 4 * 15, 4 * 15, 0, 0, 2 * 15, 2 * 15);
    const QImage img = box->image();
    EXPECT_EQ(img.pixel(0, 0), kRed);
    EXPECT_EQ(img.pixel(1, 1), kRed);
    EXPECT_EQ(img.pixel(2, 0), kBlue);
    EXPECT_EQ(img.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(0, 3), kGreen);
}

TEST_F(PictureBoxTest, PrintAdvancesToTheNextLineInTheForeColour) {
    // 1500 x 900 units give a 100 x 60 pixel image for the text.
    box->move(0, 0, 1500, 900);
    box->set_back_color(0x0000FF00);
    box->cls();
    box->set_fore_color(0x000000FF);
    box->set_font({"Arial", 6.75, false, false});
    box->print(" HOLD");
    // After print, the cursor returns to the left edge and moves down a line.
    EXPECT_DOUBLE_EQ(box->current_x, 0);
    EXPECT_GT(box->current_y, 0);
    const QImage img = box->image();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            red += img.pixel(x, y) == kRed;
    // More than five pixels in the red fore colour mean the text was drawn, and the output still
    // holds only palette colours.
    EXPECT_GT(red, 5);
    EXPECT_TRUE(tk::holds_only_palette_colors(img));
}

TEST(ImageBoxTest, KeepsItsPicture) {
    tk::ImageBox image(nullptr, "fallbox");
    image.set_stretch(true);
    image.set_picture(solid(4, 3, kRed));
    // Both the stretch flag and the picture's 4 x 3 size are kept as set.
    EXPECT_TRUE(image.stretch());
    EXPECT_EQ(image.picture().size(), QSize(4, 3));
}

}  // namespace
