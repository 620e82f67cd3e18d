// Placeholders for operations whose areas have not landed yet; each area removes its entry when it does.
#include "velmira.h"

namespace vp {

void velmira::menu_ssettings_Click() {}

// The autopilot's arming box.
void toolbar::auto_on_Click() {}

}  // namespace vp
