// The file side: layout, reading rule, checks of hostile files, refused reads, the atomic write, names.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "profile_file.h"
#include "sealing.h"

namespace {

using profiles::Kind;
using profiles::ProfileData;
using profiles::ReadResult;

// Every field is set to a value a default-constructed ProfileData would not hold, so a round trip
// that dropped or swapped a field shows up. The stamp text has two lines, which makes the
// formatted file 78 lines long. The line-numbered tests below count on that length.
ProfileData sample() {
    ProfileData d;
    d.description = "Lobby camera";
    d.hostaddr = "ftp.example.org";
    d.destpath = "/pub/cam";
    d.username = "cam";
    d.password = "s3cret";
    d.seconds = 30;
    d.minutes = 2;
    d.hours = 1;
    d.chosen_driver = 0;
    d.sfx_on = false;
    d.pip_on = 1;
    d.pip_x = 10;
    d.pip_y = -20;
    d.pip_size = 3;
    d.positions = {{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {4500, 3000}, {11, 12}}};
    d.frame_count = 40000;
    d.draw_on = true;
    d.draw_pic = 18;
    d.rop = 13369376;
    d.fonts = {{{"Arial", "8", "True", "False"},
                {"Courier New", "10", "False", "True"},
                {"Times New Roman", "12", "True", "True"},
                {"Arial", "9", "False", "False"},
                {"Arial", "14", "True", "False"}}};
    d.colors = {65280, 255, 16711680, 0, 16777215};
    d.fx_none = false;
    d.fx_rotate = true;
    d.fx_degrees = 45;
    d.text_on = 1;
    d.stamp_text = "Hello\r\nworld";
    d.both_on = 0;
    d.time_on = 1;
    d.date_on = 0;
    d.frame_on = 1;
    d.draw_button = 1;
    d.inter_a = false;
    d.intranet = true;
    d.inter_b = false;
    d.rotations = {90, 0, -5, 180, 359};
    return d;
}

// A failed format is recorded by EXPECT_TRUE but does not stop the caller. The caller then gets
// whatever out holds, so later checks on the bytes fail as well instead of crashing.
QByteArray format(const ProfileData& d, Kind kind = Kind::profile) {
    seal::FakeSealer sealer;
    QByteArray out;
    EXPECT_TRUE(profiles::format_profile(d, kind, &sealer, &out));
    return out;
}

// parse_profile always gets somewhere to write. A caller that only wants the result passes
// nothing, and the values go to a local that is thrown away.
ReadResult parse(const QByteArray& bytes, ProfileData* out = nullptr, Kind kind = Kind::profile) {
    seal::FakeSealer sealer;
    ProfileData ignored;
    return profiles::parse_profile(bytes, kind, &sealer, out ? out : &ignored);
}

// Assumes CRLF line ends and a line end after the last line, as the writer forms them. Splitting
// on LF leaves an empty piece after the last LF and a CR on every line. For "a\r\nb\r\n" the split
// gives "a\r", "b\r" and "", and the result is "a", "b". A file without its final line end would
// lose its last line here.
QList<QByteArray> lines_of(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();  // after the last line end
    for (QByteArray& l : lines)
        l.chop(1);  // CR
    return lines;
}

// The inverse of lines_of: every line, the last included, gets CRLF. So join(lines_of(x)) equals x
// for a writer's file, and a changed line list turns back into a whole file for the parser.
QByteArray join(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

// Same pattern as format: a failure is recorded, and the caller still gets whatever out holds.
QByteArray rename_to(const QString& description, const std::vector<profiles::Field>& fields) {
    QByteArray out;
    EXPECT_TRUE(profiles::format_renamed(description, fields, &out));
    return out;
}

// The expected file of sample(): every line as the writers form it.
const char* const kSampleProfile =
    "Lobby camera\r\nftp.example.org\r\n/pub/cam\r\ncam\r\nVPS1:733363726574\r\n 30 \r\n 2 \r\n 1 \r\n 0 \r\n"
    "False\r\n 1 \r\n 10 \r\n-20 \r\n 3 \r\n 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 8 \r\n 4500 \r\n"
    " 3000 \r\n 11 \r\n 12 \r\n 40000 \r\nTrue\r\n 18 \r\n 13369376 \r\nArial\r\n8\r\nTrue\r\nFalse\r\n"
    "Courier New\r\n10\r\nFalse\r\nTrue\r\nTimes New Roman\r\n12\r\nTrue\r\nTrue\r\nArial\r\n9\r\nFalse\r\n"
    "False\r\nArial\r\n14\r\nTrue\r\nFalse\r\n 65280 \r\n 255 \r\n 16711680 \r\n 0 \r\n 16777215 \r\nFalse\r\n"
    "False\r\nFalse\r\nTrue\r\n 45 \r\n 1 \r\n*\r\nHello\r\nworld\r\n*\r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n"
    "False\r\nTrue\r\nFalse\r\n 90 \r\n 0 \r\n-5 \r\n 180 \r\n 359 \r\n";

// The whole file is pinned byte for byte. Numbers carry a trailing space and a leading space, or a
// minus in that place ("-20 "). Booleans are True or False, font lines stay bare text, and the
// stamp text stands between two lines holding "*" alone.
TEST(ProfileFile, WritesEveryLineInItsForm) {
    EXPECT_EQ(format(sample()), QByteArray(kSampleProfile));
    const QList<QByteArray> lines = lines_of(format(sample()));
    // 76 fixed lines plus two text lines. An empty text gives 77, as a later test shows.
    EXPECT_EQ(lines.size(), 78);  // 76 + a two-line text
}

// Formats the same data both ways and compares line by line. Only the first ten lines and the
// three mode lines may differ.
TEST(ProfileFile, PresetDiffersOnlyInTheTransferIntervalDriverSoundAndModeLines) {
    ProfileData d = sample();
    d.description = "Inverted";
    const QList<QByteArray> profile = lines_of(format(d, Kind::profile));
    const QList<QByteArray> preset = lines_of(format(d, Kind::preset));
    ASSERT_EQ(profile.size(), preset.size());
    // The first five lines become the description and the "NO ..." placeholders. The next five
    // become " 0 ": the interval's seconds, minutes and hours, the driver and the sound switch.
    const QList<QByteArray> placeholders = {"Inverted", "NO HOST", "NO PATH", "NO USER", "NO PASSWORD",
                                            " 0 ",      " 0 ",     " 0 ",     " 0 ",     " 0 "};
    EXPECT_EQ(preset.mid(0, 10), placeholders);
    const qsizetype n = 2;
    for (qsizetype i = 68 + n; i < 71 + n; ++i)
        EXPECT_EQ(preset[i], " 0 ") << i + 1;
    // Every later line that is not a mode line must equal the profile's own line, so imaging
    // values are written the same way in both kinds.
    for (qsizetype i = 10; i < preset.size(); ++i) {
        if (i < 68 + n || i >= 71 + n) {
            EXPECT_EQ(preset[i], profile[i]) << "line " << i + 1;
        }
    }
}

TEST(ProfileFile, RoundTripsEveryValue) {
    // The texts cover a blank line inside the text, a comma (which the writer quotes) and a first
    // line that begins with "*". Only later lines are barred from beginning with "*".
    for (const QString& text : {QString("one line"), QString("a\r\nb\r\n\r\nlast"), QString("x, with comma"),
                                QString("*first line may start with a star")}) {
        ProfileData d = sample();
        d.stamp_text = text;
        ProfileData back;
        ASSERT_EQ(parse(format(d), &back), ReadResult::ok) << text.toStdString();
        EXPECT_EQ(back, d) << text.toStdString();
    }
    // A preset keeps the imaging values; its placeholders read back as such.
    ProfileData back;
    ASSERT_EQ(parse(format(sample(), Kind::preset), &back, Kind::preset), ReadResult::ok);
    EXPECT_EQ(back.hostaddr, "NO HOST");
    EXPECT_EQ(back.password, "NO PASSWORD");
    EXPECT_EQ(back.fonts, sample().fonts);
    EXPECT_EQ(back.rotations, sample().rotations);
}

// An empty text cannot stand as no line at all between the stars, so the writer puts one blank: 76
// lines plus that one. Index 62 is the line right after the opening star.
TEST(ProfileFile, EmptyStampTextIsOneBlankAndReadsEmpty) {
    ProfileData d = sample();
    d.stamp_text.clear();
    const QByteArray bytes = format(d);
    EXPECT_EQ(lines_of(bytes).size(), 77);
    EXPECT_EQ(lines_of(bytes)[62], " ");
    ProfileData back;
    ASSERT_EQ(parse(bytes, &back), ReadResult::ok);
    EXPECT_EQ(back.stamp_text, "");
}

// A value with a comma is written inside double quotes, so the reader's comma split does not cut
// it. Index 1 is the FTP server line and index 30 is the first font's name.
TEST(ProfileFile, TextWithACommaIsQuotedAndOlderUnquotedFilesSplitIt) {
    ProfileData d = sample();
    d.hostaddr = "ftp.a,b";
    d.fonts[0].name = "Arial, Bold";
    const QList<QByteArray> lines = lines_of(format(d));
    EXPECT_EQ(lines[1], "\"ftp.a,b\"");
    EXPECT_EQ(lines[30], "\"Arial, Bold\"");
    ProfileData back;
    ASSERT_EQ(parse(format(d), &back), ReadResult::ok);
    EXPECT_EQ(back, d);

    // An older file's unquoted stamp line with a comma comes back as two lines.
    QList<QByteArray> old = lines_of(format(sample()));
    old[62] = "Hello, world";
    old.removeAt(63);  // one text line
    ASSERT_EQ(parse(join(old), &back), ReadResult::ok);
    EXPECT_EQ(back.stamp_text, "Hello\r\nworld");
}

// One line of the formatted sample is replaced, and this is the result the whole parse must give.
struct Mutation {
    const char* name;
    int line;             // 1-based line of the sample file (two-line stamp text)
    const char* replacement;
    ReadResult expected;
};

class ProfileChecks : public ::testing::TestWithParam<Mutation> {};

// Each case changes one line and checks the result for the whole file. A single bad value refuses
// everything, not just that value.
TEST_P(ProfileChecks, AcceptsOrRefusesTheWholeFile) {
    const Mutation& m = GetParam();
    QList<QByteArray> lines = lines_of(format(sample()));
    lines[m.line - 1] = m.replacement;
    EXPECT_EQ(parse(join(lines)), m.expected);
}

// The cases pin the reader's ranges. Seconds stay below 60 while hours accept 99. The inset X line
// takes signed 16-bit values: -32768 in, 32768 out. The frame count takes signed 32-bit values,
// and text with no number reads as 0. A boolean line takes True, False or a number, but not
// another word or an empty line. Button states are 0 or 1, the inset size lies strictly between 0
// and 10, and the angle strictly between 0 and 360. A star must stand alone, and only around the
// text. A malformed sealed password costs only the password.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProfileChecks,
    ::testing::Values(
        Mutation{"SecondsAboveTheSlider", 6, " 60 ", ReadResult::bad_content},
        Mutation{"HoursAtTheSlidersEnd", 8, " 99 ", ReadResult::ok},
        Mutation{"Beyond16Bits", 12, " 32768 ", ReadResult::bad_content},
        Mutation{"Lowest16Bit", 12, "-32768 ", ReadResult::ok},
        Mutation{"FrameCountBeyond32Bits", 27, " 2147483648 ", ReadResult::bad_content},
        Mutation{"FrameCountAt32Bits", 27, " 2147483647 ", ReadResult::ok},
        Mutation{"ColourBeyond32Bits", 51, " 99999999999999999999 ", ReadResult::bad_content},
        Mutation{"NoNumberReadsAsZero", 13, "abc", ReadResult::ok},
        Mutation{"SoundBooleanOtherText", 10, "Yes", ReadResult::bad_content},
        Mutation{"SoundBooleanNumber", 10, "-1", ReadResult::ok},
        Mutation{"DrawBooleanOtherText", 28, "maybe", ReadResult::bad_content},
        Mutation{"EffectBooleanEmpty", 57, "", ReadResult::bad_content},
        Mutation{"ModeBooleanOtherText", 72, "Inter-A", ReadResult::bad_content},
        Mutation{"ButtonStateTwo", 11, " 2 ", ReadResult::bad_content},
        Mutation{"ButtonStateAfterTextMinusOne", 66, "-1 ", ReadResult::bad_content},
        Mutation{"InsetSizeZero", 14, " 0 ", ReadResult::bad_content},
        Mutation{"InsetSizeTen", 14, " 10 ", ReadResult::bad_content},
        Mutation{"AngleZero", 60, " 0 ", ReadResult::bad_content},
        Mutation{"Angle360", 60, " 360 ", ReadResult::bad_content},
        Mutation{"OpeningStarNotAlone", 62, "**", ReadResult::bad_content},
        Mutation{"ClosingStarNotAlone", 65, "*x", ReadResult::bad_content},
        Mutation{"LaterTextLineStartingWithStar", 64, "*", ReadResult::bad_content},
        Mutation{"CommaInAnFtpField", 2, "ftp.a,b", ReadResult::bad_content},
        Mutation{"CommaInAFontBeforeTheText", 31, "Arial, Bold", ReadResult::bad_content},
        Mutation{"MalformedSealedPasswordLosesOnlyThePassword", 5, "VPS1:zz", ReadResult::ok_without_password},
        Mutation{"ClearPasswordOfAnOlderFile", 5, "0123", ReadResult::ok},
        Mutation{"TrailingValueAfterTheLast", 78, " 359 ,1", ReadResult::bad_content}),
    [](const ::testing::TestParamInfo<Mutation>& info) { return std::string(info.param.name); });

// keep runs from 0 to 77 lines, so every proper prefix is tried with its line ends, and each is
// refused. Only the complete file loads. Its last line may lack its CRLF.
TEST(ProfileFile, TruncatedAtEveryLineIsRefused) {
    const QList<QByteArray> lines = lines_of(format(sample()));
    for (qsizetype keep = 0; keep < lines.size(); ++keep)
        EXPECT_EQ(parse(join(lines.mid(0, keep))), ReadResult::bad_content) << keep << " lines";
    QByteArray cut = format(sample());
    cut.chop(2);  // a last line without its line end is whole
    EXPECT_EQ(parse(cut), ReadResult::ok);
}

// LF-only, CR-only and CRLF files read the same, and empty lines after the last value are ignored.
// A further line with any content, even a single space, refuses the file.
TEST(ProfileFile, LineEndsAndTrailingLines) {
    const QByteArray crlf = format(sample());
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    ProfileData back;
    for (const QByteArray& bytes : {lf, cr, crlf + "\r\n\r\n"}) {
        ASSERT_EQ(parse(bytes, &back), ReadResult::ok);
        EXPECT_EQ(back, sample());
    }
    EXPECT_EQ(parse(crlf + "\r\nextra\r\n"), ReadResult::bad_content);
    EXPECT_EQ(parse(crlf + " \r\n"), ReadResult::bad_content);
}

TEST(ProfileFile, BinaryAndEmptyFilesAreRefused) {
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 131 + 7) & 0xFF);
    // 4096 generated bytes that form no profile.
    EXPECT_EQ(parse(binary), ReadResult::bad_content);
    QByteArray with_nul = format(sample());
    // One NUL inside an otherwise good file is enough to refuse it.
    with_nul[3] = '\0';
    EXPECT_EQ(parse(with_nul), ReadResult::bad_content);
    EXPECT_EQ(parse(QByteArray()), ReadResult::bad_content);
}

TEST(ProfileFile, Latin1FilesOfOlderSystemsLoad) {
    QByteArray bytes = format(sample());
    // A lone "\xe9" byte is not valid UTF-8, so the description is read as Latin-1. It then
    // compares equal to the UTF-8 form of the same letter.
    bytes.replace("Lobby camera", "Caf\xe9");
    ProfileData back;
    ASSERT_EQ(parse(bytes, &back), ReadResult::ok);
    EXPECT_EQ(back.description, QString::fromUtf8("Caf\xc3\xa9"));
}

TEST(ProfileFile, SealedPasswordOnlyForProfiles) {
    ProfileData d = sample();
    QByteArray bytes = format(d);
    seal::FakeSealer refusing;
    refusing.fail_unseal = true;
    ProfileData without = d;
    without.password.clear();
    // A password that does not open here costs only the password, and says why.
    for (seal::Sealer* sealer : {static_cast<seal::Sealer*>(&refusing), static_cast<seal::Sealer*>(nullptr)}) {
        ProfileData back;
        QString why;
        EXPECT_EQ(profiles::parse_profile(bytes, Kind::profile, sealer, &back, &why), ReadResult::ok_without_password);
        EXPECT_EQ(back, without);
        // why carries the refusing sealer's own message, or a fixed text when there is no sealer.
        EXPECT_EQ(why, sealer ? "unsealing is switched off for the test" : "no sealing service");
    }
    // A preset never needs the key: its password line is ignored.
    ProfileData back;
    EXPECT_EQ(profiles::parse_profile(bytes, Kind::preset, &refusing, &back), ReadResult::ok);
    // No sealing, no profile: never a clear-text fallback.
    seal::FakeSealer failing;
    failing.fail_seal = true;
    QByteArray out;
    EXPECT_FALSE(profiles::format_profile(d, Kind::profile, &failing, &out));
    // A preset writes a placeholder instead of a sealed password, so the failing sealer does not
    // stop it.
    EXPECT_TRUE(profiles::format_profile(d, Kind::preset, &failing, &out));
}

TEST(ProfileFile, ReadingRuleFields) {
    // The reading rule. A field ends at a comma or a line end, and an unquoted field is trimmed. A
    // quoted field's value runs to its closing quote; the rest up to the comma ("tail") is dropped
    // from the value but kept in raw. A quote never closed on its line runs to the line end, and
    // an empty line is one empty field.
    profiles::FieldReader r(QStringLiteral("  a b  ,\"c, d\" tail, e\r\n\r\n\"open\r\nlast"));
    profiles::Field f;
    QStringList values, raws;
    while (r.next(&f)) {
        values << f.value;
        raws << f.raw;
    }
    EXPECT_EQ(values, (QStringList{"a b", "c, d", "e", "", "open", "last"}));
    EXPECT_EQ(raws, (QStringList{"  a b  ", "\"c, d\" tail", " e", "", "\"open", "last"}));
    // After the last field only empty lines remain. This is how a reader can tell that no value
    // follows the last one.
    EXPECT_TRUE(r.only_empty_lines_left());
}

// A change to the sample and the error the writer must report for it.
struct Unwritable {
    const char* name;
    std::function<void(ProfileData&)> set;
    const char* error;  // "" when the value is written and reads back
};

// gtest prints this name for a failing case instead of the struct's bytes.
void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }

class WriterChecks : public ::testing::TestWithParam<Unwritable> {};

// The writer refuses what its own reader would take back otherwise, and says which value and why; what it
// accepts reads back as it was.
TEST_P(WriterChecks, RefusesWhatWouldNotReadBack) {
    const Unwritable& c = GetParam();
    ProfileData d = sample();
    c.set(d);
    seal::FakeSealer sealer;
    QByteArray out;
    QString error;
    const bool formed = profiles::format_profile(d, Kind::profile, &sealer, &out, &error);
    EXPECT_EQ(error, QString(c.error));
    // A refusal and a message always come together.
    EXPECT_EQ(formed, error.isEmpty());
    if (!formed) {
        // A refused format leaves out empty, so no partial file can reach the disk.
        EXPECT_TRUE(out.isEmpty());
        return;
    }
    ProfileData back;
    // Whatever the writer accepts must load again unchanged.
    ASSERT_EQ(parse(out, &back), ReadResult::ok);
    EXPECT_EQ(back, d);
}

// Any line break is refused, a lone LF included. A value with both a comma and a double quote
// cannot be quoted, so it is refused; either one alone is fine. A value that begins with a quote
// is refused even after spaces, and so is a NUL. A later stamp line beginning with "*" after
// spaces would close the text, so it is refused, unlike the first line. A later line with a comma
// is quoted, so its star no longer begins the line. The sealed password may hold anything.
INSTANTIATE_TEST_SUITE_P(
    Values, WriterChecks,
    ::testing::Values(
        Unwritable{"LineBreakInTheDescription", [](ProfileData& d) { d.description = "Lobby\r\ncam"; },
                   "the description holds a line break"},
        Unwritable{"LoneLineFeed", [](ProfileData& d) { d.username = "cam\n"; }, "the user name holds a line break"},
        Unwritable{"CommaAndQuote", [](ProfileData& d) { d.description = "Lobby, \"east\""; },
                   "the description holds both a comma and a double quote"},
        Unwritable{"LeadingQuote", [](ProfileData& d) { d.hostaddr = " \"ftp\" host"; },
                   "the FTP server begins with a double quote"},
        Unwritable{"Nul", [](ProfileData& d) { d.destpath = QString("/pub") + QChar(0); },
                   "the file path holds a NUL character"},
        Unwritable{"FontName", [](ProfileData& d) { d.fonts[2].name = "Odd, \"face\""; },
                   "the time-and-date stamp's font holds both a comma and a double quote"},
        Unwritable{"StampLineWithCommaAndQuote", [](ProfileData& d) { d.stamp_text = "He said \"hi\", then"; },
                   "line 1 of the stamp text holds both a comma and a double quote"},
        Unwritable{"LaterStampLineWithAStar", [](ProfileData& d) { d.stamp_text = "one\r\ntwo\r\n  *three"; },
                   "line 3 of the stamp text begins with \"*\", which would end the text there"},
        Unwritable{"FirstStampLineWithAStar", [](ProfileData& d) { d.stamp_text = "*one\r\ntwo"; }, ""},
        Unwritable{"QuotedLaterLineWithAStarAfterABlank", [](ProfileData& d) { d.stamp_text = "one\r\n *two, 2"; },
                   ""},
        Unwritable{"QuoteInside", [](ProfileData& d) { d.description = "The \"east\" door"; }, ""},
        Unwritable{"CommaInside", [](ProfileData& d) { d.description = " Lobby, east "; }, ""},
        Unwritable{"UnsealedPassword",
                   [](ProfileData& d) { d.password = "\"with, all\"\r\nof them"; }, ""}),
    [](const ::testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

TEST(ProfileFile, PresetChecksOnlyWhatItWritesAndSealingFailureSaysWhy) {
    ProfileData d = sample();
    d.hostaddr = "never\r\nwritten";  // a preset writes "NO HOST"
    seal::FakeSealer sealer;
    QByteArray out;
    QString error;
    // A preset checks only the lines it writes, so the host's line break passes here. The same
    // data is refused as a profile.
    EXPECT_TRUE(profiles::format_profile(d, Kind::preset, &sealer, &out, &error));
    EXPECT_FALSE(profiles::format_profile(d, Kind::profile, &sealer, &out, &error));
    sealer.fail_seal = true;
    EXPECT_FALSE(profiles::format_profile(sample(), Kind::profile, &sealer, &out, &error));
    // The sealer's own reason follows the writer's message after a colon.
    EXPECT_EQ(error, "the password cannot be sealed: sealing is switched off for the test");
}

// A file bigger than the readers take is refused, naming the value that takes the most room; one of exactly that
// size is written and reads back.
TEST(ProfileFile, NoFileBiggerThanTheReadersTake) {
    const auto written_size = [](const ProfileData& d, Kind kind) { return format(d, kind).size(); };
    for (const Kind kind : {Kind::profile, Kind::preset}) {
        ProfileData d = sample();
        d.stamp_text = "x";
        // rest is the file size without its one text character. A text of kMaxFileBytes - rest
        // characters then makes the file exactly kMaxFileBytes. For a 1500-byte file with "x",
        // rest is 1499 and the file holds 1499 + (kMaxFileBytes - 1499) bytes.
        const qsizetype rest = written_size(d, kind) - 1;
        d.stamp_text = QString(profiles::kMaxFileBytes - rest, QLatin1Char('x'));
        seal::FakeSealer sealer;
        QByteArray out;
        QString error;
        ASSERT_TRUE(profiles::format_profile(d, kind, &sealer, &out, &error)) << error.toStdString();
        EXPECT_EQ(out.size(), profiles::kMaxFileBytes);
        ProfileData back;
        EXPECT_EQ(parse(out, &back, kind), ReadResult::ok);
        EXPECT_EQ(back.stamp_text, d.stamp_text);

        // Each spoil makes the file too big through a different value. The error names the value
        // that takes the most room: one more text character, or a description or font name longer
        // than the text.
        const std::pair<std::function<void(ProfileData&)>, const char*> cases[] = {
            {[](ProfileData& v) { v.stamp_text += "x"; }, "the stamp text"},
            {[](ProfileData& v) { v.description = QString(profiles::kMaxFileBytes, 'd'); }, "the description"},
            {[](ProfileData& v) { v.fonts[1].name = QString(profiles::kMaxFileBytes, 'f'); }, "the date stamp's font"},
        };
        for (const auto& [spoil, what] : cases) {
            if (kind == Kind::preset && what != cases[0].second)
                continue;  // the same naming as for a profile
            ProfileData big = d;
            spoil(big);
            // out is cleared so the emptiness check sees only what the refused call left.
            out.clear();
            EXPECT_FALSE(profiles::format_profile(big, kind, &sealer, &out, &error)) << what;
            EXPECT_TRUE(out.isEmpty());
            EXPECT_EQ(error, QString(what) + " makes the file too big to load (more than 1048576 bytes)");
        }
    }
}

// ---- files on disk ---------------------------------------------------------------------------------------

struct ProfileDisk : ::testing::Test {
    // Removed, with its contents, when the fixture ends.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // ASSERT_TRUE inside a void helper returns from the helper only. The test goes on with the
    // file unwritten.
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray get(const QString& name) {
        QFile f(path(name));
        // "<missing>" lets a test tell a missing file from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden entries are listed too, so a leftover temporary file from the atomic write would
    // show.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
};

TEST_F(ProfileDisk, RefusesFifosDevicesFoldersAndHugeFilesAtOnce) {
    // Opening a FIFO for reading blocks until a writer comes. The test can only finish if the read
    // refuses it first.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.VLP")).constData(), 0600), 0);
    const QString huge = path("huge.VLP");
    {
        const int fd = open(QFile::encodeName(huge).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 100LL * 1024 * 1024), 0);  // sparse: no 100 MB written
        close(fd);
    }
    // A file of exactly kMaxFileBytes is allowed; one byte more is not.
    put("limit.VLP", QByteArray(profiles::kMaxFileBytes, 'x'));
    put("over.VLP", QByteArray(profiles::kMaxFileBytes + 1, 'x'));
    QDir(dir.path()).mkdir("folder.VLP");
    QByteArray bytes;
    for (const char* name : {"pipe.VLP", "huge.VLP", "over.VLP", "folder.VLP", "missing.VLP"})
        EXPECT_FALSE(profiles::read_small_file(path(name), &bytes)) << name;
    // A device that never ends; it is refused even though it can be read.
    EXPECT_FALSE(profiles::read_small_file("/dev/zero", &bytes));
    EXPECT_TRUE(profiles::read_small_file(path("limit.VLP"), &bytes));
    EXPECT_EQ(bytes.size(), profiles::kMaxFileBytes);
    ProfileData d;
    // A refused read is reported as unreadable, not as bad content.
    EXPECT_EQ(profiles::read_profile(path("pipe.VLP"), Kind::profile, nullptr, &d), ReadResult::unreadable);
    // first_field gives an empty string for a file it will not read.
    EXPECT_EQ(profiles::first_field(path("huge.VLP")), "");
}

TEST_F(ProfileDisk, AtomicWriteReplacesOnlyWhenComplete) {
    put("a.VLP", "old\r\n");
    // A whole write replaces the old content.
    ASSERT_TRUE(profiles::write_file_atomically(path("a.VLP"), "new\r\n", profiles::WriteOps::system()));
    EXPECT_EQ(get("a.VLP"), "new\r\n");

    // Disk full half-way, then a failing flush: the old file stays whole and no temporary file is left.
    int calls = 0;
    profiles::WriteOps full = profiles::WriteOps::system();
    // The first call writes at most 3 bytes, so the writer must loop on a short write. The second
    // call fails with ENOSPC, a disk that fills part-way through the 5000 bytes.
    full.write = [&](int fd, const void* p, size_t n) -> ssize_t {
        if (++calls > 1) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, p, std::min<size_t>(n, 3));
    };
    EXPECT_FALSE(profiles::write_file_atomically(path("a.VLP"), QByteArray(5000, 'z'), full));
    profiles::WriteOps no_sync = profiles::WriteOps::system();
    // Every byte is written, then the flush to disk fails. The file must still not be replaced.
    no_sync.fsync = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_FALSE(profiles::write_file_atomically(path("a.VLP"), "other\r\n", no_sync));
    EXPECT_EQ(get("a.VLP"), "new\r\n");
    // Only the original entry remains, so each failed write removed its temporary file.
    EXPECT_EQ(entries(), QStringList{"a.VLP"});

    // A folder that does not exist, and a folder where no file can be created, both make the call
    // return false.
    EXPECT_FALSE(profiles::write_file_atomically(dir.filePath("no/such/folder/a.VLP"), "x", profiles::WriteOps::system()));
    EXPECT_FALSE(profiles::write_file_atomically("/proc/velpro-test.VLP", "x", profiles::WriteOps::system()));
}

TEST_F(ProfileDisk, ReadOnlyFolderRefusesTheWrite) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder; the /proc case of the atomic write test stands in";
    put("a.VLP", "old\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    EXPECT_FALSE(profiles::write_file_atomically(path("a.VLP"), "new\r\n", profiles::WriteOps::system()));
    // Write permission goes back on the folder so QTemporaryDir can delete its contents at the
    // end.
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(get("a.VLP"), "old\r\n");
}

// The replacement keeps the old file's mode, not the mode a newly created file would get.
TEST_F(ProfileDisk, ReplacedFileKeepsItsPermissions) {
    put("a.VLP", "old\r\n");
    ASSERT_EQ(chmod(QFile::encodeName(path("a.VLP")).constData(), 0640), 0);
    ASSERT_TRUE(profiles::write_file_atomically(path("a.VLP"), "new\r\n", profiles::WriteOps::system()));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path("a.VLP")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProfileDisk, RenameKeepsEveryValueAsWritten) {
    ProfileData d = sample();
    // A clear password, as an older file may hold, is put into a preset file below.
    d.password = "0123";
    // Leading zeros, a comma and leading spaces show whether the rename copies raw text or
    // reformats values.
    d.stamp_text = "007\r\nHello, world\r\n  indented";
    seal::FakeSealer sealer;
    QByteArray bytes;
    ASSERT_TRUE(profiles::format_profile(d, Kind::preset, &sealer, &bytes));
    bytes.replace("NO PASSWORD", "0123");
    bytes.replace("\"Hello, world\"", "Hello, world");  // an older file: two values on one line
    put("x.VLS", bytes);
    std::vector<profiles::Field> fields;
    ASSERT_TRUE(profiles::read_raw_fields(path("x.VLS"), profiles::kRenameFieldLimit, &fields));
    EXPECT_EQ(fields.size(), 80u);  // 76 + 3 text lines + the split one
    const QByteArray renamed = rename_to("New name", fields);
    QByteArray expected = bytes;
    expected.replace("Lobby camera", "New name");
    // The rename writes each field on its own line from its raw text. The split line becomes
    // "Hello" and " world", and the space after the comma stays.
    expected.replace("Hello, world", "Hello\r\n world");
    EXPECT_EQ(renamed, expected);
    ProfileData before, after;
    ASSERT_EQ(parse(bytes, &before, Kind::preset), ReadResult::ok);
    ASSERT_EQ(parse(renamed, &after, Kind::preset), ReadResult::ok);
    // The description is the only value allowed to differ.
    after.description = before.description;
    EXPECT_EQ(after, before);
    // Renamed twice: the same lines.
    put("x.VLS", renamed);
    ASSERT_TRUE(profiles::read_raw_fields(path("x.VLS"), profiles::kRenameFieldLimit, &fields));
    EXPECT_EQ(rename_to("New name", fields), renamed);
}

TEST_F(ProfileDisk, RenameRefusesADescriptionThatWouldNotReadBack) {
    put("x.VLS", format(sample(), Kind::preset));
    std::vector<profiles::Field> fields;
    ASSERT_TRUE(profiles::read_raw_fields(path("x.VLS"), profiles::kRenameFieldLimit, &fields));
    QByteArray out;
    QString error;
    // Both checks run before anything is formed, so out stays empty.
    EXPECT_FALSE(profiles::format_renamed("Two\r\nlines", fields, &out, &error));
    EXPECT_EQ(error, "the new description holds a line break");
    EXPECT_FALSE(profiles::format_renamed("\"Quoted\" name", fields, &out, &error));
    EXPECT_EQ(error, "the new description begins with a double quote");
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ProfileDisk, RenameRefusesAFileBiggerThanTheReadersTake) {
    ProfileData d = sample();
    d.stamp_text = QString(profiles::kMaxFileBytes - 700, QLatin1Char('x'));
    put("x.VLS", format(d, Kind::preset));
    // room is the description length that fills the file to kMaxFileBytes. It is the free bytes
    // plus the 12 characters of "Lobby camera" that the new name replaces.
    const qsizetype room = profiles::kMaxFileBytes - get("x.VLS").size() + QString("Lobby camera").size();
    std::vector<profiles::Field> fields;
    ASSERT_TRUE(profiles::read_raw_fields(path("x.VLS"), profiles::kRenameFieldLimit, &fields));
    QByteArray out;
    QString error;
    EXPECT_TRUE(profiles::format_renamed(QString(room, 'n'), fields, &out, &error));
    EXPECT_EQ(out.size(), profiles::kMaxFileBytes);
    out.clear();
    // One character more overflows by one byte.
    EXPECT_FALSE(profiles::format_renamed(QString(room + 1, 'n'), fields, &out, &error));
    EXPECT_EQ(error, "the renamed file would be too big to load (more than 1048576 bytes)");
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ProfileDisk, RenameStoreHoldsAHundredFields) {
    ProfileData d = sample();
    QStringList text;
    // 24 text lines give 76 + 24 = 100 fields, which the store takes. A 25th line makes 101 and
    // read_raw_fields refuses the file.
    for (int i = 0; i < 24; ++i)
        text << QString("line %1").arg(i);
    d.stamp_text = text.join("\r\n");
    put("24.VLS", format(d, Kind::preset));
    text << "one more";
    d.stamp_text = text.join("\r\n");
    put("25.VLS", format(d, Kind::preset));
    std::vector<profiles::Field> fields;
    EXPECT_TRUE(profiles::read_raw_fields(path("24.VLS"), profiles::kRenameFieldLimit, &fields));
    EXPECT_EQ(fields.size(), 100u);
    EXPECT_FALSE(profiles::read_raw_fields(path("25.VLS"), profiles::kRenameFieldLimit, &fields));
}

TEST_F(ProfileDisk, DerivedNamesAndTheirFreeVariants) {
    EXPECT_EQ(profiles::derived_profile_name(QDate(2024, 12, 13), QTime(16, 5)), "1213165.VLP");
    EXPECT_EQ(profiles::derived_profile_name(QDate(2024, 10, 1), QTime(10, 0)), "111.VLP");
    // Two different moments give the same name, so a derived name alone does not avoid a clash.
    // unused_profile_name below does.
    EXPECT_EQ(profiles::derived_profile_name(QDate(2024, 1, 12), QTime(9, 30)),
              profiles::derived_profile_name(QDate(2024, 11, 2), QTime(9, 30)));
    EXPECT_EQ(profiles::preset_name_of("1213165.VLP"), "1213165.VLS");
    // A free name comes back unchanged.
    EXPECT_EQ(profiles::unused_profile_name(dir.path(), "111.VLP"), "111.VLP");
    put("111.VLP", "x");
    EXPECT_EQ(profiles::unused_profile_name(dir.path(), "111.VLP"), "111A.VLP");
    put("111A.VLS", "x");  // a preset of that name is not replaced either
    EXPECT_EQ(profiles::unused_profile_name(dir.path(), "111.VLP"), "111B.VLP");
    // Once A to Z are taken, the suffix grows to two letters.
    for (char c = 'B'; c <= 'Z'; ++c)
        put(QString("111%1.VLP").arg(c), "x");
    EXPECT_EQ(profiles::unused_profile_name(dir.path(), "111.VLP"), "111AA.VLP");
}

}  // namespace
