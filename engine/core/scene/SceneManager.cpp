// Construction, the node table, device resize and the animation tables of the scene manager.
// Filing lives in SceneManagerGrid.cpp, drawing and picking in SceneManagerRender.cpp.
#include "engine/core/scene/SceneManager.h"

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/Animation.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteBase.h"

namespace quillon {

namespace {
SceneManager* g_sceneManager = nullptr;
// Copies of the scene's factors that can be read without a scene manager. They are 1 before the
// first one is built and keep their last values after it is gone.
float g_unitsPerPixelX = 1.0f;
float g_unitsPerPixelY = 1.0f;
}  // namespace

SceneManager* SceneManager::Instance() { return g_sceneManager; }

uint32_t SceneManager::CurrentLayerMask() { return g_sceneManager ? g_sceneManager->layerMask_ : kDefaultLayerMask; }

float SceneManager::UnitsPerPixelX() { return g_unitsPerPixelX; }
float SceneManager::UnitsPerPixelY() { return g_unitsPerPixelY; }

// The order matters: the root node is made first, then the camera, whose pixel setup yields the
// units per pixel from which the cell size, the cell boxes and the view extents are computed.
SceneManager::SceneManager(float deviceWidth, float deviceHeight, RenderDevice* device) : device_(device) {
    // Set before anything else is built, so code run by the node and camera constructors can
    // already reach the instance.
    g_sceneManager = this;

    root_ = new SceneNode(this, "RootNode");
    root_->SetParent(nullptr);
    root_->NotifyRootNode();
    nodes_.emplace(root_->GetName(), root_);

    camera_ = std::make_unique<Camera>("Main Camera", this);
    camera_->SetPosition(Vector3::ZERO);
    camera_->SetNearDistance(3.0f);
    camera_->SetFarDistance(1500.0f);
    camera_->SetFieldOfView(60.0f);
    camera_->SetAspectRatio(deviceWidth / deviceHeight);
    camera_->MarkViewOutOfDate();
    camera_->MarkFrustumOutOfDate();
    camera_->SetupPixelCamera(deviceWidth, deviceHeight);

    unitsPerPixelX_ = camera_->GetUnitsPerPixelX();
    unitsPerPixelY_ = camera_->GetUnitsPerPixelY();
    g_unitsPerPixelX = unitsPerPixelX_;
    g_unitsPerPixelY = unitsPerPixelY_;
    cameraDistance_ = camera_->GetCameraDistance();
    // A cell covers 128 by 256 pixels, expressed in world units.
    cellWidth_ = unitsPerPixelX_ * 128.0f;
    cellHeight_ = unitsPerPixelY_ * 256.0f;

    cells_.resize(kCellCount);
    for (int32_t r = 0; r < kGridRows; ++r) {
        for (int32_t c = 0; c < kGridColumns; ++c) {
            // The world origin lies at column 4, row 2, which leaves four columns to its left and
            // two rows above it. Rows run downwards: cell 2 * 258 + 4 = 520 spans x from 0 to one
            // cell width and y from minus one cell height to 0. GetCellsForBox uses the same
            // offsets, so both must change together.
            float col = static_cast<float>(c - 4);
            float row = static_cast<float>(r - 2);
            cells_[r * kGridColumns + c].box.SetExtents(Vector3(col * cellWidth_, -(row + 1.0f) * cellHeight_, 0.0f),
                                                        Vector3((col + 1.0f) * cellWidth_, -row * cellHeight_, 0.0f));
        }
    }
    layerMask_ = kDefaultLayerMask;
    pickMask_ = kDefaultPickMask;

    // The view gets a margin of 64 pixels on each side, so objects are handled shortly before they
    // come into sight: a width of 1024 gives a half width of 576 pixels.
    halfWidthA_ = halfWidthC_ = (deviceWidth + 128.0f) * unitsPerPixelX_ / 2.0f;
    halfHeightA_ = halfHeightC_ = (deviceHeight + 128.0f) * unitsPerPixelY_ / 2.0f;
}

// The groups and cells hold plain pointers, so they are emptied while the sprites and nodes still
// exist. The instance pointer is cleared last, so Instance still answers while nodes and camera
// are being destroyed.
SceneManager::~SceneManager() {
    DestroyAllAnimations();
    animationStates_.clear();
    EmptyRenderGroups();
    for (auto& cell : cells_) cell.nodes.clear();
    // Every node still in the table goes with the scene (their objects stay with their owners).
    std::unordered_map<std::string, SceneNode*> nodes;
    // Swapping the table out first means that a lookup or erase made during the deletes sees an
    // empty table and cannot upset this loop.
    nodes.swap(nodes_);
    for (auto& [name, node] : nodes) {
        if (node != root_) delete node;
    }
    delete root_;
    root_ = nullptr;
    camera_.reset();
    if (g_sceneManager == this) g_sceneManager = nullptr;
}

// The node starts without a parent, so the caller has to attach it to the graph. The scene manager
// deletes it if it is still in the table at the end.
SceneNode* SceneManager::CreateSceneNode() {
    auto* node = new SceneNode(this);
    node->SetParent(nullptr);
    nodes_.emplace(node->GetName(), node);
    return node;
}

SceneNode* SceneManager::CreateSceneNode(const std::string& name) {
    if (name.empty()) return CreateSceneNode();
    auto* node = new SceneNode(this, name);
    node->SetParent(nullptr);
    nodes_.emplace(node->GetName(), node);
    return node;
}

// From here on the scene deletes the node unless RemoveNodeFromGrid takes it out. A name already
// in the table keeps its earlier node.
void SceneManager::AddSceneNode(SceneNode* node) {
    if (node) nodes_.emplace(node->GetName(), node);
}

SceneNode* SceneManager::GetSceneNode(const std::string& name) const {
    auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : it->second;
}

// Every reference goes before the node does: first the cells, found through the node's own cell
// list, then the parent, then the table. Answers false for an unknown name.
bool SceneManager::DestroySceneNode(const std::string& nameIn) {
    const std::string name = nameIn;  // the caller's string may belong to the node
    auto it = nodes_.find(name);
    if (it == nodes_.end()) return false;
    SceneNode* node = it->second;
    RemoveNameFromCells(node);
    if (Node* parent = node->GetParent()) parent->RemoveChild(node);
    nodes_.erase(it);
    if (node == root_) root_ = nullptr;
    delete node;
    return true;
}

// Takes the node out of the scene without deleting it, so whoever removes it becomes responsible
// for it.
void SceneManager::RemoveNodeFromGrid(const std::string& nameIn) {
    const std::string name = nameIn;
    auto it = nodes_.find(name);
    if (it == nodes_.end()) return;
    SceneNode* node = it->second;
    RemoveNameFromCells(node);
    if (Node* parent = node->GetParent()) parent->RemoveChild(node);
    // The cells have just dropped the node, so a stale list would make a later filing believe that
    // it is still there.
    node->CellList().clear();
    nodes_.erase(it);
    RemoveNodeFromRenderGroups(node);
}

// The camera is set up before its units are read, and the resize listener runs last, when it can
// already see the new values.
void SceneManager::OnDeviceResize(float width, float height) {
    stamp_ = 0;
    camera_->SetAspectRatio(width / height);
    camera_->MarkFrustumOutOfDate();
    camera_->SetupPixelCamera(width, height);
    unitsPerPixelX_ = camera_->GetUnitsPerPixelX();
    unitsPerPixelY_ = camera_->GetUnitsPerPixelY();
    g_unitsPerPixelX = unitsPerPixelX_;
    g_unitsPerPixelY = unitsPerPixelY_;
    cameraDistance_ = camera_->GetCameraDistance();
    // The size passed in serves for the view extents only when there is no device to ask.
    float w = width, h = height;
    if (device_) device_->GetDeviceSize(w, h);
    halfWidthA_ = halfWidthC_ = (w + 128.0f) * unitsPerPixelX_ / 2.0f;
    halfHeightA_ = halfHeightC_ = (h + 128.0f) * unitsPerPixelY_ / 2.0f;
    lastRefreshPosition_ = Vector3::ZERO;
    cameraPositionKnown_ = false;
    refreshPositionKnown_ = false;
    refreshPending_ = 0;
    // Marks each node so that ProcessChangedCells files it again instead of passing over it.
    for (auto& [name, node] : nodes_) node->SetRenderPlacementDirty(true);
    if (resizeListener_) resizeListener_(width, height);
}

// The scene keeps ownership of the returned animation; a later one with the same name takes its
// place in lookups.
Animation* SceneManager::CreateAnimation(const std::string& name, float length) {
    auto* anim = new Animation(name, length);
    auto [it, inserted] = animations_.emplace(name, anim);
    if (!inserted) {
        // The replaced animation may still be in use by whoever made it: it stays alive until
        // the animations are destroyed with the scene.
        replacedAnimations_.push_back(it->second);
        it->second = anim;
    }
    return anim;
}

Animation* SceneManager::GetAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

// Deletes only the animation now found under the name. Replaced ones and an animation state of
// that name stay.
bool SceneManager::DestroyAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return false;
    delete it->second;
    animations_.erase(it);
    return true;
}

// Hands the animation over to the caller, who must delete it.
Animation* SceneManager::RemoveAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return nullptr;
    Animation* anim = it->second;
    animations_.erase(it);
    return anim;
}

// Also frees the animations that CreateAnimation replaced, so pointers to those end here too.
void SceneManager::DestroyAllAnimations() {
    for (auto& [name, anim] : animations_) delete anim;
    animations_.clear();
    for (Animation* anim : replacedAnimations_) delete anim;
    replacedAnimations_.clear();
}

// Unlike CreateAnimation this refuses a name that is taken and answers null. The returned pointer
// stays good while other states come and go, since map entries do not move.
AnimationState* SceneManager::CreateAnimationState(const std::string& name) {
    if (animationStates_.count(name)) return nullptr;
    Animation* anim = GetAnimation(name);
    if (!anim) return nullptr;  // a state needs its animation's length
    auto [it, inserted] = animationStates_.emplace(name, AnimationState(name, 0.0f, anim->GetLength(), 1.0f, false));
    return &it->second;
}

AnimationState* SceneManager::GetAnimationState(const std::string& name) {
    auto it = animationStates_.find(name);
    return it == animationStates_.end() ? nullptr : &it->second;
}

void SceneManager::DestroyAnimationState(const std::string& name) { animationStates_.erase(name); }

}  // namespace quillon
