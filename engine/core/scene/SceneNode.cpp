/*
 * Ties movable objects to a node of the transform tree and keeps the scene manager informed about
 * both. Attaching and detaching update the object map and the object's own parent link together,
 * then ask for a node update. When the transform is recomputed, the node refiles itself in the
 * manager's grid and tells its objects that they moved. Child nodes are made and destroyed through
 * the creator when there is one, and flags such as visibility or graph membership are passed down
 * through children that are scene nodes.
 */
#include "engine/core/scene/SceneNode.h"

#include <iterator>

#include "engine/core/scene/MovableObject.h"
#include "engine/core/scene/SceneManager.h"

namespace quillon {

SceneNode::SceneNode(SceneManager* creator, const std::string& name) : Node(name), creator_(creator) {}

// The objects outlive the node: they are told that they have no parent and are reported to the
// creator, but not deleted.
SceneNode::~SceneNode() {
    for (auto& [name, obj] : objects_) {
        obj->NotifyAttached(nullptr);
        if (creator_) creator_->NotifyObjectDetached(obj);
    }
    objects_.clear();
}

void SceneNode::SetParent(Node* parent) {
    Node::SetParent(parent);
    // The cast yields null for a null parent or a plain Node, so the whole subtree then counts as
    // outside the scene graph.
    auto* sceneParent = dynamic_cast<SceneNode*>(parent);
    SetInSceneGraph(sceneParent ? sceneParent->IsInSceneGraph() : false);
}

void SceneNode::UpdateFromParentImpl() {
    // The base step comes first because the grid and the objects need the newly derived transform.
    Node::UpdateFromParentImpl();
    if (creator_) creator_->UpdateNodeInGrid(name_);
    for (auto& [name, obj] : objects_) obj->NotifyMoved();
}

Node* SceneNode::CreateChildImpl(const std::string& name) {
    return creator_ ? creator_->CreateSceneNode(name) : new SceneNode(nullptr, name);
}

Node* SceneNode::CreateChildImpl() { return creator_ ? creator_->CreateSceneNode() : new SceneNode(nullptr); }

void SceneNode::Yaw(float angle, TransformSpace relativeTo) {
    Rotate(yawFixed_ ? yawFixedAxis_ : Vector3::UNIT_Y, angle, relativeTo);
}

void SceneNode::SetInSceneGraph(bool inGraph) {
    uint8_t v = inGraph ? 1 : 0;
    // An unchanged flag ends the walk here, so descendants are visited only when this node's own
    // state flips.
    if (v == inSceneGraph_) return;
    inSceneGraph_ = v;
    for (auto& [name, child] : children_) {
        if (auto* sn = dynamic_cast<SceneNode*>(child)) sn->SetInSceneGraph(inGraph);
    }
}

void SceneNode::AttachObject(MovableObject* obj) {
    if (!obj || obj->IsAttached()) return;
    // A second object under a name already taken would believe itself attached while the
    // node does not hold it: it is refused like an attached one.
    if (objects_.count(obj->GetName())) return;
    obj->NotifyAttached(this);
    objects_.emplace(obj->GetName(), obj);
    NeedUpdate(false);
}

MovableObject* SceneNode::GetAttachedObject(const std::string& name) const {
    auto it = objects_.find(name);
    return it == objects_.end() ? nullptr : it->second;
}

// The index follows the map's name order, not the order of attachment, so attaching or detaching
// another object can shift it.
MovableObject* SceneNode::GetAttachedObject(uint16_t index) const {
    if (index >= objects_.size()) return nullptr;
    return std::next(objects_.begin(), index)->second;
}

MovableObject* SceneNode::DetachObject(const std::string& name) {
    auto it = objects_.find(name);
    if (it == objects_.end()) return nullptr;
    MovableObject* obj = it->second;
    objects_.erase(it);
    obj->NotifyAttached(nullptr);
    if (creator_) creator_->NotifyObjectDetached(obj);
    NeedUpdate(false);
    return obj;
}

void SceneNode::DetachObject(MovableObject* obj) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->second == obj) {
            // The erased iterator is no longer valid, so the loop must end here.
            objects_.erase(it);
            break;
        }
    }
    // Only an object of this node is told; a stranger keeps its own parent.
    if (obj && obj->GetParentSceneNode() == this) {
        obj->NotifyAttached(nullptr);
        if (creator_) creator_->NotifyObjectDetached(obj);
    }
    NeedUpdate(false);
}

MovableObject* SceneNode::DetachObject(uint16_t index) {
    if (index >= objects_.size()) return nullptr;
    auto it = std::next(objects_.begin(), index);
    MovableObject* obj = it->second;
    objects_.erase(it);
    obj->NotifyAttached(nullptr);
    if (creator_) creator_->NotifyObjectDetached(obj);
    NeedUpdate(false);
    return obj;
}

void SceneNode::DetachAllObjects() {
    for (auto& [name, obj] : objects_) {
        obj->NotifyAttached(nullptr);
        if (creator_) creator_->NotifyObjectDetached(obj);
    }
    objects_.clear();
    NeedUpdate(false);
}

void SceneNode::UpdateBounds() {
    // Starting from a null box lets the bounds shrink when objects have moved or gone; with no
    // objects the box stays null.
    worldBox_.SetNull();
    for (auto& [name, obj] : objects_) {
        worldBox_.Merge(obj->GetWorldBoundingBox(true));
        // Called for its effect, as the result is dropped: this is the box that the scene
        // manager's picking and box queries read later without passing true.
        obj->GetWorldBoundingBox2(true);
    }
}

void SceneNode::DestroyChild(uint16_t index) {
    Node* child = GetChild(index);
    // The name is copied so that the string stays valid while the child it came from is destroyed.
    if (child) DestroyChild(std::string(child->GetName()));
}

void SceneNode::DestroyChild(const std::string& name) {
    auto* child = dynamic_cast<SceneNode*>(GetChild(name));
    if (!child) return;
    // The subtree goes first, while the child still exists; the child is then unlinked here before
    // the creator destroys it.
    child->RemoveAndDestroyAllChildren();
    RemoveChild(child);
    if (creator_) {
        creator_->DestroySceneNode(name);
    }
}

void SceneNode::RemoveAndDestroyAllChildren() {
    // Names are gathered beforehand so that destroying nodes cannot disturb a running walk over
    // children_. Each one is looked up again and skipped if it is gone or is not a scene node.
    std::vector<std::string> names;
    for (auto& [name, child] : children_) names.push_back(name);
    for (const std::string& name : names) {
        auto* child = dynamic_cast<SceneNode*>(GetChild(name));
        if (!child) continue;
        child->RemoveAndDestroyAllChildren();
        if (creator_) creator_->DestroySceneNode(name);
    }
    RemoveAllChildren();  // children the creator did not know lose their parent
    NeedUpdate(false);
}

SceneNode* SceneNode::CreateChildSceneNode(const std::string& name, const Vector3& translate,
                                           const Quaternion& rotate) {
    return static_cast<SceneNode*>(CreateChild(name, translate, rotate));
}

SceneNode* SceneNode::CreateChildSceneNode(const Vector3& translate, const Quaternion& rotate) {
    return static_cast<SceneNode*>(CreateChild(translate, rotate));
}

void SceneNode::SetFixedYawAxis(bool useFixed, const Vector3& axis) {
    yawFixed_ = useFixed ? 1 : 0;
    yawFixedAxis_ = axis;
}

void SceneNode::SetDirection(float x, float y, float z, TransformSpace relativeTo, const Vector3& localDirection) {
    SetDirection(Vector3(x, y, z), relativeTo, localDirection);
}

// Turns the node so that localDirection points along vec. The wanted direction is first brought
// into world space, the orientation is solved there, and the result is converted back to the
// parent's space. A zero vector has no direction and leaves the node as it was.
void SceneNode::SetDirection(const Vector3& vec, TransformSpace relativeTo, const Vector3& localDirection) {
    if (vec == Vector3::ZERO) return;
    Vector3 z = vec.NormalisedCopy();
    switch (relativeTo) {
        case TS_LOCAL: z = GetDerivedOrientation().Rotate(z); break;
        case TS_PARENT:
            if (inheritOrientation_ && parent_) z = parent_->GetDerivedOrientation().Rotate(z);
            break;
        default: break;
    }
    Quaternion target;
    if (yawFixed_) {
        // With a fixed yaw axis the basis is built from cross products: x is perpendicular to the
        // axis and to z, and y completes the frame. This keeps the node from rolling about its
        // view direction.
        Vector3 xAxis = yawFixedAxis_.CrossProduct(z);
        xAxis.Normalise();
        Vector3 yAxis = z.CrossProduct(xAxis);
        yAxis.Normalise();
        Matrix3 m;
        for (int r = 0; r < 3; ++r) {
            m[r][0] = xAxis[r];
            m[r][1] = yAxis[r];
            m[r][2] = z[r];
        }
        Quaternion t = Quaternion::FromRotationMatrix(m);
        // This is t multiplied by a half turn about Y, written out, which carries local -Z onto
        // +Z. Other local directions need the general rotation below.
        if (localDirection == Vector3::NEGATIVE_UNIT_Z)
            target = Quaternion(-t.y, -t.z, t.w, t.x);
        else
            target = t * localDirection.RotationTo(Vector3::UNIT_Z);
    } else {
        const Quaternion d = GetDerivedOrientation();
        Vector3 current = d.Rotate(localDirection);
        // The two directions are almost opposite, so their sum is close to zero and the shortest
        // arc has no definite axis. A half turn about the node's own Y is used instead.
        if ((current + z).SquaredLength() < 0.00005f)
            target = Quaternion(-d.y, -d.z, d.w, d.x);
        else
            target = current.RotationTo(z) * d;
    }
    // SetOrientation takes a value relative to the parent, so an inherited parent rotation is
    // taken out first.
    if (parent_ && inheritOrientation_) target = parent_->GetDerivedOrientation().UnitInverse() * target;
    SetOrientation(target);
}

// The origin must be in the same space as the target. In parent space, a node at (1, 0, 0) looking
// at (1, 0, -5) gets the direction (0, 0, -5). In local space the node itself is the origin.
void SceneNode::LookAt(const Vector3& target, TransformSpace relativeTo, const Vector3& localDirection) {
    Vector3 origin;
    switch (relativeTo) {
        case TS_PARENT: origin = position_; break;
        case TS_WORLD: origin = GetDerivedPosition(); break;
        default: origin = Vector3::ZERO; break;
    }
    SetDirection(target - origin, relativeTo, localDirection);
}

void SceneNode::SetAutoTracking(bool enabled, SceneNode* target, const Vector3& localDirection,
                                const Vector3& offset) {
    if (enabled) {
        autoTrackTarget_ = target;
        autoTrackLocalDirection_ = localDirection;
        autoTrackOffset_ = offset;
    } else {
        // Only the target is cleared; the stored direction and offset keep their last values.
        autoTrackTarget_ = nullptr;
    }
}

void SceneNode::SetVisible(bool visible, bool cascade) {
    for (auto& [name, obj] : objects_) obj->SetVisible(visible);
    if (!cascade) return;
    for (auto& [name, child] : children_) {
        if (auto* sn = dynamic_cast<SceneNode*>(child)) sn->SetVisible(visible, cascade);
    }
}

void SceneNode::FlipVisibility(bool cascade) {
    // Each object is flipped from its own state, so a mix of shown and hidden objects stays mixed,
    // just reversed.
    for (auto& [name, obj] : objects_) obj->SetVisible(!obj->IsVisible());
    if (!cascade) return;
    for (auto& [name, child] : children_) {
        if (auto* sn = dynamic_cast<SceneNode*>(child)) sn->FlipVisibility(cascade);
    }
}

void SceneNode::SetDebugDisplayEnabled(bool enabled, bool cascade) {
    for (auto& [name, obj] : objects_) obj->SetDebugDisplay(enabled);
    if (!cascade) return;
    for (auto& [name, child] : children_) {
        if (auto* sn = dynamic_cast<SceneNode*>(child)) sn->SetDebugDisplayEnabled(enabled, cascade);
    }
}

void SceneNode::SetNeedUpdateRecursive(bool flag) {
    renderPlacementDirty_ = flag ? 1 : 0;
    for (auto& [name, child] : children_) {
        if (auto* sn = dynamic_cast<SceneNode*>(child))
            sn->SetNeedUpdateRecursive(flag);
        else
            child->SetRenderPlacementDirty(flag);
    }
}

}  // namespace quillon
