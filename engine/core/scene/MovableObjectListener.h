// Told about the life of a movable object: destroyed, attached, detached, moved.
#pragma once

namespace quillon {

class MovableObject;

class MovableObjectListener {
public:
    virtual ~MovableObjectListener() = default;
    virtual void ObjectDestroyed(MovableObject*) {}
    virtual void ObjectAttached(MovableObject*) {}
    virtual void ObjectDetached(MovableObject*) {}
    virtual void ObjectMoved(MovableObject*) {}
};

}  // namespace quillon
