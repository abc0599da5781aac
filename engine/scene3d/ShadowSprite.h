// The flat shadow picture under a 3D figure: an icon picture of the "goods" group laid on a quad
// of its own buffers and drawn with its own device states when a figure asks for it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/resources/ResourceKey.h"
#include "engine/core/scene/SpriteBase.h"
#include "engine/core/scene/Vector3.h"
#include "engine/scene3d/RenderOperation.h"

namespace platform::gfx {
class ITexture;
}

namespace quillon {

class HardwareVertexBuffer;
class HardwareIndexBuffer;
class VertexDeclaration;
class VertexBinding;

class ShadowSprite : public SpriteBase {
public:
    ShadowSprite();
    ~ShadowSprite() override;

    void OnNotify(const NotificationMessage& message, uint32_t extra) override;
    bool EnsureLoaded() override { return true; }
    void Unload() override {}
    void UpdateRenderKey() override {}
    void SetAlphaMode(int32_t, uint8_t) override {}
    void SetColorMode(int32_t, uint8_t, uint8_t, uint8_t) override {}

    // Requests icon picture `number` of icon group 6; true when a ticket was given.
    bool LoadPicture(int32_t number);
    // Builds the quad (width x height around the origin) once.
    bool Build(int32_t width, int32_t height);
    // Draws the quad centred on `position`.
    void Render(const Vector3& position);

    bool IsBuilt() const { return built_ != 0; }
    const ResourceKey& GetPictureKey() const { return pictureKey_; }
    uint64_t GetTicket() const { return ticket_; }
    HardwareVertexBuffer* GetVertexBuffer() const { return vertexBuffer_.get(); }
    HardwareIndexBuffer* GetIndexBuffer() const { return indexBuffer_.get(); }
    const RenderOperation& GetRenderOperation() const { return renderOp_; }

private:
    void DropBuffers();

    // Owned here rather than by the buffer manager: they go with the sprite.
    std::unique_ptr<HardwareVertexBuffer> vertexBuffer_;
    std::unique_ptr<HardwareIndexBuffer> indexBuffer_;
    platform::gfx::ITexture* texture_ = nullptr;
    uint8_t built_ = 0;
    std::unique_ptr<VertexDeclaration> declaration_;
    std::unique_ptr<VertexBinding> binding_;
    RenderOperation renderOp_;
    int32_t destBlend_ = 10;
    int32_t srcBlend_ = 8;
    ResourceKey pictureKey_;
    uint64_t ticket_ = 0;
    bool delivered_ = false;
};

}  // namespace quillon
