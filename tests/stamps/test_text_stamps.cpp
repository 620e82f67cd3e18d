// The five text stamps: texts, order, positions, line breaks, rotated drawing through a logical font, the
// failure path and hostile settings.
#include <QRegularExpression>

#include <limits>

#include "stamps_fixture.h"

namespace {

using vp::stamp_settings;

// Expected images are drawn into ref, a second picture box, with either the picture box's own
// print or the raw gdi calls below. They are then compared pixel for pixel with target after
// win->stamp().
struct TextStamps : StampsFixture {
    tk::PictureBox* ref = nullptr;

    void SetUp() override {
        StampsFixture::SetUp();
        ref = reference();
    }

    // Upright text as the picture box prints it with the stamp's font and colour.
    void print_reference(const stamp_settings& s, const QString& text) {
        // The print position is the stamp's x and y times 15, while the rotated path below passes
        // x and y to TextOut unscaled.
        ref->current_x = s.x * 15.0;
        ref->current_y = s.y * 15.0;
        ref->set_fore_color(s.color);
        // The size and flags are parsed from the stamp's strings with vp::stamp_number and
        // vp::stamp_flag.
        ref->set_font({s.font_name, vp::stamp_number(s.font_size), vp::stamp_flag(s.font_bold),
                       vp::stamp_flag(s.font_italic)});
        ref->print(text);
    }
    // Rotated text through the stamp's logical font.
    void rotated_reference(const stamp_settings& s, const QString& text, bool frame_number = false) {
        // Uses vp::stamp_log_font itself. frame_number is passed through because it changes the
        // height, for example 12 against 13 for size 8, as LogicalFontRecord shows.
        const gdi::Handle font = gdi::CreateFontIndirect(vp::stamp_log_font(s, frame_number));
        const gdi::Handle previous = gdi::SelectObject(ref->hdc(), font);
        gdi::SetTextColor(ref->hdc(), s.color);
        // A transparent background means only glyph pixels change.
        gdi::SetBkMode(ref->hdc(), gdi::TRANSPARENT);
        gdi::TextOut(ref->hdc(), s.x, s.y, gdi::to_system_text(text));
        // The previous font is put back before the new one is deleted, since a GDI object should
        // not be deleted while selected into a DC; this keeps the live font count unchanged.
        gdi::SelectObject(ref->hdc(), previous);
        gdi::DeleteObject(font);
    }

    // Sets the five text-stamp switches by border alone, without their toggles, so no editors
    // appear and the frame count is not reset; draw and pip are left as they are.
    void only_on(tk::PictureBox* button) {
        for (tk::PictureBox* b : {bar->Picture29, bar->tlb_date, bar->tlb_both, bar->Picture28, bar->tlb_framenum})
            b->set_border_style(b == button ? 1 : 0);
    }
    void all_on() {
        for (tk::PictureBox* b : {bar->Picture29, bar->tlb_date, bar->tlb_both, bar->Picture28, bar->tlb_framenum})
            b->set_border_style(1);
    }
    void fresh_frame() { target->set_picture(black(kWidth, kHeight)); }
    // Counts every SERR# entry in the error log, one per failed stamp call in the tests below.
    int serr_lines() const { return int(error_log().count(QStringLiteral("SERR#"))); }
};

// Each kind is drawn alone at (13, 29) on a fresh black frame and must match the upright
// reference. It must also leave more than 20 ink pixels, so two all-black images cannot pass.
TEST_F(TextStamps, EachKindPrintsItsTextUprightAtItsPosition) {
    bar->s_txt->set_text(QStringLiteral("Hello, gate 7"));
    im->frame_count = 41;
    const QString time = clock.time_text();
    struct Case {
        tk::PictureBox* button;
        stamp_settings* s;
        QString text;
    };
    const Case cases[] = {
        {bar->Picture29, &im->time_stamp, time},
        {bar->tlb_date, &im->date_stamp, QStringLiteral("03-07-2024")},
        {bar->tlb_both, &im->both_stamp, QStringLiteral("03-07-2024 ") + time.trimmed()},
        {bar->Picture28, &im->text_stamp, QStringLiteral("Hello, gate 7")},
        {bar->tlb_framenum, &im->frame_stamp, QStringLiteral(" 41")},  // a blank where a minus would stand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        fresh_frame();
        ref->set_picture(black(kWidth, kHeight));
        only_on(c.button);
        c.s->x = 13;
        c.s->y = 29;
        win->stamp();
        print_reference(*c.s, c.text);
        EXPECT_GT(count(pixels(target), c.s->color), 20);
        EXPECT_EQ(pixels(target), pixels(ref));
    }
    // Only the frame-number case counted, once, so 41 became 42.
    EXPECT_EQ(im->frame_count, 42);
    EXPECT_EQ(serr_lines(), 0);
}

// The time text must show 04 and 56. The pattern rejects a word of 3 to 5 capitals and a trailing
// offset such as +hh:mm or -hhmm, so no zone is printed.
TEST_F(TextStamps, TimeTextIsTheTimeOfDayWithSecondsAndNoZone) {
    const QString time = clock.time_text();
    EXPECT_TRUE(time.contains(QStringLiteral("04")) && time.contains(QStringLiteral("56"))) << time.toStdString();
    EXPECT_FALSE(time.contains(QRegularExpression(QStringLiteral("\\b[A-Z]{3,5}\\b|[+-]\\d\\d:?\\d\\d$"))))
        << time.toStdString();
}

// At rotation 0 and at 20, the start font Arial must draw exactly what Liberation Sans draws.
// DejaVu Serif must differ, which shows the comparison can tell fonts apart.
TEST_F(TextStamps, StartFontArialDrawsWithItsInstalledEquivalent) {
    only_on(bar->Picture28);
    bar->s_txt->set_text(QStringLiteral("Arial 0123 Wg"));
    for (int rotation : {0, 20}) {
        SCOPED_TRACE(rotation);
        im->text_stamp.rotation = std::int16_t(rotation);
        im->text_stamp.y = 40;
        im->text_stamp.font_name = QStringLiteral("Arial");
        fresh_frame();
        win->stamp();
        const QImage by_alias = pixels(target);
        im->text_stamp.font_name = QStringLiteral("Liberation Sans");
        fresh_frame();
        win->stamp();
        EXPECT_EQ(by_alias, pixels(target));
        im->text_stamp.font_name = QStringLiteral("DejaVu Serif");
        fresh_frame();
        win->stamp();
        EXPECT_NE(by_alias, pixels(target));
    }
}

// With every switch at its starting off state, stamp() draws nothing. Even with the target removed
// it logs no SERR and leaves the count at 5.
TEST_F(TextStamps, AllOffDrawsNothingAndKeepsTheCount) {
    im->frame_count = 5;
    const QImage before = pixels(target);
    win->stamp();
    win->st.capture.stamp_target = nullptr;  // nothing to draw: no target needed either
    win->stamp();
    EXPECT_EQ(pixels(target), before);
    EXPECT_EQ(im->frame_count, 5);
    EXPECT_EQ(serr_lines(), 0);
}

// Only time and date are on. Their expected images are drawn separately into ref and checked
// against the combined frame pixel by pixel.
TEST_F(TextStamps, LaterKindsLieOnTop) {
    all_on();
    bar->Picture28->set_border_style(0);
    bar->tlb_framenum->set_border_style(0);
    bar->tlb_both->set_border_style(0);
    win->stamp();  // time (green) then date (red), both at (1, 1)
    const QImage both = pixels(target);
    print_reference(im->time_stamp, clock.time_text());
    const QImage time_only = pixels(ref);
    ref->set_picture(black(kWidth, kHeight));
    print_reference(im->date_stamp, QStringLiteral("03-07-2024"));
    const QImage date_only = pixels(ref);
    // The expected colours are the stamp colours passed through nearest_palette_color before being
    // compared with stored pixels.
    const QRgb red = gdi::nearest_palette_color(gdi::to_qrgb(im->date_stamp.color));
    const QRgb green = gdi::nearest_palette_color(gdi::to_qrgb(im->time_stamp.color));
    int overlap = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // OR-ing with 0xFF000000 sets full alpha, so only the colour is compared.
            const QRgb got = both.pixel(x, y) | 0xFF000000u;
            // The date is drawn after the time, so wherever it has ink it must win; time ink is
            // checked only where the date has none.
            if ((date_only.pixel(x, y) | 0xFF000000u) == red) {
                EXPECT_EQ(got, red) << x << "," << y;
                overlap += (time_only.pixel(x, y) | 0xFF000000u) == green;
            } else if ((time_only.pixel(x, y) | 0xFF000000u) == green) {
                EXPECT_EQ(got, green) << x << "," << y;
            }
        }
    EXPECT_GT(overlap, 0);  // the two texts do cross
}

// Starting from 1, three frames print 1, 2 and 3 and leave the count at 4, and the third frame's "
// 3" must match the reference.
TEST_F(TextStamps, FrameNumberCountsEveryFrameItIsDrawnOn) {
    only_on(bar->tlb_framenum);
    im->frame_count = 1;
    for (int frame = 1; frame <= 3; ++frame) {
        fresh_frame();
        win->stamp();
    }
    EXPECT_EQ(im->frame_count, 4);
    print_reference(im->frame_stamp, QStringLiteral(" 3"));
    EXPECT_EQ(pixels(target), pixels(ref));

    // Rotated, the same count is drawn without the blank.
    im->frame_stamp.rotation = 90;
    im->frame_stamp.x = 60;
    im->frame_stamp.y = 100;
    fresh_frame();
    ref->set_picture(black(kWidth, kHeight));
    win->stamp();
    // frame_number true gives the logical font its one-unit taller height, and this fourth frame
    // leaves the count at 5.
    rotated_reference(im->frame_stamp, QStringLiteral("4"), true);
    EXPECT_EQ(pixels(target), pixels(ref));
    EXPECT_EQ(im->frame_count, 5);
}

// stamp_lines ends a line at each CR and skips the one character after it, normally the LF. A
// break at the very end adds no empty line, and an empty string gives no lines. For example, ab CR
// LF CR LF cd gives ab, an empty line, then cd.
TEST_F(TextStamps, LinesAreCutAtEachLineBreak) {
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral("ab\r\n\r\ncd"), {"ab", "", "cd"}},
        {QStringLiteral("ab\r\n"), {"ab"}},
        {QStringLiteral("ab\r\ncd\r\n"), {"ab", "cd"}},
        {QStringLiteral("\r\n"), {""}},
        {QStringLiteral("a\rxb"), {"a", "b"}},  // the character after a CR goes with it
        {QStringLiteral("a\r"), {"a"}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vp::stamp_lines(c.text), c.lines) << c.text.toStdString();
}

// Upright, each line is printed starting again at x = 9. The empty middle line still takes a line
// height, so the ink spans more than 25 rows.
TEST_F(TextStamps, UprightTextStampPrintsLineByLineFromItsX) {
    only_on(bar->Picture28);
    im->text_stamp.x = 9;
    im->text_stamp.y = 4;
    bar->s_txt->set_text(QStringLiteral("ab\r\n\r\ncd\r\n"));
    win->stamp();
    print_reference(im->text_stamp, QStringLiteral("ab"));
    ref->print(QString());  // the empty line
    // The stamp's output must equal this, so each line starts back at the stamp's x.
    ref->current_x = 9 * 15.0;
    ref->print(QStringLiteral("cd"));
    EXPECT_EQ(pixels(target), pixels(ref));
    QRect ink;
    count(pixels(target), im->text_stamp.color, &ink);
    EXPECT_GE(ink.left(), 9);
    EXPECT_GT(ink.height(), 25);  // three line heights

    // Rotated, the same text is one line through the logical font.
    im->text_stamp.rotation = 1;
    fresh_frame();
    ref->set_picture(black(kWidth, kHeight));
    win->stamp();
    // Rotated, the whole text, breaks included, goes to TextOut in a single call.
    rotated_reference(im->text_stamp, bar->s_txt->text());
    EXPECT_EQ(pixels(target), pixels(ref));
}

// The height is the size times 1.5, rounded half to even, plus 1 for the frame number. So 8 gives
// 12 (13 with the frame number), 9 gives 13.5 and so 14, 11 gives 16.5 and so 16, and 7.5 with the
// frame number gives 11.25, rounded to 11, plus 1 for 12. The weight is 700 when bold and 400
// otherwise, and the escapement is the rotation in tenths of a degree (37 becomes 370). " 10 "
// parses as 10 and "-1" as True.
TEST_F(TextStamps, LogicalFontRecord) {
    struct Case {
        const char* size;
        const char* bold;
        const char* italic;
        bool frame_number;
        int height, weight;
        bool italic_on;
    };
    const Case cases[] = {
        {"8", "True", "False", false, 12, 700, false},
        {"8", "True", "False", true, 13, 700, false},
        {"9", "False", "True", false, 14, 400, true},  // 13.5 to the even neighbour
        {"11", "false", "TRUE", false, 16, 400, true},  // 16.5 likewise
        {" 10 ", "-1", "0", false, 15, 700, false},
        {"7.5", "True", "False", true, 12, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        stamp_settings s;
        s.font_name = QStringLiteral("Arial");
        s.font_size = QString::fromLatin1(c.size);
        s.font_bold = QString::fromLatin1(c.bold);
        s.font_italic = QString::fromLatin1(c.italic);
        s.rotation = 37;
        const gdi::LogFont log = vp::stamp_log_font(s, c.frame_number);
        EXPECT_EQ(log.height, c.height);
        EXPECT_EQ(log.width, 0);
        EXPECT_EQ(log.escapement, 370);
        EXPECT_EQ(log.orientation, 0);
        EXPECT_EQ(log.weight, c.weight);
        EXPECT_EQ(log.italic, c.italic_on);
        EXPECT_FALSE(log.underline);
        EXPECT_FALSE(log.strike_out);
        EXPECT_EQ(log.char_set, gdi::ANSI_CHARSET);
        EXPECT_EQ(log.out_precision, gdi::OUT_TT_PRECIS);
        EXPECT_EQ(log.clip_precision, gdi::CLIP_LH_ANGLES);
        EXPECT_EQ(log.quality, gdi::PROOF_QUALITY);
        EXPECT_EQ(log.pitch_and_family, 0);
        EXPECT_EQ(log.face_name, "Arial");
    }
    stamp_settings s;
    s.font_name = QString(40, QLatin1Char('F'));
    s.font_size = QStringLiteral("8");
    s.font_bold = s.font_italic = QStringLiteral("False");
    // A 40-character name is cut to its first 31 characters in face_name.
    EXPECT_EQ(vp::stamp_log_font(s, false).face_name, std::string(31, 'F'));
}

// Rotation turns the text anticlockwise about its start point (100, 60): 1 and 359 run right, 90
// runs up, and 180 runs left upside down. Each case bounds the ink box and requires it to reach
// more than 30 pixels out in the direction of the run.
TEST_F(TextStamps, RotatedTextTurnsAnticlockwiseAboutItsTopLeft) {
    only_on(bar->Picture29);
    im->time_stamp.x = 100;
    im->time_stamp.y = 60;
    // Live GDI fonts are counted before the loop, and each rotated draw must leave that count
    // unchanged.
    const int fonts = gdi::live_font_count();
    struct Case {
        int rotation;
        QRect within;  // where all ink must lie, relative to (x, y)
        QPoint inked;  // a point the ink box must reach beyond (sign per axis)
    };
    const Case cases[] = {
        {1, QRect(-2, -4, 100, 20), QPoint(30, 0)},
        {90, QRect(-2, -100, 20, 103), QPoint(0, -30)},   // runs upwards from (x, y)
        {180, QRect(-100, -20, 103, 23), QPoint(-30, 0)}, // upside down, running left
        {359, QRect(-2, -4, 100, 20), QPoint(30, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        fresh_frame();
        im->time_stamp.rotation = std::int16_t(c.rotation);
        win->stamp();
        const QImage img = pixels(target);
        QRect ink;
        const int n = count(img, im->time_stamp.color, &ink);
        EXPECT_GT(n, 20);
        EXPECT_EQ(count(img, 0) + n, kWidth * kHeight);  // transparent: only ink and the picture
        EXPECT_TRUE(c.within.translated(100, 60).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width()
                                                                 << "x" << ink.height();
        if (c.inked.x() > 0) {
            EXPECT_GT(ink.right(), 100 + c.inked.x());
        }
        if (c.inked.x() < 0) {
            EXPECT_LT(ink.left(), 100 + c.inked.x());
        }
        if (c.inked.y() < 0) {
            EXPECT_LT(ink.top(), 60 + c.inked.y());
        }
        EXPECT_EQ(gdi::live_font_count(), fonts);
    }
    EXPECT_EQ(serr_lines(), 0);
}

// A bad font value in the time stamp, the first kind drawn, stops the whole call. Nothing is
// drawn, the frame count stays, no font is leaked and exactly one SERR line is added, ending in
// the code listed for the case.
TEST_F(TextStamps, FailureLogsSerrAndSkipsTheRestOfTheFrame) {
    struct Case {
        const char* field;
        const char* value;
        bool rotated;
        const char* logged;
    };
    const Case cases[] = {
        {"size", "abc", false, "SERR# 13"},   {"size", "", true, "SERR# 13"},
        {"bold", "Yes", false, "SERR# 13"},   {"italic", "maybe", true, "SERR# 13"},
        {"size", "1e40", false, "SERR# 6"},   {"size", "1e40", true, "SERR# 6"},
        {"size", "5000", false, "SERR# 380"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        win->init_stamp_fonts();
        all_on();
        bar->s_txt->set_text(QStringLiteral("after"));
        im->frame_count = 10;
        fresh_frame();
        const QImage before = pixels(target);
        const int fonts = gdi::live_font_count();
        const int serr_before = serr_lines();
        stamp_settings& time = im->time_stamp;  // the first kind: nothing after it is drawn
        time.rotation = c.rotated ? 45 : 0;
        // Binds to the one time_stamp field this case corrupts.
        QString& field = QString(c.field) == "size" ? time.font_size : QString(c.field) == "bold" ? time.font_bold
                                                                                                    : time.font_italic;
        field = QString::fromLatin1(c.value);
        win->stamp();
        EXPECT_EQ(pixels(target), before);
        EXPECT_EQ(im->frame_count, 10);
        EXPECT_EQ(serr_lines(), serr_before + 1);
        EXPECT_TRUE(error_log().endsWith(QString::fromLatin1(c.logged))) << error_log().right(40).toStdString();
        EXPECT_EQ(gdi::live_font_count(), fonts);
        time.rotation = 0;
    }
}

// Text is the fourth kind drawn, so time, date and both still show. The frame number after it is
// never drawn, and frame_count stays at 3.
TEST_F(TextStamps, FailureAfterEarlierKindsKeepsWhatWasDrawn) {
    all_on();
    im->text_stamp.font_bold = QStringLiteral("bold");  // the text stamp fails; time, date, both are drawn
    im->date_stamp.y = 40;
    im->frame_count = 3;
    win->stamp();
    EXPECT_GT(count(pixels(target), im->time_stamp.color), 20);
    EXPECT_GT(count(pixels(target), im->date_stamp.color), 20);
    EXPECT_EQ(count(pixels(target), im->frame_stamp.color), 0);
    EXPECT_EQ(im->frame_count, 3);
    EXPECT_TRUE(error_log().endsWith(QStringLiteral("SERR# 13")));
}

// With a stamp on, a missing target is logged as SERR# 91. At the int32 maximum the frame number
// is still drawn, but the count keeps its value and SERR# 6 is logged.
TEST_F(TextStamps, NoTargetAndCountOverflowAreFailuresToo) {
    only_on(bar->tlb_date);
    win->st.capture.stamp_target = nullptr;
    win->stamp();
    EXPECT_TRUE(error_log().endsWith(QStringLiteral("SERR# 91")));

    win->st.capture.stamp_target = target;
    only_on(bar->tlb_framenum);
    im->frame_count = std::numeric_limits<std::int32_t>::max();
    win->stamp();
    EXPECT_GT(count(pixels(target), im->frame_stamp.color), 20);  // drawn, then the count cannot grow
    EXPECT_EQ(im->frame_count, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(error_log().endsWith(QStringLiteral("SERR# 6")));
}

// None of these settings may log a SERR. An unknown font is substituted and still inks, and long
// text, many lines and negative positions draw whatever lands on the frame. Positions far outside
// the frame, or empty text, leave it black.
TEST_F(TextStamps, HostileSettingsDrawWhatFitsAndNeverFail) {
    only_on(bar->Picture28);
    stamp_settings& t = im->text_stamp;
    QString many_lines;
    for (int i = 0; i < 3000; ++i)
        many_lines += QStringLiteral("line %1\r\n").arg(i);
    struct Case {
        const char* what;
        QString text, font;
        int x, y, rotation;
        bool inked;
    };
    const Case cases[] = {
        {"font not installed", "Substituted", "No Such Font 123", 2, 2, 0, true},
        {"font not installed, rotated", "Substituted", "No Such Font 123", 20, 60, 30, true},
        {"empty text", "", "Arial", 2, 2, 0, false},
        {"empty text, rotated", "", "Arial", 2, 2, 90, false},
        {"10,000 characters", QString(10000, QLatin1Char('W')), "Arial", 2, 2, 0, true},
        {"10,000 characters, rotated", QString(10000, QLatin1Char('W')), "Arial", 2, 110, 10, true},
        {"many lines", many_lines, "Arial", 2, 2, 0, true},
        {"negative position", "Clipped", "Arial", -8, -5, 0, true},
        {"negative position, rotated", "Clipped", "Arial", 8, -5, 270, true},
        {"far outside", "Gone", "Arial", 30000, 30000, 0, false},
        {"far outside, rotated", "Gone", "Arial", -30000, 30000, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_frame();
        bar->s_txt->set_text(c.text);
        t.font_name = c.font;
        // 30000 and -30000 still fit the int16 position fields.
        t.x = std::int16_t(c.x);
        t.y = std::int16_t(c.y);
        t.rotation = std::int16_t(c.rotation);
        win->stamp();
        EXPECT_EQ(count(pixels(target), t.color) > 0, c.inked);
    }
    EXPECT_EQ(serr_lines(), 0);
}

}  // namespace

namespace {

// Through the frame pipeline: the composed frame carries the stamps, and a failing stamp costs only the
// stamps after it.
struct StampedFrames : StampsFixture {
    // Every stamp is placed at (4, 4) and the date at y = 30, so time ink and date ink can be
    // counted apart; animation_pause becomes a no-op.
    void SetUp() override {
        StampsFixture::SetUp();
        win->load_step();
        win->animation_pause = [] {};
        win->init_stamp_fonts();
        for (vp::stamp_settings* s : stamps()) {
            s->x = 4;
            s->y = 4;
        }
        im->date_stamp.y = 30;
    }
};

TEST_F(StampedFrames, ComposedFrameCarriesTheStamps) {
    bar->timefix();
    bar->datefix();
    ASSERT_TRUE(win->cmdgrab());
    const QImage shown = win->PicCopied->picture();
    EXPECT_GT(count(shown, im->time_stamp.color), 20);
    EXPECT_GT(count(shown, im->date_stamp.color), 20);
    // After the grab, stamp_target is cleared again.
    EXPECT_EQ(win->st.capture.stamp_target, nullptr);
}

// The first grab runs with good fonts. Once the time size becomes unreadable, each later grab
// still succeeds, but the date, which is drawn after the time, never appears.
TEST_F(StampedFrames, BadFontSizeSkipsTheLaterStampsAndTheFrameGoesOn) {
    bar->timefix();
    bar->datefix();
    ASSERT_TRUE(win->cmdgrab());  // the output picture's opening grabs frames of its own
    im->time_stamp.font_size = QStringLiteral("eight");
    for (int frame = 1; frame <= 2; ++frame) {
        ASSERT_TRUE(win->cmdgrab());
        EXPECT_EQ(count(win->PicCopied->picture(), im->date_stamp.color), 0);
    }
    EXPECT_EQ(error_log().count(QStringLiteral("SERR# 13")), 2);  // once per frame
    // No VP CG Error is logged, so the failure stays within the stamping.
    EXPECT_FALSE(error_log().contains(QStringLiteral("VP CG Error")));
}

}  // namespace
