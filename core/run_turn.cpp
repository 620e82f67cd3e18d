// One pass of the main loop's work. For now every turn is a preview turn.
#include "pump.h"
#include "velmira.h"

namespace vp {

namespace {

// A turn that showed no new frame (frozen, no device, a failed grab) waits this long for events, so the
// main loop never spins a core; a live frame paces the loop by itself (the grab waits for it).
constexpr int kIdleTurnMs = 50;

}  // namespace

void velmira::run_turn() {
    st.run.make_gif = false;
    if (!cmdgrab())
        tk::pump_wait(kIdleTurnMs);
}

}  // namespace vp
