// Placeholders for operations whose areas have not landed yet; each area removes its entry when it does.
#include "velmira.h"

namespace vp {

void velmira::scrsave() {}
void velmira::menu_ifx_Click() {}
void velmira::imgreset() {}

// Stamp switches.
void toolbar::txtbox_fix() {}
void toolbar::both_fix() {}
void toolbar::timefix() {}
void toolbar::datefix() {}
void toolbar::frame_fix() {}
void toolbar::draw_fix() {}
void toolbar::pip_fix() {}
void velmira::show_quitform() {}
void velmira::hide_quitform() {}

}  // namespace vp
