// The palette's pictures and the help document, as the build leaves them in the program folder.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

namespace {

const QString kFolder = QStringLiteral(VP_PROGRAM_DIR "/");

// Skips every test of a build that does not make the palette pictures and the help document.
class ResourcesBuilt : public testing::Environment {
public:
    void SetUp() override {
#ifdef VP_RESOURCES_NOT_BUILT
        GTEST_SKIP() << "this build does not generate the palette pictures and the help document";
#endif
    }
};
const auto* const kResourcesBuilt = testing::AddGlobalTestEnvironment(new ResourcesBuilt);

struct Expected {
    const char* name;
    int width;
    int height;
    int bits;
};

std::ostream& operator<<(std::ostream& out, const Expected& e) { return out << e.name; }

std::uint32_t le32(const QByteArray& b, int at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

class PictureFile : public testing::TestWithParam<Expected> {};

// Read from the file's own header, so a wrong size or depth shows even where a loader would adapt.
TEST_P(PictureFile, HasItsSizeAndDepth) {
    const Expected& e = GetParam();
    QFile file(kFolder + QString::fromLatin1(e.name) + QStringLiteral(".bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing " << e.name;
    const QByteArray b = file.readAll();
    ASSERT_GE(b.size(), 54);
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(le32(b, 2), std::uint32_t(b.size())) << "size field differs from the file";
    EXPECT_EQ(std::int32_t(le32(b, 18)), e.width);
    EXPECT_EQ(std::int32_t(le32(b, 22)), e.height);
    EXPECT_EQ(std::uint8_t(b[28]) | std::uint8_t(b[29]) << 8, e.bits);
    EXPECT_EQ(le32(b, 30), 0u) << "compressed";
    EXPECT_FALSE(QImage(file.fileName()).isNull());
}

constexpr Expected kButtons[] = {
    {"screensaver", 24, 22, 24}, {"tlb_fx", 24, 22, 24},    {"Picture31", 24, 22, 24}, {"Picture33", 24, 22, 24},
    {"Picture38", 24, 22, 24},   {"tlb_hlp", 24, 22, 24},   {"tlb_quit", 24, 22, 24},  {"Picture34", 24, 22, 24},
    {"tlb_pause", 24, 22, 24},   {"Picture27", 24, 22, 24}, {"Picture11", 24, 22, 24}, {"Picture35", 24, 22, 24},
    {"Picture36", 24, 22, 24},   {"Picture39", 24, 22, 24}, {"tlb_clear", 24, 22, 24}, {"tlb_psets", 24, 22, 24},
    {"tlb_hold", 24, 22, 24},    {"Picture14", 24, 22, 24}, {"tlb_sfx", 24, 22, 24},   {"tlb_mixer", 24, 22, 24},
    {"Picture8", 24, 11, 24},    {"Picture12", 24, 11, 24},
    // stamp switches
    {"Picture28", 24, 22, 24}, {"tlb_both", 24, 22, 24}, {"Picture29", 24, 22, 24}, {"tlb_date", 24, 22, 24},
    {"tlb_framenum", 24, 22, 24}, {"tlb_draw", 24, 22, 24}, {"tlb_pip", 24, 22, 24},
    // blink and switch faces
    {"pausenor", 24, 22, 24}, {"pauseylo", 24, 22, 24}, {"th1", 24, 22, 24}, {"th2", 24, 22, 24},
    {"sndon", 24, 22, 24}, {"sndoff", 24, 22, 24},
};
INSTANTIATE_TEST_SUITE_P(Buttons, PictureFile, testing::ValuesIn(kButtons));

constexpr Expected kOthers[] = {
    {"Picture6", 24, 22, 24}, {"rot_ok", 17, 17, 24}, {"size_ok", 17, 17, 24}, {"stats_icon", 32, 32, 24}, {"prismel", 220, 18, 24}, {"startsplash", 266, 41, 24},
    // stamp pictures by number: own size and colour depth (16 colours = 4 bits, 256 colours = 8 bits)
    {"stamp01", 100, 95, 24}, {"stamp02", 46, 25, 8},   {"stamp03", 58, 36, 8},   {"stamp04", 320, 240, 8},
    {"stamp05", 320, 240, 8}, {"stamp06", 46, 25, 8},   {"stamp07", 320, 240, 8}, {"stamp08", 137, 46, 4},
    {"stamp09", 160, 121, 8}, {"stamp10", 267, 46, 4},  {"stamp11", 61, 231, 8},  {"stamp12", 266, 41, 8},
    {"stamp13", 128, 38, 24}, {"stamp14", 137, 46, 4},  {"stamp15", 320, 240, 8}, {"stamp16", 58, 36, 8},
    {"stamp17", 160, 120, 8}, {"stamp18", 46, 25, 8},
};
INSTANTIATE_TEST_SUITE_P(Others, PictureFile, testing::ValuesIn(kOthers));

QImage load(const char* name) {
    return QImage(kFolder + QString::fromLatin1(name) + QStringLiteral(".bmp")).convertToFormat(QImage::Format_RGB32);
}

bool any_pixel(const QImage& img, const std::function<bool(QRgb)>& wanted) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (wanted(img.pixel(x, y))) return true;
    return false;
}

// Every button face is raised (light top and left edge, black bottom and right edge) and carries a symbol.
TEST(ButtonFaces, AreRaisedAndCarryASymbol) {
    for (const Expected& e : kButtons) {
        SCOPED_TRACE(e.name);
        const QImage img = load(e.name);
        ASSERT_FALSE(img.isNull());
        const int w = img.width();
        const int h = img.height();
        for (int x = 0; x < w - 1; ++x) EXPECT_EQ(img.pixel(x, 0), qRgb(255, 255, 255));
        for (int y = 0; y < h - 1; ++y) EXPECT_EQ(img.pixel(0, y), qRgb(255, 255, 255));
        for (int x = 0; x < w; ++x) EXPECT_EQ(img.pixel(x, h - 1), qRgb(0, 0, 0));
        for (int y = 0; y < h; ++y) EXPECT_EQ(img.pixel(w - 1, y), qRgb(0, 0, 0));
        const QRgb ground = img.pixel(2, h / 2);
        const QImage inside = img.copy(2, 2, w - 4, h - 4);
        EXPECT_TRUE(any_pixel(inside, [ground](QRgb c) { return c != ground; })) << "blank face";
    }
}

// The buttons start with the faces their blink or switch puts back, and each pair's faces differ.
TEST(ButtonFaces, BlinkAndSwitchPairs) {
    EXPECT_EQ(load("tlb_pause"), load("pausenor"));
    EXPECT_EQ(load("tlb_hold"), load("th1"));
    EXPECT_EQ(load("tlb_sfx"), load("sndon"));
    EXPECT_NE(load("pausenor"), load("pauseylo"));
    EXPECT_NE(load("th1"), load("th2"));
    EXPECT_NE(load("sndon"), load("sndoff"));

    const auto is = [](QRgb want) { return [want](QRgb c) { return c == want; }; };
    EXPECT_TRUE(any_pixel(load("pauseylo"), is(qRgb(255, 255, 0))));
    EXPECT_FALSE(any_pixel(load("pausenor"), is(qRgb(255, 255, 0))));
    EXPECT_TRUE(any_pixel(load("sndoff"), is(qRgb(255, 0, 0))));  // crossed out in red
    EXPECT_FALSE(any_pixel(load("sndon"), is(qRgb(255, 0, 0))));
    // th1 on red, green and blue; th2 on cyan, magenta and yellow
    for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        EXPECT_TRUE(any_pixel(load("th1"), is(c)));
        EXPECT_FALSE(any_pixel(load("th2"), is(c)));
    }
}

QString help_text() {
    QFile file(kFolder + QStringLiteral("vphelp.hlp"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSet<QString> captures(const QString& text, const QString& pattern) {
    QSet<QString> found;
    for (const auto& m : QRegularExpression(pattern).globalMatch(text)) found.insert(m.captured(1));
    return found;
}

// Every internal link lands on an anchor, and the contents at the top reach every section.
TEST(HelpDocument, LinksResolveAndContentsReachEverySection) {
    const QString html = help_text();
    ASSERT_FALSE(html.isEmpty()) << "vphelp.hlp missing from the program folder";
    const QSet<QString> anchors = captures(html, QStringLiteral(R"(<a\s+name="([^"]+)\")"));
    const QSet<QString> links = captures(html, QStringLiteral(R"(href="#([^"]+)\")"));
    ASSERT_TRUE(anchors.contains(QStringLiteral("contents")));
    for (const QString& link : links) EXPECT_TRUE(anchors.contains(link)) << "dangling link #" << link.toStdString();

    const qsizetype first_section = html.indexOf(QRegularExpression(QStringLiteral("<h2")));
    ASSERT_GT(first_section, html.indexOf(QStringLiteral("name=\"contents\"")));
    const QSet<QString> listed = captures(html.left(first_section), QStringLiteral(R"(href="#([^"]+)\")"));
    for (const QString& anchor : anchors) {
        if (anchor != QStringLiteral("contents")) {
            EXPECT_TRUE(listed.contains(anchor)) << "section not in the contents: " << anchor.toStdString();
        }
    }
}

// The palette part names every command button by its tip, as the user sees it on the tip line.
TEST(HelpDocument, ExplainsEveryPaletteButton) {
    const QString html = help_text();
    for (const char* tip :
         {"Full Screen", "Stamp effects", "FTP/Intranet Setup", "Load profile", "Save profile", "Help", "Quit", "Run",
          "Pause", "Stop", "Device select", "Device source", "Device format", "Device display",
          "Reset imaging effects", "Imaging presets", "Freeze video ON", "Planned function #2", "Sound effects off",
          "System mixer", "Volume up", "Volume down", "Text stamp", "Time/date stamp", "Time stamp", "Date stamp",
          "Frame # stamp", "Image stamp", "Picture in picture"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(tip))) << tip;
}

}  // namespace
