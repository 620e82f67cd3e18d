// A camera's user controls, read and written through its device node.
#pragma once

#include "platform/capture/dialog_presenter.h"

#include <string>
#include <vector>

namespace capture {

// The enabled integer, boolean and menu controls of the node; empty when it cannot be opened.
std::vector<DeviceControl> query_v4l2_controls(const std::string& device_path);

// Writes each control's value; false when the node cannot be opened or a value is refused.
bool apply_v4l2_controls(const std::string& device_path, const std::vector<DeviceControl>& controls);

}  // namespace capture
