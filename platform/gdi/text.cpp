// Fonts from logical-font records and text output without antialiasing.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "platform/gdi/handle_table.h"

namespace gdi {
namespace {

using detail::table;

constexpr int kDefaultCellHeight = 16;   // the system font's cell at 96 dpi
constexpr int kMaxPixelSize = 2048;      // a bogus record must not make the rasteriser build giant glyphs
constexpr int kMinWeight = 100, kMaxWeight = 900, kNormalWeight = 400;
constexpr QRgb kMaskInk = 0xFF00FF00u;    // green ink over red background in the coverage mask
constexpr QRgb kMaskBackground = 0xFFFF0000u;
constexpr int kCoverage = 128;

// Windows-1252 characters 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decode_system_text(std::string_view text) {
    QString out;
    out.reserve(qsizetype(text.size()));
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        out.append(QChar(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte)));
    }
    return out;
}

}  // namespace

// Height > 0 is the cell (ascent + descent), height < 0 the character (em) height, 0 the default.
QFont font_of(const LogFont& log) {
    QFont font(installed_family(QString::fromStdString(log.face_name)));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setWeight(QFont::Weight(std::clamp(log.weight == 0 ? kNormalWeight : log.weight, kMinWeight, kMaxWeight)));
    font.setItalic(log.italic);
    font.setUnderline(log.underline);
    font.setStrikeOut(log.strike_out);
    if (log.height < 0) {
        font.setPixelSize(std::min(-std::max(log.height, -kMaxPixelSize), kMaxPixelSize));
    } else {
        const int cell = log.height == 0 ? kDefaultCellHeight : std::min(log.height, kMaxPixelSize);
        font.setPixelSize(cell);
        const int measured = QFontMetrics(font).height();
        if (measured > 0 && measured != cell)
            font.setPixelSize(std::max(1, int(std::lround(double(cell) * cell / measured))));
    }
    return font;
}

namespace {

const QFont& default_font() {
    static const QFont font = font_of(LogFont{});
    return font;
}

}  // namespace

std::string to_system_text(const QString& text) {
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(char(u));
            continue;
        }
        const auto* hit = std::find(kCp1252High.begin(), kCp1252High.end(), u);
        out.push_back(hit != kCp1252High.end() ? char(0x80 + (hit - kCp1252High.begin())) : '?');
    }
    return out;
}

bool TextOut(Handle dc, int x, int y, std::string_view text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    std::lock_guard lock(table().mutex);
    auto& t = table();
    detail::DcObject* d = t.get<detail::DcObject>(dc);
    QImage* image = t.dc_image(dc);
    if (!d || !image) return false;
    QFont font = default_font();
    int escapement = 0;
    if (auto* f = t.get<detail::FontObject>(d->font)) {
        if (!f->qfont) f->qfont = font_of(f->log);
        font = *f->qfont;
        escapement = f->log.escapement;
    }
    const QString s = decode_system_text(text);
    if (s.isEmpty()) return true;

    const QFontMetrics metrics(font);
    const QRect cell(0, 0, metrics.horizontalAdvance(s), metrics.height());
    // Escapement turns anticlockwise on the screen; Qt's y axis points down, so the angle is negated.
    QTransform transform;
    transform.translate(x, y);
    transform.rotate(-escapement / 10.0);
    // Italic and overhanging glyphs may leave the cell: measure their ink box too.
    const QRect ink = metrics.boundingRect(s).translated(0, metrics.ascent());
    const QRect area = transform.mapRect(cell.united(ink)).adjusted(-2, -2, 2, 2).intersected(image->rect());
    if (area.isEmpty()) return true;

    // Draw into a coverage mask first and threshold it, so every written pixel is exactly the ink or
    // background colour whatever the rasteriser does at glyph edges.
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.translate(-area.topLeft());
        painter.setTransform(transform, true);
        if (d->bk_mode == OPAQUE) painter.fillRect(cell, QColor::fromRgba(kMaskBackground));
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(kMaskInk));
        painter.drawText(0, metrics.ascent(), s);
    }
    const QRgb ink_color = detail::map_pixel(to_qrgb(d->text_color));
    const QRgb bk_color = detail::map_pixel(to_qrgb(d->bk_color));
    for (int row = 0; row < area.height(); ++row) {
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
        auto* out = reinterpret_cast<QRgb*>(image->scanLine(area.top() + row)) + area.left();
        for (int col = 0; col < area.width(); ++col) {
            if (qAlpha(m[col]) < kCoverage) continue;
            out[col] = qGreen(m[col]) >= kCoverage ? ink_color : bk_color;
        }
    }
    return true;
}

}  // namespace gdi
