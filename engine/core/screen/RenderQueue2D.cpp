/*
 * Draws the screen elements in four layers, two below and two above whatever the caller renders
 * between RenderLower and RenderUpper, and runs the map effect. Elements are registered by name;
 * showing or hiding one only queues a change, which RenderLower applies before it draws.
 * DrawLayers walks the layers in order and DrawElement sends each draw entry to the device or the
 * sprite helper, while a small cache of the last element states saves repeated device writes. The
 * queue holds plain pointers and does not delete elements, so an element must be removed before it
 * is destroyed.
 */
#include "engine/core/screen/RenderQueue2D.h"

#include <algorithm>

#include "engine/core/screen/MapEffect.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/screen/ScreenElement.h"
#include "engine/core/screen/ScreenQuad.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {
RenderQueue2D* g_queue = nullptr;
}  // namespace

RenderQueue2D* RenderQueue2D::Instance() { return g_queue; }

RenderQueue2D::RenderQueue2D(RenderDevice* device, std::function<int32_t()> clock)
    : renderDevice_(device), clock_(std::move(clock)) {
    // The queue constructed last is the one Instance returns; the destructor clears the pointer
    // only if it still names the queue being destroyed.
    g_queue = this;
    device_ = device ? device->GetDevice() : nullptr;
    // Without a sprite helper the queue still works: DrawElement passes over the SPRITE entries.
    if (device_ && gfx::Failed(gfx::CreateSprite(device_, sprite_.put()))) sprite_.reset();
    screenQuad_ = std::make_unique<ScreenQuad>(renderDevice_);
    screenQuad_->Create();
    // Passes the member clock_, because the constructor's parameter has already been moved from.
    mapEffect_ = std::make_unique<MapEffect>(renderDevice_, clock_, kMapEffectDuration);
}

RenderQueue2D::~RenderQueue2D() {
    sprite_.reset();
    screenQuad_.reset();
    mapEffect_.reset();
    pending_.clear();
    for (auto& layer : layers_) layer.clear();
    elements_.clear();
    if (g_queue == this) g_queue = nullptr;
}

void RenderQueue2D::AddElement(ScreenElement* element) {
    if (element) elements_.emplace(element->GetName(), element);
}

// Matches by pointer, so the element goes whatever name it was registered under. Queued changes
// may stay: they hold names, not pointers, and are skipped if the name is no longer found.
void RenderQueue2D::RemoveElement(ScreenElement* element) {
    for (auto it = elements_.begin(); it != elements_.end();) {
        it = it->second == element ? elements_.erase(it) : std::next(it);
    }
    for (auto& layer : layers_) layer.erase(std::remove(layer.begin(), layer.end(), element), layer.end());
}

void RenderQueue2D::QueueLayerChange(const std::string& name, bool shown) { pending_.emplace_back(name, shown); }

ScreenElement* RenderQueue2D::FindElement(const std::string& name) const {
    auto it = elements_.find(name);
    return it == elements_.end() ? nullptr : it->second;
}

// Changes are applied in the order queued, so the last one for a name wins. Showing an element
// already in its layer neither duplicates nor moves it; a newly shown one goes to the end and is
// drawn over the others there.
void RenderQueue2D::ApplyPendingChanges() {
    for (const auto& [name, shown] : pending_) {
        ScreenElement* element = FindElement(name);
        if (!element) continue;
        // GetLayer must be a valid index into layers_. It is read now, not when the change was
        // queued, so an element has to report the same layer when hidden as when it was shown.
        auto& layer = layers_[element->GetLayer()];
        auto it = std::find(layer.begin(), layer.end(), element);
        if (shown && it == layer.end()) layer.push_back(element);
        if (!shown && it != layer.end()) layer.erase(it);
    }
    pending_.clear();
}

void RenderQueue2D::RenderLower(bool ownScene) {
    ApplyPendingChanges();
    DrawLayers(0, ownScene);
}

// Queued changes are not applied here; those made since RenderLower wait for the next one, so both
// halves of a frame show the same set.
void RenderQueue2D::RenderUpper(bool ownScene) { DrawLayers(2, ownScene); }

void RenderQueue2D::DrawLayers(int32_t first, bool ownScene) {
    // Other code may have changed the device since the last walk, so the first entry drawn has to
    // write its states in full.
    statesValid_ = false;
    if (!device_ || !renderDevice_ || renderDevice_->IsLost()) return;
    // With ownScene false the caller must already have begun the scene, and the addressing, blend,
    // cull and depth states stay as the caller set them.
    if (ownScene) {
        if (!renderDevice_->BeginScene()) return;
        device_->SetTextureStageState(0, gfx::TextureStageState::AddressU, gfx::TextureAddress::Border);
        device_->SetTextureStageState(0, gfx::TextureStageState::AddressV, gfx::TextureAddress::Border);
        device_->SetRenderState(gfx::RenderState::Lighting, 0);
        device_->SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::None);
        device_->SetRenderState(gfx::RenderState::ZEnable, 0);
        device_->SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::SrcAlpha);
        device_->SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    }
    for (int32_t layer = first; layer < first + 2; ++layer) {
        // An element may hide itself while drawing; walk a copy.
        const std::vector<ScreenElement*> elements = layers_[layer];
        for (ScreenElement* element : elements) DrawElement(*element);
    }
    if (ownScene) renderDevice_->EndScene();
}

void RenderQueue2D::DrawElement(ScreenElement& element) {
    if (!element.IsShown() || !element.GetDrawList()) return;
    for (const ScreenDrawEntry& entry : element.DrawList()) {
        if (entry.kind == ScreenDrawEntry::PRIMITIVE) {
            ApplyElementStates(element, 0, 0xFFFFFFFFu);
            device_->SetTexture(0, entry.texture);
            // An entry without vertices or primitives still applies its states but draws nothing.
            if (entry.vertices && entry.primitiveCount > 0) {
                device_->DrawPrimitiveUP(element.GetPrimitiveType(), static_cast<uint32_t>(entry.primitiveCount),
                                         entry.vertices, static_cast<uint32_t>(entry.stride));
            }
            device_->SetTexture(0, nullptr);
        } else if (entry.kind == ScreenDrawEntry::SPRITE && sprite_ && entry.texture) {
            ApplyElementStates(element, 1, entry.colour);
            // The sprite helper sets device states of its own, so the cache no longer describes
            // the device and the next entry must write everything again.
            statesValid_ = false;
            if (gfx::Failed(sprite_->Begin())) continue;
            const gfx::Vector2 scaling{entry.scaleX, entry.scaleY};
            const gfx::Vector2 centre{entry.centreX, entry.centreY};
            const gfx::Vector2 translation{entry.translationX, entry.translationY};
            sprite_->Draw(entry.texture, &entry.source, &scaling, &centre, entry.rotation, &translation,
                          entry.colour);
            sprite_->End();
        }
    }
}

bool RenderQueue2D::StateDiffers(const ScreenElement& element, uint8_t kind, uint32_t colour) const {
    return cache_.colourMode != element.GetColourMode() || cache_.alphaMode != element.GetAlphaMode() ||
           cache_.stateTag != element.GetStateTag() || cache_.blend != element.GetBlend() || cache_.kind != kind ||
           cache_.colour != colour;
}

// Brings the device to the element's states. The filters are written on every call; the rest is
// written in full when the cache is invalid, in part when something differs, and otherwise not at
// all. stateWrites_ counts the calls that got past the cache.
void RenderQueue2D::ApplyElementStates(ScreenElement& element, uint8_t kind, uint32_t colour) {
    device_->SetTextureStageState(0, gfx::TextureStageState::MinFilter, gfx::TextureFilter::None);
    device_->SetTextureStageState(0, gfx::TextureStageState::MagFilter, gfx::TextureFilter::None);
    if (!statesValid_) {
        cache_ = {element.GetColourMode(), element.GetAlphaMode(), element.GetStateTag(), element.GetBlend(), kind,
                  colour};
        device_->SetVertexShader(element.GetVertexFormat());
        device_->SetRenderState(gfx::RenderState::AlphaBlendEnable, element.GetBlend() ? 1 : 0);
        SetColourMode(cache_.colourMode, colour);
        SetAlphaMode(cache_.alphaMode, colour);
        statesValid_ = true;
        ++stateWrites_;
        return;
    }
    if (!StateDiffers(element, kind, colour)) return;
    device_->SetVertexShader(element.GetVertexFormat());
    if (cache_.blend != element.GetBlend()) {
        device_->SetRenderState(gfx::RenderState::AlphaBlendEnable, element.GetBlend() ? 1 : 0);
    }
    if (cache_.colourMode != element.GetColourMode()) SetColourMode(element.GetColourMode(), colour);
    if (cache_.alphaMode != element.GetAlphaMode()) SetAlphaMode(element.GetAlphaMode(), colour);
    cache_ = {element.GetColourMode(), element.GetAlphaMode(), element.GetStateTag(), element.GetBlend(), kind,
              colour};
    ++stateWrites_;
}

namespace {

void SetStage(gfx::IDevice& d, bool colour, uint32_t op, uint32_t arg1, uint32_t arg2, bool hasArg2) {
    d.SetTextureStageState(0, colour ? gfx::TextureStageState::ColorOp : gfx::TextureStageState::AlphaOp, op);
    d.SetTextureStageState(0, colour ? gfx::TextureStageState::ColorArg1 : gfx::TextureStageState::AlphaArg1, arg1);
    // SelectArg1 ignores the second argument, so modes 1 and 2 leave the old one in place.
    if (hasArg2) {
        d.SetTextureStageState(0, colour ? gfx::TextureStageState::ColorArg2 : gfx::TextureStageState::AlphaArg2,
                               arg2);
    }
}

// Modes 1 to 5 of the colour and the alpha side; false for any other mode.
bool SetMode(gfx::IDevice& d, bool colour, int32_t mode) {
    switch (mode) {
        case 1: SetStage(d, colour, gfx::TextureOp::SelectArg1, gfx::TextureArg::Texture, 0, false); return true;
        case 2: SetStage(d, colour, gfx::TextureOp::SelectArg1, gfx::TextureArg::Diffuse, 0, false); return true;
        case 3:
            SetStage(d, colour, gfx::TextureOp::Add, gfx::TextureArg::Texture, gfx::TextureArg::Diffuse, true);
            return true;
        case 4:
            SetStage(d, colour, gfx::TextureOp::Modulate, gfx::TextureArg::Texture, gfx::TextureArg::Diffuse, true);
            return true;
        case 5:
            SetStage(d, colour, gfx::TextureOp::Modulate, gfx::TextureArg::Texture, gfx::TextureArg::TFactor, true);
            return true;
        // An unknown mode leaves the stage as the previous element set it.
        default: return false;
    }
}

}  // namespace

// The device has one texture factor for both sides, so textureFactor_ keeps a copy: the colour
// side replaces the low 24 bits and SetAlphaMode the top 8. With 0xFF000000 held and colour
// 0x80336699, this writes 0xFF336699 and SetAlphaMode then makes it 0x80336699.
void RenderQueue2D::SetColourMode(int32_t mode, uint32_t colour) {
    if (!SetMode(*device_, true, mode) || mode != 5) return;
    textureFactor_ = (textureFactor_ & 0xFF000000u) | (colour & 0x00FFFFFFu);
    device_->SetRenderState(gfx::RenderState::TextureFactor, textureFactor_);
}

void RenderQueue2D::SetAlphaMode(int32_t mode, uint32_t colour) {
    if (!SetMode(*device_, false, mode) || mode != 5) return;
    textureFactor_ = (colour & 0xFF000000u) | (textureFactor_ & 0x00FFFFFFu);
    device_->SetRenderState(gfx::RenderState::TextureFactor, textureFactor_);
}

// Returns whether the effect is still running, so a caller can repeat the call until it is false.
// The clear comes before Render because the effect's picture is blended over what the target
// holds.
bool RenderQueue2D::RenderMapEffect() {
    if (!mapEffect_) return false;
    if (renderDevice_ && device_ && renderDevice_->BeginScene()) {
        if (!renderDevice_->IsLost()) renderDevice_->Clear();
        mapEffect_->Render();
        renderDevice_->EndScene();
    } else {
        // Nothing can be drawn; the effect still runs out on the clock.
        mapEffect_->Advance();
    }
    return mapEffect_->IsRunning();
}

// Has to run before the device is reset, since default pool resources still held would make the
// reset fail.
void RenderQueue2D::OnLostDevice() {
    if (sprite_) sprite_->OnLostDevice();
    if (mapEffect_) mapEffect_->ReleaseTextures();
}

void RenderQueue2D::OnResetDevice() {
    // If the helper can't be restored it is dropped, and sprite entries are skipped from then on.
    if (sprite_ && gfx::Failed(sprite_->OnResetDevice())) sprite_.reset();
    if (screenQuad_) screenQuad_->Restore();
    // Releasing twice does no harm, and this also covers a reset that came without OnLostDevice.
    if (mapEffect_) mapEffect_->ReleaseTextures();
}

}  // namespace quillon
