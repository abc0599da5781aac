// Whether the computer has a way to the Internet: a default route on an interface that is up.
// Tests set the answer.
#pragma once

#include <optional>

namespace platform::net {

bool IsInternetConnected();

// A fixed answer for IsInternetConnected (nothing: ask the system again).
void SetInternetConnectedForTest(std::optional<bool> answer);

}  // namespace platform::net
