// Pieces of the text stamps that the drawing and its tests share.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/gdi/gdi.h"
#include "shared_state.h"

namespace vp {

// A failure while stamping, by the toolkit's error number; logged as "SERR#" and the number.
struct StampError {
    int number;
};
constexpr int kErrOverflow = 6;
constexpr int kErrTypeMismatch = 13;
constexpr int kErrNoObject = 91;
constexpr int kErrInvalidProperty = 380;

// A stamp setting text as a number or a Boolean, as the toolkit converts text; StampError 13 when it is
// none, 6 when it does not fit.
float stamp_number(const QString& text);
bool stamp_flag(const QString& text);

// The logical font of a rotated stamp; the frame-number stamp gets a taller cell.
gdi::LogFont stamp_log_font(const stamp_settings& s, bool frame_number);

// The lines of a text stamp printed upright: cut at each CR, the character after it dropped with it; a
// final line break adds no empty line.
QStringList stamp_lines(const QString& text);

}  // namespace vp
