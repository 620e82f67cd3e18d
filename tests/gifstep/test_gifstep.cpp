// The GIF step: a frame marked for publishing becomes VELCAP01.GIF through the GIF server.
#include <QTimer>
#include <QWidget>

#include <gif_lib.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "fake_maker.h"
#include "gifstep_fixture.h"
#include "platform/com/registry.h"
#include "pump.h"

namespace {

// The first image of a GIF as giflib reads it, or a null image.
QImage decode_gif(const QString& path, bool* interlaced = nullptr) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif)
        return {};
    QImage out;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
        const SavedImage& image = gif->SavedImages[0];
        // A local table, when present, takes precedence over the global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        // Only an image that starts at the origin and fills the screen is turned into pixels;
        // otherwise the result stays null.
        if (map && d.Left == 0 && d.Top == 0 && d.Width == gif->SWidth && d.Height == gif->SHeight) {
            out = QImage(d.Width, d.Height, QImage::Format_RGB32);
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int index = image.RasterBits[y * d.Width + x];
                    // An index past the table is painted black rather than read out of range.
                    const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
                    out.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
                }
        }
        // The interlace flag is reported whenever an image was read, even if the picture stayed
        // null.
        if (interlaced)
            *interlaced = d.Interlace;
    }
    DGifCloseFile(gif, &error);
    return out;
}

QImage rgb(const QImage& img) { return img.convertToFormat(QImage::Format_RGB32); }

// Distinct colours and colours used by one pixel only, counted independently of the server.
std::pair<int, int> colour_counts(const QImage& img) {
    std::map<QRgb, int> uses;
    const QImage rgb32 = rgb(img);
    for (int y = 0; y < rgb32.height(); ++y)
        for (int x = 0; x < rgb32.width(); ++x)
            ++uses[rgb32.pixel(x, y) & 0xFFFFFF];
    int single = 0;
    for (const auto& [colour, n] : uses)
        single += n == 1;
    return {int(uses.size()), single};
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, which compares unequal to any expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// ---- with the real server ---------------------------------------------------------------------------------

TEST_F(GifStepFixture, PublishedFrameBecomesAGifOfTheSamePixels) {
    // Registration must exit with status 0 or the test stops here.
    register_server();
    for (int seed : {0, 77}) {  // the second frame replaces the first file and reuses the server object
        SCOPED_TRACE(seed);
        publish(frame(kW, kH, seed));
        // The step clears the publish mark once it has run.
        EXPECT_FALSE(win->st.run.make_gif);
        EXPECT_TRUE(win->gif_written);

        bool interlaced = true;
        const QImage decoded = decode_gif(gif_path(), &interlaced);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), QSize(kW, kH));
        EXPECT_FALSE(interlaced);
        // Pixel-exact: the decoded GIF must equal the output picture converted to RGB32.
        EXPECT_EQ(decoded, rgb(win->PicCopied->image()));

        const auto [colours, singles] = colour_counts(win->PicCopied->image());
        // Captions are zero-padded to four digits and cut to the last four: 300 shows as 0300.
        EXPECT_EQ(win->toolbar->k_colors->caption(), QString::number(colours).rightJustified(4, '0').right(4));
        EXPECT_EQ(win->toolbar->k_singletons->caption(), QString::number(singles).rightJustified(4, '0').right(4));
        EXPECT_EQ(status_text(), QString());
        EXPECT_EQ(panel4(), win->pics.blank);
    }
    EXPECT_EQ(folder_entries(), QStringList{"VELCAP01.GIF"});  // no temporary file left beside it
    EXPECT_EQ(win->st.app.err_count, 0);
    EXPECT_FALSE(win->statusbox->text().contains("ERR:"));
    // The wait cursor set for the call must be gone afterwards.
    EXPECT_NE(win->form->widget()->cursor().shape(), Qt::WaitCursor);
}

TEST_F(GifStepFixture, PreviewFramesTouchNothing) {
    touch("VELCAP01.GIF");
    QFile old(gif_path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("last published");
    old.close();
    win->set_status_text("Waiting 00:00:05");
    win->toolbar->k_colors->set_caption("0123");
    win->status->set_panel_picture(vp::panel_conversion, win->pics.blank);

    // make_gif false marks this frame as a preview.
    win->st.run.make_gif = false;
    win->PicCopied->set_picture(frame());

    EXPECT_EQ(read_all(gif_path()), QByteArray("last published"));
    EXPECT_EQ(status_text(), "Waiting 00:00:05");
    EXPECT_EQ(win->toolbar->k_colors->caption(), "0123");
    EXPECT_EQ(panel4(), win->pics.blank);
    EXPECT_FALSE(win->st.capture.gif_maker);  // no server is created for a preview
}

// Server creation fails: the error's own number goes through the stage table; the next frame tries again.
TEST_F(GifStepFixture, ServerThatCannotBeCreatedIsLoggedAndTriedAgain) {
    struct Case {
        const char* name;
        bool registered_to_missing_library;
        const char* line;
    };
    // The logged line ends with the low 16 bits of the error in decimal: 0x80040154 gives 340,
    // 0x800401F8 gives 504.
    const Case cases[] = {
        {"class not registered", false, "Prismel error while ? : 340"},  // 0x80040154
        {"library missing", true, "Prismel error while ? : 504"},       // 0x800401F8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case so the error count can be expected to be exactly 1.
        TearDown();
        SetUp();
        if (c.registered_to_missing_library) {
            const std::string key = "CLSID\\" + com::guid_to_string(CLSID_MakeGIF) + "\\InprocServer32";
            // The class is registered to a library path that does not exist, so creation fails
            // while loading rather than while looking up the class.
            ASSERT_TRUE(com::registry_set({{key, registry_home.filePath("gone/libTessora.so").toStdString()}}));
        }
        touch("VELCAP01.GIF");
        publish(frame());

        EXPECT_EQ(last_error_line(), QStringLiteral("13:04:56 ") + c.line);
        EXPECT_EQ(win->st.app.err_count, 1);
        EXPECT_EQ(status_text(), "Prismel Imaging Error!");
        // The file touched before publishing is removed even though no conversion ran.
        EXPECT_FALSE(QFile::exists(gif_path()));
        EXPECT_FALSE(win->gif_written);
        // No server object is kept after a failed creation, so the next published frame tries
        // again.
        EXPECT_FALSE(win->st.capture.gif_maker);
        EXPECT_TRUE(win->statusbox->text().endsWith("ERR: Check the error log for details."));
        EXPECT_FALSE(win->statusbox->text().contains("Prismel ERROR"));

        register_server();
        publish(frame());
        EXPECT_TRUE(win->gif_written);
        EXPECT_EQ(decode_gif(gif_path()).size(), QSize(kW, kH));
        // The successful retry adds no error.
        EXPECT_EQ(win->st.app.err_count, 1);
    }
}

TEST_F(GifStepFixture, ImageTraceSavesEachPublishedFrame) {
    register_server();
    const QString trace = folder.filePath("qzdiag.bmp");
    auto* item = win->menu("menu_prsm_dump");
    ASSERT_FALSE(item->checked());

    publish(frame());
    // With the trace item off, no bitmap is saved.
    EXPECT_FALSE(QFile::exists(trace));

    item->click();
    EXPECT_TRUE(item->checked());
    publish(frame(kW, kH, 40));
    const QImage saved(trace);
    ASSERT_FALSE(saved.isNull());
    // The saved trace holds the published picture.
    EXPECT_EQ(rgb(saved), rgb(win->PicCopied->picture()));
    const QString lines = "\r\n000: Enabling TRACE\r\n000: Saving TRACE PICTURE ...\r\n000: Saved to " + trace;
    EXPECT_TRUE(win->statusbox->text().endsWith(lines));

    // Rewritten for every published frame, even one whose conversion then fails.
    FakeMaker fake;
    fake.result = 6;
    // The no-op deleter leaves the local fake's lifetime to this test; the window only borrows it.
    win->st.capture.gif_maker = std::shared_ptr<_MakeGIF>(&fake, [](_MakeGIF*) {});
    QFile::remove(trace);
    win->statusbox->set_text(QString());
    publish(frame(kW, kH, 90));
    EXPECT_EQ(rgb(QImage(trace)), rgb(win->PicCopied->picture()));
    // startsWith, because the failure's own lines follow the trace lines.
    EXPECT_TRUE(win->statusbox->text().startsWith(lines));

    item->click();
    EXPECT_FALSE(item->checked());
    // Dropped before fake goes out of scope, so the window keeps no pointer to it.
    win->st.capture.gif_maker.reset();
}

// ---- outcomes the real server is not driven to here, through a stand-in object ------------------------

class GifStepWithFake : public GifStepFixture {
protected:
    FakeMaker fake;
    void SetUp() override {
        GifStepFixture::SetUp();
        // Every frame in these tests goes to the fake; the no-op deleter leaves its lifetime to
        // the fixture.
        win->st.capture.gif_maker = std::shared_ptr<_MakeGIF>(&fake, [](_MakeGIF*) {});
    }
    void TearDown() override {
        // Released before the base tear-down, while fake is still alive.
        win->st.capture.gif_maker.reset();
        GifStepFixture::TearDown();
    }
};

// What the step has done by the time it first pumps events, and what a frame assigned from there does.
TEST_F(GifStepWithFake, StepOrderSeenFromTheEventsItPumps) {
    // An empty old file, to see whether the step removes it before calling the server.
    QFile old(gif_path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    bool ran = false, make_gif = true, old_file = true;
    QString text;
    QImage picture;
    // A zero-delay timer fires at the first event pump inside the step, recording the state the
    // step has reached by then.
    QTimer::singleShot(0, [&] {
        ran = true;
        make_gif = win->st.run.make_gif;
        old_file = QFile::exists(gif_path());
        text = status_text();
        picture = panel4();
        // fake.calls staying at 1 shows that this nested frame was not converted.
        win->PicCopied->set_picture(frame(kW, kH, 5));  // a nested frame: not converted
    });
    Qt::CursorShape during_call = Qt::ArrowCursor;
    // The cursor is read while MakeGIF is in progress.
    fake.during = [&] { during_call = win->form->widget()->cursor().shape(); };
    publish(frame());

    ASSERT_TRUE(ran);
    EXPECT_FALSE(make_gif);
    EXPECT_FALSE(old_file);
    EXPECT_EQ(text, "Prismel is Processing...");
    EXPECT_EQ(picture, win->pics.g_prismel);
    EXPECT_EQ(fake.calls, 1);
    // The fake starts with interlace on, so VARIANT_FALSE shows the step switched it off before
    // the call.
    EXPECT_EQ(fake.interlaced, VARIANT_FALSE);
    EXPECT_EQ(during_call, Qt::WaitCursor);
    EXPECT_NE(win->form->widget()->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(read_all(gif_path()), QByteArray("GIF89a"));  // the bytes as the server returned them
}

TEST_F(GifStepWithFake, FailuresLogTheirNumberAndLeaveNoFile) {
    struct Case {
        std::int32_t result;
        HRESULT raised;
        const char* line;
    };
    // A nonzero result is logged as it is; a raised error whose low word falls in the server's
    // range is named by stage or shown as "? : n", and the rest, E_FAIL among them, are logged as
    // signed numbers, E_FAIL as -2147467259.
    const Case cases[] = {
        {-2147220490, S_OK, "Prismel Imaging Error #:-2147220490"},
        {6, S_OK, "Prismel Imaging Error #:6"},
        {0, hresult(0x800403E9), "Prismel error while obtaining image specs"},
        {0, hresult(0x800403EA), "Prismel error while obtaining bitmap data"},
        {0, hresult(0x800403F4), "Prismel error while interlacing image"},
        {0, hresult(0x800403F5), "Prismel error while building color table"},
        {0, hresult(0x800403F6), "Prismel error while compressing color"},
        {0, hresult(0x80040005), "Prismel error while ? : 5"},
        {0, hresult(0x8004FFFF), "PCC in Prismel #:-2147155969"},  // r = 65535: outside the server's range
        {0, E_FAIL, "PCC in Prismel #:-2147467259"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        touch("VELCAP01.GIF");
        win->statusbox->set_text(QString());
        const int errors_before = win->st.app.err_count;
        fake.result = c.result;
        fake.call_result = c.raised;
        // Set true first so the test sees the failed conversion clear it.
        win->gif_written = true;
        publish(frame());

        EXPECT_EQ(last_error_line(), QStringLiteral("13:04:56 ") + c.line);
        EXPECT_EQ(win->st.app.err_count, errors_before + 1);
        EXPECT_EQ(status_text(), "Prismel Imaging Error!");
        EXPECT_EQ(panel4(), win->pics.g_prismel);
        EXPECT_FALSE(QFile::exists(gif_path()));
        EXPECT_FALSE(win->gif_written);
        EXPECT_NE(win->form->widget()->cursor().shape(), Qt::WaitCursor);
        const QString tail = "ERR: Check the error log for details.";
        // A raised error logs only the tail line; a nonzero result also adds the "See error log"
        // ERR line before it.
        EXPECT_EQ(win->statusbox->text(),
                  FAILED(c.raised) ? "\r\n" + tail : "\r\nERR: Prismel ERROR - See error log!\r\n" + tail);
    }
}

TEST_F(GifStepWithFake, ColourCountsShowTheirLastFourDigits) {
    // 12345 keeps only its last four digits; 0 pads to 0000.
    const std::pair<std::int32_t, const char*> cases[] = {{7, "0007"}, {256, "0256"}, {12345, "2345"}, {0, "0000"}};
    for (const auto& [count, shown] : cases) {
        fake.colors = count;
        fake.singletons = count;
        publish(frame());
        EXPECT_EQ(win->toolbar->k_colors->caption(), shown);
        EXPECT_EQ(win->toolbar->k_singletons->caption(), shown);
    }
}

TEST_F(GifStepWithFake, UnwritableFileIsLoggedAndLeavesNothing) {
    struct Case {
        const char* name;
        std::function<void(GifStepWithFake&)> prepare;
    };
    const Case cases[] = {
        {"program folder gone", [](GifStepWithFake& t) { t.win->st.app.app_path = t.folder.filePath("gone/"); }},
        {"name taken by a folder", [](GifStepWithFake& t) { QDir(t.folder.path()).mkdir("VELCAP01.GIF"); }},
        {"read-only folder",
         [](GifStepWithFake& t) {
             QFile::setPermissions(t.folder.path(), QFile::ReadOwner | QFile::ExeOwner);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "read-only folder" && ::geteuid() == 0)
            continue;  // permissions do not hold for the superuser
        TearDown();
        SetUp();
        // Each case breaks the write target a different way before publishing.
        c.prepare(*this);
        const QStringList before = folder_entries();
        publish(frame());

        EXPECT_FALSE(win->gif_written);
        // Only the start of the logged line, up to the full target path, is checked.
        EXPECT_TRUE(last_error_line().startsWith("13:04:56 Could not write " + win->st.app.app_path + "VELCAP01.GIF"))
            << last_error_line().toStdString();
        EXPECT_EQ(win->st.app.err_count, 1);
        EXPECT_FALSE(QFileInfo(win->st.app.app_path + "VELCAP01.GIF").isFile());
        // Compared with the listing taken before publishing, so no leftover temporary file.
        EXPECT_EQ(folder_entries(), before);  // no temporary file left
        EXPECT_EQ(panel4(), win->pics.blank);
        // Write permission is restored so the next case, and the removal of the temporary folder,
        // can write and delete in it.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// The conversion meter: whole seconds of the call on the monotonic clock, one hundredth of the meter a second.
TEST_F(GifStepWithFake, ConversionMeter) {
    struct Case {
        QTime start;
        double seconds;
        int shown;  // -1: the meter is left alone
    };
    // 3.2 s and 0.4 s show as 3 and 0 because fractions are dropped; a call across midnight still
    // shows its 8 whole seconds.
    const Case cases[] = {
        {QTime(13, 4, 56), 3.2, 3},
        {QTime(13, 4, 56), 0.4, 0},
        {QTime(13, 4, 56), 60.0, 60},
        {QTime(23, 59, 50), 8.5, 8},  // crosses midnight during the call
        {QTime(23, 59, 57), 2.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        clock.set_time_of_day(c.start);
        win->kload->cls();
        win->kload->current_x = win->kload->current_y = 0;
        // The meter is cleared and marked first, so a case that leaves it alone can be told from
        // one that redraws it.
        win->kload->print("mark");
        const QImage before = win->kload->image();
        // Advancing the test clock inside the call makes the call last exactly c.seconds.
        fake.during = [&] { clock.advance(c.seconds); };
        publish(frame());

        if (c.shown < 0) {
            EXPECT_EQ(win->kload->image(), before);
            continue;
        }
        // Drawn again on the same meter as it should look: the two drawings match.
        const QImage drawn = win->kload->image();
        tk::PictureBox& m = *win->kload;
        m.cls();
        // The bar is m.width() / 100 * shown, floored: on a 200-wide meter, 3 gives 6.
        const double bar = std::floor(m.width() / 100 * c.shown);
        m.line(0, 0, bar, m.height(), 0x0000FF, tk::PictureBox::LineKind::filled_box);
        m.current_x = m.current_y = 0;
        m.set_fore_color(0xFF0000);
        // Three spaces, then the number and a percent sign, printed from the top-left corner.
        m.print(QStringLiteral("   %1%").arg(c.shown));
        EXPECT_EQ(drawn, m.image());
    }
}
