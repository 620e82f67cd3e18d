// Placeholders for operations whose areas have not landed yet; each area removes its entry when it does.
#include "velmira.h"

namespace vp {

void velmira::scrsave() {}
void velmira::menu_ssettings_Click() {}
void velmira::imgreset() {}

// The autopilot's arming box.
void toolbar::auto_on_Click() {}
void velmira::show_quitform() {}
void velmira::hide_quitform() {}

}  // namespace vp
