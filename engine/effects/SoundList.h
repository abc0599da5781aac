// A sound list of the sound-list definition files (.sdc): its groups in file order, each with
// its one-byte action key (kept twice, as the file's first byte), two further bytes and its
// 6-byte entries (byte 0, 32-bit sound number at bytes 1-4, a flag at byte 5). A key that the
// file repeats keeps all its groups; a lookup by key finds the first of them.
#pragma once

#include <cstddef>
#include <cstdint>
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

struct SoundList {
    std::vector<SoundListGroup> groups;  // file order, empty groups left out

    // The first group with the action key, or null.
    const SoundListGroup* Find(uint8_t key) const {
        for (const SoundListGroup& g : groups)
            if (g.key == key) return &g;
        return nullptr;
    }
    bool empty() const { return groups.empty(); }
    size_t size() const { return groups.size(); }
};

}  // namespace quillon
