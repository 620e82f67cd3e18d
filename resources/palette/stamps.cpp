// The built-in stamp pictures of the palette's Images page (numbered as the picture stamp numbers them),
// the placeholder of the user-defined stamp, and the splash's logo and title pictures. The stamp is put
// on the frame at the picture's own size, so each has the size and colour depth its slot calls for.
#include "pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace palette_pictures {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(192, 192, 192);
const QColor kDarkGrey(102, 102, 102);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kCyan(0, 255, 255);
const QColor kMagenta(255, 0, 255);
const QColor kOrange(255, 153, 0);
const QColor kNavy(0, 0, 102);

const QString kProduct = QStringLiteral("Velmira PRO");

using Drawing = std::function<void(QPainter&, int w, int h)>;

// Text is never antialiased. Shapes are antialiased only when `smooth` is set, as it is for
// ball_camera and product_banner. Both of those are written at 24 bits, which keeps their blended
// edge colours instead of mapping them to a fixed table.
QImage draw(int w, int h, const QColor& ground, const Drawing& drawing, bool smooth = false) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(ground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    drawing(p, w, h);
    return img;
}

void text(QPainter& p, const QRect& box, const QString& s, const QColor& c, int pixels, bool bold = true,
          int align = Qt::AlignCenter) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(c);
    p.drawText(box, align, s);
}

// Vertical colour bars in the usual order, brightest first.
void colour_bars(QPainter& p, int w, int h) {
    const QColor bars[] = {kWhite, kYellow, kCyan, kGreen, kMagenta, kRed, kBlue, kBlack};
    // Each bar's edges are computed from w * i / 8, so the widths always add up to exactly w. At w
    // = 320 every bar is 40 pixels wide; at 160, 20.
    for (int i = 0; i < 8; ++i) p.fillRect(w * i / 8, 0, w * (i + 1) / 8 - w * i / 8, h, bars[i]);
}

// A television test card: grey grid, a centre circle with colour bars and the product's name.
void test_card(QPainter& p, int w, int h) {
    p.fillRect(0, 0, w, h, kDarkGrey);
    p.setPen(kWhite);
    // The grid step is w / 16 but never below 8. At w = 160 the lines fall every 10 pixels from x
    // 5; at w = 320, every 20 pixels from x 10.
    const int step = std::max(8, w / 16);
    for (int x = step / 2; x < w; x += step) p.drawLine(x, 0, x, h - 1);
    for (int y = step / 2; y < h; y += step) p.drawLine(0, y, w - 1, y);
    // The circle is four fifths of the shorter side: 96 for 160 x 121 and 192 for 320 x 240. Its
    // outline uses the white pen still set from the grid.
    const int d = std::min(w, h) * 4 / 5;
    const QRect circle((w - d) / 2, (h - d) / 2, d, d);
    p.setBrush(kBlack);
    p.drawEllipse(circle);
    // While the clip is set, the bars over the top half and the black band below the middle appear
    // only inside the circle.
    p.setClipRegion(QRegion(circle, QRegion::Ellipse));
    colour_bars(p, w, h / 2);
    p.fillRect(0, h / 2, w, d / 5, kBlack);
    p.setClipping(false);
    // The name is written in the band, at one eighth of the circle's diameter but never below 8
    // pixels. That is 12 pixels on the small card and 24 on the large.
    text(p, QRect(0, h / 2, w, d / 5), kProduct.toUpper(), kWhite, std::max(8, d / 8));
}

QImage ball_camera() {
    return draw(100, 95, kWhite, [](QPainter& p, int, int) {
        p.setPen(Qt::NoPen);
        p.setBrush(kDarkGrey);
        // The stand is drawn first, so the sphere, which reaches row 80, covers its top rows.
        p.drawRect(38, 78, 24, 8);  // stand
        p.drawRect(25, 86, 50, 6);
        // The gradient's centre lies up and to the left of the sphere's centre (50, 42), which
        // places the highlight there.
        QRadialGradient shade(QPointF(38, 30), 50);
        shade.setColorAt(0, kWhite);
        shade.setColorAt(1, QColor(40, 40, 60));
        p.setBrush(shade);
        p.drawEllipse(12, 4, 76, 76);
        p.setBrush(kBlack);
        p.drawEllipse(36, 28, 28, 28);  // lens
        QRadialGradient glass(QPointF(46, 38), 14);
        glass.setColorAt(0, QColor(120, 160, 255));
        glass.setColorAt(1, kNavy);
        p.setBrush(glass);
        p.drawEllipse(40, 32, 20, 20);
        p.setBrush(kRed);
        p.drawEllipse(68, 20, 5, 5);  // recording light
    }, true);
}

QImage audio_logo() {
    return draw(46, 25, kBlack, [](QPainter& p, int, int) {
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawRect(3, 9, 5, 7);
        p.drawPolygon(QPolygon({QPoint(8, 9), QPoint(14, 3), QPoint(14, 22), QPoint(8, 16)}));
        p.setPen(kYellow);
        p.setBrush(Qt::NoBrush);
        // Qt gives arc angles in sixteenths of a degree. Each arc therefore starts at -60 degrees
        // and spans 120 degrees, opening to the right of the speaker.
        p.drawArc(12, 7, 8, 11, -60 * 16, 120 * 16);
        p.drawArc(12, 4, 14, 17, -60 * 16, 120 * 16);
        text(p, QRect(25, 0, 21, 25), QStringLiteral("HiFi"), kWhite, 8);
    });
}

// A generic payment card: coloured card, gold chip, number dots.
QImage card(int w, int h, const QColor& body) {
    return draw(w, h, kWhite, [body](QPainter& p, int cw, int ch) {
        p.setPen(kBlack);
        p.setBrush(body);
        // The card's outline, with corners of radius 4.
        p.drawRoundedRect(1, 1, cw - 3, ch - 3, 4, 4);
        p.setBrush(QColor(204, 153, 0));
        p.drawRect(7, ch / 3, 9, 7);
        // Four white dashes at two thirds of the height, at x 7, 18, 29 and 40, each 8 pixels
        // wide. On a 58-pixel card they end at x 47.
        for (int i = 0; i < 4; ++i) p.fillRect(7 + i * 11, ch * 2 / 3, 8, 2, kWhite);
    });
}

QImage diagonal_bands() {
    return draw(320, 240, kBlack, [](QPainter& p, int w, int h) {
        const QColor bands[] = {kRed, kOrange, kYellow, kGreen, kCyan, kBlue, kMagenta};
        constexpr int kBand = 40;
        p.setPen(Qt::NoPen);
        // Each band is a 45-degree parallelogram with its bottom corner at x and its top at x + h.
        // Starting at x = -h fills the lower left corner. At 320 x 240 this gives 14 bands, with
        // the seven colours repeating.
        for (int i = 0, x = -h; x < w; ++i, x += kBand) {
            p.setBrush(bands[i % 7]);
            p.drawPolygon(QPolygon({QPoint(x, h), QPoint(x + h, 0), QPoint(x + h + kBand, 0), QPoint(x + kBand, h)}));
        }
    });
}

QImage radial_web() {
    return draw(320, 240, QColor(51, 51, 51), [](QPainter& p, int w, int h) {
        const QPointF c(w / 2.0, h / 2.0);
        constexpr int kSpokes = 16;
        // Half the diagonal, 200 for 320 x 240, so every spoke reaches past the corners.
        const double reach = std::hypot(w, h) / 2;
        p.setPen(QPen(kGrey, 1));
        for (int i = 0; i < kSpokes; ++i) {
            const double a = 2 * std::numbers::pi * i / kSpokes;
            p.drawLine(c, c + QPointF(std::cos(a), std::sin(a)) * reach);
        }
        p.setBrush(Qt::NoBrush);
        // Ten rings at tenths of the reach, brighter the further out: the grey runs from 117 on
        // ring 1 to 252 on ring 10.
        for (int ring = 1; ring <= 10; ++ring) {
            p.setPen(QColor(102 + ring * 15, 102 + ring * 15, 102 + ring * 15));
            QPolygonF web;
            // kSpokes + 1 points, so the last point repeats the first and the polyline closes the
            // ring.
            for (int i = 0; i <= kSpokes; ++i) {
                const double a = 2 * std::numbers::pi * i / kSpokes;
                web << c + QPointF(std::cos(a), std::sin(a)) * (ring * reach / 10);
            }
            p.drawPolyline(web);
        }
    });
}

QImage flame_name() {
    return draw(46, 25, kBlack, [](QPainter& p, int w, int h) {
        for (int x = 0; x < w; ++x) {
            // The flame's top edge wavers with the sine plus a small x % 3 jitter. Below it, red
            // starts at the top, orange 6 rows down and yellow 11 rows down.
            const int top = 6 + static_cast<int>(5 * std::sin(x * 0.7)) + (x % 3);
            p.fillRect(x, top, 1, h - top, kRed);
            p.fillRect(x, top + 6, 1, h - top - 6, kOrange);
            p.fillRect(x, top + 11, 1, h, kYellow);
        }
        text(p, QRect(0, 0, w, h / 2 + 2), QStringLiteral("Velmira"), kWhite, 10);
        text(p, QRect(0, h / 2, w, h / 2), QStringLiteral("PRO"), kNavy, 10);
    });
}

QImage warning_banner() {
    return draw(137, 46, kWhite, [](QPainter& p, int w, int) {
        p.fillRect(0, 0, w, 16, kRed);
        text(p, QRect(0, 0, w, 16), QStringLiteral("WARNING"), kWhite, 13);
        p.setPen(kBlack);
        p.setBrush(Qt::NoBrush);
        // This outline covers the full 137 x 46 image, framing the red header and the white area
        // below.
        p.drawRect(0, 0, w - 1, 45);
    });
}

QImage initials_row() {
    return draw(267, 46, kWhite, [](QPainter& p, int w, int h) {
        // Five equal cells whose edges come from w * i / 5, each holding the same initials.
        for (int i = 0; i < 5; ++i) text(p, QRect(w * i / 5, 0, w / 5, h), QStringLiteral("VP"), kBlack, 34);
    });
}

QImage colour_squares() {
    return draw(61, 231, kBlack, [](QPainter& p, int, int) {
        const QColor squares[] = {kBlack, QColor(128, 0, 0), QColor(0, 128, 0), QColor(128, 128, 0),
                                  QColor(0, 0, 128), QColor(128, 0, 128), QColor(0, 128, 128), kGrey,
                                  QColor(128, 128, 128), kRed, kGreen, kYellow, kBlue, kMagenta, kCyan, kWhite};
        // The sixteen colours in the classic 16-colour table's order, laid out as a grid two
        // columns wide and eight rows high. Each square is 29 x 28, with a 1-pixel black gap
        // between squares.
        for (int i = 0; i < 16; ++i) {
            const int col = i % 2;
            const int row = i / 2;
            p.fillRect(1 + col * 30, 1 + row * 29, 29, 28, squares[i]);
        }
    });
}

QImage large_name() {
    return draw(266, 41, kBlack, [](QPainter& p, int w, int h) { text(p, QRect(0, 0, w, h), kProduct, kCyan, 36); });
}

QImage product_banner() {
    return draw(128, 38, kNavy, [](QPainter& p, int w, int h) {
        QLinearGradient fade(0, 0, w, 0);
        fade.setColorAt(0, kNavy);
        fade.setColorAt(1, QColor(0, 102, 204));
        p.fillRect(0, 0, w, h, fade);
        p.setPen(kWhite);
        p.setBrush(kRed);
        p.drawEllipse(4, 5, 27, 27);  // logo: a lens ring with the initial
        text(p, QRect(4, 5, 28, 28), QStringLiteral("V"), kWhite, 20);
        text(p, QRect(34, 0, w - 36, h), kProduct, kWhite, 15);
    }, true);
}

QImage security_cam() {
    return draw(137, 46, kGrey, [](QPainter& p, int w, int) {
        p.fillRect(0, 0, w, 12, kBlack);
        text(p, QRect(0, 12, w, 34), QStringLiteral("SECURITY CAM"), kBlack, 17);
    });
}

QImage user_defined() {
    return draw(46, 25, kWhite, [](QPainter& p, int w, int h) {
        p.setPen(kBlack);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, w - 1, h - 1);
        text(p, QRect(0, 1, w, h / 2), QStringLiteral("User"), kBlue, 10);
        text(p, QRect(0, h / 2 - 1, w, h / 2), QStringLiteral("Defined"), kBlue, 10);
    });
}

// Zero-pads to two digits: 7 becomes "stamp07" and 18 stays "stamp18".
QString stamp_name(int number) { return QStringLiteral("stamp%1").arg(number, 2, 10, QLatin1Char('0')); }

}  // namespace

std::vector<Picture> stamp_pictures() {
    // The small test card, 160 x 121, used for stamp09. stamp15 uses the same drawing at 320 x
    // 240.
    const QImage card_test = draw(160, 121, kBlack, test_card);
    // In the palette's order of stamp pictures; each is written under the file name beside it.
    const std::vector<std::pair<QImage, Depth>> stamps = {
        {ball_camera(), Depth::rgb24},                       // stamp01
        {audio_logo(), Depth::indexed8},                     // stamp02
        {card(58, 36, kBlue), Depth::indexed8},              // stamp03
        {diagonal_bands(), Depth::indexed8},                 // stamp04
        {radial_web(), Depth::indexed8},                     // stamp05
        {flame_name(), Depth::indexed8},                     // stamp06
        {draw(320, 240, kBlack, colour_bars), Depth::indexed8},  // stamp07
        {warning_banner(), Depth::indexed4},                 // stamp08
        {card_test, Depth::indexed8},                        // stamp09
        {initials_row(), Depth::indexed4},                   // stamp10
        {colour_squares(), Depth::indexed8},                 // stamp11
        {large_name(), Depth::indexed8},                     // stamp12
        {product_banner(), Depth::rgb24},                    // stamp13
        {security_cam(), Depth::indexed4},                   // stamp14
        {draw(320, 240, kBlack, test_card), Depth::indexed8},  // stamp15
        {card(58, 36, QColor(0, 153, 102)), Depth::indexed8},  // stamp16
        {draw(160, 120, kBlack, colour_bars), Depth::indexed8},  // stamp17
        {user_defined(), Depth::indexed8},                   // stamp18
    };
    // File names come from position alone: entry i is written as stamp i + 1. Inserting or
    // removing an entry in the list above therefore renumbers every later stamp.
    std::vector<Picture> all;
    for (std::size_t i = 0; i < stamps.size(); ++i)
        all.push_back({stamp_name(static_cast<int>(i) + 1), stamps[i].first, stamps[i].second});

    // The splash's sources, both on white: the conversion engine's logo and the title picture.
    all.push_back({QStringLiteral("prismel"), draw(220, 18, kWhite, [](QPainter& p, int w, int h) {
                       // Six colour bars 3 pixels wide run from x 2 to 19. The text starts at x
                       // 24, left-aligned and centred vertically.
                       const QColor prism[] = {kRed, kOrange, kYellow, kGreen, kBlue, kMagenta};
                       for (int i = 0; i < 6; ++i) p.fillRect(2 + i * 3, 3, 3, h - 6, prism[i]);
                       text(p, QRect(24, 0, w - 24, h), QStringLiteral("Prismel GIF engine"), kNavy, 13, true,
                            Qt::AlignVCenter | Qt::AlignLeft);
                   })});
    // Like prismel, this keeps Picture's default depth and is written at 24 bits.
    all.push_back({QStringLiteral("startsplash"), draw(266, 41, kWhite, [](QPainter& p, int w, int h) {
                       text(p, QRect(0, 0, w, h), kProduct, kNavy, 34);
                   })});
    return all;
}

}  // namespace palette_pictures
