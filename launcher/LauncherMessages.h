// The launcher's messages to and from its owner window, and the failure codes of a run.
// Every message carries the target id in wParam.
#pragma once

#include <cstdint>

namespace LauncherMessages {

constexpr uint32_t LM_LAUNCHER_HWND = 0x500;      // lParam: the launcher's window
constexpr uint32_t LM_PACKAGE_SIZE = 0x501;       // lParam: package size in bytes
constexpr uint32_t LM_DOWNLOAD_PROGRESS = 0x502;  // lParam: bytes of the package in its file
constexpr uint32_t LM_UNPACK_PROGRESS = 0x504;    // lParam: percent of the members installed
constexpr uint32_t LM_UPDATE_DONE = 0x505;        // lParam: 0
constexpr uint32_t LM_UPDATE_OFFER = 0x506;       // lParam: packed version
constexpr uint32_t LM_UPDATE_ANSWER = 0x507;      // owner -> launcher; lParam 1 fetch, 2/3 stop
constexpr uint32_t LM_HEARTBEAT = 0x509;          // both ways; lParam: window that began it
constexpr uint32_t LM_UPDATE_FAILED = 0x600;      // lParam: an UpdateErrorCode

// UpdateErrorCode.
enum UpdateErrorCode : int32_t {
    kErrorNone = 0,
    kErrorOffline = 1,       // no Internet connection when a retry was due
    kErrorRetryLimit = 2,    // tenth entry into the retry state since a descriptor was read
    kErrorAntivirus = 3,     // 499 "request has been forbidden by antivirus"
    kErrorDiskFull = 4,      // less free space than the package needs
    kErrorTargetRunning = 5  // the target program runs while its package is to be installed
};

}  // namespace LauncherMessages
