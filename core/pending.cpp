// Placeholders for operations whose areas have not landed yet; each area removes its entry when it does.
#include "velmira.h"

namespace vp {

void velmira::scrsave() {}
void velmira::imgreset() {}

void velmira::show_quitform() {}
void velmira::hide_quitform() {}

}  // namespace vp
