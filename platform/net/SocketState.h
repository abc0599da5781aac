// State and error codes of the socket objects, numbered as the clients test them: 7 is the
// only state in which a connection can carry data.
#pragma once

namespace platform::net {

enum SocketState : int {
    sckClosed = 0,
    sckOpen = 1,
    sckListening = 2,
    sckConnectionPending = 3,
    sckResolvingHost = 4,
    sckHostResolved = 5,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8,
    sckError = 9,
};

// Error numbers reported with an error event.
enum SocketError : int {
    sckNoError = 0,
    sckAddressInUse = 10048,
    sckAddressNotAvailable = 10049,
    sckNetworkUnreachable = 10051,
    sckConnectAborted = 10053,
    sckConnectionReset = 10054,
    sckTimedout = 10060,
    sckConnectionRefused = 10061,
    sckHostNotFound = 11001,
    sckInvalidArg = 10022,
    sckOtherError = 10000,
};

// Maps an errno value to the nearest error number above.
SocketError ErrorFromErrno(int err);

}  // namespace platform::net
