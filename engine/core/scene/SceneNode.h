// A node that carries movable objects, knows its world box and the grid cells of the scene
// manager it occupies. Scene nodes are made and destroyed by the scene manager.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/Node.h"

namespace quillon {

class MovableObject;
class SceneManager;

// Objects are held by plain pointer and are not owned: detaching them or destroying the node
// leaves them alive. The object map and each object's parent link must change together, so go
// through AttachObject and the detach calls.
class SceneNode : public Node {
public:
    using ObjectMap = std::map<std::string, MovableObject*>;

    SceneNode(SceneManager* creator, const std::string& name = {});
    ~SceneNode() override;

    void SetParent(Node* parent) override;
    void UpdateFromParentImpl() override;
    Node* CreateChildImpl(const std::string& name) override;
    Node* CreateChildImpl() override;
    void Yaw(float angle, TransformSpace relativeTo = TS_LOCAL) override;
    using Node::Update;

    virtual void SetInSceneGraph(bool inGraph);
    // An object that is already attached (here or elsewhere), or whose name is taken here,
    // is ignored.
    virtual void AttachObject(MovableObject* obj);
    // The count is narrowed to 16 bits, matching the index type of the lookup and detach
    // overloads.
    virtual uint16_t NumAttachedObjects() const { return static_cast<uint16_t>(objects_.size()); }
    virtual MovableObject* GetAttachedObject(const std::string& name) const;
    virtual MovableObject* GetAttachedObject(uint16_t index) const;
    virtual MovableObject* DetachObject(const std::string& name);
    virtual void DetachObject(MovableObject* obj);
    virtual MovableObject* DetachObject(uint16_t index);
    virtual void DetachAllObjects();
    virtual bool IsInSceneGraph() const { return inSceneGraph_ != 0; }
    // Sets the flag on this node alone, without a walk over the children. A child attached later
    // picks it up in SetParent.
    virtual void NotifyRootNode() { inSceneGraph_ = 1; }
    virtual void UpdateBounds();
    // Returns the box as UpdateBounds last left it; nothing is recomputed here.
    virtual const BoundingBox& GetWorldBoundingBox() const { return worldBox_; }
    // The map is read-only for callers. Do not attach or detach on this node while walking it,
    // since erasing an entry invalidates its iterator.
    const ObjectMap& GetAttachedObjectIterator() const { return objects_; }
    virtual void DestroyChild(uint16_t index);
    virtual void DestroyChild(const std::string& name);
    virtual void RemoveAndDestroyAllChildren();
    virtual void SetShowBoundingBox(bool show) { showBoundingBox_ = show ? 1 : 0; }
    virtual bool GetShowBoundingBox() const { return showBoundingBox_ != 0; }
    virtual SceneNode* CreateChildSceneNode(const std::string& name, const Vector3& translate = Vector3::ZERO,
                                            const Quaternion& rotate = Quaternion::IDENTITY);
    virtual SceneNode* CreateChildSceneNode(const Vector3& translate = Vector3::ZERO,
                                            const Quaternion& rotate = Quaternion::IDENTITY);
    // The axis is stored even when useFixed is false, but Yaw and SetDirection use it only while
    // the flag is set.
    virtual void SetFixedYawAxis(bool useFixed, const Vector3& axis = Vector3::UNIT_Y);
    virtual void SetDirection(const Vector3& vec, TransformSpace relativeTo = TS_LOCAL,
                              const Vector3& localDirection = Vector3::NEGATIVE_UNIT_Z);
    virtual void SetDirection(float x, float y, float z, TransformSpace relativeTo = TS_LOCAL,
                              const Vector3& localDirection = Vector3::NEGATIVE_UNIT_Z);
    virtual void LookAt(const Vector3& target, TransformSpace relativeTo,
                        const Vector3& localDirection = Vector3::NEGATIVE_UNIT_Z);
    // Only records the settings; it does not turn the node.
    virtual void SetAutoTracking(bool enabled, SceneNode* target = nullptr,
                                 const Vector3& localDirection = Vector3::NEGATIVE_UNIT_Z,
                                 const Vector3& offset = Vector3::ZERO);
    virtual SceneNode* GetAutoTrackTarget() const { return autoTrackTarget_; }
    virtual const Vector3& GetAutoTrackOffset() const { return autoTrackOffset_; }
    virtual const Vector3& GetAutoTrackLocalDirection() const { return autoTrackLocalDirection_; }
    virtual void SetVisible(bool visible, bool cascade = true);
    virtual void FlipVisibility(bool cascade = true);
    virtual void SetDebugDisplayEnabled(bool enabled, bool cascade = true);

    // Marks this node and every descendant for re-filing by the scene manager.
    void SetNeedUpdateRecursive(bool flag);

    SceneManager* GetCreator() const { return creator_; }
    // Gives write access to the node's own list, so a caller can change its cells in place without
    // a setter.
    std::vector<int32_t>& CellList() { return cells_; }
    const std::vector<int32_t>& CellList() const { return cells_; }
    uint32_t GetLastUpdateStamp() const { return lastUpdateStamp_; }
    void SetLastUpdateStamp(uint32_t s) { lastUpdateStamp_ = s; }

private:
    // Keyed by object name, so names are unique within a node and index access runs in name order.
    ObjectMap objects_;
    uint8_t showBoundingBox_ = 0;
    // May be null: children are then created directly with new, and grid updates and detach
    // notices are skipped.
    SceneManager* creator_ = nullptr;
    std::vector<int32_t> cells_;
    // Union of the attached objects' world boxes; child nodes are not merged in.
    BoundingBox worldBox_;
    uint8_t yawFixed_ = 0;
    Vector3 yawFixedAxis_ = Vector3::UNIT_Y;
    // Not owned; null means that no target is tracked.
    SceneNode* autoTrackTarget_ = nullptr;
    Vector3 autoTrackOffset_;
    Vector3 autoTrackLocalDirection_ = Vector3::NEGATIVE_UNIT_Z;
    // Follows the parent's flag through SetParent, while a root has to be marked by
    // NotifyRootNode.
    uint8_t inSceneGraph_ = 0;
    // Stored for callers through its getter and setter; the node's own methods make no decision
    // from it.
    uint32_t lastUpdateStamp_ = 0;
};

}  // namespace quillon
