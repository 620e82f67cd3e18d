/*
 * Tests the picture viewer and the GIF structure check on files built for each test.
 * write_test_gif uses giflib to write a complete two-colour GIF into a temporary folder, and the
 * fixture reads it back as bytes. Derived files cut or replace those bytes to reach each refusal
 * path. The viewer tests check the loaded picture, the drawn widget, the ImageFile property and
 * the error text, while check_gif is driven directly with a hand-built byte sequence.
 */
#include "platform/viewer/gif_check.h"
#include "platform/viewer/picture_viewer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// A GIF89a written by giflib: left half red, right half blue, behind a graphic control extension.
bool write_test_gif(const QString& path, bool swap_colours = false) {
    int error = 0;
    // false lets giflib replace an existing file, which the rewrite test depends on.
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif) return false;
    GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}};
    // Swapping makes index 0 blue, so the left half turns blue while the layout stays the same.
    if (swap_colours) std::swap(colours[0], colours[1]);
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // true selects the GIF89a signature, which the extension block below belongs to.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 2, 0, map) == GIF_OK;
    const GifByteType control[4] = {0, 0, 0, 0};
    // A four-byte graphic control block, all zero, goes ahead of the image; ok short-circuits
    // every later step once one step fails.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(kWidth);
    // Pixels 0 to 19 take colour 0 and pixels 20 to 39 take colour 1, giving the two halves.
    for (int x = 0; x < kWidth; ++x) line[x] = x < kWidth / 2 ? 0 : 1;
    for (int y = 0; ok && y < kHeight; ++y) ok = EGifPutLine(gif, line.data(), kWidth) == GIF_OK;
    GifFreeMapObject(map);
    // The file is closed even after an earlier failure, and both the close and the earlier steps
    // must succeed.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        gif_ = dir_.filePath("VELCAP01.GIF");
        ASSERT_TRUE(write_test_gif(gif_));
        bytes_ = read_all(gif_);
        viewer_.resize(72, 53);  // the strip's 1080 x 795 twips
    }
    QString copy_named(const char* name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        write_all(path, bytes);
        return path;
    }
    QTemporaryDir dir_;
    QString gif_;
    QByteArray bytes_;
    viewer::PictureViewer viewer_;
};

TEST_F(Viewer, ShowsAGifSetThroughTheImageFileProperty) {
    // QObject::setProperty returns true only for a declared property, so this also checks that
    // ImageFile is one.
    EXPECT_TRUE(viewer_.setProperty("ImageFile", gif_));
    EXPECT_TRUE(viewer_.has_picture());
    EXPECT_EQ(viewer_.property("ImageFile").toString(), gif_);
    EXPECT_TRUE(viewer_.error_text().isEmpty());
    const QImage p = viewer_.picture();
    ASSERT_EQ(p.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(p.pixel(2, 2), qRgb(255, 0, 0));
    // (37, 27) lies in the right half and away from the edges.
    EXPECT_EQ(p.pixel(kWidth - 3, kHeight - 3), qRgb(0, 0, 255));

    // Drawn scaled into the box.
    const QImage shown = viewer_.grab().toImage();
    // Sampling a quarter and three quarters of the way across the grabbed widget checks that each
    // half survived the scaling to 72 x 53.
    EXPECT_EQ(shown.pixel(shown.width() / 4, shown.height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(shown.width() * 3 / 4, shown.height() / 2), qRgb(0, 0, 255));
}

TEST_F(Viewer, KeepsThePictureItLoadedWhenTheFileIsRewritten) {
    ASSERT_TRUE(viewer_.load(gif_));
    ASSERT_TRUE(write_test_gif(gif_, true));
    // The rewrite swapped the colours, but the viewer keeps the picture it decoded earlier.
    EXPECT_EQ(viewer_.picture().pixel(2, 2), qRgb(255, 0, 0));
    // Setting the same path again loads the new contents.
    ASSERT_TRUE(viewer_.load(gif_));
    EXPECT_EQ(viewer_.picture().pixel(2, 2), qRgb(0, 0, 255));
}

struct Refused {
    const char* name;
    std::function<QByteArray(const QByteArray&)> make;
};

class ViewerRefuses : public Viewer, public ::testing::WithParamInterface<Refused> {};

TEST_P(ViewerRefuses, AndClearsWhatItShowed) {
    ASSERT_TRUE(viewer_.load(gif_));
    const QString bad = copy_named("bad.gif", GetParam().make(bytes_));
    // Each parameter derives a bad file from the good bytes, and a refused load must also drop the
    // picture that was loaded just before.
    EXPECT_FALSE(viewer_.load(bad));
    EXPECT_FALSE(viewer_.has_picture());
    EXPECT_EQ(viewer_.ImageFile(), "");
    EXPECT_FALSE(viewer_.error_text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewerRefuses,
    ::testing::Values(
        Refused{"no_trailer", [](const QByteArray& b) { return b.left(b.size() - 1); }},
        Refused{"ends_inside_image_data", [](const QByteArray& b) { return b.left(b.size() - 6); }},
        Refused{"ends_inside_colour_table", [](const QByteArray& b) { return b.left(16); }},
        Refused{"header_only", [](const QByteArray& b) { return b.left(6); }},
        Refused{"empty", [](const QByteArray&) { return QByteArray(); }},
        Refused{"png", [](const QByteArray&) {
                    return QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108020000"
                                               "00907753de0000000c4944415408d763f8ffff3f0005fe02fedc44"
                                               "74e00000000049454e44ae426082");
                }},
        Refused{"text", [](const QByteArray&) { return QByteArray("GIF? no, just text\n"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The case that matters most: Qt's decoder returns a whole-sized picture for a file without its trailer.
TEST_F(Viewer, RefusesACutFileThatADecoderWouldStillShow) {
    // Dropping only the final byte removes the trailer and nothing else.
    const QString cut = copy_named("cut.gif", bytes_.left(bytes_.size() - 1));
    EXPECT_FALSE(viewer_.load(cut));
    EXPECT_TRUE(viewer_.error_text().contains("cut short")) << viewer_.error_text().toStdString();
}

TEST_F(Viewer, MissingFileAndEmptyPath) {
    EXPECT_FALSE(viewer_.load(dir_.filePath("none.gif")));
    EXPECT_FALSE(viewer_.error_text().isEmpty());
    ASSERT_TRUE(viewer_.load(gif_));
    // Clearing the path empties the viewer without any error, unlike a failed load.
    viewer_.setImageFile("");
    EXPECT_FALSE(viewer_.has_picture());
    EXPECT_EQ(viewer_.ImageFile(), "");
    EXPECT_TRUE(viewer_.error_text().isEmpty());
}

TEST(GifCheck, WalksEveryKindOfBlock) {
    // 1x1 GIF89a: global table of 2, a comment extension, an image with a local table of 2, trailer.
    const std::vector<std::uint8_t> gif = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,  // screen, global table of 2
        0, 0, 0, 255, 255, 255,                                 // global table
        0x21, 0xFE, 3, 'h', 'i', '!', 0,                        // comment extension
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80,                     // image descriptor, local table of 2
        0, 0, 0, 255, 255, 255,                                 // local table
        2, 2, 0x44, 0x01, 0,                                    // LZW data
        0x3B};
    EXPECT_EQ(viewer::check_gif(gif.data(), gif.size()), viewer::GifCheck::Complete);
    for (std::size_t n = 0; n < gif.size(); ++n)
        EXPECT_NE(viewer::check_gif(gif.data(), n), viewer::GifCheck::Complete) << "cut at " << n;

    // 26 bytes keep the screen header, the global table and the comment extension (13 + 6 + 7)
    // before the trailer, so the file has no image.
    std::vector<std::uint8_t> no_image(gif.begin(), gif.begin() + 26);
    no_image.push_back(0x3B);
    EXPECT_EQ(viewer::check_gif(no_image.data(), no_image.size()), viewer::GifCheck::Malformed);
    std::vector<std::uint8_t> unknown_block = gif;
    // Byte 19 follows the 13-byte header and the 6-byte table, so the comment extension's
    // introducer becomes an unknown block type.
    unknown_block[19] = 0x99;
    EXPECT_EQ(viewer::check_gif(unknown_block.data(), unknown_block.size()), viewer::GifCheck::Malformed);
}

}  // namespace
