// The time, date, time-and-date, free-text and frame-number stamps, drawn into `stamp_target`.
#include "core/velmira.h"

namespace vp {

void velmira::stamp() {}

}  // namespace vp
