// What the program asks the system about itself: its version number and the screen.
#pragma once

#include <QSize>

#include <cstdint>

namespace tk {

// The system's version as one number: the major version in the low byte, the minor version in the next
// (from the kernel release, e.g. 6.1 gives 0x0106).
std::uint32_t GetVersion();
// The version number out of a release text such as "6.1.0-18-amd64"; 0 when it has none.
std::uint32_t version_from_release(const char* release);
// The primary screen's size in pixels (0 x 0 without a screen).
QSize screen_size_pixels();

}  // namespace tk
