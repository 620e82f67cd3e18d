// The picture stamp and the picture-in-picture inset.
#include "core/velmira.h"

namespace vp {

void velmira::stamp_image_on_rotated() {}

void velmira::stamp_image_on_capture() {}

void velmira::paint_pip_on_rotated() {}

void velmira::paint_pip_on_capture() {}

// The inset's switch is the border style of the palette's inset button; off until that button exists.
bool velmira::pip_switch_on() const { return false; }

}  // namespace vp
