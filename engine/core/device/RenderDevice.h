// The engine's one drawing device on the gfx layer: it opens the device on the client's
// window and hooks that window's procedure, begins and presents each frame, survives a lost
// device by resetting it, keeps the camera's matrices and view centre, and draws the 2D
// sprites of the scene. Made without a window it keeps sizes and matrices but draws nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/device/DeviceWindowHook.h"
#include "engine/core/device/SpriteFrameDraw.h"
#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Vector3.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Sprite.h"
#include "platform/window/Types.h"

namespace quillon {

class SpriteBase;
class CompositeSprite;
class GameCursorLink;

class RenderDevice {
public:
    // Device states.
    enum State : int32_t { READY = 0, LOST = 1, RESETTABLE = 2 };
    static constexpr uint32_t kBatchVertices = 40000;
    static constexpr uint32_t kBatchIndices = 60000;

    // An object without a device.
    RenderDevice(float width, float height);
    // Opens the device on `window` (windowed from the low byte of `windowed`). A null window,
    // or a device that cannot be made, leaves the object without a device.
    RenderDevice(platform::window::HWND window, uint32_t windowed, float width, float height);
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    static RenderDevice* Instance();

    bool HasDevice() const { return static_cast<bool>(device_); }
    platform::gfx::IDevice* GetDevice() const { return device_.get(); }
    platform::gfx::ISprite* GetSpriteObject() const { return sprite_.get(); }
    int32_t GetState() const { return state_; }
    platform::gfx::Format GetDepthFormat() const { return params_.autoDepthStencilFormat; }
    const platform::gfx::PresentParameters& GetPresentParameters() const { return params_; }
    bool HasPow2Textures() const { return pow2Textures_; }
    bool CanReadScanLine() const { return canReadScanLine_; }
    uint32_t GetVertexProcessing() const { return vertexProcessing_; }
    // Number of times the device objects were made (creation, resets, resizes).
    int32_t GetDeviceObjectGeneration() const { return objectGeneration_; }
    bool HasDeviceObjects() const { return static_cast<bool>(quadIndices_); }

    // False when lost or when the frame cannot be drawn (the scene manager then skips it).
    virtual bool BeginScene();
    virtual void EndScene();
    // Unless lost: target to the clear colour, depth 1.0, stencil 0.
    virtual void Clear();
    void ClearRects(uint32_t colour, uint32_t count, const platform::gfx::Rect* rects);
    // Skipped while lost; a present that finds the device lost marks it lost.
    void Present();
    // In the resettable state: makes the device and its objects again. True when ready again.
    bool TryReset();
    virtual bool IsLost() const { return lost_; }
    // A new device size: the device objects are made again for it.
    virtual void Resize(float width, float height);
    uint32_t GetClearColor() const { return clearColor_; }
    void SetClearColor(uint32_t colour) { clearColor_ = colour; }
    void SetWaitForVerticalBlank(int32_t wait) { waitVerticalBlank_ = wait; }

    // The engine's view matrix, handed over in the device's layout (see ToDeviceViewMatrix).
    virtual void SetViewMatrix(const Matrix4& engineView);
    virtual void SetProjectionMatrix(const Matrix4& engineProjection);
    virtual void SetViewCentre(const Vector3& centre) { viewCentre_ = centre; }
    const Matrix4& GetDeviceViewMatrix() const { return deviceView_; }
    const Matrix4& GetDeviceProjectionMatrix() const { return deviceProjection_; }
    const Vector3& GetViewCentre() const { return viewCentre_; }
    void GetDeviceSize(float& width, float& height) const {
        width = width_;
        height = height_;
    }

    // Device pixel to the world point on the sprite layer, and to the virtual trackball.
    Vector3 DevicePixToWorld(float x, float y) const;
    Vector3 DevicePixToSphere(float x, float y) const;

    // Texture-stage settings of the sprite draws (see TextureStageModes.h).
    void SetColorMode(int32_t mode, uint32_t stage, uint8_t red, uint8_t green, uint8_t blue);
    void SetAlphaMode(int32_t mode, uint32_t stage, uint8_t alpha);
    // 0 = no texture transform; 1 = coordinates from the camera-space normal; 2 = from the
    // camera-space reflection vector (1 and 2 map -1..1 to 0..1, v flipped).
    void SetTexCoordMode(int32_t mode, uint32_t stage);

    virtual bool DrawSimpleSprite(SpriteBase* sprite);
    virtual bool DrawCompositeSprite(CompositeSprite* sprite);
    void DrawSpriteFrame(const SpriteFrameDraw& draw);
    // The frame's picture with its top-left at the world point (worldX, worldY) and the world
    // vectors (ax, ay) and (bx, by) for one picture pixel to the right and one downward.
    void DrawSpriteFrameAxes(const SpriteFrameDraw& draw, float ax, float ay, float bx, float by);
    // A 3D figure's own render operation.
    virtual void DrawFigure(SpriteBase* figure);

    // -- particle drawing: the shared dynamic buffers of billboards (40 000 vertices, 60 000
    // indices) with their cursors, the distortion buffers (1 000 vertices, 1 500 indices), the
    // copy of the back buffer and the projected-position-to-texture matrix.
    platform::gfx::IVertexBuffer* GetParticleVertexBuffer() const { return batchVertices_.get(); }
    platform::gfx::IIndexBuffer* GetParticleIndexBuffer() const { return batchIndices_.get(); }
    platform::gfx::IVertexBuffer* GetDistortionVertexBuffer() const { return tex3Vertices_.get(); }
    platform::gfx::IIndexBuffer* GetDistortionIndexBuffer() const { return smallIndices_.get(); }
    uint32_t& ParticleVertexCursor() { return particleVertexCursor_; }
    uint32_t& ParticleIndexCursor() { return particleIndexCursor_; }
    platform::gfx::RefPtr<platform::gfx::ITexture>& GrabTextureSlot() { return grabTexture_; }
    const platform::gfx::Matrix& GetTextureBiasMatrix() const { return clipToTexture_; }
    // After a particle draw: the next sprite draw sets its stage states and vertex format again.
    void ForgetSpriteStageCache() {
        cachedVertexKind_ = 0;
        cachedColorMode_ = 2;
        cachedAlphaMode_ = 2;
        cachedTint_ = 0xFFFFFFFFu;
    }

    DeviceWindowHook& GetWindowHook() { return hook_; }
    void SetCursorLink(GameCursorLink* cursor) { hook_.SetCursorLink(cursor); }
    // Those who keep device objects of their own (hardware buffers, the 2D render queue) let
    // them go before a reset or resize and make them again after a successful one.
    void SetDeviceObjectHooks(std::function<void()> release, std::function<void()> restore) {
        releaseHook_ = std::move(release);
        restoreHook_ = std::move(restore);
    }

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

private:
    void CreateDeviceObjects();
    void ReleaseDeviceObjects();
    void ResetDrawCache();
    // Sets the vertex kind and the frame's colour and alpha modes and begins the sprite; false
    // when nothing can be drawn.
    bool BeginSpriteFrame(const SpriteFrameDraw& draw);

    platform::gfx::RefPtr<platform::gfx::IDevice> device_;
    platform::gfx::PresentParameters params_;
    platform::window::HWND window_ = 0;
    uint32_t vertexProcessing_ = 32;
    bool canReadScanLine_ = false;
    bool colourCursor_ = false;
    bool pow2Textures_ = false;
    int32_t state_ = READY;
    int32_t waitVerticalBlank_ = 0;
    int32_t objectGeneration_ = 0;
    platform::gfx::Viewport viewport_;
    platform::gfx::Matrix clipToTexture_{};
    platform::gfx::RefPtr<platform::gfx::ISprite> sprite_;
    platform::gfx::RefPtr<platform::gfx::IVertexBuffer> quadVerticesA_, quadVerticesB_, quadVerticesC_;
    platform::gfx::RefPtr<platform::gfx::IIndexBuffer> quadIndices_;
    platform::gfx::RefPtr<platform::gfx::IVertexBuffer> batchVertices_;
    platform::gfx::RefPtr<platform::gfx::IIndexBuffer> batchIndices_;
    platform::gfx::RefPtr<platform::gfx::IVertexBuffer> tex3Vertices_;
    platform::gfx::RefPtr<platform::gfx::IIndexBuffer> smallIndices_;
    platform::gfx::RefPtr<platform::gfx::ITexture> grabTexture_;
    uint32_t particleVertexCursor_ = kBatchVertices;
    uint32_t particleIndexCursor_ = kBatchIndices;
    // Draw-state cache, reset at each scene begin.
    uint32_t cachedVertexKind_ = 0;
    int32_t cachedColorMode_ = 0;
    int32_t cachedAlphaMode_ = 0;
    uint32_t cachedTint_ = 0xFFFFFFFFu;
    DeviceWindowHook hook_;
    std::function<void()> releaseHook_, restoreHook_;
};

}  // namespace quillon
