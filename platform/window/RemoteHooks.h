// Inside the window service: the hooks installed by the service that reaches other processes.
#pragma once

#include "platform/window/RemoteWindows.h"

namespace platform::window::detail {

const RemoteWindowHooks& RemoteHooks();

}  // namespace platform::window::detail
