// Anything that can hang on a scene node: bounds, visibility, a render group and query flags.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class Node;
class SceneNode;
class MovableObjectListener;
class SpriteBase;

// The owner's object behind a movable object; its id word is what GetUserObjectId answers.
class MovableUserObject {
public:
    // Virtual, so that an owner may delete its object through this base.
    virtual ~MovableUserObject() = default;
    virtual int32_t GetUserObjectIdWord() const = 0;
};

// Two words that the owner sets and that picking hands back.
struct PickId {
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    bool operator==(const PickId& o) const { return word0 == o.word0 && word1 == o.word1; }
};

// Base class whose subclasses supply the type id, the local box and the radius. It owns neither
// its node, its listener nor its user object; these are plain pointers that others must keep
// valid.
class MovableObject {
public:
    // Start value of both render group fields.
    static constexpr uint8_t kRenderGroupUnset = 128;

    explicit MovableObject(std::string name = {});
    virtual ~MovableObject();
    // Not copyable: a copy would share parent_, and its destructor would ask the node to detach an
    // object it never attached.
    MovableObject(const MovableObject&) = delete;
    MovableObject& operator=(const MovableObject&) = delete;

    // Not owned. It must outlive this object or be reset to null first, since GetUserObjectId
    // calls through it.
    virtual void SetUserObject(MovableUserObject* obj) { userObject_ = obj; }
    virtual MovableUserObject* GetUserObject() const { return userObject_; }
    virtual void SetTag(uint32_t tag) { tag_ = tag; }
    virtual uint32_t GetTag() const { return tag_; }
    virtual const std::string& GetName() const { return name_; }
    // 1 camera, 2 sprite entity, 3 3D figure.
    virtual uint32_t GetTypeId() const = 0;
    virtual Node* GetParentNode() const;
    virtual SceneNode* GetParentSceneNode() const { return parent_; }
    // Records the node and informs the listener, but does not add the object to the node or remove
    // it. To detach, use DetachFromParent, which goes through the node.
    virtual void NotifyAttached(SceneNode* node);
    virtual bool IsAttached() const { return parent_ != nullptr; }
    virtual void DetachFromParent();
    virtual bool IsInScene() const;
    // Passes the event on to the listener; the cached world bounds stay as they are until the next
    // call with derive = true.
    virtual void NotifyMoved();
    virtual const BoundingBox& GetBoundingBox() const = 0;
    virtual float GetBoundingRadius() const = 0;
    // With derive = false this returns the last computed box, which may lag behind a node that has
    // moved since. The reference points at a member that the next derive overwrites.
    virtual const BoundingBox& GetWorldBoundingBox(bool derive = false);
    // The centre is an optional output and may be null.
    virtual float GetWorldBoundingSphere(bool derive, Vector3* centre);
    virtual void SetVisible(bool visible);
    // The visible flag and (visibility flags AND the scene's layer mask) not zero.
    virtual bool IsVisible() const;
    virtual bool IsVisibleFlagSet() const { return visible_ != 0; }
    // Keeps the distance and its square in step; a subclass that writes one field directly must
    // write the other too.
    virtual void SetRenderingDistance(float d) {
        renderingDistance_ = d;
        squaredRenderingDistance_ = d * d;
    }
    virtual float GetRenderingDistance() const { return renderingDistance_; }
    virtual void SetRenderGroup(uint8_t group) {
        renderGroup_ = group;
        // A separate mark, because the group value alone cannot tell a caller's explicit 128 from
        // the default.
        renderGroupSet_ = 1;
    }
    virtual uint8_t GetRenderGroup() const { return renderGroup_; }
    virtual Matrix4 GetParentFullTransform() const;
    // Set replaces the whole mask, Add and Remove change single bits: from 0x5, adding 0x2 gives
    // 0x7 and removing 0x1 then gives 0x6.
    virtual void SetQueryFlags(uint32_t f) { queryFlags_ = f; }
    virtual void AddQueryFlags(uint32_t f) { queryFlags_ |= f; }
    virtual void RemoveQueryFlags(uint32_t f) { queryFlags_ &= ~f; }
    virtual uint32_t GetQueryFlags() const { return queryFlags_; }
    // Flags of 0x6 under a layer mask of 0x1 share no bit, so IsVisible answers false even with
    // the visible flag set.
    virtual void SetVisibilityFlags(uint32_t f) { visibilityFlags_ = f; }
    virtual void AddVisibilityFlags(uint32_t f) { visibilityFlags_ |= f; }
    virtual void RemoveVisibilityFlags(uint32_t f) { visibilityFlags_ &= ~f; }
    virtual uint32_t GetVisibilityFlags() const { return visibilityFlags_; }
    // Not owned. The destructor calls it, so clear it here before the listener dies.
    virtual void SetListener(MovableObjectListener* l) { listener_ = l; }
    virtual MovableObjectListener* GetListener() const { return listener_; }
    virtual int32_t GetUserObjectId() const;
    virtual void SetDebugDisplay(bool on) { debugDisplay_ = on ? 1 : 0; }
    virtual bool GetDebugDisplay() const { return debugDisplay_ != 0; }
    virtual const BoundingBox& GetBoundingBox2() const { return worldBox2_; }
    virtual const BoundingBox& GetWorldBoundingBox2(bool derive = false);

    // The sprite a sprite entity or a 3D figure carries (null for other objects).
    virtual SpriteBase* GetCarriedSprite() const { return nullptr; }

    // The group the scene manager last filed this object under (128 = none yet).
    uint8_t GetEffectiveRenderGroup() const { return effectiveRenderGroup_; }
    // Leaves the requested group and its mark untouched.
    void SetEffectiveRenderGroup(uint8_t g) { effectiveRenderGroup_ = g; }
    bool IsRenderGroupSet() const { return renderGroupSet_ != 0; }
    const PickId& GetPickId() const { return pickId_; }
    void SetPickId(const PickId& id) { pickId_ = id; }

protected:
    std::string name_;
    MovableUserObject* userObject_ = nullptr;
    uint32_t tag_ = 0;
    // Null while detached; written by NotifyAttached.
    SceneNode* parent_ = nullptr;
    uint8_t visible_ = 1;
    uint8_t debugDisplay_ = 0;
    float renderingDistance_ = 0.0f;
    float squaredRenderingDistance_ = 0.0f;
    uint8_t renderGroup_ = kRenderGroupUnset;
    uint8_t effectiveRenderGroup_ = kRenderGroupUnset;
    uint8_t renderGroupSet_ = 0;
    // With all bits set, the object matches any nonzero mask until the flags are narrowed.
    uint32_t queryFlags_ = 0xFFFFFFFFu;
    uint32_t visibilityFlags_ = 0xFFFFFFFFu;
    BoundingBox worldBox_;
    BoundingBox worldBox2_;
    // Radius 1 is what a caller gets who asks with derive = false before the first derive.
    float worldRadius_ = 1.0f;
    Vector3 worldCentre_;
    BoundingBox extraBox_;  // kept for subclasses
    MovableObjectListener* listener_ = nullptr;
    PickId pickId_;
};

}  // namespace quillon
