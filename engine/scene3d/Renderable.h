// What the render system can draw: a material's technique over one or several render operations
// with their world transforms (several for vertex blending).
#pragma once

#include <cstdint>

#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"
#include "engine/scene3d/RenderOperation.h"

namespace quillon {

class Material;
class Technique;

class Renderable {
public:
    virtual ~Renderable() = default;
    virtual Material* GetMaterial() = 0;
    virtual Technique* GetTechnique() = 0;
    virtual void GetRenderOperation(uint32_t /*index*/, RenderOperation& /*op*/) {}
    virtual void GetRenderOperation(RenderOperation& op) = 0;
    virtual void GetWorldTransforms(uint32_t /*index*/, Matrix4* /*out*/) {}
    virtual void GetWorldTransforms(Matrix4* out) = 0;
    virtual uint16_t GetNumWorldTransforms() = 0;
    virtual uint16_t GetNumWorldTransforms(uint32_t /*index*/) { return 0; }
    virtual Quaternion GetWorldOrientation() = 0;
    virtual Vector3 GetWorldPosition() = 0;
    virtual float GetSquaredViewDepth() = 0;
    virtual bool GetFlag() { return false; }
    virtual uint32_t GetNumRenderOperations() = 0;
    virtual bool UsesIndexedRenderOperations() { return false; }
    virtual uint32_t GetVertexBlendWeightCount() { return 0; }
};

// What DrawEntity needs of a mesh entity: its animation step and its sub-entities in order.
class DrawableEntity {
public:
    virtual ~DrawableEntity() = default;
    virtual void UpdateAnimation() = 0;
    virtual uint32_t GetNumSubEntities() = 0;
    virtual Renderable* GetSubEntity(uint32_t index) = 0;
};

}  // namespace quillon
