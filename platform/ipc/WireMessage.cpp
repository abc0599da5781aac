/*
 * Packs a WireMessage into a datagram of fixed size and unpacks it again. Encode and Decode must
 * agree on the byte offsets: magic 0, kind 4, target 8, message 16, sender 20, wParam 24, lParam
 * 32. Numbers travel in the machine's own byte order.
 */
#include "platform/ipc/WireMessage.h"

#include <cstring>

namespace platform::ipc {
namespace {

constexpr uint8_t kMagic[4] = {'Q', 'X', 'W', 'M'};

template <class T>
void Put(uint8_t* at, T v) {
    std::memcpy(at, &v, sizeof v);
}

template <class T>
T Get(const uint8_t* at) {
    T v;
    // Copied bytewise because the buffer need not be aligned for T.
    std::memcpy(&v, at, sizeof v);
    return v;
}

}  // namespace

std::array<uint8_t, kWireSize> Encode(const WireMessage& m) {
    std::array<uint8_t, kWireSize> b{};
    std::memcpy(b.data(), kMagic, 4);
    Put<uint32_t>(b.data() + 4, static_cast<uint32_t>(m.kind));
    Put<int64_t>(b.data() + 8, m.target);
    Put<uint32_t>(b.data() + 16, m.message);
    Put<int32_t>(b.data() + 20, m.senderPid);
    Put<int64_t>(b.data() + 24, m.wParam);
    Put<int64_t>(b.data() + 32, m.lParam);
    return b;
}

std::optional<WireMessage> Decode(const uint8_t* data, size_t size) {
    // The size comes first, so that memcmp does not read past a short datagram.
    if (size != kWireSize || std::memcmp(data, kMagic, 4) != 0) return std::nullopt;
    WireMessage m;
    const uint32_t kind = Get<uint32_t>(data + 4);
    // Checked as a plain number, so that the enum gets no value without a name.
    if (kind != static_cast<uint32_t>(WireKind::Post) && kind != static_cast<uint32_t>(WireKind::Probe))
        return std::nullopt;
    m.kind = static_cast<WireKind>(kind);
    m.target = static_cast<window::HWND>(Get<int64_t>(data + 8));
    m.message = Get<uint32_t>(data + 16);
    m.senderPid = Get<int32_t>(data + 20);
    m.wParam = static_cast<window::WPARAM>(Get<int64_t>(data + 24));
    m.lParam = static_cast<window::LPARAM>(Get<int64_t>(data + 32));
    return m;
}

}  // namespace platform::ipc
