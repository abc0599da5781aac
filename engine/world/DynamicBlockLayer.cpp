/*
 * Maintains the dynamic flag byte of the map's blocks from two sources that share it without
 * disturbing each other. SetDynamicBlocks lays or lifts keyed segments, recorded in keys_ and
 * blocks_ and shown in the grid as kBlockBit, and Age lets them expire. RefreshActors rewrites the
 * low four bits around the avatar from the actors' footprints. index_ maps coordinates to
 * positions in blocks_, so it must be rebuilt whenever entries of blocks_ move.
 */
#include "engine/world/DynamicBlockLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillon {

namespace {

int64_t DynSign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The steps k in [lo, hi] for which base + k * step (step 1 or -1) lies in [0, n), as an
// inclusive range; empty when first > second.
std::pair<int64_t, int64_t> DynClipSteps(int64_t base, int64_t step, int64_t lo, int64_t hi, int64_t n) {
    // Solves 0 <= base + k * step < n for k. With n = 10, base -3 and step 1 give k from 3 to 12;
    // base 12 and step -1 give 3 to 12 as well.
    const int64_t a = step > 0 ? -base : base - (n - 1);
    const int64_t b = step > 0 ? n - 1 - base : base;
    return {std::max(lo, a), std::min(hi, b)};
}

BlockPoint WindowCentre(const Vector3& p) {
    return BlockPoint{static_cast<int32_t>(std::floor(p.x / 4.0f)), static_cast<int32_t>(std::floor(-p.y / 4.0f))};
}

}  // namespace

// Forgets the keys and blocks and restarts the ageing interval at now. The grid's flags are not
// touched here.
void DynamicBlockLayer::Reset(uint32_t now) {
    keys_.clear();
    blocks_.clear();
    index_.clear();
    lastAgeing_ = now;
}

// Reads the byte, changes the given bit and writes it back, so the flags of the other source
// survive. Points off the map are ignored.
void DynamicBlockLayer::SetBit(int32_t x, int32_t y, uint8_t bit, bool on) {
    if (!grid_.Contains(x, y)) return;
    const uint8_t v = grid_.GetDynamicFlag(x, y);
    grid_.SetDynamicFlag(x, y, on ? static_cast<uint8_t>(v | bit) : static_cast<uint8_t>(v & ~bit));
}

uint64_t DynamicBlockLayer::IndexKey(int32_t x, int32_t y) {
    // Row in the upper 32 bits, column in the lower: (3, 2) gives 0x200000003. Without the inner
    // cast to uint32_t a negative x would be sign-extended over the row half.
    return (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x);
}

// The pointer leads into blocks_, so it must not be kept across a push_back or RemoveDeadBlocks.
DynamicBlock* DynamicBlockLayer::FindBlock(int32_t x, int32_t y) {
    const auto it = index_.find(IndexKey(x, y));
    return it == index_.end() ? nullptr : &blocks_[it->second];
}

// Drops entries whose life has run out. The grid is not updated here, so callers clear kBlockBit
// first, while the coordinates are still known.
void DynamicBlockLayer::RemoveDeadBlocks() {
    const std::size_t before = blocks_.size();
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), [](const DynamicBlock& b) { return b.life <= 0; }),
                  blocks_.end());
    if (blocks_.size() == before) return;
    // Erasing shifts the entries behind the gap, which makes the stored positions stale; the index
    // is rebuilt from scratch.
    index_.clear();
    for (std::size_t i = 0; i < blocks_.size(); ++i) index_[IndexKey(blocks_[i].x, blocks_[i].y)] = i;
}

void DynamicBlockLayer::MarkBlock(int32_t x, int32_t y, int16_t life, std::vector<BlockPoint>& points) {
    if (!grid_.Contains(x, y)) return;
    // The point is recorded even when the block already exists, because lifting the key later
    // gives back one user per recorded point.
    points.push_back({x, y});
    if (DynamicBlock* b = FindBlock(x, y)) {
        ++b->users;
        // A shared block lives as long as its longest lease; a shorter one never cuts it.
        b->life = std::max(b->life, life);
        return;
    }
    blocks_.push_back({x, y, 1, life});
    index_[IndexKey(x, y)] = blocks_.size() - 1;
    SetBit(x, y, kBlockBit, true);
}

// Only blocks inside the map are kept, so every walk is clipped to the map before it starts and
// computed in 64 bits: whatever the caller's coordinates and width, at most (width + height) steps
// of at most (width + height) blocks of the map are visited, in the order of the unclipped walk.
void DynamicBlockLayer::MarkSegment(DynamicBlockKey& key, int32_t x1In, int32_t y1In, int32_t x2In, int32_t y2In,
                                    int32_t width, int16_t life) {
    const int64_t w = grid_.Width(), hgt = grid_.Height();
    const int64_t x1 = x1In, y1 = y1In, x2 = x2In, y2 = y2In;
    const int64_t sx = DynSign(x2 - x1), dx = x2 > x1 ? x2 - x1 : x1 - x2;
    const int64_t sy = DynSign(y2 - y1), dy = y2 > y1 ? y2 - y1 : y1 - y2;
    int64_t h = 0, e = 0;
    // h blocks lie on one side of the line and h + e on the other, so an even width puts its extra
    // block on the second side. Width 4 gives h = 1, e = 1 (1 + 1 + 2 blocks), width 3 gives h =
    // 1, e = 0, and widths below 2 leave the bare line.
    if (width >= 2) {
        h = (static_cast<int64_t>(width) - 1) / 2;
        e = width % 2 == 0 ? 1 : 0;
    }
    auto& pts = key.points;
    // Narrowing back to 32 bits loses nothing: run has clipped its coordinates to the map, and the
    // single-point case passes the caller's own 32-bit values.
    auto mark = [&](int64_t x, int64_t y) { MarkBlock(static_cast<int32_t>(x), static_cast<int32_t>(y), life, pts); };
    // Marks base + k * step along one axis for k in [lo, hi], the other coordinate fixed.
    auto run = [&](bool alongX, int64_t fixed, int64_t base, int64_t step, int64_t lo, int64_t hi) {
        if (fixed < 0 || fixed >= (alongX ? hgt : w)) return;
        const auto [a, b] = DynClipSteps(base, step, lo, hi, alongX ? w : hgt);
        for (int64_t k = a; k <= b; ++k) alongX ? mark(base + k * step, fixed) : mark(fixed, base + k * step);
    };
    // A segment of one point has no direction to widen across, so it marks a single block whatever
    // the width.
    if (x1 == x2 && y1 == y2) {
        mark(x1, y1);
    } else if (y1 == y2) {
        const auto [i0, i1] = DynClipSteps(x1, sx, 0, dx, w);
        for (int64_t i = i0; i <= i1; ++i) {
            const int64_t x = x1 + i * sx;
            // The centre, the side towards smaller y and the side towards larger y do not overlap,
            // so one call adds one user to each block.
            run(false, x, y1, 1, 0, 0);
            run(false, x, y1, -1, 1, h);
            run(false, x, y1, 1, 1, h + e);
        }
    } else if (x1 == x2) {
        const auto [i0, i1] = DynClipSteps(y1, sy, 0, dy, hgt);
        for (int64_t i = i0; i <= i1; ++i) {
            const int64_t y = y1 + i * sy;
            run(true, y, x1, 1, 0, 0);
            run(true, y, x1, -1, 1, h);
            run(true, y, x1, 1, 1, h + e);
        }
    } else {
        // A 45-degree walk of dx + 1 steps. A step marks its column part only while its x is on the
        // map and its row part only while its y is: the steps that matter are two ranges.
        auto step = [&](int64_t i) {
            // A column part and a row part together fill the corners of the staircase. Width 2
            // from (0, 0) to (2, 2) marks (0, 0), (1, 0), (1, 1), (2, 1), (2, 2), (3, 2).
            const int64_t x = x1 + i * sx, y = y1 + i * sy;
            run(false, x, y, sy, 0, h);
            run(true, y, x, sx, 1, h + e);
        };
        std::pair<int64_t, int64_t> a = DynClipSteps(x1, sx, 0, dx, w), b = DynClipSteps(y1, sy, 0, dx, hgt);
        // An empty range is replaced by the other one, then the two are ordered by start. The
        // second loop begins behind the first range, so shared steps run once: 0..5 and 3..8
        // become 0..5 and 6..8.
        if (a.first > a.second) a = b;
        if (b.first > b.second) b = a;
        if (b.first < a.first) std::swap(a, b);
        for (int64_t i = a.first; i <= a.second; ++i) step(i);
        for (int64_t i = std::max(b.first, a.second + 1); i <= b.second; ++i) step(i);
    }
}

void DynamicBlockLayer::SetDynamicBlocks(int32_t key, bool add, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                         int32_t width, int32_t lifeIn) {
    // Clamping before the cast keeps a long life long: 40000 becomes 32767 instead of wrapping to
    // a negative number.
    const int16_t life = static_cast<int16_t>(std::clamp(lifeIn, -32768, 32767));
    auto it = std::find_if(keys_.begin(), keys_.end(), [&](const DynamicBlockKey& k) { return k.key == key; });
    if (add) {
        if (it == keys_.end()) {
            DynamicBlockKey k;
            k.key = key;
            k.life = life;
            MarkSegment(k, x1, y1, x2, y2, width, life);
            keys_.push_back(std::move(k));
        } else {
            // Laying more under a known key appends to its points, and the key keeps the longer of
            // the two lives.
            MarkSegment(*it, x1, y1, x2, y2, width, life);
            it->life = std::max(it->life, life);
        }
        return;
    }
    if (it == keys_.end()) return;
    for (const BlockPoint& p : it->points) {
        if (!grid_.Contains(p.x, p.y)) continue;
        DynamicBlock* b = FindBlock(p.x, p.y);
        // The block may already have aged out, hence the null test. At zero users, life 0 hands
        // the entry to RemoveDeadBlocks, which runs after the loop so that the index is rebuilt
        // once.
        if (b && --b->users <= 0) {
            b->life = 0;
            SetBit(b->x, b->y, kBlockBit, false);
        }
    }
    RemoveDeadBlocks();
    keys_.erase(it);
}

// One call takes at most one unit of life, however late it comes: after a gap of 5000 ms a life of
// 3 drops to 2.
void DynamicBlockLayer::Age(uint32_t now) {
    if (now < lastAgeing_ + kAgeingMs) return;
    lastAgeing_ = now;
    for (DynamicBlockKey& k : keys_) --k.life;
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [](const DynamicBlockKey& k) { return k.life <= 0; }),
                keys_.end());
    for (DynamicBlock& b : blocks_) {
        if (--b.life <= 0) SetBit(b.x, b.y, kBlockBit, false);
    }
    RemoveDeadBlocks();
}

void DynamicBlockLayer::ClearWindow(const Vector3& at) {
    const BlockPoint f = WindowCentre(at);
    // Covers 8 by 8 blocks, from 4 before the centre to 3 behind it. The mask 0xF0 wipes the
    // footprint bits and keeps kBlockBit.
    for (int32_t by = f.y - 4; by < f.y + 4; ++by)
        for (int32_t bx = f.x - 4; bx < f.x + 4; ++bx)
            if (grid_.Contains(bx, by))
                grid_.SetDynamicFlag(bx, by, static_cast<uint8_t>(grid_.GetDynamicFlag(bx, by) & 0xF0));
}

// Uses the same bounds as ClearWindow, so a footprint bit is set only where the next refresh will
// wipe it.
bool DynamicBlockLayer::InWindow(int32_t x, int32_t y) const {
    const BlockPoint f = WindowCentre(lastAvatar_);
    return x >= f.x - 4 && x < f.x + 4 && y >= f.y - 4 && y < f.y + 4;
}

// Translates the class into a footprint bit; a class not listed, such as 3, marks nothing. The
// window test is made per block, so a large footprint is cut at the window's edge.
void DynamicBlockLayer::MarkActorBlock(int32_t x, int32_t y, int32_t cls) {
    if (!grid_.Contains(x, y) || !InWindow(x, y)) return;
    uint8_t bit = 0;
    if (cls == 0 || cls == 1 || cls == 2 || cls == 4) bit = 0x01;
    if (cls == 5) bit = 0x04;
    if (cls == 6) bit = 0x02;
    if (bit) SetBit(x, y, bit, true);
}

void DynamicBlockLayer::MarkFootprint(const Actor& a) {
    auto mark = [&](int32_t dx, int32_t dy) { MarkActorBlock(a.block.x + dx, a.block.y + dy, a.weaponClass); };
    switch (a.code) {
        case 1: mark(0, 0); break;
        case 65: {
            // Offsets from the actor's block, with the row picked by direction; row 0, the block
            // alone, serves numbers outside 1..8.
            static const std::vector<std::vector<std::pair<int, int>>> kFacing = {
                {{0, 0}},
                {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}},
                {{0, 0}, {-1, 0}, {-2, 0}, {0, -1}, {-1, -1}, {-1, 1}},
                {{0, 0}, {-1, 0}, {0, 1}, {-1, 1}},
                {{0, 0}, {-1, 0}, {0, 1}, {0, 2}, {1, 1}},
                {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                {{0, 0}, {1, 0}, {2, 0}, {1, -1}, {1, 1}},
                {{0, 0}, {1, 0}, {0, -1}, {1, -1}},
                {{0, 0}, {1, -1}, {0, -1}, {-1, -1}, {2, 0}},
            };
            const auto& cells = (a.direction >= 1 && a.direction <= 8) ? kFacing[a.direction] : kFacing[0];
            for (auto [dx, dy] : cells) mark(dx, dy);
            break;
        }
        case 81:
            for (int dy = -2; dy <= 0; ++dy)
                for (int dx = -1; dx <= 2; ++dx) mark(dx, dy);
            break;
        case 97:
            for (int dy = -2; dy <= 0; ++dy)
                for (int dx = -2; dx <= 2; ++dx) mark(dx, dy);
            break;
        case 113:
            for (int dy = -2; dy <= 1; ++dy)
                for (int dx = -2; dx <= 2; ++dx) mark(dx, dy);
            break;
        case 129: {
            // Column dx covers rows 0 to kBound[dx], a wedge of 37 blocks widening with dx.
            // Direction plays no part here.
            static const int kBound[11] = {0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5};
            for (int dx = 0; dx <= 10; ++dx)
                for (int dy = 0; dy <= kBound[dx]; ++dy) mark(dx, dy);
            break;
        }
        default: break;
    }
}

// The old window is wiped before lastAvatar_ changes, or footprints left behind by a moving avatar
// would stay. lastAvatar_ must be set before marking, since InWindow reads it.
void DynamicBlockLayer::RefreshActors(const Vector3& avatar, const std::vector<Actor>& actors) {
    ClearWindow(lastAvatar_);
    ClearWindow(avatar);
    lastAvatar_ = avatar;
    for (const Actor& a : actors) MarkFootprint(a);
}

}  // namespace quillon
