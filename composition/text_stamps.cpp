// The time, date, time-and-date, free-text and frame-number stamps, drawn into `stamp_target`, and the
// installed-font test the loaders use.
#include "text_stamps.h"

#include <QLocale>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "clock.h"
#include "core/velmira.h"
#include "twips.h"

namespace vp {

namespace {

// The kind picks which text a stamp shows and whether it is drawn as the frame number.
enum class StampKind { time, date, both, text, frame };

// Ties each kind to its settings record and its palette switch; stamp() reads both through these
// member pointers.
struct KindSpec {
    StampKind kind;
    stamp_settings imaging_settings::*record;
    tk::PictureBox* toolbar::*button;
};

// Drawing order: a later kind lies on top of an earlier one.
const KindSpec kKinds[] = {
    {StampKind::time, &imaging_settings::time_stamp, &toolbar::Picture29},
    {StampKind::date, &imaging_settings::date_stamp, &toolbar::tlb_date},
    {StampKind::both, &imaging_settings::both_stamp, &toolbar::tlb_both},
    {StampKind::text, &imaging_settings::text_stamp, &toolbar::Picture28},
    {StampKind::frame, &imaging_settings::frame_stamp, &toolbar::tlb_framenum},
};

// A switch whose border style is 1 is on, and only then is its stamp drawn.
constexpr int kSwitchOn = 1;
// A rotated stamp's cell height is its font size times the factor: font size "10" gives 15, or 16
// for the frame number.
constexpr double kCellFactor = 1.5, kFrameCellFactor = 1.6;
// Face names longer than this are cut to their first 31 characters.
constexpr int kFaceNameMax = 31;
// The toolkit's font size limits, in points.
constexpr double kMaxFontPoints = 2160;
// Error numbers logged for an allocation failure and for any other standard exception.
constexpr int kErrOutOfMemory = 7, kErrProcedureCall = 5;

// The toolkit's signed number text: a blank where a minus sign would stand.
QString signed_number_text(qint64 n) {
    // A count of 5 gives " 5" and -3 gives "-3", so digits line up whatever the sign.
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

// Upright: the picture box's own font. Out-of-range sizes are refused as the toolkit refuses them.
tk::FontSpec upright_font(const stamp_settings& s) {
    tk::FontSpec font;
    font.name = s.font_name;
    const float size = stamp_number(s.font_size);
    // Zero and negative sizes are refused, as is anything above 2160 points.
    if (!(size > 0) || size > kMaxFontPoints)
        throw StampError{kErrInvalidProperty};
    font.size = size;
    font.bold = stamp_flag(s.font_bold);
    font.italic = stamp_flag(s.font_italic);
    return font;
}

// A font made for one rotated stamp: selected into the DC while it lives, selected out and deleted on
// every path.
class MadeFont {
public:
    // If the font cannot be made, nothing is selected and the text draws in whatever font the DC
    // already holds.
    MadeFont(gdi::Handle dc, const gdi::LogFont& log) : dc_(dc), font_(gdi::CreateFontIndirect(log)) {
        if (font_)
            previous_ = gdi::SelectObject(dc_, font_);
    }
    // The previous font goes back in before the made one is deleted, so a font is never deleted
    // while still selected.
    ~MadeFont() {
        if (previous_)
            gdi::SelectObject(dc_, previous_);
        if (font_)
            gdi::DeleteObject(font_);
    }
    MadeFont(const MadeFont&) = delete;
    MadeFont& operator=(const MadeFont&) = delete;

private:
    gdi::Handle dc_;
    gdi::Handle font_;
    // Stays 0 when no font was selected, so the destructor restores nothing.
    gdi::Handle previous_ = 0;
};

void draw_rotated(tk::PictureBox& target, const stamp_settings& s, const QString& text, bool frame_number) {
    const gdi::LogFont log = stamp_log_font(s, frame_number);
    const gdi::Handle dc = target.hdc();
    const MadeFont font(dc, log);
    // The box's device context carries its text colour and its transparent text background.
    gdi::SetTextColor(dc, s.color);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    // The rotated path writes at s.x and s.y in pixels straight into the DC, whereas the upright
    // path converts them to twips first.
    gdi::TextOut(dc, s.x, s.y, gdi::to_system_text(text));
    // The refresh runs while the made font is still selected; it is released only when `font` goes
    // out of scope after this.
    target.refresh();
}

void print_lines(tk::PictureBox& target, const stamp_settings& s, const QString& text) {
    const double left = s.x * tk::twips_per_pixel_x();
    // The picture's height in the box's scale units, comparable with current_y.
    const double bottom = target.image_height() * target.scale_per_pixel_y();
    for (const QString& line : stamp_lines(text)) {
        // Lines starting below the picture draw nothing, nor does any after them.
        if (target.current_y >= bottom)
            break;
        // Each line starts again at the stamp's left edge, while print moves current_y down a
        // line.
        target.current_x = left;
        target.print(line);
    }
}

}  // namespace

float stamp_number(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    // The C locale is tried first ("1.5"), then the system locale, so "1,5" also reads where a
    // comma is the decimal mark.
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale::system().toDouble(t, &ok);
    if (!ok || std::isnan(v))
        throw StampError{kErrTypeMismatch};
    // A finite value beyond float's range, such as "1e39", is refused as an overflow, not cast.
    if (std::fabs(v) > double(FLT_MAX))
        throw StampError{kErrOverflow};
    return float(v);
}

bool stamp_flag(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Anything else must be a number in the C locale: "0" is false, "2" is true, "yes" throws 13.
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || std::isnan(v))
        throw StampError{kErrTypeMismatch};
    return v != 0;
}

gdi::LogFont stamp_log_font(const stamp_settings& s, bool frame_number) {
    // Rounded to the nearest whole number, halves to the even neighbour (the default rounding mode).
    const double height =
        std::nearbyint(double(stamp_number(s.font_size)) * (frame_number ? kFrameCellFactor : kCellFactor));
    // Checked before the int conversion so a huge size is logged as an overflow.
    if (height > double(std::numeric_limits<std::int32_t>::max()) ||
        height < double(std::numeric_limits<std::int32_t>::min()))
        throw StampError{kErrOverflow};
    gdi::LogFont log;
    log.height = int(height);
    log.width = 0;
    // Escapement is in tenths of a degree: a rotation of 45 gives 450.
    log.escapement = int(s.rotation) * 10;
    log.orientation = 0;
    log.weight = stamp_flag(s.font_bold) ? gdi::FW_BOLD : gdi::FW_NORMAL;
    log.italic = stamp_flag(s.font_italic);
    log.underline = false;
    log.strike_out = false;
    log.char_set = gdi::ANSI_CHARSET;
    log.out_precision = gdi::OUT_TT_PRECIS;
    log.clip_precision = gdi::CLIP_LH_ANGLES;
    log.quality = gdi::PROOF_QUALITY;
    log.pitch_and_family = 0;
    log.face_name = s.font_name.left(kFaceNameMax).toStdString();
    return log;
}

QStringList stamp_lines(const QString& text) {
    QStringList lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype cr = text.indexOf(QLatin1Char('\r'), from);
        if (cr < 0) {
            lines.append(text.mid(from));
            break;
        }
        lines.append(text.mid(from, cr - from));
        // Skips the CR and the character after it, so "a\r\nb\r\n" gives "a" and "b", while a lone
        // CR in "a\rbc" gives "a" and "c".
        from = cr + 2;
    }
    return lines;
}

void velmira::stamp() {
    tk::PictureBox* target = st.capture.stamp_target;
    try {
        for (const KindSpec& k : kKinds) {
            // Kinds run in kKinds order, so a later stamp lies over an earlier one.
            if (((*toolbar).*k.button)->border_style() != kSwitchOn)
                continue;
            // A missing target is an error only when some stamp is switched on; the catch then
            // skips every remaining stamp.
            if (!target)
                throw StampError{kErrNoObject};
            const stamp_settings& s = st.imaging.*k.record;
            // Stored positions are pixels; the picture box prints in twips.
            target->current_x = s.x * tk::twips_per_pixel_x();
            target->current_y = s.y * tk::twips_per_pixel_y();
            target->set_fore_color(s.color);
            // Colour and font are set even for a rotated stamp, so an out-of-range font size stops
            // this stamp before it draws.
            target->set_font(upright_font(s));

            const bool frame_number = k.kind == StampKind::frame;
            QString text;
            switch (k.kind) {
            case StampKind::time: text = services.clock->time_text(); break;
            case StampKind::date: text = services.clock->date_text(); break;
            case StampKind::both:
                text = services.clock->date_text() + QLatin1Char(' ') + services.clock->time_text().trimmed();
                break;
            case StampKind::text: text = toolbar->s_txt->text(); break;
            case StampKind::frame: break;
            }

            // Only a rotation above zero takes the rotated path; zero or a negative rotation
            // prints upright.
            if (s.rotation > 0) {
                draw_rotated(*target, s, frame_number ? QString::number(st.imaging.frame_count) : text, frame_number);
            } else if (frame_number) {
                // Upright, the frame number carries a leading blank when not negative; the rotated
                // path draws the bare number.
                target->print(signed_number_text(st.imaging.frame_count));
            } else if (k.kind == StampKind::text && s.rotation == 0 && text.contains(QLatin1Char('\r'))) {
                print_lines(*target, s, text);
            } else {
                target->print(text);
            }

            if (frame_number) {
                // At the int32 maximum the count stops advancing and an overflow is logged instead
                // of wrapping.
                if (st.imaging.frame_count == std::numeric_limits<std::int32_t>::max())
                    throw StampError{kErrOverflow};
                ++st.imaging.frame_count;
            }
        }
    } catch (const StampError& e) {
        // Logged as, for example, "SERR# 6".
        log_error(QStringLiteral("SERR#") + signed_number_text(e.number));
    } catch (const tk::PropertyError&) {
        log_error(QStringLiteral("SERR#") + signed_number_text(kErrInvalidProperty));
    } catch (const std::bad_alloc&) {
        log_error(QStringLiteral("SERR#") + signed_number_text(kErrOutOfMemory));
    } catch (const std::exception&) {
        log_error(QStringLiteral("SERR#") + signed_number_text(kErrProcedureCall));
    }
}

bool velmira::testfont(QString& fontname) {
    // The name must match an entry in the font list exactly, case included.
    for (const QString& entry : fontlist->items())
        if (entry == fontname)
            return true;
    return false;
}

}  // namespace vp
