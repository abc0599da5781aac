/*
 * Carries the state changes common to both particle kinds: putting a pooled particle back to its
 * defaults, filling it in at birth, moving it in a straight line, and converting float colours to
 * and from packed ARGB. The setters for size, rotation and speed leave the particle alone while
 * frozen is non-zero, whereas Reset and Initialise write those fields regardless.
 */
#include "engine/effects/Particle.h"

#include <cmath>

namespace quillon {

uint32_t PackChannel(float c) {
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    // The added half turns the cast's truncation into rounding: 0.5 gives 127.5 + 0.5 = 128. The
    // two tests above keep the result within one byte.
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

uint32_t PackParticleColour(const ParticleColour& c) {
    return PackChannel(c.a) << 24 | PackChannel(c.r) << 16 | PackChannel(c.g) << 8 | PackChannel(c.b);
}

ParticleColour UnpackParticleColour(uint32_t argb) {
    ParticleColour c;
    c.r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    c.g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    c.b = static_cast<float>(argb & 0xFF) / 255.0f;
    c.a = static_cast<float>(argb >> 24) / 255.0f;
    return c;
}

void Particle::Reset() {
    static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        cornerUV[i][0] = kUV[i][0];
        cornerUV[i][1] = kUV[i][1];
    }
    orientation = Quaternion::IDENTITY;
    spinAngles = Vector3::ZERO;
    position = Vector3::ZERO;
    velocity = Vector3::ZERO;
    colour = ParticleColour{};
    age = 0;
    speed = 1.0f;
    life = 0;
    size = Vector3(1, 1, 1);
    rotation = 0.0f;
    birthTime = 0;
    lastUpdate = 0;
    frozen = 0;
    origin = Vector3::ZERO;
    frame = 0;
    frameTime = 0;
    frameDuration = 0;
    anchorMode = 0;
    spinRate = 0.0f;
    spinRates = Vector3::ZERO;
    worldMatrix = Matrix4::IDENTITY;
    hasWorldMatrix = false;
    baseSize = 1.0f;
    trailNode = nullptr;
}

void Particle::SetSize(const Vector3& v) {
    if (!frozen) size = v;
}

void Particle::SetSizeAboveBase(const Vector3& v) {
    // The argument is growth over the size at birth, not over the current size, so repeated calls
    // do not add up: born at 2, a value of 0.5 gives 2.5 every time.
    if (!frozen) size = Vector3(v.x + baseSize, v.y + baseSize, v.z + baseSize);
}

void Particle::SetRotation(float radians) {
    if (!frozen) rotation = radians;
}

void Particle::SetSpeed(float s) {
    if (!frozen) speed = s;
}

void Particle::ApplyAngleAxis(const Vector3& axis, float angle) { ApplyOrientation(Quaternion::FromAngleAxis(angle, axis)); }

void Particle::Initialise(uint8_t, const Vector3& direction, const ParticleColour& c, uint32_t lifeMs, const Vector3& s,
                          float rot, float spd) {
    velocity = direction.NormalisedCopy();
    // The speed is folded into the velocity here, which is why Move multiplies by time alone and
    // reads speed only to detect a particle at rest.
    if (std::fabs(spd) > 0.0001f) velocity = velocity * spd;
    colour = c;
    life = lifeMs;
    size = s;
    baseSize = s.x;
    rotation = rot;
    speed = spd;
}

bool Particle::Move(uint32_t now, float scale) {
    if (std::fabs(speed) <= 1e-6f) return false;
    // Unsigned subtraction keeps the gap right when the clock wraps. A gap of 50 ms at scale 2
    // gives 0.1 s. lastUpdate is not advanced here, so the caller has to do that after the move.
    float dt = scale * static_cast<float>(now - lastUpdate) / 1000.0f;
    position += velocity * dt;
    return true;
}

void Particle::ClampFarAway() {
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(std::fabs(position[i]) - 4000.0f) <= 1e-6f) {
            position = Vector3(4000.0f, 4000.0f, 4000.0f);
            return;
        }
    }
}

}  // namespace quillon
