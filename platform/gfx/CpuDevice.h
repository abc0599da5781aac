// The device implementation: holds the states and bound resources, creates resources, runs
// the lost -> resettable -> ready cycle and turns draw calls into work for PrimitiveDrawer.
// Everything mutable lives in the instance; nothing is global.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceLink.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/DrawWorkers.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PrimitiveDrawer.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"

namespace platform::gfx {

class CpuDevice final : public IDevice {
public:
    explicit CpuDevice(const PresentParameters& params);
    ~CpuDevice() override;

    uint32_t AddRef() override { return refs_.Add(); }
    uint32_t Release() override;

    Result TestCooperativeLevel() override;
    Result Reset(PresentParameters* params) override;
    Result Present(const Rect* sourceRect, const Rect* destRect, WindowHandle overrideWindow,
                   const void* dirtyRegion) override;
    Result GetBackBuffer(uint32_t index, BackBufferType type, ISurface** surface) override;
    Result GetRasterStatus(RasterStatus* status) override;
    Result GetDeviceCaps(Caps* caps) override { return GetAdapterCaps(caps); }
    Result GetDisplayMode(DisplayMode* mode) override;
    uint32_t GetAvailableTextureMem() override { return 512u << 20; }

    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         ITexture** texture) override;
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                              IVertexBuffer** buffer) override;
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IIndexBuffer** buffer) override;
    Result CreateRenderTarget(uint32_t width, uint32_t height, Format format, MultiSampleType multiSample,
                              bool lockable, ISurface** surface) override;
    Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, MultiSampleType multiSample,
                                     ISurface** surface) override;
    Result CreateImageSurface(uint32_t width, uint32_t height, Format format, ISurface** surface) override;
    Result CopyRects(ISurface* source, const Rect* sourceRects, uint32_t rectCount, ISurface* dest,
                     const Point* destPoints) override;

    Result SetRenderTarget(ISurface* renderTarget, ISurface* depthStencil) override;
    Result GetRenderTarget(ISurface** surface) override;
    Result GetDepthStencilSurface(ISurface** surface) override;
    Result BeginScene() override;
    Result EndScene() override;
    Result Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, Color color, float z,
                 uint32_t stencil) override;
    Result SetViewport(const Viewport* viewport) override;
    Result GetViewport(Viewport* viewport) override;

    Result SetTransform(TransformState state, const Matrix* matrix) override;
    Result GetTransform(TransformState state, Matrix* matrix) override;
    Result SetMaterial(const Material* material) override;
    Result GetMaterial(Material* material) override;
    Result SetLight(uint32_t index, const Light* light) override;
    Result GetLight(uint32_t index, Light* light) override;
    Result LightEnable(uint32_t index, bool enable) override;
    Result GetLightEnable(uint32_t index, bool* enable) override;
    Result SetRenderState(RenderState state, uint32_t value) override;
    Result GetRenderState(RenderState state, uint32_t* value) override;
    Result SetTexture(uint32_t stage, ITexture* texture) override;
    Result GetTexture(uint32_t stage, ITexture** texture) override;
    Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) override;
    Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t* value) override;
    Result ValidateDevice(uint32_t* passes) override;

    Result SetVertexShader(uint32_t fvf) override;
    Result GetVertexShader(uint32_t* fvf) override;
    Result SetStreamSource(uint32_t stream, IVertexBuffer* buffer, uint32_t stride) override;
    Result GetStreamSource(uint32_t stream, IVertexBuffer** buffer, uint32_t* stride) override;
    Result SetIndices(IIndexBuffer* indices, uint32_t baseVertexIndex) override;
    Result GetIndices(IIndexBuffer** indices, uint32_t* baseVertexIndex) override;
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    Result DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                uint32_t primitiveCount) override;
    Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertexData,
                           uint32_t vertexStride) override;
    Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                  uint32_t primitiveCount, const void* indexData, Format indexFormat,
                                  const void* vertexData, uint32_t vertexStride) override;

    Result CreatePixelShader(const uint32_t* function, uint32_t* handle) override;
    Result SetPixelShader(uint32_t handle) override;
    Result GetPixelShader(uint32_t* handle) override;
    Result DeletePixelShader(uint32_t handle) override;
    Result SetPixelShaderConstant(uint32_t reg, const void* data, uint32_t count) override;

    bool ShowCursor(bool show) override;
    void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;

    void SetPresentCallback(PresentCallback callback) override { present_ = std::move(callback); }
    void SetLostState(DeviceLostState state) override { lost_ = state; }
    DeviceLostState GetLostState() override { return lost_; }

    // Test switch: with false every primitive takes the general triangle path and the
    // per-pixel routine (the reference the fast paths are compared with).
    void SetFastPathsEnabled(bool enabled) { fastPaths_ = enabled; }
    // Threads big draws are shared out on, the calling one included: 1 (the default) draws
    // everything on the calling thread; 0 takes the processors the process may run on, at most 8.
    // The pixels are the same either way. Off by default: where the process gets little more
    // than one processor's share (a busy shared machine) the waiting for the others costs more
    // than they save.
    void SetDrawThreads(uint32_t threads);

private:
    void BuildTargets();
    void ReleaseBindings();
    PixelConfig MakePixelConfig() const;
    Result RunDraw(const DrawInput& in);
    // The draw threads (made on first use), or null when draws run on the caller alone.
    DrawWorkers* Workers();
    // Runs fill(y) for rows [top, bottom), shared out on the draw threads when there are many.
    void ForRows(int32_t top, int32_t bottom, int32_t width, const std::function<void(int32_t)>& fill);

    RefCount refs_;
    DeviceLinkPtr link_;
    PresentParameters pp_;
    DeviceState st_;
    RefPtr<Surface> backBuffer_;
    RefPtr<Surface> autoDepth_;
    RefPtr<Surface> target_;
    RefPtr<Surface> depth_;
    RefPtr<Texture> textures_[kMaxTextureStages];
    RefPtr<VertexBuffer> stream_;
    uint32_t streamStride_ = 0;
    RefPtr<IndexBuffer> indices_;
    uint32_t baseVertex_ = 0;
    DeviceLostState lost_ = DeviceLostState::Ready;
    bool inScene_ = false;
    PresentCallback present_;
    std::map<uint32_t, bool> shaders_;  // handle -> exists
    uint32_t nextShader_ = 1;
    uint32_t pixelShader_ = 0;
    float shaderConstants_[8][4] = {};
    bool cursorShown_ = false;
    int32_t cursorX_ = 0, cursorY_ = 0;
    bool fastPaths_ = true;
    DrawScratch drawScratch_;
    uint32_t drawThreads_ = 1;
    std::unique_ptr<DrawWorkers> workers_;
};

}  // namespace platform::gfx
