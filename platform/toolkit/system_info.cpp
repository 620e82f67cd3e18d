/*
 * Answers system questions from the kernel release that uname reports and from Qt's primary
 * screen.
 */
#include "system_info.h"

#include <QGuiApplication>
#include <QScreen>

#include <sys/utsname.h>

#include <cstdlib>

namespace tk {

std::uint32_t version_from_release(const char* release) {
    char* end = nullptr;
    const unsigned long major = std::strtoul(release, &end, 10);
    if (end == release)
        return 0;
    unsigned long minor = 0;
    if (*end == '.')
        minor = std::strtoul(end + 1, nullptr, 10);
    // Each part keeps only its low byte: "6.1.0-18-amd64" gives major 6 and minor 1, so 0x0106,
    // and "6" alone gives 0x0006.
    return std::uint32_t(major & 0xFF) | std::uint32_t(minor & 0xFF) << 8;
}

std::uint32_t GetVersion() {
    utsname name{};
    return uname(&name) == 0 ? version_from_release(name.release) : 0;
}

QSize screen_size_pixels() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(0, 0);
}

}  // namespace tk
