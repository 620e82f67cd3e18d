// Temporary turn: one preview frame.
#include "velmira.h"

namespace vp {

void velmira::run_turn() {
    st.run.make_gif = false;
    cmdgrab();
}

}  // namespace vp
