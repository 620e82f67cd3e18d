// Key codes of the profile panels' key handlers; the handlers are bound with tk::watch_key_press.
#pragma once

#include "keys.h"
#include "transfer_setup.h"

namespace vp {

inline constexpr int kKeyComma = 44;

}  // namespace vp
