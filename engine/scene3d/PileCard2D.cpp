#include "engine/scene3d/PileCard2D.h"

#include <algorithm>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/device/SpriteFrameDraw.h"
#include "engine/core/scene/Matrix3.h"
#include "engine/core/scene/SimpleSprite.h"

namespace quillon {

PileCard2D::PileCard2D() = default;
PileCard2D::~PileCard2D() = default;

void PileCard2D::Compose(int32_t partId, int32_t partType, int32_t action, int32_t direction, SpriteEntity* notify) {
    const ResourceKey key =
        partId ? ResourceKey::MakeKind16(static_cast<uint32_t>(partId), partType, direction, action) : ResourceKey();
    if (key == key_ && (picture_ || key.kind == 0)) return;
    key_ = key;
    picture_.reset();
    if (key_.kind == 0) return;
    picture_ = std::make_unique<SimpleSprite>(key_, "player", 1, true, nullptr);
    // The delivery marks the pile's node for filing (the pile draws the picture, not the scene).
    picture_->SetOwnerEntity(notify);
}

bool PileCard2D::EnsureLoaded() { return picture_ && picture_->EnsureLoaded(); }

void PileCard2D::Draw(RenderDevice& device, const Vector3& at, const Quaternion& o, float s) {
    if (!picture_ || !picture_->EnsureLoaded() || picture_->GetQuads().empty()) return;
    const SpriteQuad& q = picture_->GetQuads()[0];
    // Flat, the card shows its own turn and tilt only (the pile's orientation turns a 3D figure
    // the camera sees from above; a flat picture would only be squeezed by it). Seen from the
    // back, as face-down cards are, a turn shows mirrored.
    const Matrix3 r = Quaternion(o.w, o.x, -o.y, -o.z).ToRotationMatrix();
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
