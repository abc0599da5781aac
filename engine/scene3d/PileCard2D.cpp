#include "engine/scene3d/PileCard2D.h"

#include "engine/core/RenderDevice.h"
#include "engine/core/SpriteFrameDraw.h"
#include "engine/core/scene/Matrix3.h"
#include "engine/core/scene/SimpleSprite.h"

namespace quillon {

PileCard2D::PileCard2D() = default;
PileCard2D::~PileCard2D() = default;

void PileCard2D::BeginCompose(int32_t) {
    partId_ = 0;
    partType_ = 0;
}

void PileCard2D::AddPart(int32_t id, uint8_t, uint8_t type, uint8_t, int32_t) {
    partId_ = id;
    partType_ = type;
}

void PileCard2D::Assemble(int32_t action, int32_t direction) {
    const ResourceKey key =
        partId_ ? ResourceKey::MakeKind16(static_cast<uint32_t>(partId_), partType_, direction, action) : ResourceKey();
    if (key == key_ && (picture_ || key.kind == 0)) return;
    key_ = key;
    picture_.reset();
    if (key_.kind == 0) return;
    picture_ = std::make_unique<SimpleSprite>(key_, "player", 1, true, nullptr);
    // The delivery marks the pile's node for filing (the pile draws the picture, not the scene).
    picture_->SetOwnerEntity(notifyEntity_);
}

bool PileCard2D::EnsureLoaded() { return picture_ && picture_->EnsureLoaded(); }

void PileCard2D::Reset() {
    PileCardSprite::Reset();
    picture_.reset();
    key_ = ResourceKey();
    partId_ = partType_ = 0;
    params_ = FigureActionParams{};
}

void PileCard2D::Render(RenderDevice& device) {
    if (!picture_ || !picture_->EnsureLoaded() || picture_->GetQuads().empty()) return;
    const SpriteQuad& q = picture_->GetQuads()[0];
    // Flat, the card shows its own turn and tilt only (the pile's orientation turns a 3D figure
    // the camera sees from above; a flat picture would only be squeezed by it). Seen from the
    // back, as face-down cards are, a turn shows mirrored.
    const Quaternion& o = GetBaseOrientation();
    const Matrix3 r = Quaternion(o.w, o.x, -o.y, -o.z).ToRotationMatrix();
    const float s = WorldScale();
    const Vector3 at = WorldPosition();
    // Picture pixel (i, j), j downward, is the card point (left + i, top - j) turned by r.
    SpriteFrameDraw d;
    d.texture = q.texture;
    std::copy(q.source, q.source + 4, d.source);
    d.frameColour = q.corners[0].colour;
    d.worldX = at.x + s * (r[0][0] * q.offsetX + r[0][1] * q.offsetY);
    d.worldY = at.y + s * (r[1][0] * q.offsetX + r[1][1] * q.offsetY);
    d.colorMode = picture_->GetColorMode();
    d.alphaMode = picture_->GetAlphaMode();
    d.tint = picture_->GetTint();
    device.DrawSpriteFrameAxes(d, s * r[0][0], s * r[1][0], -s * r[0][1], -s * r[1][1]);
}

}  // namespace quillon
