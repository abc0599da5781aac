// The engine's one drawing device, as the scene manager and the camera use it: scene begin and
// end, clearing, the camera's matrices and view centre, and the sprite draws. This body keeps
// what it is given and draws nothing; the device on the gfx layer fills it in.
#pragma once

#include <cstdint>

#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class SpriteBase;
class CompositeSprite;

class RenderDevice {
public:
    RenderDevice(float width, float height);
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    static RenderDevice* Instance();

    virtual bool BeginScene() { return true; }
    virtual void EndScene() {}
    // Unless lost: target to the clear colour, depth 1.0, stencil 0.
    virtual void Clear() {}
    virtual bool IsLost() const { return lost_; }
    // A new device size (the device objects are made again for it).
    virtual void Resize(float width, float height) {
        width_ = width;
        height_ = height;
    }
    uint32_t GetClearColor() const { return clearColor_; }

    // The engine's view matrix, handed over in the device's layout (see ToDeviceViewMatrix).
    virtual void SetViewMatrix(const Matrix4& engineView) { deviceView_ = ToDeviceViewMatrix(engineView); }
    virtual void SetProjectionMatrix(const Matrix4& engineProjection) { deviceProjection_ = engineProjection.Transpose(); }
    virtual void SetViewCentre(const Vector3& centre) { viewCentre_ = centre; }
    const Matrix4& GetDeviceViewMatrix() const { return deviceView_; }
    const Matrix4& GetDeviceProjectionMatrix() const { return deviceProjection_; }
    const Vector3& GetViewCentre() const { return viewCentre_; }
    void GetDeviceSize(float& width, float& height) const {
        width = width_;
        height = height_;
    }

    virtual bool DrawSimpleSprite(SpriteBase* sprite);
    virtual bool DrawCompositeSprite(CompositeSprite* sprite);
    // A 3D figure's own render operation.
    virtual void DrawFigure(SpriteBase* figure);

    // The engine matrix (row-major, column vectors, right-handed) in the device's layout
    // (row vectors, left-handed): transposed, and the engine's z row - the device's third
    // column - negated.
    static Matrix4 ToDeviceViewMatrix(const Matrix4& engineView);
    // Perspective with a vertical field of view in radians: m00 = f/aspect, m11 = f,
    // m22 = far/(far-near), m23 = -near*far/(far-near), m32 = 1, f = 1/tan(fov/2).
    static Matrix4 MakeProjection(float fovRadians, float aspect, float nearDist, float farDist);

protected:
    float width_ = 0.0f;
    float height_ = 0.0f;
    bool lost_ = false;
    uint32_t clearColor_ = 0;
    Matrix4 deviceView_ = Matrix4::IDENTITY;
    Matrix4 deviceProjection_ = Matrix4::IDENTITY;
    Vector3 viewCentre_;
};

}  // namespace quillon
