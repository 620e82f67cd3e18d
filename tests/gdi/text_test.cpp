/*
 * Tests text drawing and fonts through the gdi layer on white Surfaces: the ink colour, opaque
 * background cells, rotated and clipped text, the live font count, the system font, conversion to
 * the system code page, and how installed font families are listed and aliased. Helpers build a
 * LogFont, draw one string with a temporary font that is selected and then restored, and survey a
 * surface for its colours and for the bounding box of one ink colour. When two surfaces have equal
 * pixels, the test takes that as proof that two face names give the same font.
 */
#include "gdi_fixture.h"

#include <QFontDatabase>

#include <algorithm>
#include <map>

namespace {

using gdi::Colorref;
using gdi_test::Surface;

constexpr Colorref kWhite = 0xFFFFFF;

struct Ink {
    std::map<Colorref, int> colours;  // every colour in the picture and its count
    QRect box;                        // bounding box of pixels of `ink`
};

// Reads every pixel through the DC. The box starts empty, and united with an empty rect yields the
// other rect, so a surface with no ink gives an empty box.
Ink survey(const Surface& s, Colorref ink) {
    Ink out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const Colorref c = s.at(x, y);
            ++out.colours[c];
            if (c == ink) out.box = out.box.united(QRect(x, y, 1, 1));
        }
    return out;
}

// Draws `text` with a font made from `log` and deletes the font again.
void draw(const Surface& s, const gdi::LogFont& log, int x, int y, const char* text, Colorref color,
          int mode = gdi::TRANSPARENT) {
    const gdi::Handle font = gdi::CreateFontIndirect(log);
    // The previous font is kept so that it can be selected back before the font is deleted, which
    // leaves the DC as it was.
    const gdi::Handle previous = gdi::SelectObject(s.dc, font);
    gdi::SetTextColor(s.dc, color);
    gdi::SetBkMode(s.dc, mode);
    // An ASSERT inside a void helper returns only from draw, so a failed TextOut skips both the
    // restore and the deletion.
    ASSERT_TRUE(gdi::TextOut(s.dc, x, y, text));
    gdi::SelectObject(s.dc, previous);
    EXPECT_TRUE(gdi::DeleteObject(font));
}

// height is the cell height in pixels (see the opaque test); escapement is in tenths of a degree,
// so 900 turns the text by ninety degrees.
gdi::LogFont arial(int height, int escapement = 0) {
    gdi::LogFont log;
    log.height = height;
    log.escapement = escapement;
    log.face_name = "Arial";
    return log;
}

TEST(TextOut, InkIsExactlyThePaletteTextColour) {
    Surface s(120, 40, kWhite);
    const Colorref asked = 0xF04010;  // off the palette
    // The expected ink is the palette colour nearest the one asked for, converted back to the
    // 0x00BBGGRR form.
    const Colorref ink = gdi::from_qrgb(gdi::nearest_palette_color(gdi::to_qrgb(asked)));
    for (bool italic : {false, true}) {
        gdi::LogFont log = arial(24);
        log.italic = italic;
        log.weight = italic ? 700 : 400;
        draw(s, log, 4, 4, "Wag 8%", asked);
    }
    const Ink found = survey(s, ink);
    // Two colours means only white and the ink appear: there are no blended edge pixels, for
    // regular text or for bold italic.
    EXPECT_EQ(found.colours.size(), 2u);
    EXPECT_GT(found.colours.at(ink), 50);
    // Upright text lies in its cell, which starts at the given point.
    EXPECT_GE(found.box.top(), 4);
    EXPECT_LT(found.box.bottom(), 4 + 24);
    EXPECT_GE(found.box.left(), 4);
}

TEST(TextOut, OpaqueModeFillsTheCellWithTheBackgroundColour) {
    Surface s(100, 30, kWhite);
    gdi::SetBkColor(s.dc, 0x00FF00);
    draw(s, arial(20), 2, 2, "Hi", 0x0000FF, gdi::OPAQUE);
    const Ink found = survey(s, 0x00FF00);
    // Three colours: white outside the cell, green for the background, and red (0x0000FF in
    // 0x00BBGGRR) for the ink.
    EXPECT_EQ(found.colours.size(), 3u);
    EXPECT_GT(found.colours.at(0x0000FF), 10);
    EXPECT_EQ(found.box.top(), 2);
    EXPECT_EQ(found.box.left(), 2);
    EXPECT_EQ(found.box.height(), 20);  // the cell height asked for
}

TEST(TextOut, EscapementNinetyRunsUpward) {
    Surface upright(120, 120, kWhite), turned(120, 120, kWhite);
    draw(upright, arial(20), 10, 10, "ABCDEFG", 0x000000);
    // The turned text starts at the bottom left, (10,110), so it has room to rise within the 120
    // rows.
    draw(turned, arial(20, 900), 10, 110, "ABCDEFG", 0x000000);
    const QRect flat = survey(upright, 0x000000).box, up = survey(turned, 0x000000).box;
    ASSERT_FALSE(flat.isEmpty());
    ASSERT_FALSE(up.isEmpty());
    EXPECT_GT(flat.width(), 2 * flat.height());
    // Turned anticlockwise about the cell's top-left: the text rises from (10, 110), the cell's top
    // edge now on the left.
    EXPECT_GT(up.height(), 2 * up.width());
    EXPECT_LE(up.bottom(), 110);
    EXPECT_GE(up.left(), 10);
    // Turning keeps the run's length: the upward height must match the upright width within 2
    // pixels.
    EXPECT_NEAR(up.height(), flat.width(), 2);
}

TEST(TextOut, TextOffTheBitmapIsClipped) {
    Surface s(20, 10, kWhite);
    // Escapement 450 sends the first string up at 45 degrees from (-30,40). The second string
    // overlaps the top and right edges, so some black may land; the check is only that clipping
    // adds no third colour and that nothing fails.
    draw(s, arial(16, 450), -30, 40, "clipped away", 0x000000);
    draw(s, arial(16), 15, -5, "edge", 0x000000);
    EXPECT_LE(survey(s, 0x000000).colours.size(), 2u);
}

TEST(Fonts, MadeAndDeletedAreCounted) {
    // Counts are compared with the starting value, not with zero.
    const int before = gdi::live_font_count();
    std::vector<gdi::Handle> fonts;
    for (int i = 0; i < 3; ++i) fonts.push_back(gdi::CreateFontIndirect(arial(10 + i)));
    EXPECT_EQ(gdi::live_font_count(), before + 3);
    EXPECT_TRUE(gdi::DeleteObject(fonts[0]));
    EXPECT_FALSE(gdi::DeleteObject(fonts[0]));  // twice does not count twice
    EXPECT_EQ(gdi::live_font_count(), before + 2);
    // A font selected into a DC is counted until it is deleted, drawing or not.
    Surface s(10, 10, kWhite);
    const gdi::Handle system_font = gdi::SelectObject(s.dc, fonts[1]);
    EXPECT_NE(system_font, 0u);  // a new DC starts with the system font
    EXPECT_EQ(gdi::SelectObject(s.dc, fonts[2]), fonts[1]);
    for (std::size_t i = 1; i < fonts.size(); ++i) EXPECT_TRUE(gdi::DeleteObject(fonts[i]));
    EXPECT_EQ(gdi::live_font_count(), before);
    EXPECT_TRUE(gdi::TextOut(s.dc, 0, 0, "x"));  // a deleted selected font falls back to the default
}

TEST(Fonts, SystemFontIsSelectedBackAndNeverDeleted) {
    Surface plain(60, 20, kWhite), restored(60, 20, kWhite);
    const auto write = [](const Surface& s) {
        gdi::SetTextColor(s.dc, 0x000000);
        gdi::SetBkMode(s.dc, gdi::TRANSPARENT);
        ASSERT_TRUE(gdi::TextOut(s.dc, 1, 1, "Sys 12"));
    };
    write(plain);
    const gdi::Handle made = gdi::CreateFontIndirect(arial(18, 900));
    const gdi::Handle system_font = gdi::SelectObject(restored.dc, made);
    // Selecting the system font back returns the made font, which is then no longer selected and
    // can be deleted.
    EXPECT_EQ(gdi::SelectObject(restored.dc, system_font), made);
    EXPECT_TRUE(gdi::DeleteObject(made));
    write(restored);
    // Equal pixels show that the restored DC draws with the same font a fresh DC starts with.
    EXPECT_EQ(plain.pixels(), restored.pixels());
    const int fonts = gdi::live_font_count();
    // Deleting the system font fails and leaves the count unchanged.
    EXPECT_FALSE(gdi::DeleteObject(system_font));
    EXPECT_EQ(gdi::live_font_count(), fonts);
    Surface later(5, 5, kWhite);
    EXPECT_EQ(gdi::SelectObject(later.dc, system_font), system_font);  // still every DC's start font
}

TEST(Text, SystemCodePageOfProgramText) {
    struct Case {
        QString text;
        std::string bytes;
    };
    // Each case pairs a text with its expected single-byte encoding. ASCII passes through
    // unchanged, Latin-1 letters become their code points, three characters outside Latin-1 take
    // bytes in 0x80-0x9F, and each character with no byte becomes one '?'.
    const Case cases[] = {
        {QStringLiteral("Gate 7\r\n"), "Gate 7\r\n"},
        {QString::fromUtf8("\u00e9\u00fc\u00ff\u00a0"), "\xE9\xFC\xFF\xA0"},
        {QString::fromUtf8("\u20ac\u2122\u0178"), "\x80\x99\x9F"},  // the code page's own 0x80-0x9F
        {QString::fromUtf8("\u2713\u4e2d"), "??"},
        {QString(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(gdi::to_system_text(c.text), c.bytes) << c.text.toStdString();
}

TEST(Fonts, MetricCompatibleNamesAreListedAndUsable) {
    // The listing must hold the metric-compatible names as well as the families they stand for.
    const auto names = gdi::installed_font_names();
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "Liberation Sans"})
        EXPECT_NE(std::find(names.begin(), names.end(), face), names.end()) << face;
    // "Arial" draws with the font it stands for, not with some fallback.
    Surface by_alias(100, 30, kWhite), by_family(100, 30, kWhite), other(100, 30, kWhite);
    gdi::LogFont log = arial(20);
    draw(by_alias, log, 0, 0, "Arial 123", 0x000000);
    log.face_name = "Liberation Sans";
    draw(by_family, log, 0, 0, "Arial 123", 0x000000);
    log.face_name = "Courier New";
    draw(other, log, 0, 0, "Arial 123", 0x000000);
    // Equal pixels for the alias and its family show that the alias resolves to that family; the
    // third face must differ, or the comparison would prove nothing.
    EXPECT_EQ(by_alias.pixels(), by_family.pixels());
    EXPECT_NE(by_alias.pixels(), other.pixels());
}

TEST(Fonts, FamiliesOfTwoFoundriesAreListedOnceByTheirPlainName) {
    const auto names = gdi::installed_font_names();
    // Counts exact matches, so a name listed twice gives 2.
    const auto listed = [&](const std::string& name) { return std::count(names.begin(), names.end(), name); };
    // Qt calls a family that two foundries ship "Family [foundry]"; profiles and fontconfig say "Family".
    bool two_foundries = false;
    for (const QString& family : QFontDatabase::families()) {
        // When there is no bracket, indexOf gives -1 and left(-1) returns the whole string, so the
        // family is looked up by its full name.
        const qsizetype bracket = family.indexOf(QLatin1String(" ["));
        two_foundries = two_foundries || bracket >= 0;
        EXPECT_EQ(listed(family.left(bracket).toStdString()), 1) << family.toStdString();
    }
    for (const std::string& name : names) EXPECT_EQ(name.find('['), std::string::npos) << name;
    // The test is marked skipped rather than passed when no bracketed family exists, since the
    // case it is about never came up.
    if (!two_foundries)
        GTEST_SKIP() << "no family here is shipped by two foundries";
    // Nimbus Sans is such a family where installed; Helvetica is its metric-compatible name.
    if (listed("Nimbus Sans")) {
        EXPECT_EQ(listed("Helvetica"), 1);
        gdi::LogFont log = arial(20);
        log.face_name = "Helvetica";
        Surface by_alias(100, 30, kWhite), by_family(100, 30, kWhite);
        draw(by_alias, log, 0, 0, "Helvetica 9", 0x000000);
        log.face_name = "Nimbus Sans";
        draw(by_family, log, 0, 0, "Helvetica 9", 0x000000);
        EXPECT_EQ(by_alias.pixels(), by_family.pixels());
    }
}

TEST(Fonts, BoldAndHeightChangeTheInk) {
    Surface normal(200, 60, kWhite), bold(200, 60, kWhite), tall(200, 60, kWhite);
    gdi::LogFont log = arial(20);
    draw(normal, log, 0, 0, "Heavy", 0x000000);
    log.weight = 700;
    draw(bold, log, 0, 0, "Heavy", 0x000000);
    draw(tall, arial(40), 0, 0, "Heavy", 0x000000);
    const Ink n = survey(normal, 0), b = survey(bold, 0), t = survey(tall, 0);
    // Bold must ink more than a quarter more pixels than regular text. For example, with 400
    // regular pixels, bold needs more than 400*5/4 = 500.
    EXPECT_GT(b.colours.at(0), n.colours.at(0) * 5 / 4);
    // Doubling the cell height roughly doubles the ink's height, within 3 pixels.
    EXPECT_NEAR(t.box.height(), 2 * n.box.height(), 3);
}

}  // namespace
