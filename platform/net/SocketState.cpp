/*
 * Translates errno values of failed socket calls into the error numbers that the socket classes
 * report.
 */
#include "platform/net/SocketState.h"

#include <cerrno>

namespace platform::net {

SocketError ErrorFromErrno(int err) {
    switch (err) {
    case 0: return sckNoError;
    case EADDRINUSE: return sckAddressInUse;
    case EADDRNOTAVAIL: return sckAddressNotAvailable;
    // Both share one number, so a caller cannot tell an unreachable host from an unreachable
    // network.
    case ENETUNREACH:
    case EHOSTUNREACH: return sckNetworkUnreachable;
    case ECONNABORTED: return sckConnectAborted;
    case ECONNRESET:
    case EPIPE: return sckConnectionReset;
    case ETIMEDOUT: return sckTimedout;
    case ECONNREFUSED: return sckConnectionRefused;
    case EINVAL: return sckInvalidArg;
    default: return sckOtherError;
    }
}

}  // namespace platform::net
