// Button faces of the control palette: a raised grey face (light top-left edge, dark bottom-right edge)
// with the symbol of the button's role drawn on it. No antialiasing: every pixel is one flat colour, so
// the faces survive the 256-colour display unchanged.
#include "pictures.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>

#include <functional>

namespace palette_pictures {
namespace {

// Every button face is 24 pixels wide. Only the height varies: 22 for a full face and 11 for the
// volume arrows.
constexpr int kFaceWidth = 24;
constexpr int kFaceHeight = 22;
constexpr int kArrowHeight = 11;  // the two volume buttons share one button cell
constexpr int kIconSize = 32;
constexpr int kOkSize = 17;  // the OK pictures of the rotation and size boxes

// Flat colours only, so no drawing call blends them into in-between shades.
const QColor kGrey(192, 192, 192);
const QColor kShadow(128, 128, 128);
const QColor kLight(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kDarkRed(153, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kDarkGreen(0, 153, 0);
const QColor kBlue(0, 0, 255);
const QColor kDarkBlue(0, 0, 153);
const QColor kYellow(255, 255, 0);
const QColor kCyan(0, 255, 255);
const QColor kMagenta(255, 0, 255);
const QColor kGold(204, 153, 0);
const QColor kFolder(255, 204, 51);
const QColor kSkin(255, 204, 153);

using Symbol = std::function<void(QPainter&)>;

// Draws a bevel two pixels deep. White runs along the top and left edges, a grey shadow sits one
// pixel inside the bottom and right edges, and a black line forms the outermost bottom row and
// right column. For a 24 x 22 face this gives white on row 0 (x 0..22) and column 0 (y 0..20),
// grey on row 20 and column 22, and black on row 21 and column 23. Symbols are drawn afterwards
// and may cover these edges.
QImage raised_face(int w, int h, const QColor& ground) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(ground);
    QPainter p(&img);
    p.setPen(kLight);
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 2);
    p.setPen(kShadow);
    p.drawLine(1, h - 2, w - 2, h - 2);
    p.drawLine(w - 2, 1, w - 2, h - 2);
    p.setPen(kBlack);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    return img;
}

// The width is always kFaceWidth, and only up_arrow passes a height other than the default.
// Antialiasing is switched off before the symbol is drawn, so every pixel the symbol touches takes
// exactly one of the named colours.
QImage face(const Symbol& symbol, const QColor& ground = kGrey, int h = kFaceHeight) {
    QImage img = raised_face(kFaceWidth, h, ground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    symbol(p);
    return img;
}

// A flat picture (no button edge) for controls that are not buttons.
QImage flat(int w, int h, const QColor& ground, const Symbol& symbol) {
    // Same as face but with no bevel, for pictures such as the OK marks and the statistics icon
    // whose size is not a button's.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(ground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    symbol(p);
    return img;
}

// The size is given in pixels rather than points, so the glyph height does not depend on the
// screen's resolution. NoAntialias keeps glyph pixels to the single pen colour. The string is
// centred in `box`.
void text(QPainter& p, const QRect& box, const QString& s, const QColor& c, int pixels, bool bold = true) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, s);
}

// Sets the pen and brush together for the next drawRect, drawEllipse or drawPolygon. With a
// one-pixel pen, Qt's drawRect(x, y, w, h) covers w + 1 by h + 1 pixels, so the camera body
// drawRect(x, y + 4, 10, 6) fills 11 x 7 pixels.
void solid(QPainter& p, const QColor& fill, const QColor& outline) {
    p.setPen(outline);
    p.setBrush(fill);
}

// A small video camera with its body's top-left corner at (x, y): body, lens hood and two reels.
void camera(QPainter& p, int x, int y) {
    // The reels sit on rows y..y+3 above the body, and the lens triangle reaches to x + 14. At (4,
    // 4) the camera covers x 4..18 and y 4..14. Picture39 draws it at (4, 2) to leave rows 14..18
    // for its colour bars.
    solid(p, kDarkBlue, kBlack);
    p.drawRect(x, y + 4, 10, 6);
    p.drawPolygon(QPolygon({QPoint(x + 10, y + 7), QPoint(x + 14, y + 4), QPoint(x + 14, y + 10)}));
    solid(p, kShadow, kBlack);
    p.drawEllipse(x + 1, y, 3, 3);
    p.drawEllipse(x + 6, y, 3, 3);
}

void folder(QPainter& p, bool open) {
    solid(p, kFolder, kBlack);
    // The back of the folder, with its tab on the upper left.
    p.drawPolygon(QPolygon({QPoint(3, 5), QPoint(8, 5), QPoint(10, 7), QPoint(18, 7), QPoint(18, 17),
                            QPoint(3, 17)}));
    if (open) {
        // The open folder adds a yellow front flap over the back, slanting out to x 21.
        solid(p, kYellow, kBlack);
        p.drawPolygon(QPolygon({QPoint(6, 10), QPoint(21, 10), QPoint(18, 17), QPoint(3, 17)}));
    }
}

void pause_bars(QPainter& p) {
    // Two bars 3 pixels wide with a 2-pixel gap between them, at x 8..10 and 13..15, on rows
    // 5..16.
    p.fillRect(8, 5, 3, 12, kBlack);
    p.fillRect(13, 5, 3, 12, kBlack);
}

// A pointing hand over a small picture of three colour stripes (the freeze button's two blink faces).
void hand_on_picture(QPainter& p, const QColor& a, const QColor& b, const QColor& c) {
    // Three stripes 6 pixels wide cover x 3..20. The black frame, drawn afterwards, covers x 2..21
    // and y 2..14, and the palm drawn last overlaps the frame's bottom rows. th1 and th2 differ
    // only in the stripe colours, so switching between them leaves the hand in place.
    p.fillRect(3, 3, 6, 11, a);
    p.fillRect(9, 3, 6, 11, b);
    p.fillRect(15, 3, 6, 11, c);
    p.setPen(kBlack);
    p.setBrush(Qt::NoBrush);
    p.drawRect(2, 2, 19, 12);
    solid(p, kSkin, kBlack);
    p.drawRect(6, 13, 9, 6);   // palm
    p.drawRect(9, 7, 2, 6);    // index finger pointing up at the picture
    p.drawLine(12, 13, 12, 15);
    p.drawLine(14, 13, 14, 15);
}

void bell(QPainter& p) {
    solid(p, kGold, kBlack);
    p.drawPolygon(QPolygon({QPoint(11, 3), QPoint(13, 3), QPoint(16, 6), QPoint(16, 13), QPoint(19, 16),
                            QPoint(5, 16), QPoint(8, 13), QPoint(8, 6)}));
    solid(p, kBlack, kBlack);
    // With the black pen this covers 3 x 2 pixels, x 11..13 and y 17..18, just below the bell's
    // rim.
    p.drawRect(11, 17, 2, 1);  // clapper
}

void clock(QPainter& p, int x, int y, int d) {
    solid(p, kLight, kBlack);
    p.drawEllipse(x, y, d, d);
    // The hands start at the centre; one ends 2 pixels below the top and the other 3 pixels left
    // of the right edge. For (5, 3, 13) the centre is (11, 9) and the hands end at (11, 5) and
    // (15, 9).
    const int cx = x + d / 2;
    const int cy = y + d / 2;
    p.drawLine(cx, cy, cx, y + 2);
    p.drawLine(cx, cy, x + d - 3, cy);
}

void calendar(QPainter& p, int x, int y, int w, int h) {
    solid(p, kLight, kBlack);
    p.drawRect(x, y, w, h);
    // A red header band 3 rows high sits just inside the top edge.
    p.fillRect(x + 1, y + 1, w - 1, 3, kRed);
    // Single dark dots every 3 pixels, stopping short of the right and bottom edges. For (5, 3,
    // 13, 14) they fall at x 8, 11, 14 and y 9, 12, 15.
    for (int gx = x + 3; gx < x + w - 1; gx += 3)
        for (int gy = y + 6; gy < y + h - 1; gy += 3) p.fillRect(gx, gy, 1, 1, kBlack);
}

QImage up_arrow(bool up) {
    // A half-height face, since the two volume buttons share one button cell.
    return face(
        [up](QPainter& p) {
            solid(p, kBlack, kBlack);
            // The down triangle sits one row lower (3..8) than the up triangle (2..7), which sits
            // at rows 2..7 inside the 11-row face.
            if (up)
                p.drawPolygon(QPolygon({QPoint(12, 2), QPoint(17, 7), QPoint(7, 7)}));
            else
                p.drawPolygon(QPolygon({QPoint(7, 3), QPoint(17, 3), QPoint(12, 8)}));
        },
        kGrey, kArrowHeight);
}

// Two meter outlines whose green fills differ in height (the left 5 rows, the right 7), with L and
// R written in the lower half.
QImage level_bars() {
    return face([](QPainter& p) {
        solid(p, kBlack, kBlack);
        p.drawRect(5, 2, 4, 9);
        p.drawRect(14, 2, 4, 9);
        p.fillRect(6, 6, 3, 5, kGreen);
        p.fillRect(15, 4, 3, 7, kGreen);
        text(p, QRect(2, 11, 10, 9), QStringLiteral("L"), kBlack, 9);
        text(p, QRect(11, 11, 10, 9), QStringLiteral("R"), kBlack, 9);
    });
}

QImage running_figure() {
    // The head is a filled ellipse. The body and limbs are lines with a pen 2 pixels wide, so they
    // read as solid strokes without antialiasing.
    return face([](QPainter& p) {
        solid(p, kDarkBlue, kDarkBlue);
        p.drawEllipse(12, 2, 3, 3);  // head
        QPen limb(kDarkBlue);
        limb.setWidth(2);
        p.setPen(limb);
        p.drawLine(12, 6, 10, 11);   // body
        p.drawLine(12, 7, 16, 9);    // front arm
        p.drawLine(11, 7, 7, 8);     // back arm
        p.drawLine(10, 11, 14, 14);  // front thigh
        p.drawLine(14, 14, 13, 18);  // front shin
        p.drawLine(10, 11, 7, 14);   // back thigh
        p.drawLine(7, 14, 4, 14);    // back shin
    });
}

QImage key() {
    // No brush is set, so the grey face shows through the key's ring.
    return face([](QPainter& p) {
        solid(p, kGrey, kGold);
        QPen pen(kGold);
        pen.setWidth(2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(3, 7, 6, 6);  // bow
        p.drawLine(10, 10, 20, 10);  // shaft
        p.drawLine(17, 10, 17, 14);  // bit
        p.drawLine(20, 10, 20, 13);
    });
}

std::vector<Picture> command_buttons() {
    // These three faces are built once and used twice: under the button's own name and under the
    // holder name the button switches from. Both entries therefore carry the same image, the
    // button's start face.
    const QImage pausenor = face([](QPainter& p) { pause_bars(p); });
    const QImage th1 = face([](QPainter& p) { hand_on_picture(p, kRed, kGreen, kBlue); });
    const QImage sndon = face([](QPainter& p) { bell(p); });
    // The entries are written in this order, and each name becomes the bitmap's file name.
    return {
        {QStringLiteral("screensaver"), face([](QPainter& p) {
             p.fillRect(3, 3, 18, 13, kGreen);
             p.fillRect(5, 5, 14, 9, kBlack);
             p.fillRect(10, 16, 4, 2, kShadow);
             p.fillRect(7, 18, 10, 1, kShadow);
         })},
        {QStringLiteral("tlb_fx"), face([](QPainter& p) { text(p, QRect(1, 1, 21, 19), QStringLiteral("Fx"), kRed, 14); })},
        {QStringLiteral("Picture31"), key()},
        {QStringLiteral("Picture33"), face([](QPainter& p) { folder(p, true); })},
        {QStringLiteral("Picture38"), face([](QPainter& p) {
             folder(p, false);
             solid(p, kDarkGreen, kBlack);
             p.drawPolygon(QPolygon({QPoint(13, 2), QPoint(20, 6), QPoint(13, 10), QPoint(13, 8), QPoint(9, 8),
                                     QPoint(9, 4), QPoint(13, 4)}));
         })},
        {QStringLiteral("tlb_hlp"), face([](QPainter& p) { text(p, QRect(1, 1, 21, 19), QStringLiteral("?"), kRed, 17); })},
        {QStringLiteral("tlb_quit"), face([](QPainter& p) {
             QPen pen(kBlack);
             pen.setWidth(3);
             p.setPen(pen);
             p.drawLine(6, 5, 17, 15);
             p.drawLine(17, 5, 6, 15);
         })},
        {QStringLiteral("Picture34"), face([](QPainter& p) {
             solid(p, kDarkGreen, kBlack);
             p.drawPolygon(QPolygon({QPoint(8, 4), QPoint(17, 10), QPoint(8, 16)}));
         })},
        {QStringLiteral("tlb_pause"), pausenor},
        {QStringLiteral("Picture27"), face([](QPainter& p) { p.fillRect(7, 5, 10, 10, kBlack); })},
        {QStringLiteral("Picture11"), face([](QPainter& p) { camera(p, 4, 4); })},
        {QStringLiteral("Picture35"), face([](QPainter& p) {
             p.setPen(QPen(kBlack, 1, Qt::DotLine));
             p.setBrush(Qt::NoBrush);
             p.drawRect(2, 2, 19, 16);
             camera(p, 4, 4);
         })},
        {QStringLiteral("Picture36"), face([](QPainter& p) {
             p.setPen(QPen(kCyan, 2));
             p.setBrush(Qt::NoBrush);
             p.drawRect(3, 3, 17, 15);
             camera(p, 4, 4);
         })},
        {QStringLiteral("Picture39"), face([](QPainter& p) {
             camera(p, 4, 2);
             const QColor bars[] = {kLight, kYellow, kCyan, kGreen, kMagenta, kRed, kBlue};
             // Bar i starts at 3 + 2i + i/2, giving x 3, 5, 8, 10, 13, 15, 18. Each bar is 3
             // pixels wide, so the bars within a pair share one column, and the later bar's colour
             // wins there. The last bar ends at x 20, inside the bevel.
             for (int i = 0; i < 7; ++i) p.fillRect(3 + i * 2 + i / 2, 14, 3, 5, bars[i]);
         })},
        {QStringLiteral("tlb_clear"), face([](QPainter& p) {
             // A red square with a white cross, 3 pixels thick, drawn over it.
             p.fillRect(3, 3, 17, 15, kRed);
             QPen pen(kLight);
             pen.setWidth(3);
             p.setPen(pen);
             p.drawLine(7, 6, 16, 14);
             p.drawLine(16, 6, 7, 14);
         })},
        {QStringLiteral("tlb_psets"), face([](QPainter& p) { text(p, QRect(1, 1, 21, 19), QStringLiteral("Ps"), kDarkBlue, 13); })},
        {QStringLiteral("tlb_hold"), th1},
        {QStringLiteral("Picture14"), running_figure()},
        {QStringLiteral("tlb_sfx"), sndon},
        {QStringLiteral("tlb_mixer"), level_bars()},
        {QStringLiteral("Picture8"), up_arrow(true)},
        {QStringLiteral("Picture12"), up_arrow(false)},
        // Picture holders of the blinking and switching faces.
        {QStringLiteral("pausenor"), pausenor},
        {QStringLiteral("pauseylo"), face([](QPainter& p) { pause_bars(p); }, kYellow)},
        {QStringLiteral("th1"), th1},
        {QStringLiteral("th2"), face([](QPainter& p) { hand_on_picture(p, kCyan, kMagenta, kYellow); })},
        {QStringLiteral("sndon"), sndon},
        {QStringLiteral("sndoff"), face([](QPainter& p) {
             // The bell from sndon with a red cross drawn across it.
             bell(p);
             QPen pen(kRed);
             pen.setWidth(2);
             p.setPen(pen);
             p.drawLine(4, 3, 19, 18);
             p.drawLine(19, 3, 4, 18);
         })},
    };
}

std::vector<Picture> stamp_switches() {
    return {
        {QStringLiteral("Picture28"), face([](QPainter& p) { text(p, QRect(1, 1, 21, 19), QStringLiteral("Ab"), kBlack, 12); })},
        {QStringLiteral("tlb_both"), face([](QPainter& p) {
             // A 9-pixel clock and an 8 x 10 calendar side by side, reusing the same helpers as
             // the Picture29 and tlb_date faces.
             clock(p, 2, 5, 9);
             calendar(p, 13, 5, 8, 10);
         })},
        {QStringLiteral("Picture29"), face([](QPainter& p) { clock(p, 5, 3, 13); })},
        {QStringLiteral("tlb_date"), face([](QPainter& p) { calendar(p, 5, 3, 13, 14); })},
        {QStringLiteral("tlb_framenum"), face([](QPainter& p) { text(p, QRect(1, 1, 21, 19), QStringLiteral("#"), kDarkBlue, 15); })},
        {QStringLiteral("tlb_draw"), face([](QPainter& p) {
             solid(p, QColor(102, 204, 255), kBlack);
             p.drawRect(3, 3, 17, 14);
             p.fillRect(4, 12, 16, 5, kDarkGreen);
             solid(p, kYellow, kYellow);
             p.drawEllipse(14, 5, 3, 3);
         })},
        {QStringLiteral("tlb_pip"), face([](QPainter& p) {
             solid(p, kDarkBlue, kBlack);
             p.drawRect(3, 3, 17, 14);
             solid(p, kCyan, kLight);
             p.drawRect(12, 5, 6, 5);
         })},
    };
}

QImage check_mark() {
    // A flat 17 x 17 picture with no bevel. The same image is written twice, as rot_ok and
    // size_ok.
    return flat(kOkSize, kOkSize, kGrey, [](QPainter& p) {
        QPen pen(kBlack);
        pen.setWidth(2);
        p.setPen(pen);
        p.drawLine(4, 9, 7, 12);
        p.drawLine(7, 12, 13, 5);
    });
}

std::vector<Picture> icons() {
    return {
        // The speech bubble beside the stamp text box.
        {QStringLiteral("Picture6"), flat(kFaceWidth, kFaceHeight, kGrey, [](QPainter& p) {
             // The bubble is drawn first. The white triangle then covers its outline where the
             // tail joins, and the two black lines redraw the tail's outer edges.
             solid(p, kLight, kBlack);
             p.drawEllipse(2, 2, 19, 12);
             p.setPen(kLight);
             p.setBrush(kLight);
             p.drawPolygon(QPolygon({QPoint(6, 12), QPoint(11, 13), QPoint(4, 19)}));
             p.setPen(kBlack);
             p.drawLine(6, 14, 4, 19);
             p.drawLine(4, 19, 11, 14);
             p.fillRect(7, 8, 2, 2, kBlack);
             p.fillRect(11, 8, 2, 2, kBlack);
             p.fillRect(15, 8, 2, 2, kBlack);
         })},
        // OK of the rotation and size boxes: a small black check mark on grey.
        {QStringLiteral("rot_ok"), check_mark()},
        {QStringLiteral("size_ok"), check_mark()},
        // The statistics page's icon: a bar chart of colour counts.
        {QStringLiteral("stats_icon"), flat(kIconSize, kIconSize, kBlack, [](QPainter& p) {
             const QColor bars[] = {kRed, kGreen, kBlue, kYellow, kCyan, kMagenta};
             const int heights[] = {14, 24, 18, 9, 20, 12};
             // Bar i is 4 pixels wide at x 3 + 5i, and it rises from row 29 by its height. For
             // example, bar 1 fills x 8..11 and y 5..28. A white base line covers rows 29..30.
             for (int i = 0; i < 6; ++i) p.fillRect(3 + i * 5, 29 - heights[i], 4, heights[i], bars[i]);
             p.fillRect(1, 29, 30, 2, kLight);
         })},
    };
}

}  // namespace

std::vector<Picture> palette_faces() {
    // Command buttons come first, then stamp switches, then icons. The writer appends the stamp
    // pictures after all of these.
    std::vector<Picture> all = command_buttons();
    for (const std::vector<Picture>& part : {stamp_switches(), icons()})
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace palette_pictures
