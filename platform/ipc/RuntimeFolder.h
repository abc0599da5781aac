// The folder that holds the message sockets of the user's windows: "qx-windows" in the
// user's runtime folder ($XDG_RUNTIME_DIR), else /tmp/qx-<uid>/windows. Made on first use,
// readable by the user alone. Empty when no such folder can be had (then windows cannot be
// reached from other processes).
#pragma once

#include <string>

namespace platform::ipc {

std::string WindowSocketFolder();

}  // namespace platform::ipc
