/*
 * Tests the five-slot history strip that update_history fills after each publish. Each case writes
 * a one-colour GIF to the program folder and sets the fixture's clock. It then passes the run's
 * next slot to update_history. The helpers read the centre pixel a slot's viewer shows and count
 * the labels in the newest colour. The cases cover the empty start, the round-robin fill, a
 * stopped run, three kinds of bad file and a slot outside the strip.
 */
#include <QFile>

#include <gif_lib.h>

#include <vector>

#include "history.h"
#include "platform/viewer/picture_viewer.h"
#include "publish_ui_fixture.h"

namespace {

// Kept small; shown() samples pixel (4, 3), the centre of this size.
constexpr int kGifWidth = 8, kGifHeight = 6;

// A one-colour GIF89a written with giflib, standing for the GIF step's output.
bool write_gif(const QString& path, QRgb colour) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return false;
    // Index 0 holds the wanted colour and index 1 black. Every pixel written below is index 0, so
    // 0xFF0000 becomes an all-{255, 0, 0} image.
    GifColorType colours[2] = {{GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))},
                               {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    // Marks the output as GIF89 rather than GIF87.
    EGifSetGifVersion(gif, true);
    // The second step runs only if the screen descriptor succeeded. The image has no local map and
    // is not interlaced, so it uses the global map above.
    bool ok = EGifPutScreenDesc(gif, kGifWidth, kGifHeight, 1, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kGifWidth, kGifHeight, false, nullptr) == GIF_OK;
    // All zeros, so every row is colour index 0.
    std::vector<GifPixelType> line(kGifWidth, 0);
    for (int y = 0; ok && y < kGifHeight; ++y)
        ok = EGifPutLine(gif, line.data(), kGifWidth) == GIF_OK;
    GifFreeMapObject(map);
    // The close is attempted even after a failed write, so the handle is released either way. The
    // result is true only when every write and the close succeeded.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

struct History : PublishUi {
    // Every publish rewrites this one file, so a slot's picture must not depend on the file
    // staying unchanged.
    QString gif_path() const { return win->st.app.app_path + "VELCAP01.GIF"; }

    void SetUp() override {
        PublishUi::SetUp();
        // update_history does nothing unless the run is marked running (see
        // StoppedRunLeavesTheStripAndTheSlotAlone).
        win->st.run.running = true;
        win->st.run.next_slot = 1;
    }

    // One publish: the GIF step's file, then the strip, as the turn calls it.
    bool publish(QRgb colour, const QTime& at) {
        // The file must exist before the strip is updated, and the clock sets the caption the
        // slot's label will show.
        EXPECT_TRUE(write_gif(gif_path(), colour));
        clock.set_time_of_day(at);
        bool result = false;
        win->update_history(win->st.run.next_slot, result);
        return result;
    }

    QRgb shown(int slot) const {
        const QImage picture = win->pic[std::size_t(slot - 1)]->viewer()->picture();
        // Masks off alpha to compare as 0xRRGGBB. A null picture yields 0, which none of the test
        // colours equals.
        return picture.isNull() ? 0 : picture.pixel(kGifWidth / 2, kGifHeight / 2) & 0xFFFFFF;
    }
    int red_labels() const {
        int n = 0;
        // After a successful publish exactly one label should carry the newest colour.
        for (tk::Label* t : win->tim)
            n += t->fore_color() == vp::kHistoryNewest ? 1 : 0;
        return n;
    }
};

TEST_F(History, StartsEmptyWithWhiteStartTimes) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(win->pic[std::size_t(i)]->name(), QStringLiteral("pic%1").arg(i + 1));
        EXPECT_EQ(win->pic[std::size_t(i)]->ImageFile(), "");
        EXPECT_EQ(win->tim[std::size_t(i)]->name(), QStringLiteral("tim%1").arg(i + 1));
        EXPECT_EQ(win->tim[std::size_t(i)]->caption(), "12:00:00 AM");
        EXPECT_EQ(win->tim[std::size_t(i)]->fore_color(), vp::kHistoryOlder);
    }
}

TEST_F(History, FillsSlotsRoundRobinEachKeepingItsOwnPicture) {
    const QRgb colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    for (int n = 0; n < 6; ++n) {
        // Six frames over five slots: frame 6 (n = 5) goes back to slot 1.
        const int slot = n % 5 + 1;
        ASSERT_EQ(win->st.run.next_slot, slot);
        // Ten seconds apart, so frame 6 is stamped 14:00:50.
        const QTime at(14, 0, 10 * n);
        ASSERT_TRUE(publish(colours[n], at)) << "frame " << n + 1;

        EXPECT_EQ(win->pic[std::size_t(slot - 1)]->ImageFile(), gif_path());
        EXPECT_EQ(win->tim[std::size_t(slot - 1)]->caption(), tk::system_time_text(at));
        EXPECT_EQ(win->tim[std::size_t(slot - 1)]->fore_color(), vp::kHistoryNewest);
        // Only the last five frames are still on the strip. For n = 5 the loop checks frames 2 to
        // 6, because frame 6 replaced frame 1 in slot 1.
        EXPECT_EQ(red_labels(), 1);
        EXPECT_FALSE(win->st.run.cancel_publish);
        // The file is rewritten for every frame; each earlier slot still shows the frame it took.
        for (int m = std::max(0, n - 4); m <= n; ++m)
            EXPECT_EQ(shown(m % 5 + 1), colours[m] & 0xFFFFFF) << "frame " << m + 1 << " after " << n + 1;
    }
    EXPECT_EQ(win->st.run.next_slot, 2);
    // Slot 5 lost the newest colour when frame 6 went to slot 1, but it keeps its 14:00:40
    // caption.
    EXPECT_EQ(win->tim[4]->fore_color(), vp::kHistoryOlder);
    EXPECT_EQ(win->tim[4]->caption(), tk::system_time_text(QTime(14, 0, 40)));
    EXPECT_EQ(win->errbox->text(), "No errors\r\n");
}

TEST_F(History, StoppedRunLeavesTheStripAndTheSlotAlone) {
    ASSERT_TRUE(publish(0xFF0000, QTime(9, 0, 0)));
    ASSERT_TRUE(publish(0x00FF00, QTime(9, 0, 5)));
    ASSERT_TRUE(publish(0x0000FF, QTime(9, 0, 10)));

    win->st.run.running = false;
    // A stopped run returns false and changes nothing: no slot advance, picture, colour, cancel
    // flag or error.
    EXPECT_FALSE(publish(0xFFFF00, QTime(9, 0, 15)));
    EXPECT_EQ(win->st.run.next_slot, 4);
    EXPECT_EQ(win->pic[3]->ImageFile(), "");
    EXPECT_EQ(win->tim[2]->fore_color(), vp::kHistoryNewest);
    EXPECT_FALSE(win->st.run.cancel_publish);
    EXPECT_EQ(win->st.app.err_count, 0);

    // Run again: the cycle goes on at slot 4.
    win->st.run.running = true;
    // Resuming carries on at slot 4, and slot 3's label falls back to the older colour.
    EXPECT_TRUE(publish(0xFFFF00, QTime(9, 0, 20)));
    EXPECT_EQ(shown(4), 0xFFFF00u);
    EXPECT_EQ(win->tim[2]->fore_color(), vp::kHistoryOlder);
    EXPECT_EQ(win->st.run.next_slot, 5);
}

enum class BadFile { missing, cut_short, not_gif };

class HistoryRefuses : public History, public ::testing::WithParamInterface<BadFile> {};

TEST_P(HistoryRefuses, LogsOnceCancelsThePublishAndRetriesTheSameSlot) {
    ASSERT_TRUE(publish(0xFF0000, QTime(10, 0, 0)));
    const QString before_time = win->tim[1]->caption();

    // Removed first, so the missing case leaves no file and the others write a fresh one.
    QFile::remove(gif_path());
    if (GetParam() != BadFile::missing) {
        QByteArray bytes;
        if (GetParam() == BadFile::cut_short) {
            ASSERT_TRUE(write_gif(gif_path(), 0x00FF00));
            QFile in(gif_path());
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            bytes = in.readAll();
            // Drops the last three bytes of a valid GIF.
            bytes.chop(3);  // the end of the image data and the trailer never arrived
        } else {
            bytes = "BM not a picture";
        }
        QFile out(gif_path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    clock.set_time_of_day(QTime(10, 0, 5));
    // Starts true so the check below proves the call set it false.
    bool result = true;
    win->update_history(win->st.run.next_slot, result);

    EXPECT_FALSE(result);
    EXPECT_TRUE(win->st.run.cancel_publish);
    // The slot is not advanced, so the next publish retries slot 2.
    EXPECT_EQ(win->st.run.next_slot, 2);
    EXPECT_EQ(win->st.app.err_count, 1);
    const QStringList lines = win->errbox->text().split("\r\n", Qt::SkipEmptyParts);
    // The second line is the single logged entry. It is stamped with the clock's time and names
    // the file.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("10:00:05 ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("VELCAP01.GIF")) << lines[1].toStdString();
    EXPECT_TRUE(activity().contains("ERR: Check the error log for details."));
    EXPECT_EQ(win->pic[1]->ImageFile(), "");
    EXPECT_EQ(win->tim[1]->caption(), before_time);
    EXPECT_EQ(win->tim[0]->fore_color(), vp::kHistoryNewest);
    EXPECT_EQ(shown(1), 0xFF0000u);

    // The cancel flag is cleared here before retrying, and the retry then fills slot 2 as usual.
    win->st.run.cancel_publish = false;
    EXPECT_TRUE(publish(0x0000FF, QTime(10, 0, 10)));
    EXPECT_EQ(shown(2), 0x0000FFu);
    EXPECT_EQ(win->st.run.next_slot, 3);
}

INSTANTIATE_TEST_SUITE_P(Files, HistoryRefuses,
                         ::testing::Values(BadFile::missing, BadFile::cut_short, BadFile::not_gif),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             switch (info.param) {
                             case BadFile::missing: return std::string("missing");
                             case BadFile::cut_short: return std::string("cut_short");
                             case BadFile::not_gif: break;
                             }
                             // The switch covers every enumerator without a default; not_gif
                             // breaks out to this return.
                             return std::string("not_gif");
                         });

TEST_F(History, SlotOutsideTheStripIsAFailureNotACrash) {
    // The file is valid, so the failure comes from slot 0 alone, which is outside 1 to 5.
    ASSERT_TRUE(write_gif(gif_path(), 0xFF0000));
    std::int16_t slot = 0;
    bool result = true;
    win->update_history(slot, result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(win->st.run.cancel_publish);
    EXPECT_EQ(win->st.app.err_count, 1);
    EXPECT_EQ(red_labels(), 0);
}

}  // namespace
