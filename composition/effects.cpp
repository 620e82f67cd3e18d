// Flips and rotation of the grabbed frame into the rotation buffer `picrotate`.
#include "core/velmira.h"

namespace vp {

void velmira::flip_vertical() {}

void velmira::flip_horizontal() {}

void velmira::rotate_image(float radians) { (void)radians; }

}  // namespace vp
