// interface stable
// The CPU graphics device: a Direct3D-8-shaped interface object that rasterizes into a 32-bit
// back buffer. Objects are reference counted (AddRef/Release; a new object starts at 1 and
// deletes itself when the count reaches 0). The device keeps its own reference on whatever is
// bound to it (textures, streams, index buffer, render target, depth surface).
//
// Capabilities this device reports (decided once, see DeviceCaps.cpp):
//  - textures of any size up to 4096 x 4096 (no power-of-two rule), mip maps;
//  - colour formats A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4, A8L8, A8, L8;
//    depth formats D16, D24S8, D24X8, D32 (stored as floats; stencil is cleared but not tested);
//  - render targets in A8R8G8B8 and X8R8G8B8; no multisampling;
//  - 8 texture stages, every stage operation except bump mapping and pre-modulate;
//  - point and linear filtering (anisotropic requests filter linearly but are not listed);
//  - wrap, mirror, clamp, border and mirror-once addressing;
//  - 8 lights, vertex blending with up to 4 world matrices;
//  - pixel shader version 1.4, for the one distortion program (DistortionShader.h);
//  - no scan-line reading (Present never waits) and no colour cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

class IDevice;

// Base of every reference-counted object of the device.
class IRefCounted {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IRefCounted() = default;
};

// Common part of textures, surfaces and buffers.
class IResource : public IRefCounted {
public:
    virtual Result GetDevice(IDevice** device) = 0;  // adds a reference to the device
    virtual ResourceType GetType() const = 0;
};

// One two-dimensional image: a texture level, the back buffer, a render target, a depth surface
// or an image surface.
class ISurface : public IResource {
public:
    virtual Result GetDesc(SurfaceDesc* desc) = 0;
    // Locks `rect` (or the whole surface when null). Depth surfaces are not lockable.
    virtual Result LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect() = 0;
};

class ITexture : public IResource {
public:
    virtual uint32_t GetLevelCount() = 0;
    virtual Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
    virtual Result GetSurfaceLevel(uint32_t level, ISurface** surface) = 0;  // adds a reference
    virtual Result LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) = 0;
    virtual Result UnlockRect(uint32_t level) = 0;
};

class IVertexBuffer : public IResource {
public:
    // Locks `size` bytes from `offset` (size 0 = to the end). With LockFlags::Discard on a dynamic
    // buffer the returned memory has undefined contents; NoOverwrite promises not to touch bytes
    // a pending draw uses.
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    virtual Result GetDesc(VertexBufferDesc* desc) = 0;
};

class IIndexBuffer : public IResource {
public:
    virtual Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    virtual Result GetDesc(IndexBufferDesc* desc) = 0;
};

// What Present hands to the window layer: the back buffer, 32-bit XRGB rows top-down.
struct PresentFrame {
    WindowHandle window = 0;  // the override window, else the device window
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;  // bytes per row
    const uint32_t* pixels = nullptr;
};
using PresentCallback = std::function<void(const PresentFrame& frame)>;

// Cooperative level of a device, as the test hook drives it.
enum class DeviceLostState : uint32_t {
    Ready = 0,       // TestCooperativeLevel answers kOk
    Lost = 1,        // answers kErrDeviceLost; Present fails with it; Reset fails
    Resettable = 2,  // answers kErrDeviceNotReset; Reset may succeed
};

class IDevice : public IRefCounted {
public:
    // -- device life
    virtual Result TestCooperativeLevel() = 0;
    // Rebuilds the back buffer (and the automatic depth surface) from `params`. Fails with
    // kErrDeviceLost while lost, and with kErrInvalidCall while default-pool resources live.
    // Afterwards every state is back at its default.
    virtual Result Reset(PresentParameters* params) = 0;
    // Hands the back buffer to the present callback. Fails with kErrDeviceLost while lost.
    virtual Result Present(const Rect* sourceRect, const Rect* destRect, WindowHandle overrideWindow,
                           const void* dirtyRegion) = 0;
    virtual Result GetBackBuffer(uint32_t index, BackBufferType type, ISurface** surface) = 0;
    virtual Result GetRasterStatus(RasterStatus* status) = 0;
    virtual Result GetDeviceCaps(Caps* caps) = 0;
    virtual Result GetDisplayMode(DisplayMode* mode) = 0;
    virtual uint32_t GetAvailableTextureMem() = 0;

    // -- resources
    virtual Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                 Pool pool, ITexture** texture) = 0;
    virtual Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                      IVertexBuffer** buffer) = 0;
    virtual Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                     IIndexBuffer** buffer) = 0;
    virtual Result CreateRenderTarget(uint32_t width, uint32_t height, Format format, MultiSampleType multiSample,
                                      bool lockable, ISurface** surface) = 0;
    virtual Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                             MultiSampleType multiSample, ISurface** surface) = 0;
    virtual Result CreateImageSurface(uint32_t width, uint32_t height, Format format, ISurface** surface) = 0;
    // Copies rectangles between surfaces of one format without scaling (null rects: the whole
    // source to (0, 0)). Copying the back buffer into a texture level is the usual use.
    virtual Result CopyRects(ISurface* source, const Rect* sourceRects, uint32_t rectCount, ISurface* dest,
                             const Point* destPoints) = 0;

    // -- targets and scene
    virtual Result SetRenderTarget(ISurface* renderTarget, ISurface* depthStencil) = 0;  // null keeps the current target
    virtual Result GetRenderTarget(ISurface** surface) = 0;
    virtual Result GetDepthStencilSurface(ISurface** surface) = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, Color color, float z,
                         uint32_t stencil) = 0;
    virtual Result SetViewport(const Viewport* viewport) = 0;
    virtual Result GetViewport(Viewport* viewport) = 0;

    // -- fixed-function state
    virtual Result SetTransform(TransformState state, const Matrix* matrix) = 0;
    virtual Result GetTransform(TransformState state, Matrix* matrix) = 0;
    virtual Result SetMaterial(const Material* material) = 0;
    virtual Result GetMaterial(Material* material) = 0;
    virtual Result SetLight(uint32_t index, const Light* light) = 0;
    virtual Result GetLight(uint32_t index, Light* light) = 0;
    virtual Result LightEnable(uint32_t index, bool enable) = 0;
    virtual Result GetLightEnable(uint32_t index, bool* enable) = 0;
    // Unknown states and values are stored (when in range) and otherwise ignored, never fatal.
    virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
    virtual Result GetRenderState(RenderState state, uint32_t* value) = 0;
    virtual Result SetTexture(uint32_t stage, ITexture* texture) = 0;
    virtual Result GetTexture(uint32_t stage, ITexture** texture) = 0;
    // Stages 8 and above answer kErrInvalidCall.
    virtual Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    virtual Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) = 0;
    // kOk when the current states can be drawn; `passes` gets 1.
    virtual Result ValidateDevice(uint32_t* passes) = 0;

    // -- geometry input and drawing
    // Draws also work outside BeginScene/EndScene; while the device is lost they do nothing and
    // answer kOk. The user-memory draws leave stream 0 and the index buffer as they were. Indexed
    // draws read the vertices their indices name (minIndex/numVertices are hints) and refuse,
    // drawing nothing, when an index points past the vertex buffer.
    virtual Result SetVertexShader(uint32_t fvf) = 0;  // the vertex format of the next draws
    virtual Result GetVertexShader(uint32_t* fvf) = 0;
    virtual Result SetStreamSource(uint32_t stream, IVertexBuffer* buffer, uint32_t stride) = 0;
    virtual Result GetStreamSource(uint32_t stream, IVertexBuffer** buffer, uint32_t* stride) = 0;
    virtual Result SetIndices(IIndexBuffer* indices, uint32_t baseVertexIndex) = 0;
    virtual Result GetIndices(IIndexBuffer** indices, uint32_t* baseVertexIndex) = 0;
    virtual Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual Result DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t startIndex, uint32_t primitiveCount) = 0;
    virtual Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertexData,
                                   uint32_t vertexStride) = 0;
    virtual Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                          uint32_t primitiveCount, const void* indexData, Format indexFormat,
                                          const void* vertexData, uint32_t vertexStride) = 0;

    // -- pixel shaders (only the distortion program of DistortionShader.h is accepted)
    virtual Result CreatePixelShader(const uint32_t* function, uint32_t* handle) = 0;
    virtual Result SetPixelShader(uint32_t handle) = 0;  // 0 = fixed function
    virtual Result GetPixelShader(uint32_t* handle) = 0;
    virtual Result DeletePixelShader(uint32_t handle) = 0;
    virtual Result SetPixelShaderConstant(uint32_t reg, const void* data, uint32_t count) = 0;

    // -- cursor (recorded only; the window layer draws the system cursor)
    virtual bool ShowCursor(bool show) = 0;  // answers the previous setting
    virtual void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) = 0;

    // -- our own additions
    // Installed by whoever owns the window; Present calls it with the back buffer.
    virtual void SetPresentCallback(PresentCallback callback) = 0;
    // Test hook: drives the cooperative level (Ready -> Lost -> Resettable -> Reset -> Ready).
    virtual void SetLostState(DeviceLostState state) = 0;
    virtual DeviceLostState GetLostState() = 0;
};

// Adapter queries (stateless; the device needs no adapter object).
Result GetAdapterCaps(Caps* caps);
Result GetAdapterDisplayMode(DisplayMode* mode);  // X8R8G8B8 at 1024 x 768, 60 Hz
// kOk when `format` can be created with `usage` (Usage::RenderTarget / DepthStencil / 0) on an
// adapter in `adapterFormat`; kErrNotAvailable otherwise.
Result CheckDeviceFormat(Format adapterFormat, uint32_t usage, ResourceType type, Format format);
Result CheckDepthStencilMatch(Format adapterFormat, Format renderTargetFormat, Format depthStencilFormat);
Result CheckDeviceMultiSampleType(Format surfaceFormat, bool windowed, MultiSampleType type);

// Creates a device whose back buffer has the size and format of `params` (zero sizes take the
// display mode's). `behaviorFlags` are CreateFlags bits (accepted, not needed).
Result CreateDevice(WindowHandle focusWindow, uint32_t behaviorFlags, PresentParameters* params, IDevice** device);

// Small owning pointer for reference-counted objects.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    explicit RefPtr(T* adopt) : p_(adopt) {}  // takes over one reference
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { reset(); }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T** put() {  // for out-parameters: releases the old object first
        reset();
        return &p_;
    }
    T* detach() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

}  // namespace platform::gfx
