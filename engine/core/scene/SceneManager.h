// The one scene manager: owns the scene graph and the camera, files every node into a grid of
// 128 x 256-pixel cells, tracks the cells around the view, keeps the visible sprites in 18
// render groups ordered by render key, draws them, answers picking and box queries, and keeps
// the keyframe animations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/scene/AnimationState.h"
#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/GridCell.h"
#include "engine/core/scene/MovableObject.h"
#include "engine/core/scene/Light.h"
#include "platform/gfx/GfxTypes.h"

namespace quillon {

class Animation;
class Camera;
class RenderDevice;
class SceneNode;
class ScenePickTargets;
class SpriteBase;

class SceneManager {
public:
    static constexpr int32_t kGridColumns = 258;
    static constexpr int32_t kGridRows = 129;
    static constexpr int32_t kCellCount = 33282;
    static constexpr int32_t kRenderGroupCount = 18;
    static constexpr uint32_t kDefaultLayerMask = 0x7EFFF;
    static constexpr uint32_t kDefaultPickMask = 204;
    static constexpr float kRefreshDistance = 16.0f;
    using RenderGroup = std::multimap<uint64_t, SpriteBase*>;

    SceneManager(float deviceWidth, float deviceHeight, RenderDevice* device);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    static SceneManager* Instance();

    // The layer mask of the scene (the default mask when there is no scene manager).
    static uint32_t CurrentLayerMask();
    // The process-wide units per pixel that sprites turn picture pixels into world units with.
    static float UnitsPerPixelX();
    static float UnitsPerPixelY();

    // Nodes.
    SceneNode* CreateSceneNode();
    SceneNode* CreateSceneNode(const std::string& name);
    void AddSceneNode(SceneNode* node);
    SceneNode* GetSceneNode(const std::string& name) const;
    bool DestroySceneNode(const std::string& name);
    void RemoveNodeFromGrid(const std::string& name);
    SceneNode* GetRootSceneNode() const { return root_; }
    Camera* GetCamera() const { return camera_.get(); }

    // Grid and render groups.
    void GetCellsForBox(const BoundingBox& box, std::vector<int32_t>& out) const;
    void UpdateNodeInGrid(const std::string& name);
    void UpdateNodeInRenderGroups(SceneNode* node);
    void RemoveNodeFromRenderGroups(SceneNode* node);
    void RemoveCellObjectsFromRenderGroups(const std::vector<int32_t>& cells);
    void RemoveFromRenderGroup(SpriteBase* sprite);
    // An object left its node (detached, or its node destroyed): its sprite leaves its render
    // group, which no filing of that node would visit again.
    void NotifyObjectDetached(MovableObject* obj);
    void UpdateViewCells();
    void ProcessChangedCells();
    void RefreshAllVisibleCells();
    void UpdateVisibleSet();
    void ClearScene();

    // The frame's scene steps in the engine's order, up to drawing.
    void UpdateAndRender();
    void ApplyCamera();
    void RenderScene();

    // Picking and queries.
    bool PickObject(int32_t mode, PickId& pickId, uint32_t& queryFlags);
    void QueryObjectsInBox(const BoundingBox& box, std::vector<uint32_t>& ids);
    void QueryObjectsInCells(const BoundingBox& box, std::vector<uint32_t>& ids);

    void OnDeviceResize(float width, float height);
    // The scene's light: made the first time (a directional light, see SceneManagerLight.cpp),
    // then set on the device as light 0 with a grey ambient level. Called at start and after
    // every device reset. Nothing happens without a device.
    void CreateDefaultLight();
    bool HasDefaultLight() const { return defaultLightMade_; }

    // Keyframe animations.
    Animation* CreateAnimation(const std::string& name, float length);
    Animation* GetAnimation(const std::string& name) const;
    bool DestroyAnimation(const std::string& name);
    Animation* RemoveAnimation(const std::string& name);
    void DestroyAllAnimations();
    AnimationState* CreateAnimationState(const std::string& name);
    AnimationState* GetAnimationState(const std::string& name);
    void DestroyAnimationState(const std::string& name);

    // Collaborators.
    void SetPickTargets(const ScenePickTargets* targets) { pickTargets_ = targets; }
    // Draws the particle systems of a pass (1 after group 9, 2 after 13, 0 after 15).
    void SetParticlePassRenderer(std::function<void(uint32_t pass)> fn) { particlePass_ = std::move(fn); }
    // Told after a device resize (the game cursor and the 2D render queue).
    void SetResizeListener(std::function<void(float, float)> fn) { resizeListener_ = std::move(fn); }

    // State.
    uint32_t GetLayerMask() const { return layerMask_; }
    void SetLayerMask(uint32_t mask) { layerMask_ = mask; }
    // Shows (or hides) the object classes whose bits are in `mask` and rebuilds the visible set,
    // also when the mask did not change. Answers 1.
    int32_t SetLayerVisible(uint32_t mask, bool visible);
    uint32_t GetPickMask() const { return pickMask_; }
    void SetPickMask(uint32_t mask) { pickMask_ = mask; }
    uint32_t GetUpdateStamp() const { return stamp_; }
    float GetCellWidth() const { return cellWidth_; }
    float GetCellHeight() const { return cellHeight_; }
    float GetCameraDistance() const { return cameraDistance_; }
    float GetUnitsPerPixelXOfScene() const { return unitsPerPixelX_; }
    float GetUnitsPerPixelYOfScene() const { return unitsPerPixelY_; }
    float GetViewHalfWidth() const { return halfWidthA_; }
    float GetViewHalfHeight() const { return halfHeightA_; }
    const BoundingBox& GetViewBoxA() const { return viewBoxA_; }
    const GridCell& GetCell(int32_t index) const { return cells_[index]; }
    const std::vector<int32_t>& GetVisibleCells() const { return visibleCells_; }
    const std::vector<int32_t>& GetChangedCells() const { return changedCells_; }
    const std::vector<int32_t>& GetLeftCells() const { return leftCells_; }
    const RenderGroup& GetRenderGroup(int32_t index) const { return groups_[index]; }
    bool IsRefreshPending() const { return refreshPending_ != 0; }
    void SetRefreshPending(bool pending) { refreshPending_ = pending ? 1 : 0; }
    uint32_t GetCompositeSpritesDrawn() const { return compositeCount_; }
    uint32_t GetFiguresDrawn() const { return figureCount_; }

private:
    void AdvanceStamp();
    void EmptyRenderGroups();
    bool RemoveGroupEntry(int32_t group, uint64_t key, SpriteBase* sprite);
    void InsertGroupEntry(int32_t group, uint64_t key, SpriteBase* sprite);
    bool HasGroupEntry(int32_t group, uint64_t key, SpriteBase* sprite) const;
    void RemoveNameFromCells(SceneNode* node);
    int32_t ClassifyCell(const GridCell& cell) const;
    void ClassifyVisibleCell(int32_t index);
    void DrawComposite(SpriteBase* sprite);
    std::vector<SceneNode*> NodesOfCells(const std::vector<int32_t>& cells) const;

    uint32_t layerMask_ = kDefaultLayerMask;
    uint32_t pickMask_ = kDefaultPickMask;
    float cellWidth_ = 128.0f;
    float cellHeight_ = 256.0f;
    std::unordered_map<std::string, SceneNode*> nodes_;
    SceneNode* root_ = nullptr;
    std::vector<GridCell> cells_;
    std::unique_ptr<Camera> camera_;
    float unitsPerPixelX_ = 1.0f;
    float unitsPerPixelY_ = 1.0f;
    float cameraDistance_ = 0.0f;
    float halfWidthA_ = 0.0f, halfHeightA_ = 0.0f;
    float halfWidthC_ = 0.0f, halfHeightC_ = 0.0f;
    std::map<std::string, Animation*> animations_;
    std::vector<Animation*> replacedAnimations_;
    std::map<std::string, AnimationState> animationStates_;
    uint32_t stamp_ = 0;
    std::array<RenderGroup, kRenderGroupCount> groups_;
    Vector3 lastRefreshPosition_;
    Vector3 lastCameraPosition_;
    // Unset at the start, with the scene and by a resize: the next view update then places the
    // view boxes and finds the visible cells even when the camera has not moved (a camera that
    // never leaves the origin would otherwise show nothing, a map loaded at the same view centre
    // nothing, and a resized view would keep its old size).
    bool cameraPositionKnown_ = false;
    bool refreshPositionKnown_ = false;
    BoundingBox viewBoxA_;
    BoundingBox viewBoxC_;
    BoundingBox unusedBox_;
    RenderDevice* device_ = nullptr;
    bool defaultLightMade_ = false;
    Light defaultLight_;
    std::vector<int32_t> visibleCells_;
    std::vector<int32_t> changedCells_;
    std::vector<int32_t> leftCells_;
    uint8_t refreshPending_ = 0;
    uint32_t compositeCount_ = 0;
    uint32_t figureCount_ = 0;
    const ScenePickTargets* pickTargets_ = nullptr;
    std::function<void(uint32_t)> particlePass_;
    std::function<void(float, float)> resizeListener_;
};

}  // namespace quillon
