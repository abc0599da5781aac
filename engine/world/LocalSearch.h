// The best-first search inside a window of at most 65 x 65 blocks. Nodes live in two fixed
// tables of 4225 slots (slot 0 unused), hashed by block: the open table keeps the open list in
// the order nodes entered it; the closed table keeps the direction each block was reached by.
// A block's first slot is (x * map height + y) mod 4224 + 1 and the next one to try is
// (slot + 1) mod 4224 + 1, so a block only ever uses the slots of one parity: a search that
// closes more than 2112 blocks of one parity runs out of room.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/world/BlockPoint.h"
#include "engine/world/WalkLayer.h"

namespace quillon {

// A window of blocks, bounds included.
struct SearchWindow {
    int32_t minX = 0;
    int32_t maxX = 0;
    int32_t minY = 0;
    int32_t maxY = 0;

    bool Contains(int32_t x, int32_t y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

struct SearchNode {
    bool inUse = false;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t f = 0;
    int32_t g = 0;
    int32_t h = 0;
    uint8_t direction = 0;  // by which the node was reached
    int32_t slot = 0;
    int32_t next = 0;
    int32_t previous = 0;
};

struct ClosedSlot {
    bool inUse = false;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t direction = 0;
};

class LocalSearch {
public:
    static constexpr int32_t kSlots = 4225;
    static constexpr int32_t kSlotModulus = 4224;
    static constexpr int32_t kMaxIterations = 999999;
    static constexpr int32_t kStraightCost = 10;
    static constexpr int32_t kDiagonalCost = 14;
    static constexpr int32_t kTurnCost = 15;

    // Results of Run.
    static constexpr int32_t kFound = 0;
    static constexpr int32_t kNoOpenSlot = -4;
    static constexpr int32_t kOpenEmpty = -5;
    static constexpr int32_t kNoClosedSlot = -6;
    static constexpr int32_t kTooManySteps = -7;

    // `mapHeight` feeds the slot hash; `walk` decides which blocks may be entered.
    LocalSearch(const WalkTest& walk, int32_t mapHeight);

    // Searches from `start` to `target` (different blocks) inside `window` (already clipped to
    // the map). On success appends the path, start first and target last, to `path` and
    // answers kFound; otherwise a negative result and `path` is left alone.
    int32_t Run(const BlockPoint& start, const BlockPoint& target, const SearchWindow& window,
                std::vector<BlockPoint>& path);

    static int32_t FirstSlot(int32_t x, int32_t y, int32_t mapHeight);
    static int32_t NextSlot(int32_t slot) { return (slot + 1) % kSlotModulus + 1; }

private:
    // The slot holding block (x, y), or the first free one on its probe chain; 0 when neither.
    template <class Slot>
    int32_t FindSlot(const std::vector<Slot>& table, int32_t x, int32_t y) const;
    int32_t ClosedDirection(int32_t x, int32_t y) const;
    void Append(int32_t slot);
    void Unlink(int32_t slot);
    int32_t Best() const;
    int32_t WalkBack(const BlockPoint& start, const BlockPoint& target, uint8_t targetDirection,
                     std::vector<BlockPoint>& path) const;

    WalkTest walk_;
    int32_t mapHeight_ = 0;
    std::vector<SearchNode> open_;
    std::vector<ClosedSlot> closed_;
    int32_t head_ = 0;
    int32_t tail_ = 0;
};

}  // namespace quillon
