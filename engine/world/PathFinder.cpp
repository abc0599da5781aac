/*
 * Finds walking paths over a grid of blocks for the chosen walk layer. FindPath tries a local
 * search for near targets and falls back on SearchGraph, which chains stored links between
 * waypoint nodes and uses local searches to join both ends to them. FindPathRemembered sits on top
 * and reuses the rest of the last path while the target stays the same. mask_ and active_, set
 * together for the known layers, decide which blocks and which graph count. window_ is a side
 * channel: RegionNode fills it just before SearchLocal reads it.
 */
#include "engine/world/PathFinder.h"

#include <algorithm>
#include <cstdlib>

#include "engine/world/WaypointGraphReader.h"

namespace quillon {

namespace {

int32_t Manhattan(const BlockPoint& a, const BlockPoint& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

}  // namespace

void PathFinder::Reset() {
    ClearGraphs();
    regionColumns_ = regionRows_ = 0;
    mask_ = WalkLayer::kMaskLayer1;
    active_ = 0;
}

void PathFinder::ClearGraphs() {
    for (WaypointGraph& g : graphs_) g = WaypointGraph{};
    loaded_.fill(false);
}

// The remembered path goes first, since its blocks belong to the old map. Without a section the
// method ends with the graphs untouched; emptying those is the work of Reset or ClearGraphs.
void PathFinder::OnMapLoaded(std::FILE* file, int32_t sectionOffset) {
    regionSize_ = kRegionSize;
    ClearRememberedPath();
    if (sectionOffset <= 0 || !file) return;
    WaypointSection section;
    WaypointGraphReader reader(file);
    reader.Read(sectionOffset, section);
    regionColumns_ = section.regionColumns;
    regionRows_ = section.regionRows;
    for (size_t i = 0; i < graphs_.size(); ++i) {
        graphs_[i] = std::move(section.graphs[i]);
        loaded_[i] = section.loaded[i];
    }
}

// Layers 1, 2 and 4 are bits, while active_ is an index from 0 to 2. Another value changes the
// mask alone: after layer 2, a value of 3 leaves active_ at 1.
void PathFinder::SetWalkLayer(uint8_t layer) {
    switch (layer) {
        case 1: active_ = 0; mask_ = WalkLayer::kMaskLayer1; break;
        case 2: active_ = 1; mask_ = WalkLayer::kMaskLayer2; break;
        case 4: active_ = 2; mask_ = WalkLayer::kMaskLayer4; break;
        default: mask_ = layer; break;
    }
}

bool PathFinder::IsPassable(int32_t x, int32_t y, bool ignoreDynamic) const {
    return WalkLayer::IsPassable(grid_, x, y, mask_, ignoreDynamic);
}

// Bundles the current layer's rules for one search. The result points at grid_ and holds a copy of
// mask_, so it should not be kept across a change of layer.
WalkTest PathFinder::Walk(bool ignoreDynamic, const std::optional<BlockPoint>& excluded) const {
    WalkTest w;
    w.grid = &grid_;
    w.mask = mask_;
    w.ignoreDynamic = ignoreDynamic;
    w.excluded = excluded;
    return w;
}

// Returns 0 when the target itself can be entered, 1 with a substitute in out, and -1 when there
// is none. It looks at square rings of growing size around the target and, in the first ring with
// an enterable block, takes the one nearest to the start.
int32_t PathFinder::FindSubstituteTarget(const BlockPoint& start, const BlockPoint& target, bool ignoreDynamic,
                                         const std::optional<BlockPoint>& excluded, BlockPoint& out) const {
    if (!Inside(target)) return -1;
    const WalkTest walk = Walk(ignoreDynamic, excluded);
    if (walk.Enterable(target)) return 0;
    const int32_t g = std::abs(start.x - target.x);
    const int32_t h = std::abs(start.y - target.y);
    // A start that touches the target, diagonals included, is already as near as a substitute
    // would bring it.
    if (g <= 1 && h <= 1) return -1;

    // Only blocks inside the open area can be entered (with no mask bit every block can).
    BlockGrid::Area area = grid_.OpenArea();
    if (mask_ == 0) area = BlockGrid::Area{0, 0, grid_.Width() - 1, grid_.Height() - 1};
    if (area.Empty()) return -1;
    for (int32_t r = 1; r <= kMaxRings; ++r) {
        const int32_t left = target.x - r, right = target.x + r, top = target.y - r, bottom = target.y + r;
        bool found = false;
        BlockPoint best;
        int32_t bestDistance = 0;
        auto consider = [&](int32_t x, int32_t y) {
            const BlockPoint p{x, y};
            if (!walk.Enterable(p)) return;
            const int32_t d = Manhattan(start, p);
            // The strict comparison keeps the first block found when two are equally near, so the
            // order of the calls below settles ties.
            if (!found || d < bestDistance) {
                found = true;
                best = p;
                bestDistance = d;
            }
        };
        // The ring's rows and columns, each clipped to the open area.
        const bool topIn = top >= area.minY && top <= area.maxY;
        const bool bottomIn = bottom >= area.minY && bottom <= area.maxY;
        // The rows include the corners and the columns below leave them out, so no block is tested
        // twice. For target (10, 10) and r = 2, rows 8 and 12 cover x from 8 to 12, and columns 8
        // and 12 cover y from 9 to 11.
        for (int32_t x = std::max(left, area.minX); x <= std::min(right, area.maxX); ++x) {
            if (bottomIn) consider(x, bottom);
            if (topIn) consider(x, top);
        }
        const bool rightIn = right >= area.minX && right <= area.maxX;
        const bool leftIn = left >= area.minX && left <= area.maxX;
        if (rightIn || leftIn) {
            for (int32_t y = std::max(top + 1, area.minY); y <= std::min(bottom - 1, area.maxY); ++y) {
                if (rightIn) consider(right, y);
                if (leftIn) consider(left, y);
            }
        }
        if (!found) {
            // A ring around the whole open area leaves nothing further out to find.
            if (left <= area.minX && top <= area.minY && right >= area.maxX && bottom >= area.maxY) return -1;
            continue;
        }
        // A block no nearer to the target than the start itself is no substitute.
        if (Manhattan(best, target) >= g + h) return -1;
        out = best;
        return 1;
    }
    return -1;
}

// Returns 0 for a path to the target and 1 for a path to a substitute. Other outcomes are the
// codes for bad ends, a blocked start or no substitute, or LocalSearch's own result.
int32_t PathFinder::SearchLocal(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& path,
                                bool ignoreDynamic, bool useRegionWindow, const std::optional<BlockPoint>& excluded) {
    if (!Inside(start) || !Inside(target) || start == target) return kBadEnds;
    if (WalkLayer::IsWalkBlocked(grid_, start.x, start.y, mask_)) return kStartBlocked;

    // The region window is the one RegionNode stored last, so useRegionWindow makes sense only
    // right after it has been set. Either window is then cut to the grid.
    SearchWindow window = useRegionWindow ? window_
                                          : SearchWindow{start.x - kLocalReach, start.x + kLocalReach,
                                                         start.y - kLocalReach, start.y + kLocalReach};
    window.minX = std::max(window.minX, 0);
    window.minY = std::max(window.minY, 0);
    window.maxX = std::min(window.maxX, grid_.Width() - 1);
    window.maxY = std::min(window.maxY, grid_.Height() - 1);

    const WalkTest walk = Walk(ignoreDynamic, excluded);
    BlockPoint goal = target;
    bool replaced = false;
    if (!walk.Enterable(target)) {
        BlockPoint substitute;
        // The target has just failed the same test, so 0 cannot come back here: an answer that is
        // not negative has filled in the substitute.
        if (FindSubstituteTarget(start, target, ignoreDynamic, excluded, substitute) < 0) return kNoSubstitute;
        goal = substitute;
        replaced = true;
    }
    LocalSearch search(walk, grid_.Height());
    const int32_t result = search.Run(start, goal, window, path);
    if (result != LocalSearch::kFound) return result;
    return replaced ? 1 : 0;
}

// A missing substitute ends the attempt at once. Other local failures go on to the graph, which
// may know a way round that leaves the local window.
int32_t PathFinder::FindPath(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& path,
                             bool ignoreDynamic, const std::optional<BlockPoint>& excluded) {
    path.clear();
    if (grid_.Empty() || !Inside(start) || !Inside(target) || start == target) return kNoPath;
    if (WalkLayer::IsWalkBlocked(grid_, start.x, start.y, mask_)) return kNoPath;

    if (std::abs(start.x - target.x) < kLocalLimitX && std::abs(start.y - target.y) < kLocalLimitY) {
        const int32_t local = SearchLocal(start, target, path, ignoreDynamic, false, excluded);
        if (local == 0) return kLocalPath;
        if (local == 1) return kReplacedTarget;
        if (local == kNoSubstitute) return kNoPath;
        // Drops whatever the failed local search may have left behind.
        path.clear();
    }
    return SearchGraph(start, target, path, ignoreDynamic, excluded);
}

// Two graphs are checked: the one for the lowest set bit of the mask and the one that active_
// points to, which is returned. A mask of 0x06, for instance, needs graph 2. With none of the
// three bits set there is no graph.
const WaypointGraph* PathFinder::ActiveGraph() const {
    // The layer's graph must be there: bit 0x01 needs graph 1, 0x02 graph 2, 0x04 graph 3.
    int32_t needed = -1;
    if (mask_ & 0x01) needed = 0;
    else if (mask_ & 0x02) needed = 1;
    else if (mask_ & 0x04) needed = 2;
    if (needed < 0 || !loaded_[static_cast<size_t>(needed)]) return nullptr;
    if (active_ < 0 || active_ > 2 || !loaded_[static_cast<size_t>(active_)]) return nullptr;
    return &graphs_[static_cast<size_t>(active_)];
}

// Returns the first node in the block's region that a local search can connect, in stored order
// and not by distance, or -1. fromBlock sets the direction of that search.
int32_t PathFinder::RegionNode(const WaypointGraph& graph, const BlockPoint& block, bool fromBlock,
                               bool ignoreDynamic, const std::optional<BlockPoint>& excluded) {
    const int32_t column = block.x / regionSize_;
    const int32_t row = block.y / regionSize_;
    // A block outside the region table has no nodes.
    if (column >= regionColumns_ || row >= regionRows_) return -1;
    // The table runs column by column: with 10 rows, column 2 and row 3 give index 23.
    const size_t index = static_cast<size_t>(column) * static_cast<size_t>(regionRows_) + static_cast<size_t>(row);
    if (index >= graph.regions.size()) return -1;
    const WaypointRegion& region = graph.regions[index];
    // Read as a signed byte, so that a value such as 200 turns into -56 and counts as no nodes.
    const int8_t count = static_cast<int8_t>(region.count);
    if (count < 1) return -1;

    // Keeps the searches below near the region. With a region size of 16, column 2 gives x from 32
    // to 48.
    window_ = SearchWindow{column * regionSize_, column * regionSize_ + regionSize_, row * regionSize_,
                           row * regionSize_ + regionSize_};
    std::vector<BlockPoint> scratch;
    for (int32_t k = 0; k < count && k < static_cast<int32_t>(region.nodes.size()); ++k) {
        const int32_t n = region.nodes[static_cast<size_t>(k)];
        if (n < 0 || n >= static_cast<int32_t>(graph.nodes.size())) continue;
        const BlockPoint at{graph.nodes[static_cast<size_t>(n)].x, graph.nodes[static_cast<size_t>(n)].y};
        // A block that lies on a node needs no search; SearchLocal would refuse equal ends.
        if (at == block) return n;
        scratch.clear();
        const int32_t r = fromBlock ? SearchLocal(block, at, scratch, ignoreDynamic, true, excluded)
                                    : SearchLocal(at, block, scratch, ignoreDynamic, true, excluded);
        // A result of 1, where the search ended at a substitute, is accepted as well.
        if (r >= 0) return n;
    }
    return -1;
}

// Works in three stages: tie both ends to a node, spread costs through the graph until the
// target's node turns up, then put the blocks together from the stored links.
int32_t PathFinder::SearchGraph(BlockPoint start, BlockPoint target, std::vector<BlockPoint>& path, bool ignoreDynamic,
                                const std::optional<BlockPoint>& excluded) {
    const WaypointGraph* graph = ActiveGraph();
    if (!graph) return kNoPath;

    bool replaced = false;
    if (WalkLayer::IsWalkBlocked(grid_, target.x, target.y, mask_)) {
        BlockPoint substitute;
        if (FindSubstituteTarget(start, target, ignoreDynamic, excluded, substitute) == 1) {
            target = substitute;
            replaced = true;
        }
    }

    // The start's node is searched from the node to the start, the target's from the target
    // to the node, always ignoring dynamic blocks.
    const int32_t startNode = RegionNode(*graph, start, false, ignoreDynamic, excluded);
    const int32_t targetNode = RegionNode(*graph, target, true, true, excluded);
    if (startNode < 0 || targetNode < 0 || startNode == targetNode) return kNoPath;

    const size_t nodeCount = graph->nodes.size();
    // A distance of 0 means that no cost has been entered yet. previous and incoming record the
    // node and the link through which the best offer came, for the walk back.
    std::vector<int32_t> distance(nodeCount, 0), previous(nodeCount, 0), incoming(nodeCount, 0);
    std::vector<int32_t> frontier{startNode}, next;
    bool reached = false;
    // Each pass goes one link further out. It stops when the target's node comes up in the
    // frontier, so a cheaper chain with more links may go unseen. kMaxPasses bounds the work.
    for (int32_t pass = 0; pass < kMaxPasses && !reached; ++pass) {
        next.clear();
        for (int32_t n : frontier) {
            if (n == targetNode) {
                reached = true;
                break;
            }
            const WaypointNode& node = graph->nodes[static_cast<size_t>(n)];
            const int32_t column = node.x / regionSize_, row = node.y / regionSize_;
            for (size_t k = 0; k < node.neighbours.size(); ++k) {
                const int32_t m = node.neighbours[k];
                const int32_t l = node.links[k];
                const WaypointNode& other = graph->nodes[static_cast<size_t>(m)];
                int32_t cost = graph->links[static_cast<size_t>(l)].pointCount;
                // A link that changes both region column and region row counts as diagonal and
                // costs more. The result is cut to a whole number: 7 points become 9.
                if (other.x / regionSize_ != column && other.y / regionSize_ != row)
                    cost = static_cast<int32_t>(cost * 1.4);
                const int32_t offer = distance[static_cast<size_t>(n)] + cost;
                int32_t& d = distance[static_cast<size_t>(m)];
                // A node reached before is queued again when a cheaper offer arrives, so that its
                // neighbours get the better cost too.
                if (d == 0 || d > offer) {
                    d = offer;
                    previous[static_cast<size_t>(m)] = n;
                    incoming[static_cast<size_t>(m)] = l;
                    next.push_back(m);
                }
            }
        }
        if (reached) break;
        // No node improved in this pass, so further passes would change nothing.
        if (next.empty()) return kNoPath;
        frontier.swap(next);
    }
    if (!reached) return kNoPath;
    const int32_t result = replaced ? kReplacedTarget : kGraphPath;

    auto nodeAt = [&](int32_t n) {
        return BlockPoint{graph->nodes[static_cast<size_t>(n)].x, graph->nodes[static_cast<size_t>(n)].y};
    };
    // Only one link lies between the two nodes, so the blocks are searched directly from start to
    // target and the stored link is not used.
    if (previous[static_cast<size_t>(targetNode)] == startNode)
        return SearchLocal(start, target, path, ignoreDynamic, false, excluded) >= 0 ? kReplacedTarget : kNoPath;

    // Built from the target backwards, handed out start first.
    std::vector<BlockPoint> back;
    // The target is joined to the node before its own, which saves a detour over the target's
    // node.
    int32_t current = previous[static_cast<size_t>(targetNode)];
    if (SearchLocal(target, nodeAt(current), back, ignoreDynamic, false, excluded) < 0) return kNoPath;
    // A chain that does not lead back to the start node within the node count is refused.
    size_t hops = 0;
    while (previous[static_cast<size_t>(current)] != startNode) {
        if (++hops > nodeCount) return kNoPath;
        const WaypointLink& link = graph->links[static_cast<size_t>(incoming[static_cast<size_t>(current)])];
        if (link.points.empty()) return kNoPath;
        if (back.size() < 2) back.push_back(link.points.front());
        // A link is stored in one direction but walked in either. If it begins where back ends, it
        // is appended as it stands; otherwise it is taken in reverse. Both ways leave out the
        // shared block: with back ending in B and a link A, x, B, the blocks x and A are added.
        if (link.points.front() == back.back()) {
            back.insert(back.end(), link.points.begin() + 1, link.points.end());
        } else {
            for (size_t i = link.points.size() - 1; i-- > 0;) back.push_back(link.points[i]);
        }
        current = previous[static_cast<size_t>(current)];
    }
    std::vector<BlockPoint> last;
    if (SearchLocal(nodeAt(current), start, last, ignoreDynamic, false, excluded) < 0) return kNoPath;
    // The first block of this piece is the node that back already ends with, so it is left out.
    back.insert(back.end(), last.begin() + 1, last.end());
    path.assign(back.rbegin(), back.rend());
    return result;
}

// Meant to be called again after each step towards the same target. The old path is reused when
// its last block equals the target; otherwise, or when it cannot be continued, a full search runs.
int32_t PathFinder::FindPathRemembered(const BlockPoint& start, const BlockPoint& target,
                                       std::vector<BlockPoint>& path, bool ignoreDynamic,
                                       const std::optional<BlockPoint>& excluded) {
    if (!Inside(start) || !Inside(target) || start == target) return kNoPath;
    if (rememberedValid_ && remembered_.size() > 1 && remembered_.back() == target &&
        ContinueRememberedPath(start, target, path, ignoreDynamic, excluded))
        return kLocalPath;
    // Marked invalid before the search, so that a failed one does not leave the old path in use.
    rememberedValid_ = false;
    const int32_t result = FindPath(start, target, path, ignoreDynamic, excluded);
    if (result == kNoPath) return result;
    remembered_.clear();
    if (path.size() > 2) {
        // The start is dropped, so the front is the block where the next call is expected to
        // begin. A path s, a, b is remembered as a, b.
        remembered_.assign(path.begin() + 1, path.end());
        rememberedValid_ = true;
    }
    return result;
}

bool PathFinder::ContinueRememberedPath(const BlockPoint& start, const BlockPoint& target,
                                        std::vector<BlockPoint>& path, bool ignoreDynamic,
                                        const std::optional<BlockPoint>& excluded) {
    (void)target;
    path.clear();
    const WalkTest walk = Walk(ignoreDynamic, excluded);
    // The caller made the expected step. The answer is the pair of its own block and the next one;
    // both are taken off, and the second is put back because it will be the next start. With a, b,
    // c remembered and start a, the path is a, b and b, c remains.
    if (!remembered_.empty() && remembered_.front() == start) {
        const size_t take = std::min<size_t>(2, remembered_.size());
        std::vector<BlockPoint> taken(remembered_.begin(), remembered_.begin() + static_cast<std::ptrdiff_t>(take));
        remembered_.erase(remembered_.begin(), remembered_.begin() + static_cast<std::ptrdiff_t>(take));
        bool allPassable = true;
        for (const BlockPoint& p : taken) {
            if (walk.Enterable(p)) path.push_back(p);
            else allPassable = false;
        }
        // If either block cannot be entered now, both stay removed and the code below looks for a
        // way back onto the rest.
        if (allPassable && take == 2) {
            remembered_.insert(remembered_.begin(), taken.back());
            return true;
        }
        path.clear();
    }

    // Rejoin at the remembered block nearest to the start, or the first enterable one after it.
    if (remembered_.empty()) return false;
    size_t nearest = 0;
    // The strict comparison keeps the earlier of two equally near blocks.
    for (size_t i = 1; i < remembered_.size(); ++i)
        if (Manhattan(remembered_[i], start) < Manhattan(remembered_[nearest], start)) nearest = i;
    size_t rejoin = nearest;
    while (rejoin < remembered_.size() && !walk.Enterable(remembered_[rejoin])) ++rejoin;
    remembered_.erase(remembered_.begin(), remembered_.begin() + static_cast<std::ptrdiff_t>(rejoin));
    if (remembered_.empty()) return false;
    // This is the plain search, which leaves remembered_ alone; it leads from the start to the
    // block where the old path is picked up.
    if (FindPath(start, remembered_.front(), path, ignoreDynamic, excluded) == kNoPath) return false;
    // The old path is one step away, so its front already is the next expected start.
    if (path.size() <= 2) return true;

    const size_t n = path.size();
    const size_t m = std::min(remembered_.size(), n);
    size_t k = 0;
    // Looks for the first block of the new piece that also stands near the front of the old path.
    // k counts the blocks after it, so the shared block and those behind it are not inserted a
    // second time.
    for (size_t i = 0; i < n; ++i) {
        if (std::find(remembered_.begin(), remembered_.begin() + static_cast<std::ptrdiff_t>(m), path[i]) !=
            remembered_.begin() + static_cast<std::ptrdiff_t>(m)) {
            k = n - i - 1;
            break;
        }
    }
    // Path blocks from index n - k - 2 down to 2 go in front, one by one, so they stand in path order.
    const int64_t from = static_cast<int64_t>(n) - static_cast<int64_t>(k) - 2;
    // For a path s, a, b, c, d and a remembered d, e, the shared block has index 4, so k is 0 and
    // from is 3. Inserting c and then b gives b, c, d, e.
    for (int64_t i = from; i >= 2; --i) remembered_.insert(remembered_.begin(), path[static_cast<size_t>(i)]);
    rememberedValid_ = true;
    return true;
}

void PathFinder::ClearRememberedPath() {
    remembered_.clear();
    rememberedValid_ = false;
}

}  // namespace quillon
