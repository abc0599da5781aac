#include "engine/world/DynamicBlockLayer.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

int32_t Sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

BlockPoint WindowCentre(const Vector3& p) {
    return BlockPoint{static_cast<int32_t>(std::floor(p.x / 4.0f)), static_cast<int32_t>(std::floor(-p.y / 4.0f))};
}

}  // namespace

void DynamicBlockLayer::Reset(uint32_t now) {
    keys_.clear();
    blocks_.clear();
    lastAgeing_ = now;
}

void DynamicBlockLayer::SetBit(int32_t x, int32_t y, uint8_t bit, bool on) {
    if (!grid_.Contains(x, y)) return;
    const uint8_t v = grid_.GetDynamicFlag(x, y);
    grid_.SetDynamicFlag(x, y, on ? static_cast<uint8_t>(v | bit) : static_cast<uint8_t>(v & ~bit));
}

void DynamicBlockLayer::MarkBlock(int32_t x, int32_t y, int16_t life, std::vector<BlockPoint>& points) {
    if (!grid_.Contains(x, y)) return;
    points.push_back({x, y});
    for (DynamicBlock& b : blocks_) {
        if (b.x == x && b.y == y) {
            ++b.users;
            b.life = std::max(b.life, life);
            return;
        }
    }
    blocks_.push_back({x, y, 1, life});
    SetBit(x, y, kBlockBit, true);
}

void DynamicBlockLayer::MarkSegment(DynamicBlockKey& key, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                    int32_t width, int16_t life) {
    const int32_t sx = Sign(x2 - x1), dx = std::abs(x2 - x1);
    const int32_t sy = Sign(y2 - y1);
    int32_t h = 0, e = 0;
    if (width >= 2) {
        h = (width - 1) / 2;
        e = width % 2 == 0 ? 1 : 0;
    }
    auto& pts = key.points;
    if (x1 == x2 && y1 == y2) {
        MarkBlock(x1, y1, life, pts);
    } else if (y1 == y2) {
        for (int32_t x = x1;; x += sx) {
            MarkBlock(x, y1, life, pts);
            for (int32_t k = 1; k <= h; ++k) MarkBlock(x, y1 - k, life, pts);
            for (int32_t k = 1; k <= h + e; ++k) MarkBlock(x, y1 + k, life, pts);
            if (x == x2) break;
        }
    } else if (x1 == x2) {
        for (int32_t y = y1;; y += sy) {
            MarkBlock(x1, y, life, pts);
            for (int32_t k = 1; k <= h; ++k) MarkBlock(x1 - k, y, life, pts);
            for (int32_t k = 1; k <= h + e; ++k) MarkBlock(x1 + k, y, life, pts);
            if (y == y2) break;
        }
    } else {
        int32_t x = x1, y = y1;
        for (int32_t i = 0; i <= dx; ++i, x += sx, y += sy) {
            MarkBlock(x, y, life, pts);
            for (int32_t k = 1; k <= h; ++k) MarkBlock(x, y + k * sy, life, pts);
            for (int32_t k = 1; k <= h + e; ++k) MarkBlock(x + k * sx, y, life, pts);
        }
    }
}

void DynamicBlockLayer::SetDynamicBlocks(int32_t key, bool add, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                         int32_t width, int32_t lifeIn) {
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
            MarkSegment(*it, x1, y1, x2, y2, width, life);
            it->life = std::max(it->life, life);
        }
        return;
    }
    if (it == keys_.end()) return;
    for (const BlockPoint& p : it->points) {
        for (DynamicBlock& b : blocks_) {
            if (b.x != p.x || b.y != p.y) continue;
            if (--b.users <= 0) {
                b.life = 0;
                SetBit(b.x, b.y, kBlockBit, false);
            }
            break;
        }
    }
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), [](const DynamicBlock& b) { return b.life <= 0; }),
                  blocks_.end());
    keys_.erase(it);
}

void DynamicBlockLayer::Age(uint32_t now) {
    if (now < lastAgeing_ + kAgeingMs) return;
    lastAgeing_ = now;
    for (DynamicBlockKey& k : keys_) --k.life;
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [](const DynamicBlockKey& k) { return k.life <= 0; }),
                keys_.end());
    for (DynamicBlock& b : blocks_) {
        if (--b.life <= 0) SetBit(b.x, b.y, kBlockBit, false);
    }
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), [](const DynamicBlock& b) { return b.life <= 0; }),
                  blocks_.end());
}

void DynamicBlockLayer::ClearWindow(const Vector3& at) {
    const BlockPoint f = WindowCentre(at);
    for (int32_t by = f.y - 4; by < f.y + 4; ++by)
        for (int32_t bx = f.x - 4; bx < f.x + 4; ++bx)
            if (grid_.Contains(bx, by))
                grid_.SetDynamicFlag(bx, by, static_cast<uint8_t>(grid_.GetDynamicFlag(bx, by) & 0xF0));
}

bool DynamicBlockLayer::InWindow(int32_t x, int32_t y) const {
    const BlockPoint f = WindowCentre(lastAvatar_);
    return x >= f.x - 4 && x < f.x + 4 && y >= f.y - 4 && y < f.y + 4;
}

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
            static const int kBound[11] = {0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5};
            for (int dx = 0; dx <= 10; ++dx)
                for (int dy = 0; dy <= kBound[dx]; ++dy) mark(dx, dy);
            break;
        }
        default: break;
    }
}

void DynamicBlockLayer::RefreshActors(const Vector3& avatar, const std::vector<Actor>& actors) {
    ClearWindow(lastAvatar_);
    ClearWindow(avatar);
    lastAvatar_ = avatar;
    for (const Actor& a : actors) MarkFootprint(a);
}

}  // namespace quillon
