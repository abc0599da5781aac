// The datagram that carries a posted message to a window of another process.
#pragma once

#include "platform/window/Types.h"

#include <array>
#include <cstdint>
#include <optional>

namespace platform::ipc {

enum class WireKind : uint32_t { Post = 1, Probe = 2 };

struct WireMessage {
    WireKind kind = WireKind::Post;
    window::HWND target = 0;
    window::UINT message = 0;
    int32_t senderPid = 0;
    window::WPARAM wParam = 0;
    window::LPARAM lParam = 0;
};

constexpr size_t kWireSize = 40;

std::array<uint8_t, kWireSize> Encode(const WireMessage& m);
// Null for a datagram of the wrong size, magic or kind.
std::optional<WireMessage> Decode(const uint8_t* data, size_t size);

}  // namespace platform::ipc
