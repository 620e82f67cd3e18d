// Helpers of the publishing turn that stand apart from the main window.
#pragma once

#include <QString>

#include <cstdint>

namespace vp {

// "Waiting HH:MM:SS" for a number of seconds still to wait.
QString countdown_text(std::int32_t secs);

// The text the program gives a socket error of the FTP control (Windows Sockets number minus 10000);
// empty for a code it does not know.
QString socket_error_message(int code);

// Copies `from` to `to` through a temporary file in `to`'s folder that is renamed over `to`, so a reader of
// `to` sees the old file or the whole new one, never a part. False (and `to` untouched, no temporary file
// left) when `from` cannot be read or `to` cannot be written.
bool copy_through_temp(const QString& from, const QString& to);

}  // namespace vp
