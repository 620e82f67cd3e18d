#include "socket_errors.h"

#include <array>
#include <utility>

namespace ftp {

namespace {

using SE = QAbstractSocket::SocketError;

// Windows Sockets numbers (minus 10000) for Qt's socket errors. The end of the peer's stream is
// reported as a disconnection (WSAEDISCON); Qt does not tell a reset apart from an orderly close.
constexpr std::array<std::pair<SE, int>, 22> kTable{{
    {SE::ConnectionRefusedError, 61},             // WSAECONNREFUSED
    {SE::RemoteHostClosedError, 101},             // WSAEDISCON
    {SE::HostNotFoundError, 1001},                // WSAHOST_NOT_FOUND
    {SE::SocketAccessError, 13},                  // WSAEACCES
    {SE::SocketResourceError, 55},                // WSAENOBUFS
    {SE::SocketTimeoutError, 60},                 // WSAETIMEDOUT
    {SE::DatagramTooLargeError, 40},              // WSAEMSGSIZE
    {SE::NetworkError, 51},                       // WSAENETUNREACH
    {SE::AddressInUseError, 48},                  // WSAEADDRINUSE
    {SE::SocketAddressNotAvailableError, 49},     // WSAEADDRNOTAVAIL
    {SE::UnsupportedSocketOperationError, 45},    // WSAEOPNOTSUPP
    {SE::UnfinishedSocketOperationError, 36},     // WSAEINPROGRESS
    {SE::ProxyAuthenticationRequiredError, 61},   // the proxy refused us: as a refused connection
    {SE::SslHandshakeFailedError, 53},            // WSAECONNABORTED
    {SE::ProxyConnectionRefusedError, 61},        // WSAECONNREFUSED
    {SE::ProxyConnectionClosedError, 101},        // WSAEDISCON
    {SE::ProxyConnectionTimeoutError, 60},        // WSAETIMEDOUT
    {SE::ProxyNotFoundError, 1001},               // WSAHOST_NOT_FOUND
    {SE::ProxyProtocolError, 53},                 // WSAECONNABORTED
    {SE::OperationError, 36},                     // WSAEINPROGRESS: the socket was in the wrong state
    {SE::SslInternalError, 53},                   // WSAECONNABORTED
    {SE::TemporaryError, 35},                     // WSAEWOULDBLOCK
}};

// Anything unlisted must still end the run, so it never maps to 0 (which the program ignores).
constexpr int kUnrecoverable = 1003;  // WSANO_RECOVERY

}  // namespace

int socket_error_code(QAbstractSocket::SocketError error)
{
    for (const auto& [qt_error, code] : kTable) {
        if (qt_error == error) return code;
    }
    return kUnrecoverable;
}

}  // namespace ftp
