#include "engine/effects/BillboardParticle.h"

#include <cmath>

#include "engine/effects/RibbonTrail.h"

namespace quillon {

void BillboardParticle::Reset() {
    Particle::Reset();
    quadCount = 1;
    static const float kCorner[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    for (int i = 0; i < 8; ++i) vertices[i] = BillboardVertex{};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = kCorner[i][0];
        vertices[i].y = kCorner[i][1];
        vertices[i].z = -2000.0f;
    }
    gravity = 0.0f;
    dropDistance = 0.0f;
    OnFrameChanged();
}

void BillboardParticle::SetBirthTime(uint32_t t) {
    birthTime = t;
    lastUpdate = t;
    frameTime = t;
}

void BillboardParticle::OnFrameChanged() {
    halfFrameWidth = std::fabs(cornerUV[1][0] - cornerUV[0][0]) * 0.5f;
    halfFrameHeight = std::fabs(cornerUV[2][1] - cornerUV[1][1]) * 0.5f;
}

// The quad about its centre (anchor modes other than the centred one are the vertex fill's),
// scaled by the vector; the second quad, when there is one, crosses the first.
void BillboardParticle::ApplySize(const Vector3& scale) {
    float w = width * scale.x * 0.5f, h = height * scale.y * 0.5f;
    const float cx[4] = {-w, w, w, -w}, cy[4] = {h, h, -h, -h};
    for (int i = 0; i < 4; ++i) {
        vertices[i].x = cx[i];
        vertices[i].y = cy[i];
        vertices[i].z = 0.0f;
        vertices[i].u = cornerUV[i][0];
        vertices[i].v = cornerUV[i][1];
    }
    if (quadCount > 1) {
        for (int i = 0; i < 4; ++i) {
            vertices[4 + i].x = 0.0f;
            vertices[4 + i].y = cy[i];
            vertices[4 + i].z = cx[i];
            vertices[4 + i].u = cornerUV[i][0];
            vertices[4 + i].v = cornerUV[i][1];
        }
    }
}

void BillboardParticle::Place(const Vector3& offset) {
    for (int i = 0; i < quadCount * 4; ++i) {
        vertices[i].x += offset.x;
        vertices[i].y += offset.y;
        vertices[i].z += offset.z;
    }
}

void BillboardParticle::ApplyOrientation(const Quaternion& q) {
    if (q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) return;
    for (int i = 0; i < quadCount * 4; ++i) {
        Vector3 v = q.Rotate(Vector3(vertices[i].x, vertices[i].y, vertices[i].z));
        vertices[i].x = v.x;
        vertices[i].y = v.y;
        vertices[i].z = v.z;
    }
}

void BillboardParticle::Initialise(uint8_t quads, const Vector3& direction, const ParticleColour& c, uint32_t lifeMs,
                                   const Vector3& s, float rot, float spd) {
    quadCount = quads > 1 ? 2 : 1;
    Particle::Initialise(quads, direction, c, lifeMs, s, rot, spd);
}

void BillboardParticle::Update(const Quaternion& groupOrientation, uint32_t now, int32_t, float scale) {
    ClampFarAway();
    if (Move(now, scale) && std::fabs(gravity) > 1e-6f) {
        float t = scale * static_cast<float>(now - birthTime) / 1000.0f;
        dropDistance = 0.5f * gravity * t * t;
    }
    ApplySize(size);
    // The turn to the view by facing mode belongs to the vertex fill; here the quad turns by its
    // rotation about its facing axis and then by the group's orientation.
    if (rotation != 0.0f) {
        float c = std::cos(rotation), s = std::sin(rotation);
        for (int i = 0; i < quadCount * 4; ++i) {
            float x = vertices[i].x, y = vertices[i].y;
            vertices[i].x = x * c - y * s;
            vertices[i].y = x * s + y * c;
        }
    }
    ApplyOrientation(groupOrientation);
    Place(position);
    uint32_t packed = PackParticleColour(colour);
    for (int i = 0; i < quadCount * 4; ++i) {
        vertices[i].colour = packed;
        if (hasWorldMatrix) {
            Vector3 v = worldMatrix * Vector3(vertices[i].x, vertices[i].y, vertices[i].z);
            vertices[i].x = v.x;
            vertices[i].y = v.y;
            vertices[i].z = v.z;
        }
    }
    lastUpdate = now;
    if (trailNode) {
        trailNode->position = position;
        trailNode->changed = true;
    }
}

Vector3 BillboardParticle::GetNormal() const {
    Vector3 a(vertices[1].x - vertices[0].x, vertices[1].y - vertices[0].y, vertices[1].z - vertices[0].z);
    Vector3 b(vertices[3].x - vertices[0].x, vertices[3].y - vertices[0].y, vertices[3].z - vertices[0].z);
    return a.CrossProduct(b).NormalisedCopy();
}

}  // namespace quillon
