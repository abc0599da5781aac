// A named transform in a hierarchy: local orientation, position and scale, and the derived
// (world) values computed lazily. A change marks the node; the marks travel up the parent chain
// and the next update from the root (or any derived getter) recomputes what is stale.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene/Matrix3.h"
#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class NodeListener;

// No node owns another. Destroying a parent leaves its children parentless, and destroying a child
// takes it out of its parent's map.
class Node {
public:
    // TS_LOCAL uses the node's own axes, TS_PARENT those of its parent and TS_WORLD those of the
    // root space.
    enum TransformSpace : int32_t { TS_LOCAL = 0, TS_PARENT = 1, TS_WORLD = 2 };
    using ChildMap = std::map<std::string, Node*>;

    // An empty name gives "Unnamed_" followed by a process-wide counter.
    explicit Node(const std::string& name = {});
    virtual ~Node();
    // Not copyable: parent and child maps hold the node's address, which a copy would not share.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Sets this side of the link only. Use AddChild and RemoveChild, which also keep the parent's
    // map in step.
    virtual void SetParent(Node* parent);
    virtual void UpdateFromParent();
    // The computation itself; UpdateFromParent wraps it with the listener call, so an override
    // here keeps the notification.
    virtual void UpdateFromParentImpl();
    // Should return a new node without a parent: CreateChild places and attaches it, and AddChild
    // ignores one that is already attached.
    virtual Node* CreateChildImpl(const std::string& name) = 0;
    virtual Node* CreateChildImpl() = 0;
    virtual Node* GetParent() const { return parent_; }

    const std::string& GetName() const { return name_; }

    virtual const Quaternion& GetOrientation() const { return orientation_; }
    virtual void SetOrientation(float w, float x, float y, float z);
    virtual void SetOrientation(const Quaternion& q);
    virtual void ResetOrientation();
    virtual void SetPosition(float x, float y, float z);
    virtual void SetPosition(const Vector3& p);
    virtual const Vector3& GetPosition() const { return position_; }
    virtual void SetScale(float x, float y, float z);
    virtual void SetScale(const Vector3& s);
    virtual const Vector3& GetScale() const { return scale_; }
    // Affects the derived orientation alone; the parent's rotation still swings this node's
    // position.
    virtual void SetInheritOrientation(bool inherit);
    virtual bool GetInheritOrientation() const { return inheritOrientation_ != 0; }
    // Likewise for scale: the offset from the parent is still scaled.
    virtual void SetInheritScale(bool inherit);
    virtual bool GetInheritScale() const { return inheritScale_ != 0; }
    // Multiplies the current scale, where SetScale replaces it.
    virtual void Scale(float x, float y, float z);
    virtual void Scale(const Vector3& s);
    virtual void Translate(const Matrix3& axes, float x, float y, float z, TransformSpace relativeTo = TS_PARENT);
    virtual void Translate(const Matrix3& axes, const Vector3& move, TransformSpace relativeTo = TS_PARENT);
    virtual void Translate(float x, float y, float z, TransformSpace relativeTo = TS_PARENT);
    virtual void Translate(const Vector3& d, TransformSpace relativeTo = TS_PARENT);
    virtual void Roll(float angle, TransformSpace relativeTo = TS_LOCAL);
    virtual void Pitch(float angle, TransformSpace relativeTo = TS_LOCAL);
    virtual void Yaw(float angle, TransformSpace relativeTo = TS_LOCAL);
    virtual void Rotate(const Quaternion& q, TransformSpace relativeTo = TS_LOCAL);
    virtual void Rotate(const Vector3& axis, float angle, TransformSpace relativeTo = TS_LOCAL);
    virtual Matrix3 GetLocalAxes() const;
    virtual Node* CreateChild(const std::string& name, const Vector3& translate = Vector3::ZERO,
                              const Quaternion& rotate = Quaternion::IDENTITY);
    virtual Node* CreateChild(const Vector3& translate = Vector3::ZERO,
                              const Quaternion& rotate = Quaternion::IDENTITY);
    // A node that already has a parent is ignored.
    virtual void AddChild(Node* child);
    virtual uint16_t NumChildren() const { return static_cast<uint16_t>(children_.size()); }
    virtual Node* GetChild(const std::string& name) const;
    virtual Node* GetChild(uint16_t index) const;
    const ChildMap& GetChildIterator() const { return children_; }
    // The Remove methods return the detached child, or null if there is no match, and do not
    // delete it.
    virtual Node* RemoveChild(const std::string& name);
    virtual Node* RemoveChild(Node* child);
    virtual Node* RemoveChild(uint16_t index);
    virtual void RemoveAllChildren();
    // Not const, because a marked node is recomputed here and its listener called. The reference
    // points at a member that later updates overwrite, so copy the value to keep it.
    virtual const Quaternion& GetDerivedOrientation();
    virtual const Vector3& GetDerivedPosition();
    virtual const Vector3& GetDerivedScale();
    virtual const Matrix4& GetFullTransform();
    // updateChildren = false permits an early return for an unmarked node; parentHasChanged = true
    // forces recomputation of this node and the subtree below it.
    virtual void Update(bool updateChildren, bool parentHasChanged);
    // Not owned; the destructor calls it, so clear it before the listener dies.
    virtual void SetListener(NodeListener* l) { listener_ = l; }
    virtual NodeListener* GetListener() const { return listener_; }
    // Stores the current local transform as the one ResetToInitialState brings back; derived
    // values are not saved.
    virtual void SetInitialState();
    virtual void ResetToInitialState();
    virtual const Vector3& GetInitialPosition() const { return initialPosition_; }
    virtual const Quaternion& GetInitialOrientation() const { return initialOrientation_; }
    virtual const Vector3& GetInitialScale() const { return initialScale_; }
    virtual void NeedUpdate(bool forceParentUpdate = false);
    virtual void RequestUpdate(Node* child, bool forceParentUpdate = false);
    // Counterpart of RequestUpdate, used when a child leaves before its update has run.
    virtual void CancelUpdate(Node* child);

    // Forced updates: a queued node gets NeedUpdate(true) at the next ProcessQueuedUpdates.
    static void QueueNeedUpdate(Node* node);
    static void ProcessQueuedUpdates();

    // Raised by NeedUpdate and left standing by Update; it falls only through
    // SetRenderPlacementDirty(false).
    bool IsRenderPlacementDirty() const { return renderPlacementDirty_ != 0; }
    void SetRenderPlacementDirty(bool dirty) { renderPlacementDirty_ = dirty ? 1 : 0; }
    // Reports this node's own mark; a parent that has moved does not raise it.
    bool NeedsParentUpdate() const { return needParentUpdate_ != 0; }

protected:
    Node* parent_ = nullptr;
    // Keyed by name, so names are unique among siblings.
    ChildMap children_;
    // Children that asked for an update while needChildUpdate_ was 0; empty while that flag is 1.
    std::set<Node*> childrenToUpdate_;
    // The derived values below are stale and must be recomputed before use.
    uint8_t needParentUpdate_ = 0;
    // The whole child map is due at the next Update, not just the listed children.
    uint8_t needChildUpdate_ = 0;
    // The parent already knows of the pending update; reset by Update and by a change of parent.
    uint8_t parentNotified_ = 0;
    // Set while the node stands in queuedUpdates_.
    uint8_t queuedForUpdate_ = 0;
    uint8_t renderPlacementDirty_ = 0;
    // Must not change while attached, as RemoveChild finds the node in its parent's map by this
    // name.
    std::string name_;
    Quaternion orientation_;
    Vector3 position_;
    Vector3 scale_ = Vector3::UNIT_SCALE;
    uint8_t inheritOrientation_ = 1;
    uint8_t inheritScale_ = 1;
    // The derived values are current as of the last UpdateFromParentImpl.
    Quaternion derivedOrientation_;
    Vector3 derivedPosition_;
    Vector3 derivedScale_ = Vector3::UNIT_SCALE;
    Vector3 initialPosition_;
    Quaternion initialOrientation_;
    Vector3 initialScale_ = Vector3::UNIT_SCALE;
    Matrix4 cachedTransform_ = Matrix4::IDENTITY;
    // Separate from needParentUpdate_, since recomputing the derived values leaves the matrix
    // still to be rebuilt.
    uint8_t cachedTransformOutOfDate_ = 1;
    NodeListener* listener_ = nullptr;

private:
    // Shared by the three RemoveChild overloads; the iterator must be valid and is used up by the
    // call.
    Node* Detach(ChildMap::iterator it);
    static std::vector<Node*> queuedUpdates_;
};

}  // namespace quillon
