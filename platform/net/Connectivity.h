// Whether the computer has a way to the Internet: a default route on an interface that is up.
// Tests set the answer.
#pragma once

#include <optional>
#include <string_view>

namespace platform::net {

bool IsInternetConnected();

// A fixed answer for IsInternetConnected (nothing: ask the system again).
void SetInternetConnectedForTest(std::optional<bool> answer);

// Whether a host text names this computer's loopback: an IPv4 address 127.x.x.x, "::1" or
// "localhost" (any case). Such a host is reached without any route.
bool IsLoopbackHost(std::string_view host);

}  // namespace platform::net
