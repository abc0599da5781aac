// Path finding on the map's walk grid, owned by the map manager: passability for the current
// walk layer, the local search in a 65 x 65 window, the substitute for a target that cannot be
// entered, the search over the waypoint graphs for longer distances, and the remembered path
// that the own avatar follows step by step.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "engine/world/BlockGrid.h"
#include "engine/world/BlockPoint.h"
#include "engine/world/LocalSearch.h"
#include "engine/world/WalkLayer.h"
#include "engine/world/WaypointGraph.h"

namespace quillon {

class PathFinder {
public:
    static constexpr int32_t kRegionSize = 16;
    static constexpr int32_t kLocalReach = 32;      // half the local window
    static constexpr int32_t kLocalLimitX = 64;     // local search only below these distances
    static constexpr int32_t kLocalLimitY = 32;
    static constexpr int32_t kMaxRings = 1000000;
    static constexpr int32_t kMaxPasses = 999999;

    // Results of FindPath and FindPathRemembered.
    static constexpr int32_t kNoPath = 0;
    static constexpr int32_t kLocalPath = 1;
    static constexpr int32_t kGraphPath = 2;
    static constexpr int32_t kReplacedTarget = 3;

    // Results of SearchLocal beyond those of LocalSearch.
    static constexpr int32_t kBadEnds = -1;
    static constexpr int32_t kStartBlocked = -2;
    static constexpr int32_t kNoSubstitute = -3;

    explicit PathFinder(const BlockGrid& grid) : grid_(grid) {}

    // Emptying the map: graphs dropped, walk layer 1 again.
    void Reset();
    // Frees the graphs; the remembered path stays.
    void ClearGraphs();
    // After a map was loaded: region size 16, the remembered path cleared and invalid, and the
    // graphs read from the waypoint section at `sectionOffset` when it is present (> 0).
    void OnMapLoaded(std::FILE* file, int32_t sectionOffset);

    // 1, 2 and 4 choose that layer's graph and mask (1 gives 0x11); any other value is only
    // stored as the mask.
    void SetWalkLayer(uint8_t layer);
    uint8_t GetWalkMask() const { return mask_; }

    bool IsPassable(int32_t x, int32_t y, bool ignoreDynamic) const;
    // For a target that cannot be entered: 1 with the block of the nearest ring around it that
    // lies nearest to the start in `out`; 0 when the target can be entered as it is; -1 when no
    // block is nearer to the target than the start itself.
    int32_t FindSubstituteTarget(const BlockPoint& start, const BlockPoint& target, bool ignoreDynamic,
                                 const std::optional<BlockPoint>& excluded, BlockPoint& out) const;
    // 0 (or 1 when the target was replaced) with the path appended to `path`; -1 to -7 on failure.
    int32_t SearchLocal(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& path,
                        bool ignoreDynamic, bool useRegionWindow, const std::optional<BlockPoint>& excluded);
    // 0 no path, 1 local path, 2 graph path, 3 path to a replaced target; `path` is emptied first.
    int32_t FindPath(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& path,
                     bool ignoreDynamic, const std::optional<BlockPoint>& excluded);
    // As FindPath, keeping paths of more than two blocks as the remembered path (1 when the
    // remembered path was continued).
    int32_t FindPathRemembered(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& path,
                               bool ignoreDynamic, const std::optional<BlockPoint>& excluded);
    bool ContinueRememberedPath(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& path,
                                bool ignoreDynamic, const std::optional<BlockPoint>& excluded);
    void ClearRememberedPath();

    // State for the map manager's readers and for tests.
    const std::vector<BlockPoint>& GetRememberedPath() const { return remembered_; }
    bool IsRememberedPathValid() const { return rememberedValid_; }
    bool IsGraphLoaded(int32_t index) const { return index >= 0 && index < 3 && loaded_[static_cast<size_t>(index)]; }
    const WaypointGraph& GetGraph(int32_t index) const { return graphs_[static_cast<size_t>(index)]; }
    int32_t GetActiveGraph() const { return active_; }
    int16_t GetRegionColumns() const { return regionColumns_; }
    int16_t GetRegionRows() const { return regionRows_; }
    int32_t GetRegionSize() const { return regionSize_; }
    const SearchWindow& GetSearchWindow() const { return window_; }

private:
    WalkTest Walk(bool ignoreDynamic, const std::optional<BlockPoint>& excluded) const;
    bool Inside(const BlockPoint& p) const { return !grid_.Empty() && grid_.Contains(p.x, p.y); }
    // The graph search of FindPath (steps after the local search): 0 or the result with bit 2.
    int32_t SearchGraph(BlockPoint start, BlockPoint target, std::vector<BlockPoint>& path, bool ignoreDynamic,
                        const std::optional<BlockPoint>& excluded);
    // The node of `block`'s region reachable from it (or from which it is reachable); -1 for none.
    int32_t RegionNode(const WaypointGraph& graph, const BlockPoint& block, bool fromBlock, bool ignoreDynamic,
                       const std::optional<BlockPoint>& excluded);
    const WaypointGraph* ActiveGraph() const;

    const BlockGrid& grid_;
    uint8_t mask_ = WalkLayer::kMaskLayer1;
    int32_t active_ = 0;  // graph of the current walk layer
    std::array<WaypointGraph, 3> graphs_;
    std::array<bool, 3> loaded_{};
    int16_t regionColumns_ = 0;
    int16_t regionRows_ = 0;
    int32_t regionSize_ = kRegionSize;
    SearchWindow window_;
    std::vector<BlockPoint> remembered_;
    bool rememberedValid_ = false;
};

}  // namespace quillon
