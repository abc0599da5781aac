/*
 * Draws two shapes from vertex buffers filled in advance: an alpha-blended quad over the whole
 * device, then an additive fan on top. Create must succeed before Render draws anything, and it
 * undoes partial work on failure. Fill computes positions from the device size, so Create runs it
 * once and Restore runs it again after a size change. The vertices are in device pixels with the
 * colour in each vertex, so no transform, texture or light takes part.
 */
#include "engine/core/screen/ScreenQuad.h"

#include <cstring>

#include "engine/core/device/RenderDevice.h"

namespace quillon {

namespace gfx = platform::gfx;

ScreenQuad::ScreenQuad(RenderDevice* device) : renderDevice_(device) {
    device_ = device ? device->GetDevice() : nullptr;
}

ScreenQuad::~ScreenQuad() { Release(); }

void ScreenQuad::Release() {
    quadBuffer_.reset();
    indexBuffer_.reset();
    fanBuffer_.reset();
    created_ = valid_ = false;
}

bool ScreenQuad::Create() {
    if (!device_) return false;
    const uint32_t fvf = gfx::VertexRhwDiffuse::kFvf;
    const uint32_t stride = sizeof(gfx::VertexRhwDiffuse);
    // The chain stops at the first failure, and Create then releases whatever was already made.
    // The sizes are fixed: four quad corners, six indices and eight fan vertices.
    bool ok = gfx::Succeeded(device_->CreateVertexBuffer(4 * stride, gfx::Usage::WriteOnly, fvf, gfx::Pool::Managed,
                                                         quadBuffer_.put())) &&
              gfx::Succeeded(device_->CreateIndexBuffer(6 * sizeof(uint16_t), gfx::Usage::WriteOnly, gfx::Format::Index16,
                                                        gfx::Pool::Managed, indexBuffer_.put())) &&
              gfx::Succeeded(device_->CreateVertexBuffer(8 * stride, gfx::Usage::WriteOnly, fvf, gfx::Pool::Managed,
                                                         fanBuffer_.put()));
    if (ok) {
        void* data = nullptr;
        ok = gfx::Succeeded(indexBuffer_->Lock(0, 0, &data, 0));
        if (ok) {
            // Corners are numbered top left, top right, bottom left, bottom right. The two
            // triangles share the edge from 1 to 2 and wind the same way, clockwise on screen. The
            // indices do not depend on the size, so Fill never touches them.
            static constexpr uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
            std::memcpy(data, indices, sizeof(indices));
            indexBuffer_->Unlock();
        }
    }
    if (!ok || !Fill()) {
        Release();
        return false;
    }
    created_ = valid_ = true;
    return true;
}

// Needs a non-null renderDevice_. Both callers ensure it: Create returns early without a gfx
// device, which can only come from a render device, and Restore requires an earlier successful
// Create.
bool ScreenQuad::Fill() {
    float w = 0, h = 0;
    renderDevice_->GetDeviceSize(w, h);
    // Opacity is interpolated down the screen from 184 at the top to 0 at the bottom, so halfway
    // down it is 92.
    quad_[0] = {0, 0, 1.0f, 1.0f, 0xB8000000u};
    quad_[1] = {w, 0, 1.0f, 1.0f, 0xB8000000u};
    quad_[2] = {0, h, 1.0f, 1.0f, 0u};
    quad_[3] = {w, h, 1.0f, 1.0f, 0u};
    const float cx = w / 2, cy = h / 2;
    // The glow has a fixed pixel size, 512 wide and 358.4 high, whatever the device size. The
    // first rim point is repeated at the end to close the hexagon: centre plus seven rim points
    // make six triangles.
    const float rim[7][2] = {{cx - 256, cy},         {cx - 128, cy - 179.2f}, {cx + 128, cy - 179.2f},
                             {cx + 256, cy},         {cx + 128, cy + 179.2f}, {cx - 128, cy + 179.2f},
                             {cx - 256, cy}};
    fan_[0] = {cx, cy, 1.0f, 1.0f, 0x001E1E1Eu};
    for (int i = 0; i < 7; ++i) fan_[i + 1] = {rim[i][0], rim[i][1], 1.0f, 1.0f, 0u};
    void* data = nullptr;
    if (!quadBuffer_ || gfx::Failed(quadBuffer_->Lock(0, 0, &data, 0))) return false;
    std::memcpy(data, quad_, sizeof(quad_));
    quadBuffer_->Unlock();
    if (!fanBuffer_ || gfx::Failed(fanBuffer_->Lock(0, 0, &data, 0))) return false;
    std::memcpy(data, fan_, sizeof(fan_));
    fanBuffer_->Unlock();
    return true;
}

void ScreenQuad::Restore() {
    // Reuses the existing buffers and rewrites only their vertices. Without a successful Create it
    // does nothing.
    if (created_) valid_ = Fill();
}

void ScreenQuad::Render() {
    if (!created_ || !device_) return;
    gfx::IDevice& d = *device_;
    using RS = gfx::RenderState;
    using TSS = gfx::TextureStageState;
    // Sets the states this drawing depends on instead of relying on what the previous drawing
    // left. Colour and alpha both come straight from the vertices.
    d.SetRenderState(RS::VertexBlend, 0);
    d.SetRenderState(RS::Lighting, 0);
    d.SetRenderState(RS::AlphaBlendEnable, 1);
    d.SetRenderState(RS::SrcBlend, gfx::Blend::SrcAlpha);
    d.SetRenderState(RS::DestBlend, gfx::Blend::InvSrcAlpha);
    d.SetTextureStageState(0, TSS::ColorOp, gfx::TextureOp::SelectArg1);
    d.SetTextureStageState(0, TSS::ColorArg1, gfx::TextureArg::Diffuse);
    d.SetTextureStageState(0, TSS::AlphaOp, gfx::TextureOp::SelectArg1);
    d.SetTextureStageState(0, TSS::AlphaArg1, gfx::TextureArg::Diffuse);
    d.SetTexture(0, nullptr);
    d.SetVertexShader(gfx::VertexRhwDiffuse::kFvf);
    d.SetStreamSource(0, quadBuffer_.get(), sizeof(gfx::VertexRhwDiffuse));
    d.SetIndices(indexBuffer_.get(), 0);
    d.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 4, 0, 2);
    // With both factors at One the fan's colour is added and its alpha has no effect, which is why
    // its vertices can have alpha 0. The centre adds 30 to each channel, falling to 0 at the rim.
    d.SetRenderState(RS::SrcBlend, gfx::Blend::One);
    d.SetRenderState(RS::DestBlend, gfx::Blend::One);
    d.SetStreamSource(0, fanBuffer_.get(), sizeof(gfx::VertexRhwDiffuse));
    d.DrawPrimitive(gfx::PrimitiveType::TriangleFan, 0, 6);
    // Unbinds the buffers so that the device does not keep this object's stream and indices as its
    // current ones.
    d.SetStreamSource(0, nullptr, 0);
    d.SetIndices(nullptr, 0);
}

}  // namespace quillon
