// The scene manager's frame steps, drawing, picking and box queries.
#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/ScenePickTargets.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteBase.h"
#include "engine/core/scene/SpriteEntity.h"

namespace quillon {

// Runs one frame in a fixed order. Node transforms are updated before the cells are processed,
// because a scene node refiles itself in the grid during its update, and the camera is applied
// last before drawing so that it reads derived positions from this frame.
void SceneManager::UpdateAndRender() {
    UpdateViewCells();
    Node::ProcessQueuedUpdates();
    if (root_) root_->Update(true, false);
    // A pending full refresh replaces the changed-cell pass for this frame, so one of the two runs
    // but not both.
    if (refreshPending_) {
        RefreshAllVisibleCells();
        refreshPending_ = 0;
    } else {
        ProcessChangedCells();
    }
    ApplyCamera();
    RenderScene();
}

// The camera recomputes before each read: UpdateView before the view matrix, UpdateFrustum before
// the projection matrix. With no device or a lost one, nothing is sent.
void SceneManager::ApplyCamera() {
    if (!device_ || device_->IsLost()) return;
    camera_->UpdateView();
    device_->SetViewMatrix(camera_->GetViewMatrix());
    camera_->UpdateFrustum();
    device_->SetProjectionMatrix(camera_->GetProjectionMatrix());
    device_->SetViewCentre(camera_->GetDerivedPosition());
}

void SceneManager::DrawComposite(SpriteBase* base) {
    auto* sprite = static_cast<CompositeSprite*>(base);
    if (sprite->GetBoundsMode() != -1) ++compositeCount_;
    const int32_t now = static_cast<int32_t>(stamp_);
    // The owner is drawn this frame: the sprites attached to it take the current stamp, so
    // that they are drawn with it (the stamp also keeps an under sprite from drawing twice).
    for (CompositeSprite* s : sprite->GetUnderList()) s->SetDrawStamp(now);
    for (CompositeSprite* s : sprite->GetOverList()) s->SetDrawStamp(now);
    // Draw order gives the layering: under sprites, then the owner, then over sprites. All stamps
    // are set before the first draw, so the loops can tell what is still due.
    for (CompositeSprite* s : sprite->GetUnderList()) {
        if (s->GetDrawStamp() != now) continue;
        device_->DrawCompositeSprite(s);
        // Clearing the stamp makes a repeated entry in the under list fail the test above, and a
        // sprite that is also in the over list is not drawn again there.
        s->SetDrawStamp(-1);
    }
    device_->DrawCompositeSprite(sprite);
    sprite->SetDrawStamp(-1);
    for (CompositeSprite* s : sprite->GetOverList()) {
        if (s->GetDrawStamp() == now) device_->DrawCompositeSprite(s);
    }
}

void SceneManager::RenderScene() {
    // The counters are reset before the device test, so a frame that cannot begin leaves them at
    // zero and not at the last frame's values.
    compositeCount_ = 0;
    figureCount_ = 0;
    if (!device_ || !device_->BeginScene()) return;
    if (!device_->IsLost()) device_->Clear();
    for (int32_t g = 0; g < kRenderGroupCount; ++g) {
        for (auto& [key, sprite] : groups_[g]) {
            switch (sprite->GetKind()) {
                case SpriteBase::KIND_COMPOSITE: DrawComposite(sprite); break;
                case SpriteBase::KIND_PICTURE: device_->DrawSimpleSprite(sprite); break;
                case SpriteBase::KIND_FIGURE:
                    ++figureCount_;
                    device_->DrawFigure(sprite);
                    break;
                default: break;
            }
        }
        // The particle passes are interleaved with the groups: pass 1 follows group 9, pass 2
        // follows group 13 and pass 0 follows group 15, so later groups are drawn after them.
        if (particlePass_) {
            if (g == 9) particlePass_(1);
            if (g == 13) particlePass_(2);
            if (g == 15) particlePass_(0);
        }
    }
    device_->EndScene();
}

// Finds the object under the cursor that ranks highest in draw order. A mode outside 1 to 3 counts
// as 0 and uses pickMask_. When the result is false, pickId and queryFlags keep the caller's
// values.
bool SceneManager::PickObject(int32_t modeIn, PickId& pickId, uint32_t& queryFlags) {
    const int32_t mode = (modeIn == 1 || modeIn == 2 || modeIn == 3) ? modeIn : 0;
    uint32_t mask = pickMask_;
    if (mode == 1 || mode == 2) mask = 8;
    if (mode == 3) mask = 4;

    Vector3 cursor = pickTargets_ ? pickTargets_->GetCursorWorldPosition() : Vector3::ZERO;
    // A square one unit wide around the cursor: at (10, 20) it spans 9.5 to 10.5 in x and 19.5 to
    // 20.5 in y.
    BoundingBox pickBox(Vector3(cursor.x - 0.5f, cursor.y - 0.5f, -1000.0f),
                        Vector3(cursor.x + 0.5f, cursor.y + 0.5f, 0.0f));

    uint32_t bestGroup = 0;
    uint64_t bestKey = 0;
    int32_t bestKind = -1;
    bool found = false;

    std::vector<int32_t> cells;
    GetCellsForBox(pickBox, cells);
    for (SceneNode* node : NodesOfCells(cells)) {
        for (auto& [name, obj] : node->GetAttachedObjectIterator()) {
            if (obj->GetTypeId() != 2) continue;
            if ((obj->GetQueryFlags() & mask) == 0 || !obj->IsVisible()) continue;
            auto* entity = static_cast<SpriteEntity*>(obj);
            SpriteBase* sprite = entity->GetSprite();
            const uint64_t key = sprite ? sprite->GetRenderKey() : static_cast<uint64_t>(entity->GetRenderOrderBias());
            int32_t kind = 2;
            if (!pickTargets_ || !pickTargets_->FindActorKind(obj->GetPickId(), kind)) kind = 2;
            const uint32_t group = obj->GetRenderGroup();

            // A candidate passes with a higher group, or the same group and a higher key. With
            // group 5 and key 100 as the best, group 5 with key 90 is skipped in mode 0, while
            // group 6 with key 1 passes. In modes 1 to 3 a higher kind is enough by itself.
            if (group <= bestGroup && (group < bestGroup || key <= bestKey) && (mode != 0 || kind <= bestKind))
                continue;
            if (!obj->GetWorldBoundingBox2().Intersects(pickBox)) continue;
            if (pickTargets_ && pickTargets_->IsOwnAvatar(obj->GetPickId())) continue;
            bestKind = kind;
            // Mode 1 accepts only kind 2 and mode 2 only kind 0; modes 0 and 3 take either.
            if (mode == 0 || mode == 3 || (mode == 1 && kind == 2) || (mode == 2 && kind == 0)) {
                bestGroup = group;
                bestKey = key;
                pickId = obj->GetPickId();
                queryFlags = obj->GetQueryFlags();
                found = true;
            }
        }
    }
    return found;
}

// Replaces the contents of ids with the first id word of visible objects whose own box meets the
// query box; the cells only narrow the search.
void SceneManager::QueryObjectsInBox(const BoundingBox& box, std::vector<uint32_t>& ids) {
    ids.clear();
    std::vector<int32_t> cells;
    GetCellsForBox(box, cells);
    for (SceneNode* node : NodesOfCells(cells)) {
        for (auto& [name, obj] : node->GetAttachedObjectIterator()) {
            if (obj->GetTypeId() != 2 || (obj->GetQueryFlags() & 8) == 0 || !obj->IsVisible()) continue;
            if (!obj->GetWorldBoundingBox2().Intersects(box)) continue;
            ids.push_back(obj->GetPickId().word0);
        }
    }
}

// The coarser query: it stops at the cells, so hidden objects and objects beside the box in a
// touched cell are reported too.
void SceneManager::QueryObjectsInCells(const BoundingBox& box, std::vector<uint32_t>& ids) {
    ids.clear();
    std::vector<int32_t> cells;
    GetCellsForBox(box, cells);
    for (SceneNode* node : NodesOfCells(cells)) {
        for (auto& [name, obj] : node->GetAttachedObjectIterator()) {
            if (obj->GetTypeId() != 2 || (obj->GetQueryFlags() & 8) == 0) continue;
            ids.push_back(obj->GetPickId().word0);
        }
    }
}

}  // namespace quillon
