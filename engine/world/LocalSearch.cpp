/*
 * Finds a path of blocks inside a window by a best-first search over eight directions. Run empties
 * both tables, files the start, then keeps taking the open node with the smallest f, files its
 * neighbours and moves the node to the closed table. Once the target turns up as a neighbour,
 * WalkBack follows the stored directions back to the start, subtracting one step per block. The
 * tables belong to the object, so one instance serves one search at a time.
 */
#include "engine/world/LocalSearch.h"

#include <algorithm>
#include <cstdlib>

#include "engine/world/Direction.h"

namespace quillon {

LocalSearch::LocalSearch(const WalkTest& walk, int32_t mapHeight)
    : walk_(walk), mapHeight_(mapHeight), open_(kSlots), closed_(kSlots) {}

int32_t LocalSearch::FirstSlot(int32_t x, int32_t y, int32_t mapHeight) {
    // The product is taken in 64 bits so that it cannot overflow, and a negative remainder is
    // lifted into range. With map height 200, block (100, 50) gives 20050 mod 4224 = 3154 and so
    // slot 3155; the next one tried is 3157.
    const int64_t key = static_cast<int64_t>(x) * mapHeight + y;
    int64_t m = key % kSlotModulus;
    if (m < 0) m += kSlotModulus;
    return static_cast<int32_t>(m) + 1;
}

template <class Slot>
int32_t LocalSearch::FindSlot(const std::vector<Slot>& table, int32_t x, int32_t y) const {
    const int32_t first = FirstSlot(x, y, mapHeight_);
    int32_t slot = first;
    do {
        const Slot& s = table[static_cast<size_t>(slot)];
        // A free slot ends the chain just as a match does, so callers look at inUse to tell a
        // known block from room for a new one.
        if (!s.inUse || (s.x == x && s.y == y)) return slot;
        slot = NextSlot(slot);
    } while (slot != first);
    return 0;
}

int32_t LocalSearch::ClosedDirection(int32_t x, int32_t y) const {
    const int32_t slot = FindSlot(closed_, x, y);
    // The start is closed with direction 0, which still counts as closed; only -1 means that the
    // block is not there.
    if (slot == 0 || !closed_[static_cast<size_t>(slot)].inUse) return -1;
    return closed_[static_cast<size_t>(slot)].direction;
}

void LocalSearch::Append(int32_t slot) {
    SearchNode& n = open_[static_cast<size_t>(slot)];
    n.slot = slot;
    n.next = 0;
    n.previous = tail_;
    if (tail_) open_[static_cast<size_t>(tail_)].next = slot;
    else head_ = slot;
    tail_ = slot;
}

void LocalSearch::Unlink(int32_t slot) {
    SearchNode& n = open_[static_cast<size_t>(slot)];
    if (n.previous) open_[static_cast<size_t>(n.previous)].next = n.next;
    else head_ = n.next;
    if (n.next) open_[static_cast<size_t>(n.next)].previous = n.previous;
    else tail_ = n.previous;
    // Clearing the node frees its slot, so the links are used up before this. Run goes on with its
    // own copy of the node.
    n = SearchNode{};
}

// The smallest f; on ties the node that entered the list first.
int32_t LocalSearch::Best() const {
    int32_t best = head_;
    int32_t walked = 0;
    for (int32_t n = head_; n != 0 && walked < kSlots; n = open_[static_cast<size_t>(n)].next, ++walked)
        if (open_[static_cast<size_t>(n)].f < open_[static_cast<size_t>(best)].f) best = n;
    return best;
}

int32_t LocalSearch::WalkBack(const BlockPoint& start, const BlockPoint& target, uint8_t targetDirection,
                              std::vector<BlockPoint>& path) const {
    // Target first; every block was reached from a closed block, so the chain ends at the start.
    std::vector<BlockPoint> back;
    back.reserve(1024);
    BlockPoint at = target;
    back.push_back(at);
    // The target itself is never closed, so its direction has to come from the caller instead of
    // the closed table.
    int32_t direction = targetDirection;
    while (true) {
        const BlockPoint step = DirectionStep(direction);
        if (step.x == 0 && step.y == 0) return kNoClosedSlot;
        at = {at.x - step.x, at.y - step.y};
        back.push_back(at);
        if (at == start) break;
        // No block can stand twice on a sound chain.
        if (static_cast<int32_t>(back.size()) > kSlots) return kNoClosedSlot;
        direction = ClosedDirection(at.x, at.y);
        if (direction < 0) return kNoClosedSlot;
    }
    path.insert(path.end(), back.rbegin(), back.rend());
    return kFound;
}

int32_t LocalSearch::Run(const BlockPoint& start, const BlockPoint& target, const SearchWindow& window,
                         std::vector<BlockPoint>& path) {
    std::fill(open_.begin(), open_.end(), SearchNode{});
    std::fill(closed_.begin(), closed_.end(), ClosedSlot{});
    head_ = tail_ = 0;

    const int32_t startSlot = FindSlot(open_, start.x, start.y);
    if (startSlot == 0) return kNoOpenSlot;
    SearchNode& first = open_[static_cast<size_t>(startSlot)];
    first.inUse = true;
    first.x = start.x;
    first.y = start.y;
    Append(startSlot);

    for (int32_t iteration = 0; iteration < kMaxIterations; ++iteration) {
        if (head_ == 0) return kOpenEmpty;
        const int32_t bestSlot = Best();
        const SearchNode current = open_[static_cast<size_t>(bestSlot)];

        int32_t targetSlot = 0;
        for (int32_t d = 1; d <= 8; ++d) {
            const BlockPoint step = DirectionStep(d);
            const int32_t nx = current.x + step.x;
            const int32_t ny = current.y + step.y;
            if (!window.Contains(nx, ny)) continue;
            const BlockPoint n{nx, ny};
            const bool isTarget = n == target;
            // The target may be entered even when walk_ would refuse it, but it still has to lie
            // in the window.
            if (!isTarget) {
                if (!walk_.Passable(nx, ny) || walk_.IsExcluded(n)) continue;
                if (ClosedDirection(nx, ny) >= 0) continue;
            }
            // Odd directions cost 10, even ones 14, and a change of direction 15 more. The start
            // has direction 0, so a first straight step costs 25 and the next one the same way 10.
            // As h can count 20 for a diagonal step that costs 14, the path found need not be the
            // cheapest.
            const int32_t g = current.g + ((d & 1) ? kStraightCost : kDiagonalCost) +
                              (d != current.direction ? kTurnCost : 0);
            const int32_t h = 10 * (std::abs(nx - target.x) + std::abs(ny - target.y));
            const uint32_t f = static_cast<uint32_t>(g + h);
            const int32_t slot = FindSlot(open_, nx, ny);
            if (slot == 0) return kNoOpenSlot;
            SearchNode& node = open_[static_cast<size_t>(slot)];
            if (node.inUse) {
                if (node.f > f) {
                    node.f = f;
                    node.g = g;
                    node.h = h;
                    node.direction = static_cast<uint8_t>(d);
                }
            } else {
                node.inUse = true;
                node.x = nx;
                node.y = ny;
                node.f = f;
                node.g = g;
                node.h = h;
                node.direction = static_cast<uint8_t>(d);
                Append(slot);
            }
            if (isTarget) {
                targetSlot = slot;
                break;
            }
        }

        Unlink(bestSlot);
        const int32_t closedSlot = FindSlot(closed_, current.x, current.y);
        if (closedSlot == 0) return kNoClosedSlot;
        ClosedSlot& c = closed_[static_cast<size_t>(closedSlot)];
        c.inUse = true;
        c.x = current.x;
        c.y = current.y;
        c.direction = current.direction;

        if (targetSlot != 0) return WalkBack(start, target, open_[static_cast<size_t>(targetSlot)].direction, path);
    }
    return kTooManySteps;
}

}  // namespace quillon
