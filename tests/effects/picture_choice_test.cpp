// The Images page: choosing a built-in stamp picture, and the user's own stamp file through the file-open
// dialog: accepted, refused and cancelled files.
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common_dialog.h"
#include "pipeline_fixture.h"

namespace {

// bar is taken from the window's toolbar after start(), so it stays valid as long as win owns that
// toolbar.
struct PictureChoice : PipelineFixture {
    vp::toolbar* bar = nullptr;
    void SetUp() override {
        PipelineFixture::SetUp();
        start();
        bar = win->toolbar.get();
    }
    // The file is closed when f goes out of scope, so its bytes are on disk before the scripted
    // dialog hands back the returned full path.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Press and release on a stamp picture, as the palette's mouse handling delivers them.
    static void click(tk::Control* picture) {
        picture->on_mouse_down(tk::MouseEvent{});
        // The press must set border style 0 and the release restore 1, which is what the palette's
        // own mouse handling is expected to do.
        EXPECT_EQ(picture->border_style(), 0);
        picture->on_mouse_up(tk::MouseEvent{});
        EXPECT_EQ(picture->border_style(), 1);
    }
    std::vector<tk::FakeDialogs::Call> messages() const {
        // Only "msgbox" calls are kept, so the dialog's own "open" calls don't count as shown
        // messages.
        std::vector<tk::FakeDialogs::Call> out;
        for (const auto& c : dialogs.calls)
            if (c.kind == "msgbox")
                out.push_back(c);
        return out;
    }
};

// A Windows bitmap file of `bits` per pixel whose header claims width x height; `rows` rows of pixel data
// follow (all of them when negative).
QByteArray bitmap_file(int width, int height, int bits, int rows = -1) {
    // Rows are padded to a multiple of 4 bytes: width 40 at 8 bits gives (320 + 31) / 32 * 4 = 40,
    // and width 16000 at 1 bit gives 500 * 4 = 2000.
    const int stride = ((width * bits + 31) / 32) * 4;
    // Up to 8 bits there is a palette of 2^bits entries (256 for 8 bits, 2 for 1); deeper images
    // have none.
    const int colours = bits <= 8 ? 1 << bits : 0;
    // The pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry, e.g. 14 + 40 + 1024 = 1078 at 8 bits.
    const int offset = 14 + 40 + 4 * colours;
    // The image size is computed in 64 bits; the complete 1-bit 16000 x 16000 file holds 2000 *
    // 16000 = 32,000,000 bytes.
    const qint64 image = qint64(stride) * height;
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    // The format stores its fields little-endian, so each value is converted before its raw bytes
    // are written.
    const auto u16 = [&](quint16 v) { v = qToLittleEndian(v); buf.write(reinterpret_cast<const char*>(&v), 2); };
    const auto u32 = [&](quint32 v) { v = qToLittleEndian(v); buf.write(reinterpret_cast<const char*>(&v), 4); };
    buf.write("BM", 2);
    u32(quint32(offset + image));
    u32(0);
    u32(quint32(offset));
    u32(40);
    u32(quint32(width));
    u32(quint32(height));
    u16(1);
    u16(quint16(bits));
    u32(0);
    u32(quint32(image));
    u32(2835);
    u32(2835);
    u32(quint32(colours));
    u32(0);
    // The first palette entry is black and the rest are white; every pixel byte is 0x01, so 8-bit
    // rows use the second entry.
    for (int i = 0; i < colours; ++i)
        u32(i == 0 ? 0x00000000u : 0x00FFFFFFu);
    // rows = 0 leaves a file with a header that claims a size it has no pixel data for.
    const int n = rows < 0 ? height : rows;
    const QByteArray row(stride, '\x01');
    for (int r = 0; r < n; ++r)
        buf.write(row);
    return b;
}

TEST_F(PictureChoice, BuiltInPicturesSetTheirNumberNotTheirPlaceOnThePage) {
    EXPECT_EQ(win->st.imaging.draw.pic, 1);
    // Picture9 stores 5 and Picture3 stores 4, so the number follows the picture itself, not the
    // control's name. stamp_pictures is indexed by number - 1 for 1 to 17.
    click(bar->Picture9);  // fourth row, middle column
    EXPECT_EQ(win->st.imaging.draw.pic, 5);
    click(bar->Picture3);
    EXPECT_EQ(win->st.imaging.draw.pic, 4);
    for (int n = 1; n <= 17; ++n) {
        click(bar->stamp_pictures[std::size_t(n - 1)]);
        EXPECT_EQ(win->st.imaging.draw.pic, n);
    }
    EXPECT_FALSE(win->st.imaging.draw.on);  // choosing never switches the stamp on
    EXPECT_TRUE(dialogs.calls.empty());
}

// Image9 is the user's own stamp: a picture Qt can load replaces its picture and stores number 18,
// one past the built-in 17.
TEST_F(PictureChoice, UserStampLoadsAnyPictureQtReadsAndStartsInTheProgramFolder) {
    QImage bmp(30, 20, QImage::Format_RGB32);
    bmp.fill(qRgb(255, 0, 0));
    QImage png(7, 9, QImage::Format_RGB32);
    png.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(bmp.save(folder.filePath("mine.bmp"), "BMP"));
    ASSERT_TRUE(png.save(folder.filePath("mine.png"), "PNG"));
    for (const auto& [file, picture] : {std::pair{QStringLiteral("mine.bmp"), bmp}, {QStringLiteral("mine.png"), png}}) {
        // pic is reset to 7 each round, so reading 18 proves this load set it.
        win->st.imaging.draw.pic = 7;
        dialogs.file_answers = {folder.filePath(file)};
        click(bar->Image9);
        EXPECT_EQ(win->st.imaging.draw.pic, 18) << file.toStdString();
        EXPECT_EQ(bar->Image9->picture(), picture) << file.toStdString();
        // The last dialog call must be the file-open one, starting in the program folder with an
        // empty filter.
        const tk::FakeDialogs::Call& open = dialogs.calls.back();
        EXPECT_EQ(open.kind, "open");
        EXPECT_EQ(open.folder, win->st.app.app_path);
        EXPECT_EQ(open.text, "");  // no filter
        EXPECT_EQ(bar->chooser->Flags, 4096);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(PictureChoice, UserStampRefusesWhatIsNoPictureAndKeepsTheChoice) {
    const QImage before = bar->Image9->picture();
    const QByteArray whole = bitmap_file(40, 30, 8);
    // Refused cases are plain text, an empty file, half of a 40 x 30 bitmap, a header claiming
    // 16000 x 16000 at 8 bits with no pixel rows, and a complete 1-bit file of that size.
    const std::pair<const char*, QByteArray> files[] = {
        {"notes.txt", "Just some text, not a picture.\r\n"},
        {"empty.bmp", QByteArray()},
        {"cut.bmp", whole.left(whole.size() / 2)},
        {"header_only_huge.bmp", bitmap_file(16000, 16000, 8, 0)},
        {"huge.bmp", bitmap_file(16000, 16000, 1)},  // complete: 32 MB of pixel data
    };
    for (const auto& [name, bytes] : files) {
        win->st.imaging.draw.pic = 7;
        // The calls are cleared per file so messages() counts only this file's message.
        dialogs.calls.clear();
        dialogs.file_answers = {write(name, bytes)};
        QElapsedTimer timer;
        timer.start();
        click(bar->Image9);
        EXPECT_LT(timer.elapsed(), 20000) << name;  // a refusal, not a decode of a gigabyte
        EXPECT_EQ(win->st.imaging.draw.pic, 7) << name;
        EXPECT_EQ(bar->Image9->picture(), before) << name;
        const auto shown = messages();
        ASSERT_EQ(shown.size(), 1u) << name;
        EXPECT_EQ(shown[0].text, "This is not a valid bitmap file.");
        EXPECT_EQ(shown[0].style, 64);
        EXPECT_EQ(shown[0].title, "Velmira PRO");
    }
}

TEST_F(PictureChoice, UserStampRefusesPipesDevicesAndFoldersWithoutOpeningThem) {
    const QString pipe = folder.filePath("pipe.bmp");
    // A named pipe is made in the test folder with mode 0600; the test stops if it can't be made.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Whoever opens the pipe to read it would wait for a writer: this one lets such a reader go (it then
    // reads an empty file) and tells.
    std::atomic<bool> done{false}, opened{false};
    // The writer polls every millisecond until done, so a read-open of the pipe by the code under
    // test would both be released and be recorded in opened.
    std::thread writer([&] {
        const QByteArray path = QFile::encodeName(pipe);
        while (!done) {
            const int fd = open(path.constData(), O_WRONLY | O_NONBLOCK);  // succeeds only while a reader has it open
            if (fd >= 0) {
                opened = true;
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const QImage before = bar->Image9->picture();
    // Beside the pipe, /dev/zero is a device that never ends and folder.path() is a directory;
    // each must get the same refusal as a bad file.
    for (const QString& path : {pipe, QStringLiteral("/dev/zero"), folder.path()}) {
        win->st.imaging.draw.pic = 7;
        dialogs.calls.clear();
        dialogs.file_answers = {path};
        click(bar->Image9);
        EXPECT_EQ(win->st.imaging.draw.pic, 7) << path.toStdString();
        EXPECT_EQ(bar->Image9->picture(), before) << path.toStdString();
        const auto shown = messages();
        ASSERT_EQ(shown.size(), 1u) << path.toStdString();
        EXPECT_EQ(shown[0].text, "This is not a valid bitmap file.");
    }
    // done is set before join so the writer's loop ends; opened is read after join, when the
    // thread's last store is visible.
    done = true;
    writer.join();
    EXPECT_FALSE(opened) << "the named pipe was opened";
}

TEST_F(PictureChoice, CancelledDialogChangesNothingAndAFailingDialogShowsItsText) {
    win->st.imaging.draw.pic = 7;
    const QImage before = bar->Image9->picture();
    click(bar->Image9);  // no scripted answer: cancelled
    // "a.b" has three characters, so it counts as a cancel just like no answer.
    dialogs.file_answers = {"a.b"};  // four characters or fewer count as a cancel
    click(bar->Image9);
    EXPECT_EQ(win->st.imaging.draw.pic, 7);
    EXPECT_EQ(bar->Image9->picture(), before);
    EXPECT_TRUE(messages().empty());

    // A chooser built directly replaces the scripted one; with it the open must fail, its text be
    // shown once with the same style and title as a refusal, and pic stay 7.
    bar->chooser = std::make_unique<tk::CommonDialog>("chooser", nullptr);
    click(bar->Image9);
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The common dialog function failed during initialization.");
    EXPECT_EQ(shown[0].style, 64);
    EXPECT_EQ(shown[0].title, "Velmira PRO");
    EXPECT_EQ(win->st.imaging.draw.pic, 7);
}

}  // namespace
