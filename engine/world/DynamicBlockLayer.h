// The map's dynamic layer writers: dynamic blocks (bit 0x10) that the host lays as segments
// under a key, each blocked block counting its users and expiring after a number of seconds,
// and the footprints (bits 0x01, 0x02, 0x04) of the actors near the own avatar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/scene/Vector3.h"
#include "engine/world/BlockGrid.h"
#include "engine/world/BlockPoint.h"

namespace quillon {

struct DynamicBlockKey {
    int32_t key = 0;
    int16_t life = 0;
    std::vector<BlockPoint> points;
};

struct DynamicBlock {
    int32_t x = 0, y = 0;
    int16_t users = 0;
    int16_t life = 0;
};

class DynamicBlockLayer {
public:
    static constexpr uint8_t kBlockBit = 0x10;
    static constexpr uint32_t kAgeingMs = 1000;

    explicit DynamicBlockLayer(BlockGrid& grid) : grid_(grid) {}

    void Reset(uint32_t now);
    void SetDynamicBlocks(int32_t key, bool add, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                          int32_t life);
    void Age(uint32_t now);
    // Clears the footprint windows around the last and the current avatar position, then marks
    // each actor (block, footprint code, class, facing) inside the current window.
    struct Actor {
        BlockPoint block;
        int32_t code = 1;
        int32_t weaponClass = 0;
        int32_t direction = 1;
    };
    void RefreshActors(const Vector3& avatar, const std::vector<Actor>& actors);

    const std::vector<DynamicBlockKey>& Keys() const { return keys_; }
    const std::vector<DynamicBlock>& Blocks() const { return blocks_; }

private:
    void MarkSegment(DynamicBlockKey& key, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                     int16_t life);
    void MarkBlock(int32_t x, int32_t y, int16_t life, std::vector<BlockPoint>& points);
    static uint64_t IndexKey(int32_t x, int32_t y);
    DynamicBlock* FindBlock(int32_t x, int32_t y);
    void RemoveDeadBlocks();
    void SetBit(int32_t x, int32_t y, uint8_t bit, bool on);
    void ClearWindow(const Vector3& at);
    bool InWindow(int32_t x, int32_t y) const;
    void MarkActorBlock(int32_t x, int32_t y, int32_t cls);
    void MarkFootprint(const Actor& actor);

    BlockGrid& grid_;
    std::vector<DynamicBlockKey> keys_;
    std::vector<DynamicBlock> blocks_;
    // The entry in blocks_ of each blocked block, so that marking a whole map stays linear.
    std::unordered_map<uint64_t, std::size_t> index_;
    uint32_t lastAgeing_ = 0;
    Vector3 lastAvatar_ = Vector3::ZERO;
};

}  // namespace quillon
