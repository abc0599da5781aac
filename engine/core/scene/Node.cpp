/*
 * Maintains a tree of transforms and works out world values as late as possible. A setter marks
 * its node through NeedUpdate, and RequestUpdate carries the news up, listing at each ancestor the
 * child to visit. Update then walks down from the root, recomputing marked nodes and whatever
 * hangs below them, while the derived getters refresh a single marked node on demand. Links are
 * plain pointers, so attaching, detaching and destruction must keep the child maps, update lists
 * and static queue consistent.
 */
#include "engine/core/scene/Node.h"

#include <algorithm>
#include <iterator>

#include "engine/core/scene/NodeListener.h"

namespace quillon {

namespace {
// Not lowered when a node dies, so a new unnamed node does not take the generated name of a living
// sibling.
uint32_t g_nextUnnamed = 1;
}

std::vector<Node*> Node::queuedUpdates_;

Node::Node(const std::string& name) {
    if (name.empty()) {
        name_ = "Unnamed_" + std::to_string(g_nextUnnamed);
        ++g_nextUnnamed;
    } else {
        name_ = name;
    }
    // No parent is set yet, so this just raises the node's own marks and makes the first read
    // compute the derived values.
    NeedUpdate(false);
}

Node::~Node() {
    if (listener_) listener_->NodeDestroyed(this);
    // Cleared after the farewell call, so that leaving the parent below does not also report
    // NodeDetached.
    listener_ = nullptr;
    // Children are orphaned, not deleted.
    RemoveAllChildren();
    if (parent_) parent_->RemoveChild(this);
    // The queue holds plain pointers; an entry left behind would be used by ProcessQueuedUpdates
    // after the node is gone.
    if (queuedForUpdate_) {
        queuedUpdates_.erase(std::remove(queuedUpdates_.begin(), queuedUpdates_.end(), this), queuedUpdates_.end());
    }
}

void Node::SetParent(Node* parent) {
    bool different = parent != parent_;
    parent_ = parent;
    // Reset before NeedUpdate, which would otherwise take the new parent as already told and stay
    // silent.
    parentNotified_ = 0;
    NeedUpdate(false);
    if (listener_ && different) {
        if (parent_)
            listener_->NodeAttached(this);
        else
            listener_->NodeDetached(this);
    }
}

void Node::UpdateFromParent() {
    UpdateFromParentImpl();
    if (listener_) listener_->NodeUpdated(this);
}

void Node::UpdateFromParentImpl() {
    if (parent_) {
        // These getters refresh the parent first if it is marked, and so on up the chain, so the
        // values used here follow any marked ancestors.
        const Quaternion& po = parent_->GetDerivedOrientation();
        const Vector3& ps = parent_->GetDerivedScale();
        const Vector3& pp = parent_->GetDerivedPosition();
        derivedOrientation_ = inheritOrientation_ ? po * orientation_ : orientation_;
        derivedScale_ = inheritScale_ ? Vector3(ps.x * scale_.x, ps.y * scale_.y, ps.z * scale_.z) : scale_;
        // Position takes the parent's scale and rotation even when the inherit flags are off. With
        // an unrotated parent at (10, 0, 0) and scale 2, a child at (1, 0, 0) ends up at (12, 0,
        // 0).
        derivedPosition_ = po.Rotate(Vector3(ps.x * position_.x, ps.y * position_.y, ps.z * position_.z)) + pp;
    } else {
        derivedOrientation_ = orientation_;
        derivedPosition_ = position_;
        derivedScale_ = scale_;
    }
    cachedTransformOutOfDate_ = 1;
    needParentUpdate_ = 0;
}

void Node::SetOrientation(float w, float x, float y, float z) {
    // Components are stored as given; the Quaternion overload normalises.
    orientation_ = Quaternion(w, x, y, z);
    NeedUpdate(false);
}

void Node::SetOrientation(const Quaternion& q) {
    orientation_ = q;
    orientation_.Normalise();
    NeedUpdate(false);
}

void Node::ResetOrientation() {
    orientation_ = Quaternion::IDENTITY;
    NeedUpdate(false);
}

void Node::SetPosition(float x, float y, float z) { SetPosition(Vector3(x, y, z)); }

void Node::SetPosition(const Vector3& p) {
    position_ = p;
    NeedUpdate(false);
}

void Node::SetScale(float x, float y, float z) { SetScale(Vector3(x, y, z)); }

void Node::SetScale(const Vector3& s) {
    scale_ = s;
    NeedUpdate(false);
}

void Node::SetInheritOrientation(bool inherit) {
    inheritOrientation_ = inherit ? 1 : 0;
    NeedUpdate(false);
}

void Node::SetInheritScale(bool inherit) {
    inheritScale_ = inherit ? 1 : 0;
    NeedUpdate(false);
}

void Node::Scale(float x, float y, float z) { Scale(Vector3(x, y, z)); }

void Node::Scale(const Vector3& s) {
    scale_ = Vector3(scale_.x * s.x, scale_.y * s.y, scale_.z * s.z);
    NeedUpdate(false);
}

void Node::Translate(const Matrix3& axes, float x, float y, float z, TransformSpace relativeTo) {
    Translate(axes, Vector3(x, y, z), relativeTo);
}

void Node::Translate(const Matrix3& axes, const Vector3& move, TransformSpace relativeTo) {
    Translate(axes * move, relativeTo);
}

void Node::Translate(float x, float y, float z, TransformSpace relativeTo) {
    Translate(Vector3(x, y, z), relativeTo);
}

void Node::Translate(const Vector3& d, TransformSpace relativeTo) {
    switch (relativeTo) {
        // Turns the move by the node's own rotation, so it runs along the node's axes.
        case TS_LOCAL: position_ += orientation_.Rotate(d); break;
        case TS_PARENT: position_ += d; break;
        case TS_WORLD:
            if (parent_) {
                // Undoes the parent's rotation, then its scale, the reverse of
                // UpdateFromParentImpl. Under an unrotated parent of scale 2, a world move of 4
                // adds 2 to position_. The parent's scale components must not be 0.
                Vector3 v = parent_->GetDerivedOrientation().Inverse().Rotate(d);
                const Vector3& s = parent_->GetDerivedScale();
                position_ += Vector3(v.x / s.x, v.y / s.y, v.z / s.z);
            } else {
                position_ += d;
            }
            break;
        default: break;
    }
    NeedUpdate(false);
}

void Node::Roll(float angle, TransformSpace relativeTo) { Rotate(Vector3::UNIT_Z, angle, relativeTo); }
void Node::Pitch(float angle, TransformSpace relativeTo) { Rotate(Vector3::UNIT_X, angle, relativeTo); }
void Node::Yaw(float angle, TransformSpace relativeTo) { Rotate(Vector3::UNIT_Y, angle, relativeTo); }

void Node::Rotate(const Vector3& axis, float angle, TransformSpace relativeTo) {
    Rotate(Quaternion::FromAngleAxis(angle, axis), relativeTo);
}

void Node::Rotate(const Quaternion& q, TransformSpace relativeTo) {
    Quaternion qn = q;
    // Normalised so that repeated turns do not build up a length error from the argument.
    qn.Normalise();
    switch (relativeTo) {
        case TS_PARENT: orientation_ = qn * orientation_; break;
        case TS_WORLD: {
            const Quaternion d = GetDerivedOrientation();
            // With the parent's rotation inherited, the derived value is p * orientation_ = d, so
            // the product becomes p * orientation_ * d^-1 * qn * d = qn * d: the turn is applied
            // last, in world space.
            orientation_ = orientation_ * d.Inverse() * qn * d;
            break;
        }
        case TS_LOCAL:
        default: orientation_ = orientation_ * qn; break;
    }
    NeedUpdate(false);
}

// Column c is the node's local axis c in parent space, so passing this matrix to Translate moves
// along the node's own axes.
Matrix3 Node::GetLocalAxes() const {
    Vector3 axes[3] = {orientation_.Rotate(Vector3::UNIT_X), orientation_.Rotate(Vector3::UNIT_Y),
                       orientation_.Rotate(Vector3::UNIT_Z)};
    Matrix3 m;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[r][c] = axes[c][r];
    return m;
}

Node* Node::CreateChild(const std::string& name, const Vector3& translate, const Quaternion& rotate) {
    Node* child = CreateChildImpl(name);
    // Placed before it is attached, while there is no parent to notify. If the name is already
    // taken, AddChild refuses the child and it is returned without a parent.
    child->Translate(translate, TS_PARENT);
    child->Rotate(rotate, TS_LOCAL);
    AddChild(child);
    return child;
}

Node* Node::CreateChild(const Vector3& translate, const Quaternion& rotate) {
    Node* child = CreateChildImpl();
    child->Translate(translate, TS_PARENT);
    child->Rotate(rotate, TS_LOCAL);
    AddChild(child);
    return child;
}

void Node::AddChild(Node* child) {
    if (!child || child->parent_ || child == this) return;
    // A second child under a name already taken would hang on this node without being listed
    // and keep a dangling parent: it is refused like an already-parented one.
    if (!children_.emplace(child->GetName(), child).second) return;
    child->SetParent(this);
}

Node* Node::GetChild(const std::string& name) const {
    auto it = children_.find(name);
    return it == children_.end() ? nullptr : it->second;
}

Node* Node::GetChild(uint16_t index) const {
    if (index >= children_.size()) return nullptr;
    // The map is sorted by name, so an index follows name order, not order of adding, and shifts
    // when children come or go.
    return std::next(children_.begin(), index)->second;
}

Node* Node::Detach(ChildMap::iterator it) {
    Node* child = it->second;
    // Must come first: it drops the child from the update list, so that a later Update does not
    // reach a node that has left.
    CancelUpdate(child);
    children_.erase(it);
    child->SetParent(nullptr);
    return child;
}

Node* Node::RemoveChild(const std::string& name) {
    auto it = children_.find(name);
    return it == children_.end() ? nullptr : Detach(it);
}

Node* Node::RemoveChild(Node* child) {
    if (!child) return nullptr;
    auto it = children_.find(child->GetName());
    // The pointer is compared too, so a stranger that shares a child's name cannot remove that
    // child.
    if (it == children_.end() || it->second != child) return nullptr;
    return Detach(it);
}

Node* Node::RemoveChild(uint16_t index) {
    if (index >= children_.size()) return nullptr;
    return Detach(std::next(children_.begin(), index));
}

void Node::RemoveAllChildren() {
    ChildMap children;
    // Swapped out first, so that a listener called from SetParent can change children_ without
    // disturbing the loop.
    children.swap(children_);
    childrenToUpdate_.clear();
    for (auto& [name, child] : children) child->SetParent(nullptr);
}

const Quaternion& Node::GetDerivedOrientation() {
    if (needParentUpdate_) UpdateFromParent();
    return derivedOrientation_;
}

const Vector3& Node::GetDerivedPosition() {
    if (needParentUpdate_) UpdateFromParent();
    return derivedPosition_;
}

const Vector3& Node::GetDerivedScale() {
    if (needParentUpdate_) UpdateFromParent();
    return derivedScale_;
}

// The matrix is rebuilt on the first request after a change; later calls return the cached one.
const Matrix4& Node::GetFullTransform() {
    if (needParentUpdate_) UpdateFromParent();
    if (cachedTransformOutOfDate_) {
        cachedTransform_.MakeTransform(GetDerivedPosition(), GetDerivedScale(), GetDerivedOrientation());
        cachedTransformOutOfDate_ = 0;
    }
    return cachedTransform_;
}

// With updateChildren false, a node that is neither marked nor told of a parent change returns
// early. A node that was stale still goes on to its children, since their world values rest on its
// own.
void Node::Update(bool updateChildren, bool parentHasChanged) {
    parentNotified_ = 0;
    bool fromParentDone = false;
    if (!updateChildren) {
        if (needParentUpdate_) {
            UpdateFromParent();
            fromParentDone = true;
        } else if (!needChildUpdate_ && !parentHasChanged) {
            return;
        }
    }
    // fromParentDone prevents a second recomputation and a second NodeUpdated call.
    if (!fromParentDone && (needParentUpdate_ || parentHasChanged)) UpdateFromParent();

    if (needChildUpdate_ || parentHasChanged) {
        // This node moved, so the children are recomputed whether or not they are marked
        // themselves.
        for (auto& [name, child] : children_) child->Update(true, true);
    } else {
        // A copy, because a callback during a child's update may change the set being walked.
        std::vector<Node*> pending(childrenToUpdate_.begin(), childrenToUpdate_.end());
        for (Node* child : pending) child->Update(true, false);
    }
    childrenToUpdate_.clear();
    needChildUpdate_ = 0;
}

void Node::SetInitialState() {
    initialPosition_ = position_;
    initialOrientation_ = orientation_;
    initialScale_ = scale_;
}

void Node::ResetToInitialState() {
    position_ = initialPosition_;
    orientation_ = initialOrientation_;
    scale_ = initialScale_;
    NeedUpdate(false);
}

// Marks this node but not its children: their derived getters keep the old values until Update
// passes the change down.
void Node::NeedUpdate(bool forceParentUpdate) {
    needParentUpdate_ = 1;
    needChildUpdate_ = 1;
    cachedTransformOutOfDate_ = 1;
    renderPlacementDirty_ = 1;
    // parentNotified_ stops repeated climbs when several setters run before one Update; forcing
    // climbs regardless.
    if (parent_ && (!parentNotified_ || forceParentUpdate)) {
        parent_->RequestUpdate(this, forceParentUpdate);
        parentNotified_ = 1;
    }
    // The list is not needed now, as needChildUpdate_ makes Update visit the whole child map.
    childrenToUpdate_.clear();
}

void Node::RequestUpdate(Node* child, bool forceParentUpdate) {
    // The next Update visits the whole child map anyway, so there is nothing to list.
    if (needChildUpdate_) return;
    childrenToUpdate_.insert(child);
    // Climbs further so the root can find the path: if B under A moves, A lists B and the root
    // lists A.
    if (parent_ && (!parentNotified_ || forceParentUpdate)) {
        parent_->RequestUpdate(this, forceParentUpdate);
        parentNotified_ = 1;
    }
}

void Node::CancelUpdate(Node* child) {
    childrenToUpdate_.erase(child);
    // Withdraws this node's own request once its list is empty, unless it needs an update for its
    // own sake.
    if (childrenToUpdate_.empty() && parent_ && !needChildUpdate_) {
        parent_->CancelUpdate(this);
        parentNotified_ = 0;
    }
}

void Node::QueueNeedUpdate(Node* node) {
    // The flag keeps a node from being queued twice.
    if (!node || node->queuedForUpdate_) return;
    node->queuedForUpdate_ = 1;
    queuedUpdates_.push_back(node);
}

void Node::ProcessQueuedUpdates() {
    std::vector<Node*> queue;
    // Takes the batch out first, so a node queued during the loop waits for the next call.
    queue.swap(queuedUpdates_);
    for (Node* n : queue) {
        n->queuedForUpdate_ = 0;
        n->NeedUpdate(true);
    }
}

}  // namespace quillon
