// A pooled particle: the shared state of billboard and mesh particles and their sixteen
// operations. The manager's pool owns every particle; groups borrow them, emitters initialise
// them, affectors change them and the group ages and moves them once per step.
#pragma once

#include <cstdint>

#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class RibbonTrailNode;

struct ParticleColour {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    bool operator==(const ParticleColour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// One channel: 255 at 1 or more, 0 at 0 or less, else the integer part of c * 255 + 0.5.
uint32_t PackChannel(float c);
// 0xAARRGGBB from four float channels, and back (byte / 255).
uint32_t PackParticleColour(const ParticleColour& c);
ParticleColour UnpackParticleColour(uint32_t argb);

constexpr uint32_t kEndlessLife = 0xFFFFFFFFu;

class Particle {
public:
    virtual ~Particle() = default;
    virtual int Kind() const = 0;  // 0 billboard, 1 mesh

    virtual void Reset();
    virtual void OnDeath() {}
    virtual void SetBirthTime(uint32_t t) = 0;
    virtual void ApplySize(const Vector3& scale) = 0;
    virtual void Place(const Vector3& offset) = 0;
    virtual void SetSize(const Vector3& v);
    virtual void SetSizeAboveBase(const Vector3& v);
    virtual void SetRotation(float radians);
    virtual void SetSpeed(float s);
    virtual void Update(const Quaternion& groupOrientation, uint32_t now, int32_t facingMode, float scale) = 0;
    virtual void ApplyOrientation(const Quaternion& q) = 0;
    virtual void ApplyAngleAxis(const Vector3& axis, float angle);
    virtual void OnFrameChanged() {}
    virtual void Initialise(uint8_t quadCount, const Vector3& direction, const ParticleColour& colour, uint32_t life,
                            const Vector3& size, float rotation, float speed);
    virtual Vector3 GetNormal() const = 0;

    bool Endless() const { return life == kEndlessLife; }

    float cornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Quaternion orientation;
    Vector3 spinAngles;
    Vector3 position;
    Vector3 velocity;
    ParticleColour colour;
    uint32_t age = 0;
    float speed = 1.0f;
    uint32_t life = 0;
    Vector3 size{1, 1, 1};
    float rotation = 0.0f;
    uint32_t birthTime = 0;
    float width = 1.0f, height = 1.0f;
    uint32_t lastUpdate = 0;
    uint8_t frozen = 0;
    Vector3 origin;
    uint16_t frame = 0;
    uint32_t frameTime = 0;
    int16_t frameDuration = 0;
    int32_t rotateTexture = 0;
    int32_t anchorMode = 0;
    float spinRate = 0.0f;
    Vector3 spinRates;
    Matrix4 worldMatrix = Matrix4::IDENTITY;
    bool hasWorldMatrix = false;  // false while the world matrix is the identity
    float baseSize = 1.0f;
    RibbonTrailNode* trailNode = nullptr;

protected:
    // Position += velocity * dt unless |speed| <= 1e-6; answers whether it moved.
    bool Move(uint32_t now, float scale);
    // The +-4000 rule: a coordinate at +-4000 sends the particle to (4000, 4000, 4000).
    void ClampFarAway();
};

}  // namespace quillon
