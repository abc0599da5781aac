// A particle drawn as one or two textured quads. The quad corners are rebuilt from width,
// height and size, turned by the rotation and placed at the position every step; the vertex
// fill of the drawing reads them.
#pragma once

#include "engine/effects/Particle.h"

namespace quillon {

// 24 bytes, vertex format 0x142: position, packed colour, texture u, v.
struct BillboardVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(BillboardVertex) == 24, "billboard vertex is 24 bytes");

class BillboardParticle : public Particle {
public:
    BillboardParticle() { Reset(); }
    int Kind() const override { return 0; }

    void Reset() override;
    void SetBirthTime(uint32_t t) override;
    void ApplySize(const Vector3& scale) override;
    void Place(const Vector3& offset) override;
    void Update(const Quaternion& groupOrientation, uint32_t now, int32_t facingMode, float scale) override;
    void ApplyOrientation(const Quaternion& q) override;
    void OnFrameChanged() override;
    void Initialise(uint8_t quadCount, const Vector3& direction, const ParticleColour& colour, uint32_t life,
                    const Vector3& size, float rotation, float speed) override;
    Vector3 GetNormal() const override;

    // Quad 0 about the anchor (anchor modes 0-8, anything else centred), then the crossing quads.
    void LayoutCorners(float w, float h);
    void AddCrossQuads(float halfWidth);
    // Turns the quads by facing mode (0-3; 4-8 face at draw time) and applies the rotation
    // (to the quad, or to the texture when `rotateTexture` is set).
    void Face(const Quaternion& q, float angle, int32_t facingMode);

    uint8_t quadCount = 1;
    BillboardVertex vertices[8];
    float halfFrameWidth = 0.5f, halfFrameHeight = 0.5f;
    float gravity = 0.0f;
    float dropDistance = 0.0f;
};

}  // namespace quillon
