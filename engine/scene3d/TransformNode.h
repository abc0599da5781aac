// The node of every 3D hierarchy (bones, figure and attachment nodes, particle nodes). It keeps
// its transform relative to its parent and derives the world values on demand; a node may hang
// under a tag parent (a bone) whose world matrix the binding entity copies into the tag matrix.
// The matrices are rebuilt lazily through dirty bits (low four: world, high four: local); once
// the world matrix was taken (final), requests no longer rebuild them.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class TransformNode {
public:
    TransformNode() = default;
    TransformNode(const std::string& name, uint32_t handle, void* owner);
    virtual ~TransformNode() = default;
    TransformNode(const TransformNode&) = delete;
    TransformNode& operator=(const TransformNode&) = delete;

    void Reset();
    void SetPosition(const Vector3& position);
    void SetOrientation(const Quaternion& orientation);
    void SetScale(const Vector3& scale);
    const Vector3& GetPosition() const { return position_; }
    const Quaternion& GetOrientation() const { return orientation_; }
    const Vector3& GetScale() const { return scale_; }
    // orientation := orientation x rotation(axis, angle in radians).
    void Rotate(const Vector3& axis, float angle);
    void SetInitialState();
    // Saves the initial state and keeps the inverse of the derived transform.
    void SetBindingPose();

    void AddChild(TransformNode* child);
    // A new parent adopts the node; the former parent keeps it in its children.
    void SetParent(TransformNode* parent);
    // The child, or null when it is not one of this node's children.
    TransformNode* RemoveChild(TransformNode* child);
    void SetTagParent(TransformNode* tagParent);
    // Points the node at a parent for a while without entering it in the parent's children
    // (a skeleton's roots follow the figure's node while they are derived).
    void SetParentPointer(TransformNode* parent) { parent_ = parent; }
    void SetTagMatrix(const Matrix4& m) { tagMatrix_ = m; }

    void UpdateDerived();
    const Matrix4& GetLocalMatrix();
    const Matrix4& GetWorldMatrix();
    // The world matrix; from now on requests no longer rebuild the matrices.
    const Matrix4& TakeWorldMatrix();
    // Derives this node and then its children, unless the inherit flag is clear while `flag` is set.
    void Update(bool flag);
    // Sets the inherit flag on every ancestor first, then on this node.
    void SetInherit(bool flag);

    const std::string& GetName() const { return name_; }
    uint32_t GetHandle() const { return handle_; }
    void* GetOwner() const { return owner_; }
    int32_t parentHandle = -1;
    TransformNode* GetParent() const { return parent_; }
    const std::set<TransformNode*>& GetChildren() const { return children_; }
    bool HasTagParent() const { return hasTagParent_; }
    TransformNode* GetTagParent() const { return tagParent_; }
    const Vector3& GetDerivedPosition() const { return derivedPosition_; }
    const Quaternion& GetDerivedOrientation() const { return derivedOrientation_; }
    const Vector3& GetDerivedScale() const { return derivedScale_; }
    bool NeedsUpdate() const { return needsUpdate_; }
    bool IsFinal() const { return final_; }
    bool GetInherit() const { return inherit_; }
    uint8_t GetDirtyBits() const { return dirty_; }
    const Vector3& GetInitialPosition() const { return initialPosition_; }
    const Quaternion& GetInitialOrientation() const { return initialOrientation_; }
    const Vector3& GetInitialScale() const { return initialScale_; }

    // Inverse of the binding pose, for skinning.
    Vector3 inverseBindScale = Vector3::UNIT_SCALE;
    Quaternion inverseBindOrientation = Quaternion::IDENTITY;
    Vector3 inverseBindPosition = Vector3::ZERO;
    Matrix4 inverseBindMatrix = Matrix4::IDENTITY;

private:
    void DeriveFrom(TransformNode& parent);

    uint32_t handle_ = 0;
    std::string name_;
    void* owner_ = nullptr;
    TransformNode* parent_ = nullptr;
    std::set<TransformNode*> children_;
    Vector3 position_ = Vector3::ZERO;
    Quaternion orientation_ = Quaternion::IDENTITY;
    Vector3 scale_ = Vector3::UNIT_SCALE;
    Vector3 initialPosition_ = Vector3::ZERO;
    Vector3 initialScale_ = Vector3::UNIT_SCALE;
    Quaternion initialOrientation_ = Quaternion::IDENTITY;
    bool hasTagParent_ = false;
    TransformNode* tagParent_ = nullptr;
    Matrix4 tagMatrix_ = Matrix4::IDENTITY;
    Matrix4 world_ = Matrix4::IDENTITY;
    Matrix4 local_ = Matrix4::IDENTITY;
    Vector3 derivedPosition_ = Vector3::ZERO;
    Quaternion derivedOrientation_ = Quaternion::IDENTITY;
    Vector3 derivedScale_ = Vector3::UNIT_SCALE;
    bool needsUpdate_ = false;
    bool inherit_ = false;
    uint8_t dirty_ = 0;
    bool final_ = false;
};

}  // namespace quillon
