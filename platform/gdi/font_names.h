// Font family resolution shared by the text code. Internal to vpgdi.
#pragma once

#include <QString>

#include <string>

namespace gdi::detail {

// The installed family to draw `face` with: the face itself when installed, else the installed family
// fontconfig names as its metric-compatible equivalent, else the face (Qt substitutes).
QString installed_family_for(const std::string& face);

}  // namespace gdi::detail
