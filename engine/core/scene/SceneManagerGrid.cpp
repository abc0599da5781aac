// The scene manager's grid, view cells and render-group filing.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteBase.h"
#include "engine/core/scene/SpriteEntity.h"

namespace quillon {

namespace {

// floor/ceil of v, kept within [lo, hi] before it becomes an integer, so that huge or
// infinite coordinates cannot overflow (the grid clips them anyway).
int32_t ClampedIndex(float v, int32_t lo, int32_t hi) {
    if (!(v >= static_cast<float>(lo))) return lo;  // also NaN
    if (v > static_cast<float>(hi)) return hi;
    return static_cast<int32_t>(v);
}

}  // namespace

// Wraps to 1 and not to 0, so a stamp is never 0 after an advance.
void SceneManager::AdvanceStamp() {
    if (stamp_ >= 0x0FFFFFFFu) stamp_ = 0;
    ++stamp_;
}

// Lists the covered cells row by row, with the end column and row left out. With 128 by 256 cells,
// x from 100 to 300 gives columns 4 to 6 and y from -300 to -10 gives rows 2 and 3. Parts outside
// the grid are cut off, and a null box gives no cells.
void SceneManager::GetCellsForBox(const BoundingBox& box, std::vector<int32_t>& out) const {
    out.clear();
    if (box.IsNull()) return;
    const Vector3& mn = box.GetMinimum();
    const Vector3& mx = box.GetMaximum();
    int32_t c0, c1, r0, r1;
    if (box.IsInfinite()) {
        c0 = 0;
        c1 = kGridColumns;
        r0 = 0;
        r1 = kGridRows;
    } else {
        c0 = ClampedIndex(std::floor(mn.x / cellWidth_) + 4.0f, 0, kGridColumns);
        c1 = ClampedIndex(std::ceil(mx.x / cellWidth_) + 4.0f, 0, kGridColumns);
        // World y points up while rows count down, so the top edge of the box gives the first row.
        r0 = ClampedIndex(std::floor(-mx.y / cellHeight_) + 2.0f, 0, kGridRows);
        r1 = ClampedIndex(std::ceil(-mn.y / cellHeight_) + 2.0f, 0, kGridRows);
    }
    for (int32_t r = r0; r < r1; ++r) {
        for (int32_t c = c0; c < c1; ++c) {
            int32_t index = r * kGridColumns + c;
            if (index < kCellCount) out.push_back(index);
        }
    }
}

// Leaves the node's own cell list alone; the callers clear or replace it.
void SceneManager::RemoveNameFromCells(SceneNode* node) {
    for (int32_t index : node->CellList()) {
        if (index < 0 || index >= kCellCount) continue;
        auto it = cells_[index].nodes.find(node->GetName());
        // The pointer is compared as well, so another node filed under the same name is not thrown
        // out.
        if (it != cells_[index].nodes.end() && it->second == node) cells_[index].nodes.erase(it);
    }
}

// Called with the name of a node that may have moved. The bounds are brought up to date first,
// since both the cells and the render groups depend on the world box.
void SceneManager::UpdateNodeInGrid(const std::string& name) {
    auto it = nodes_.find(name);
    if (it == nodes_.end()) return;
    SceneNode* node = it->second;
    node->UpdateBounds();
    if (node->GetWorldBoundingBox().IsNull()) {
        RemoveNameFromCells(node);
        node->CellList().clear();
        return;
    }
    std::vector<int32_t> cells;
    GetCellsForBox(node->GetWorldBoundingBox(), cells);
    // GetCellsForBox gives the same order each time, so an equal list means the same cells and the
    // maps need no change.
    if (cells != node->CellList()) {
        RemoveNameFromCells(node);
        for (int32_t index : cells) cells_[index].nodes[node->GetName()] = node;
        node->CellList() = std::move(cells);
    }
    // Runs even when the cells stayed the same, because a move inside a cell can still change the
    // render key or the visibility.
    UpdateNodeInRenderGroups(node);
}

// Sprites may share a key, so the entries under it are searched for this very sprite. The sprite's
// own flag is left to the caller.
bool SceneManager::RemoveGroupEntry(int32_t group, uint64_t key, SpriteBase* sprite) {
    if (group < 0 || group >= kRenderGroupCount) return false;
    auto range = groups_[group].equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == sprite) {
            groups_[group].erase(it);
            return true;
        }
    }
    return false;
}

bool SceneManager::HasGroupEntry(int32_t group, uint64_t key, SpriteBase* sprite) const {
    if (group < 0 || group >= kRenderGroupCount) return false;
    auto range = groups_[group].equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == sprite) return true;
    return false;
}

// The caller must have checked the group number, which is not tested here.
void SceneManager::InsertGroupEntry(int32_t group, uint64_t key, SpriteBase* sprite) {
    groups_[group].emplace(key, sprite);
    sprite->SetInRenderGroup(true);
}

void SceneManager::EmptyRenderGroups() {
    // A sprite that still believed itself filed would never be filed again.
    for (auto& group : groups_) {
        for (auto& [key, sprite] : group) sprite->SetInRenderGroup(false);
        group.clear();
    }
}

// Files each sprite of the node that is loaded and in view, and takes out those that no longer
// are. The stamp limits this to once per node and stamp, so a node lying in several cells is not
// processed again; a pending refresh lifts that limit.
void SceneManager::UpdateNodeInRenderGroups(SceneNode* node) {
    if (!refreshPending_ && node->GetLastUpdateStamp() == stamp_) return;
    node->SetLastUpdateStamp(stamp_);

    // Count the visible sprites and those newly filed in this call, for the decision at the end.
    int visible = 0;
    int drawn = 0;
    for (auto& [name, obj] : node->GetAttachedObjectIterator()) {
        const uint32_t type = obj->GetTypeId();
        if (type != 2 && type != 3) continue;
        SpriteBase* sprite = obj->GetCarriedSprite();
        if (!sprite) continue;

        bool drawable = false;
        if (obj->IsVisible()) {
            ++visible;
            const BoundingBox& wb = obj->GetWorldBoundingBox();
            // Box A decides whether the sprite gets loaded and box C whether it may be drawn, so
            // loading can start even where drawing is refused.
            if (wb.Intersects(viewBoxA_)) drawable = sprite->EnsureLoaded();
            if (!wb.Intersects(viewBoxC_)) drawable = false;
        }

        if (drawable && type == 2) {
            // The old group and key are saved before the key changes, because the existing entry
            // can only be found under them.
            const uint8_t oldGroup = obj->GetEffectiveRenderGroup();
            const uint64_t oldKey = sprite->GetRenderKey();
            sprite->UpdateRenderKey();
            const uint8_t newGroup = obj->GetRenderGroup();
            if (newGroup >= kRenderGroupCount) continue;  // no such group: never filed
            obj->SetEffectiveRenderGroup(newGroup);
            // Drawn where its node is now, also after a move within the key's whole pixels, which
            // keeps the sprite's place in its group.
            sprite->SetWorldMatrix(node->GetFullTransform());
            if (sprite->IsInRenderGroup()) {
                // Already in the right place: the sprite keeps its entry and is not counted as
                // newly filed.
                if (oldGroup == newGroup && oldKey == sprite->GetRenderKey()) continue;
                RemoveGroupEntry(oldGroup, oldKey, sprite);
            }
            // The key is computed again now that the world matrix is set, and the entry must be
            // stored under the final value.
            sprite->UpdateRenderKey();
            InsertGroupEntry(newGroup, sprite->GetRenderKey(), sprite);
            ++drawn;
        } else if (drawable && type == 3) {
            const uint8_t group = obj->GetEffectiveRenderGroup();
            if (group >= kRenderGroupCount) continue;
            // The flag alone is not enough; the entry must really be in the group under the
            // present key for the sprite to be passed over.
            if (sprite->IsInRenderGroup() && HasGroupEntry(group, sprite->GetRenderKey(), sprite)) continue;
            ++drawn;
            sprite->SetWorldMatrix(node->GetFullTransform());
            sprite->UpdateRenderKey();
            InsertGroupEntry(group, sprite->GetRenderKey(), sprite);
        } else if (!drawable && sprite->IsInRenderGroup()) {
            sprite->SetInRenderGroup(false);
            RemoveGroupEntry(obj->GetEffectiveRenderGroup(), sprite->GetRenderKey(), sprite);
        }
    }
    // The mark is cleared only if every visible sprite was filed in this call. One that
    // EnsureLoaded refused keeps the node dirty, so ProcessChangedCells can try again later.
    if (visible > 0 && drawn == visible) node->SetRenderPlacementDirty(false);
}

void SceneManager::RemoveFromRenderGroup(SpriteBase* sprite) {
    if (!sprite) return;
    SpriteEntity* entity = sprite->GetOwnerEntity();
    if (entity) {
        uint8_t group = entity->GetEffectiveRenderGroup();
        // An entity whose effective group was never set is looked up under its plain render group.
        if (group == MovableObject::kRenderGroupUnset) group = entity->GetRenderGroup();
        RemoveGroupEntry(group, sprite->GetRenderKey(), sprite);
    } else {
        // Without its entity the group is unknown: look in every group under the key.
        for (int32_t g = 0; g < kRenderGroupCount; ++g)
            if (RemoveGroupEntry(g, sprite->GetRenderKey(), sprite)) break;
    }
    sprite->SetInRenderGroup(false);
}

void SceneManager::NotifyObjectDetached(MovableObject* obj) {
    if (!obj) return;
    SpriteBase* sprite = obj->GetCarriedSprite();
    if (sprite && sprite->IsInRenderGroup()) RemoveFromRenderGroup(sprite);
}

// Unloads and unfiles only what lies outside view box A. A node can reach over several cells, so
// one cell leaving the view does not mean that the node has left it.
void SceneManager::RemoveNodeFromRenderGroups(SceneNode* node) {
    for (auto& [name, obj] : node->GetAttachedObjectIterator()) {
        if (obj->GetTypeId() < 2) continue;
        if (obj->GetWorldBoundingBox().Intersects(viewBoxA_)) continue;
        // Lets the node be filed again when its cells come back into view.
        node->SetRenderPlacementDirty(true);
        if (SpriteBase* sprite = obj->GetCarriedSprite()) {
            sprite->Unload();
            RemoveFromRenderGroup(sprite);
        }
    }
}

// Copies the pointers, so callers may change the cell maps while they loop. A node filed in
// several cells appears once for each, and callers must cope with repeats.
std::vector<SceneNode*> SceneManager::NodesOfCells(const std::vector<int32_t>& cells) const {
    std::vector<SceneNode*> out;
    for (int32_t index : cells) {
        if (index < 0 || index >= kCellCount) continue;
        for (auto& [name, node] : cells_[index].nodes) out.push_back(node);
    }
    return out;
}

void SceneManager::RemoveCellObjectsFromRenderGroups(const std::vector<int32_t>& cells) {
    for (SceneNode* node : NodesOfCells(cells)) RemoveNodeFromRenderGroups(node);
}

int32_t SceneManager::ClassifyCell(const GridCell& cell) const {
    if (!cell.box.Intersects(viewBoxA_)) return GridCell::OUTSIDE;
    if (viewBoxA_.ContainsBox(cell.box)) return GridCell::INSIDE;
    return GridCell::PARTLY_INSIDE;
}

// The stamp makes sure a cell found in both the old and the new visible list is classified once
// per view update.
void SceneManager::ClassifyVisibleCell(int32_t index) {
    GridCell& cell = cells_[index];
    if (cell.stamp == stamp_) return;
    cell.stamp = stamp_;
    int32_t cls = ClassifyCell(cell);
    if (cls != cell.state) {
        if (cls == GridCell::OUTSIDE)
            leftCells_.push_back(index);
        else
            changedCells_.push_back(index);
        cell.state = cls;
    } else if (cls != GridCell::INSIDE) {
        // A cell crossed by the view edge is reported again even with the same state, because the
        // edge may have moved over more of its nodes. A cell fully inside is reported only on
        // entering that state.
        changedCells_.push_back(index);
    }
}

// Moves the view boxes with the camera, then works out which cells changed or left. The results
// wait in changedCells_ and leftCells_ until ProcessChangedCells or a refresh uses them.
void SceneManager::UpdateViewCells() {
    AdvanceStamp();
    camera_->UpdateView();
    const Vector3 pos = camera_->GetDerivedPosition();
    if (cameraPositionKnown_ && !pos.NotEqual(lastCameraPosition_)) return;
    cameraPositionKnown_ = true;
    lastCameraPosition_ = pos;
    viewBoxC_.SetExtents(Vector3(pos.x - halfWidthC_, pos.y - halfHeightC_, -2000.0f),
                         Vector3(pos.x + halfWidthC_, pos.y + halfHeightC_, 0.0f));
    viewBoxA_.SetExtents(Vector3(pos.x - halfWidthA_, pos.y - halfHeightA_, -2000.0f),
                         Vector3(pos.x + halfWidthA_, pos.y + halfHeightA_, 0.0f));
    // The boxes follow every move, but the cells are checked again only at 16 units or more from
    // the last check: a move of 10 stops here, and a further 10 the same way goes on.
    if (refreshPositionKnown_ && (pos - lastRefreshPosition_).Length() < kRefreshDistance) return;
    refreshPositionKnown_ = true;
    lastRefreshPosition_ = pos;
    changedCells_.clear();
    leftCells_.clear();
    // The old cells go first, since a cell that has left the view is missing from the new list and
    // would otherwise never be reported.
    for (int32_t index : visibleCells_) ClassifyVisibleCell(index);
    GetCellsForBox(viewBoxA_, visibleCells_);
    for (int32_t index : visibleCells_) ClassifyVisibleCell(index);
}

// Files nodes from the changed cells before it clears the left ones; nodes not marked dirty
// already have their place and are skipped.
void SceneManager::ProcessChangedCells() {
    for (SceneNode* node : NodesOfCells(changedCells_)) {
        if (node->IsRenderPlacementDirty()) UpdateNodeInRenderGroups(node);
    }
    changedCells_.clear();
    RemoveCellObjectsFromRenderGroups(leftCells_);
    leftCells_.clear();
}

void SceneManager::RefreshAllVisibleCells() {
    // Without a new stamp, nodes already handled under the present one would be skipped after
    // their groups were emptied.
    AdvanceStamp();
    EmptyRenderGroups();
    for (SceneNode* node : NodesOfCells(visibleCells_)) {
        node->SetRenderPlacementDirty(true);
        UpdateNodeInRenderGroups(node);
    }
    changedCells_.clear();
    RemoveCellObjectsFromRenderGroups(leftCells_);
    leftCells_.clear();
}

// Prepares a full rebuild but does not file anything itself: it empties the groups, marks the
// visible nodes dirty, requests missing pictures and leaves a refresh pending.
void SceneManager::UpdateVisibleSet() {
    UpdateViewCells();
    // Queued node changes and the update of the whole graph must come before the box tests below,
    // which rely on current world boxes.
    Node::ProcessQueuedUpdates();
    if (root_) root_->Update(true, false);
    AdvanceStamp();
    EmptyRenderGroups();
    std::set<SceneNode*> seen;
    for (SceneNode* node : NodesOfCells(visibleCells_)) {
        node->SetRenderPlacementDirty(true);
        // A node that spans several cells has its pictures requested only once.
        if (!seen.insert(node).second) continue;
        for (auto& [name, obj] : node->GetAttachedObjectIterator()) {
            if (obj->GetTypeId() < 2 || !obj->IsVisible()) continue;
            SpriteBase* sprite = obj->GetCarriedSprite();
            if (!sprite || sprite->GetKind() != SpriteBase::KIND_PICTURE) continue;
            if (!obj->GetWorldBoundingBox().Intersects(viewBoxA_)) continue;
            if (sprite->GetLoadState() < 2) sprite->RequestNow();
        }
    }
    refreshPending_ = 1;
}

int32_t SceneManager::SetLayerVisible(uint32_t mask, bool visible) {
    // Hiding bit 4 turns the default 0x7EFFF into 0x7EFFB, and showing it sets the bit again.
    layerMask_ = visible ? (layerMask_ | mask) : (layerMask_ & ~mask);
    UpdateVisibleSet();
    return 1;
}

void SceneManager::ClearScene() {
    // Resetting the state makes these cells count as changed when they are next seen; a cell left
    // as inside would not be reported and its nodes would stay unfiled.
    for (int32_t index : visibleCells_) cells_[index].state = GridCell::OUTSIDE;
    RemoveCellObjectsFromRenderGroups(visibleCells_);
    visibleCells_.clear();
    changedCells_.clear();
    leftCells_.clear();
    // The step above spares sprites still inside view box A, so the groups are emptied here as
    // well.
    EmptyRenderGroups();
    lastRefreshPosition_ = Vector3::ZERO;
    cameraPositionKnown_ = false;
    refreshPositionKnown_ = false;
}

}  // namespace quillon
