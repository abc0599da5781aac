/*
 * Loads one picture through the resource system and draws it as a flat quad. LoadPicture sends the
 * request, OnNotify receives the finished entry, keeps its texture and calls Build with the frame
 * size, and Render draws nothing until that build has succeeded. The constructor registers the
 * sprite with the notification queue and the destructor unregisters it, because the queue is given
 * a raw pointer to it.
 */
#include "engine/scene3d/ShadowSprite.h"

#include <string>

#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/scene/Matrix4.h"
#include "engine/scene3d/HardwareBuffer.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/VertexBinding.h"
#include "engine/scene3d/VertexDeclaration.h"
#include "platform/gfx/Device.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {
constexpr uint32_t kShadowFvf = 0x102;  // position and one texture coordinate pair
ResourceGroup* GoodsGroup() {
    ResourceGroupManager* groups = ResourceGroupManager::Instance();
    return groups ? groups->FindGroup("goods") : nullptr;
}
}  // namespace

ShadowSprite::ShadowSprite() : SpriteBase(KIND_PICTURE) {
    if (NotificationQueue* queue = NotificationQueue::Instance()) notifyHandle_ = queue->RegisterHandler(this);
    name_ = "shadowSprite" + std::to_string(notifyHandle_);
}

ShadowSprite::~ShadowSprite() {
    DropBuffers();
    // The picture is given back only if it was delivered, under the same key and ticket as the
    // request.
    if (delivered_)
        if (ResourceGroup* group = GoodsGroup()) group->ReleaseResource(pictureKey_, ticket_);
    if (NotificationQueue* queue = NotificationQueue::Instance()) queue->UnregisterHandler(notifyHandle_);
}

void ShadowSprite::DropBuffers() {
    // The render operation and the binding refer to the buffers by raw pointer, so they are
    // cleared before the buffers are freed.
    renderOp_ = RenderOperation{};
    binding_.reset();
    declaration_.reset();
    indexBuffer_.reset();
    vertexBuffer_.reset();
}

bool ShadowSprite::LoadPicture(int32_t number) {
    // The group number 6 starts at bit 48 and the picture number at bit 16: number 5 gives
    // 0x0006000000050000. The cast to 32 unsigned bits keeps a negative number from spreading its
    // sign over the group.
    pictureKey_ = ResourceKey(64, ((uint64_t{6} << 32) | static_cast<uint32_t>(number)) << 16);
    ResourceGroup* group = GoodsGroup();
    ticket_ = group ? group->RequestResource(this, pictureKey_, 0, 0, 0) : 0;
    return ticket_ != 0;
}

void ShadowSprite::OnNotify(const NotificationMessage& message, uint32_t) {
    if (message.state != GroupEntry::COMPLETE) return;
    auto* entry = static_cast<GroupEntry*>(message.resource);
    // The texture and the frame size are both needed; an entry lacking either is ignored and the
    // sprite stays unbuilt.
    if (!entry || entry->pieces.empty() || !entry->pieces[0].texture || !entry->frame) return;
    texture_ = entry->pieces[0].texture;
    // Set before Build, so the destructor releases the picture even when the quad could not be
    // made.
    delivered_ = true;
    Build(entry->frame->width, entry->frame->height);
}

bool ShadowSprite::Build(int32_t width, int32_t height) {
    // The halves are cut to whole units: a width of 65 gives 32, so the quad runs from -32 to 32
    // and is 64 wide.
    const int32_t hw = static_cast<int32_t>(static_cast<float>(width) / 2.0f);
    const int32_t hh = static_cast<int32_t>(static_cast<float>(height) / 2.0f);
    // The first successful build fixes the size; later calls answer true and ignore their
    // arguments.
    if (built_) return true;
    HardwareBufferManager* buffers = HardwareBufferManager::Instance();
    DropBuffers();  // what an unfinished build left
    if (!buffers) return false;
    // Four vertices of 20 bytes, each being five floats: x, y, z and the texture pair u, v.
    vertexBuffer_ = buffers->NewVertexBuffer(20, 4, 4, 0);
    indexBuffer_ = buffers->NewIndexBuffer(0, 6, 4, 0);
    declaration_ = buffers->NewVertexDeclaration();
    binding_ = buffers->NewVertexBinding();
    if (!vertexBuffer_ || !indexBuffer_ || !declaration_ || !binding_) return false;
    declaration_->SetFormat(kShadowFvf);
    const float x = static_cast<float>(hw), y = static_cast<float>(hh);
    const float vertices[20] = {-x, y, 0, 0, 0, x, y, 0, 1, 0, x, -y, 0, 1, 1, -x, -y, 0, 0, 1};
    // Two triangles sharing the diagonal from corner 0 to corner 2, both wound the same way round
    // so that culling treats them alike.
    const uint16_t indexes[6] = {0, 1, 2, 3, 0, 2};
    if (!vertexBuffer_->WriteData(0, sizeof vertices, vertices, false) ||
        !indexBuffer_->WriteData(0, sizeof indexes, indexes, false))
        return false;
    binding_->SetBinding(0, vertexBuffer_.get());
    renderOp_.vertexBinding = binding_.get();
    renderOp_.vertexDeclaration = declaration_.get();
    renderOp_.indexBuffer = indexBuffer_.get();
    renderOp_.indexStart = 0;
    renderOp_.indexCount = 6;
    renderOp_.vertexStart = 0;
    renderOp_.vertexCount = 4;
    renderOp_.operationType = RenderOperation::TRIANGLE_LIST;
    renderOp_.useIndexes = true;
    // Set last: after a failure above it stays 0, Render keeps returning early, and the next Build
    // starts afresh.
    built_ = 1;
    return true;
}

void ShadowSprite::Render(const Vector3& position) {
    if (!built_) return;
    RenderSystem* system = RenderSystem::Instance();
    gfx::IDevice* device = system ? system->GetDevice() : nullptr;
    if (!device) return;
    // These states are not restored afterwards, so whatever is drawn next must set its own.
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::TextureOp::Modulate);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    device->SetTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::TextureArg::Current);
    device->SetTextureStageState(0, gfx::TextureStageState::AlphaOp, gfx::TextureOp::Modulate);
    device->SetTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
    device->SetTextureStageState(0, gfx::TextureStageState::AlphaArg2, gfx::TextureArg::Current);
    system->SetSceneBlending(srcBlend_, destBlend_);
    // With the depth test off, the shadow is not hidden by what was drawn before it, so the order
    // of drawing decides what covers it.
    device->SetRenderState(gfx::RenderState::ZEnable, 0);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
    device->SetRenderState(gfx::RenderState::AlphaFunc, gfx::CmpFunc::Always);
    device->SetRenderState(gfx::RenderState::AlphaRef, 1);
    Matrix4 world;
    // The quad is moved but not turned or scaled: it stays parallel to the world's x-y plane.
    world.MakeTransform(position, Vector3::UNIT_SCALE, Quaternion::IDENTITY);
    system->SetWorldTransform(world);
    device->SetTexture(0, texture_);
    system->DrawRenderOperation(renderOp_);
}

}  // namespace quillon
