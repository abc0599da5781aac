// Affectors that move and turn particles: spin (2), collision surface (3), force (4),
// attractor (5), axis rotation (8), orbit (9), anchor mode (10), gravity (14), 3D spin (15).
#include <cmath>

#include "engine/core/resources/ByteReader.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/effects/AffectorKinds.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/ParameterCurve.h"
#include "engine/effects/EmitterTail.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleGroup.h"

namespace quillon {

namespace {
constexpr float kPi = 3.1415927f;
using emitter_tail::V3;
}  // namespace

// The rates are stored in degrees per second and kept in radians: 180 becomes about 3.14. The
// length check covers the two rates and the 8 bytes after them where the window starts.
bool SpinAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 16)) return false;
    rateMin = r.F32(0) * kPi / 180.0f;
    rateMax = r.F32(4) * kPi / 180.0f;
    return ReadWindow(r, 8);
}

void SpinAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !enabled) return;
    float dt = static_cast<float>(ParticleClock::Scaled(lastStep, now, Scale())) / 1000.0f;
    for (Particle* p : ps) {
        // A rate of 0 means none has been drawn yet. Once drawn, a non-zero rate stays with the
        // particle, so it spins evenly instead of changing at each step.
        if (p->spinRate == 0.0f) p->spinRate = ParticleClock::Lerp(rateMin, rateMax);
        p->rotation += dt * p->spinRate;
    }
    lastStep = now;
    elapsed = ParticleClock::Scaled(startTime, now, Scale());
}

bool CollisionSurfaceAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 33)) return false;
    response = r.U8(0);
    Vector3 point = V3(r, 1);
    normal = V3(r, 0x0D);
    normal.Normalise();
    // Puts the plane in the form normal . p + distance = 0. A point (0,2,0) with normal (0,1,0)
    // gives distance = -2, so a particle at height 1.5 gets -0.5 and counts as having hit. The
    // normal must be unit length first for this to be a true distance.
    distance = -point.Dot(normal);
    return ReadWindow(r, 0x19);
}

void CollisionSurfaceAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !enabled) return;
    for (Particle* p : ps) {
        float d = normal.Dot(p->position) + distance;
        // Particles on the normal's side are skipped; one whose distance is NaN is handled as a
        // hit.
        if (!(d <= 0.0f) && !std::isnan(d)) continue;
        switch (response) {
            case 0:
                p->SetSpeed(0.0f);
                p->frozen = 1;
                break;
            case 1:
                p->life = 0;
                break;
            case 2:
                // Mirrors the velocity in the plane: (1,-3,0) against normal (0,1,0) has a dot
                // product of -3 and becomes (1,3,0). The speed is unchanged because the normal has
                // unit length.
                p->velocity = p->velocity - normal * (2.0f * normal.Dot(p->velocity));
                break;
            case 3:
                p->SetSpeed(0.0f);
                break;
            default:
                break;
        }
    }
}

bool ForceAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 25)) return false;
    mode = r.U8(0);
    force = V3(r, 1);
    // Only the direction of the stored vector is kept. The strength comes from the curve, or is 1
    // when there is none.
    force.Normalise();
    curve = Curve(r.U32(0x0D));
    return ReadWindow(r, 0x11);
}

void ForceAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !enabled) return;
    float dt = static_cast<float>(ParticleClock::Scaled(lastStep, now, Scale())) / 1000.0f;
    for (Particle* p : ps) {
        Vector3 f = curve ? force * curve->Evaluate(Progress(now, p)) : force;
        // Mode 1 adds the force as an acceleration over the step. Other modes take the average of
        // velocity and force whatever the step length: (4,0,0) with force (0,1,0) becomes
        // (2,0.5,0).
        if (mode == 1)
            p->velocity += f * dt;
        else
            p->velocity = (p->velocity + f) * 0.5f;
    }
    lastStep = now;
}

bool AttractorAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 24)) return false;
    target = V3(r, 0);
    curve = Curve(r.U32(0x0C));
    return ReadWindow(r, 0x10);
}

void AttractorAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !enabled) return;
    float k = Scale();
    for (Particle* p : ps) {
        // The direction runs from the particle's origin, not its present position, and the
        // velocity is replaced rather than added to, so earlier changes to it are lost here.
        Vector3 dir = (target - p->origin).NormalisedCopy();
        float c = curve ? curve->Evaluate(Progress(now, p)) : 1.0f;
        // The pull grows with age: 2000 ms with c = 3, k = 1 and a speed of 5 gives 2000 * 3 *
        // 0.001 + 5 = 11.
        float m = static_cast<float>(now - p->birthTime) * c * k * 0.001f + p->speed;
        p->velocity = dir * m;
    }
    lastStep = now;
}

bool AxisRotationAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 24)) return false;
    axis = V3(r, 0);
    axis.Normalise();
    curve = Curve(r.U32(0x0C));
    // A curve of kind 1 is constant and ignores its parameter, so Progress need not be worked out.
    if (curve && curve->Kind() == 1) progressOn = false;
    return ReadWindow(r, 0x10);
}

// Shared by the axis rotation and orbit affectors; it needs a curve and does nothing without one.
// The curve gives degrees per second, so a value of 90 over 0.5 s turns by 45 degrees.
void AxisRotationAffector::Rotate(std::vector<Particle*>& ps, const Vector3& offset, bool turn) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !curve) return;
    float dt = static_cast<float>(ParticleClock::Scaled(lastStep, now, Scale())) / 1000.0f;
    float t = 0.0f;
    for (Particle* p : ps) {
        if (progressOn && p->life != 0) t = Progress(now, p);
        float angle = curve->Evaluate(t) * dt;
        Quaternion q = Quaternion::FromAngleAxis(angle * kPi / 180.0f, axis);
        // The pivot is at -offset. With offset (1,0,0), half a turn about Z takes a particle from
        // (0,0,0) to (-2,0,0), around (-1,0,0).
        p->position = q.Rotate(p->position + offset) - offset;
        if (turn) p->rotation += angle * kPi / 180.0f;
    }
    lastStep = now;
}

void AxisRotationAffector::Apply(std::vector<Particle*>& ps) { Rotate(ps, Vector3::ZERO, false); }

bool OrbitAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 37)) return false;
    offset = V3(r, 0);
    axis = V3(r, 0x0C);
    axis.Normalise();
    curve = Curve(r.U32(0x18));
    if (curve && curve->Kind() == 1) progressOn = false;
    alsoTurn = r.U8(0x1C) != 0;
    return ReadWindow(r, 0x1D);
}

void OrbitAffector::Apply(std::vector<Particle*>& ps) { Rotate(ps, offset, alsoTurn != 0); }

bool AnchorModeAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 1)) return false;
    anchorMode = r.U8(0);
    return true;
}

// Sets the mode on each run, without testing a time window or the enabled flag.
void AnchorModeAffector::Apply(std::vector<Particle*>& ps) {
    for (Particle* p : ps) p->anchorMode = anchorMode;
}

bool GravityAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 4)) return false;
    gravity = r.F32(0);
    return true;
}

void GravityAffector::Apply(std::vector<Particle*>& ps) {
    if (IsOutsideWindow(ParticleClock::Now())) return;
    // The kind must be tested before the cast, because the list can also hold mesh particles,
    // which return kind 1 and have no gravity field.
    for (Particle* p : ps)
        if (p->Kind() == 0) static_cast<BillboardParticle*>(p)->gravity = gravity;
}

bool Spin3DAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 32)) return false;
    for (int i = 0; i < 3; ++i) {
        // Minimum and maximum alternate in the record, so the second axis is at bytes 8 and 12.
        // These rates stay in degrees, unlike those of SpinAffector, and are converted only when
        // the quaternion is built.
        minRate[i] = r.F32(size_t(i) * 8);
        maxRate[i] = r.F32(size_t(i) * 8 + 4);
    }
    return ReadWindow(r, 0x18);
}

void Spin3DAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !enabled) return;
    float dt = static_cast<float>(ParticleClock::Scaled(lastStep, now, Scale())) / 1000.0f;
    static const Vector3 kAxes[3] = {Vector3::UNIT_X, Vector3::UNIT_Y, Vector3::UNIT_Z};
    for (Particle* p : ps) {
        for (int i = 0; i < 3; ++i)
            if (p->spinRates[i] == 0.0f) p->spinRates[i] = ParticleClock::Lerp(minRate[i], maxRate[i]);
        // The orientation is rebuilt from the three stored angles on each step instead of being
        // multiplied onto the last one, so rounding errors do not build up in the quaternion.
        Quaternion q = Quaternion::IDENTITY;
        for (int i = 0; i < 3; ++i) {
            if (p->spinAngles[i] > 360.0f) p->spinAngles[i] = 0.0f;
            p->spinAngles[i] += dt * p->spinRates[i];
            q = q * Quaternion::FromAngleAxis(p->spinAngles[i] * kPi / 180.0f, kAxes[i]);
        }
        p->orientation = q;
    }
    lastStep = now;
    elapsed = ParticleClock::Scaled(startTime, now, Scale());
}

}  // namespace quillon
