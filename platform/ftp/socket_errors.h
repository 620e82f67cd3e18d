// Socket failures as the program expects them: Windows Sockets error numbers minus 10000.
#pragma once

#include <QAbstractSocket>

namespace ftp {

// The code reported by the SocketError event for a failure of Qt's socket layer.
int socket_error_code(QAbstractSocket::SocketError error);

}  // namespace ftp
