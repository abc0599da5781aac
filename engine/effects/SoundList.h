// A sound list of the sound-list definition files (.sdc): per one-byte action key, a group
// with two further bytes and its 6-byte entries (byte 0, 32-bit sound number at bytes 1-4,
// a flag at byte 5).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace quillon {

struct SoundListEntry {
    uint8_t bytes[6] = {};
    uint32_t SoundNumber() const {
        return uint32_t(bytes[1]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 24;
    }
    uint8_t Flag() const { return bytes[5]; }
};

struct SoundListGroup {
    uint8_t key = 0;
    uint8_t key2 = 0;  // the first byte, kept twice
    uint8_t byte2 = 0;
    uint8_t byte3 = 0;
    uint8_t count = 0;
    std::vector<SoundListEntry> entries;
};

using SoundList = std::map<uint8_t, SoundListGroup>;

}  // namespace quillon
