// The transfer setup panel `m2`: where published frames go (transfer mode, server, folder or path, login).
// Its controls are the store of the transfer settings; `st.transfer` mirrors them at every change.
#pragma once

#include <QString>

#include "shared_state.h"

namespace vp {

// Text of the main panel's mode label `tmode` for a transfer mode ("INTER-A", "INTER-B", "INTRANET").
QString tmode_text(transfer_mode mode);

// Panel geometry and the place it opens at, in twips.
struct transfer_panel_layout {
    static constexpr double kWidth = 4935, kHeight = 1935;
    static constexpr double kOpenLeft = 1200, kOpenTop = 0;
};

// Key codes the panel reacts to.
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;

}  // namespace vp
