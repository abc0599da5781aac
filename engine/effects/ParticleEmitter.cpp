/*
 * Works out how many particles an emitter owes its group and gives each one its starting state.
 * UpdateTimers switches between running periods and pauses, while EmitEach gets the number owed
 * from ComputeEmitCount, takes particles from the group and has a callback place them. periodStart
 * and emittedCount belong together: the debt is the scaled time since periodStart times the rate,
 * less emittedCount, so a new period has to set both.
 */
#include "engine/effects/ParticleEmitter.h"

#include <cmath>

#include "engine/core/scene/MathUtil.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RibbonTrail.h"

namespace quillon {

using ParticleClock::Lerp;
using ParticleClock::Unit;

ParticleEmitter::ParticleEmitter(ParticleGroup* g, int32_t type) : typeId(type), group(g) {
    SetDirection(Vector3(1, 0, 0));
    if (g && g->ribbonTrail) hasTrail = 1;
}

void ParticleEmitter::SetAngle(float degrees) { spreadAngle = degrees * 3.14159265358979f / 180.0f; }

void ParticleEmitter::SetDirection(const Vector3& d) {
    direction = d;
    direction.Normalise();
    Vector3 c = direction.CrossProduct(Vector3::UNIT_X);
    // up may be any unit vector at right angles to the direction. Along the X axis, the
    // constructor's default, the first cross product vanishes, so Y is used instead.
    if (c.SquaredLength() < 1e-12f) c = direction.CrossProduct(Vector3::UNIT_Y);
    c.Normalise();
    up = c;
}

Vector3 ParticleEmitter::RandomPoint() const {
    if (candidatePoints.empty()) return Vector3::ZERO;
    size_t i = static_cast<size_t>(Unit() * static_cast<float>(candidatePoints.size()));
    if (i >= candidatePoints.size()) i = candidatePoints.size() - 1;
    return candidatePoints[i];
}

float ParticleEmitter::Scale() const { return group ? group->Scale() : 1.0f; }

void ParticleEmitter::Restart() {
    uint32_t now = ParticleClock::Now();
    duration = durationRemaining = ParticleClock::ToU32(Lerp(static_cast<float>(durationMin), static_cast<float>(durationMax)));
    startTime = periodStart = lastTimingStep = now;
    sinceStart = 0;
    running = 1;
    emittedCount = 0;
}

void ParticleEmitter::SetEnabled(bool on) {
    if (on) {
        if (group) group->OnEmitterEnabled(this);
        Restart();
    }
    enabled = on ? 1 : 0;
}

void ParticleEmitter::UpdateTimers(uint32_t now) {
    float k = Scale();
    uint32_t scaled = ParticleClock::Scaled(lastTimingStep, now, k);
    if (!enabled) return;
    sinceStart = ParticleClock::Scaled(startTime, now, k);
    if (running) {
        // A duration of zero is a period without end, so the emitter never pauses.
        if (duration == 0) return;
        // lastTimingStep is not moved while a period runs, so scaled covers the whole period so
        // far and is taken from the full duration, not from durationRemaining.
        int64_t remaining = static_cast<int64_t>(duration) - static_cast<int64_t>(scaled);
        durationRemaining = remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
        if (remaining > 0) return;
        // A period does not end before something has been emitted. At a rate of 1 per second, a
        // duration of 200 ms runs on until the first particle at about 1000 ms.
        if (emittedCount == 0) return;
        running = 0;
        durationRemaining = 0;
        repeatRemaining = ParticleClock::ToU32(
            MathUtil::RangeRandom(static_cast<float>(repeatDelayMin), static_cast<float>(repeatDelayMax)));
        lastTimingStep = now;
        emittedCount = 0;
        return;
    }
    // A drawn pause of zero means no repeat: the emitter stays idle until Restart.
    if (repeatRemaining == 0) return;
    if (scaled < repeatRemaining) return;
    running = 1;
    duration = durationRemaining = ParticleClock::ToU32(Lerp(static_cast<float>(durationMin), static_cast<float>(durationMax)));
    periodStart = now;
    lastTimingStep = now;
    emittedCount = 0;
}

int32_t ParticleEmitter::ComputeEmitCount(ParticleGroup* g, uint32_t& now, uint32_t& elapsed) {
    int64_t available = static_cast<int64_t>(g->FreeCount());
    // The limit is the free particles plus what the group may still borrow under its quota.
    if (g->borrowedCount < g->quota) available += g->quota - g->borrowedCount;
    now = ParticleClock::Now();
    elapsed = ParticleClock::Scaled(periodStart, now, Scale());
    // At rate 20, 1250 ms make 25 due; with 22 emitted, 3 are owed.
    int64_t owed = static_cast<int64_t>(static_cast<double>(elapsed) * rate / 1000.0) - emittedCount;
    // A backlog of more than one second's worth is written off, not released in a burst. At rate
    // 20, after 3000 ms with 10 emitted, 50 are owed: the count jumps to 60 and this step emits
    // none.
    if (owed > static_cast<int64_t>(rate)) {
        double caught = static_cast<double>(elapsed) / 1000.0 * rate;  // a far-behind count stays in range
        emittedCount = caught >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(caught);
        owed = 0;
    } else if (owed <= 0) {
        owed = 0;
    }
    emittedThisStep.clear();
    // What the limit cuts off stays owed, because EmitEach counts only the particles it really
    // gets.
    return static_cast<int32_t>(owed < available ? owed : available);
}

Vector3 ParticleEmitter::RandomDeviation(float angle) const {
    Vector3 a = up;
    if (a.x == 0.0f && a.y == 0.0f && a.z == 0.0f) {
        Vector3 c = direction.CrossProduct(Vector3::UNIT_X);
        if (c.SquaredLength() < 1e-12f) c = direction.CrossProduct(Vector3::UNIT_Y);
        c.Normalise();
        a = c;
    }
    // The first turn picks a random side around the direction, the second tilts the direction
    // towards it by the given angle. InitParticle passes a random share of spreadAngle, which is
    // therefore the half-angle of a cone.
    Quaternion turn = Quaternion::FromAngleAxis(Unit() * 6.2831855f, direction);
    a = turn.Rotate(a);
    return Quaternion::FromAngleAxis(angle, a).Rotate(direction);
}

void ParticleEmitter::InitParticle(Particle* p) {
    if (group && group->renderKind == 0) group->ChooseFrame(p);
    Vector3 d;
    if (directionFromPosition == 1) {
        // Needs the position set beforehand and still relative to the emitter's centre.
        d = p->position.NormalisedCopy();
    } else if (std::fabs(spreadAngle * 180.0f / 3.14159265358979f) <= 1.1920929e-7f) {
        d = direction;
    } else {
        d = RandomDeviation(spreadAngle * Unit());
        if (flatten) d.z = 0.0f;
        d.Normalise();
    }
    float speed = Lerp(speedMin, speedMax);
    ParticleColour c;
    if (colourA == colourB) {
        c = colourA;
    } else {
        // Each channel has its own draw, so the result can be a mix that lies off the straight
        // blend between the two colours.
        c.a = Lerp(colourA.a, colourB.a);
        c.r = Lerp(colourA.r, colourB.r);
        c.g = Lerp(colourA.g, colourB.g);
        c.b = Lerp(colourA.b, colourB.b);
    }
    uint32_t life;
    if (lifeMin == 0 && lifeMax == 0) {
        life = kEndlessLife;
    } else {
        // This changes the emitter itself: an inverted range becomes the fixed value lifeMin from
        // here on.
        if (lifeMin > lifeMax) lifeMax = lifeMin;
        life = ParticleClock::ToU32(Lerp(static_cast<float>(lifeMin), static_cast<float>(lifeMax)));
    }
    float s = Lerp(sizeMin, sizeMax);
    float r;
    const float kDeg = 3.14159265358979f / 180.0f;
    if (rotationMin > rotationMax) {
        // An inverted range passes through 360 degrees: 350 to 10 draws from 350 to 370, and a
        // draw of 365 comes back as 5.
        r = Lerp(static_cast<float>(rotationMin), static_cast<float>(rotationMax) + 360.0f) * kDeg;
        if (r >= 6.2831855f) r -= 6.2831855f;
    } else {
        r = Lerp(static_cast<float>(rotationMin), static_cast<float>(rotationMax)) * kDeg;
    }
    ParticleSystem* sys = group ? group->system : nullptr;
    if (group && group->worldSpace) {
        if (sys && sys->attachedNode) {
            p->worldMatrix = *sys->attachedNode;
            p->hasWorldMatrix = true;
        }
        p->position += group->origin;
    } else if (sys && sys->attachedNode && group && group->transformMode == 2) {
        p->worldMatrix = *sys->attachedNode;
        p->hasWorldMatrix = true;
    }
    p->Initialise(group ? group->quadsPerParticle : 1, d, c, life, Vector3(s, s, s), r, speed);
}

void ParticleEmitter::OrientationFromNormal(const Vector3& normal, Quaternion& out, const Vector3& reference) {
    Vector3 n = normal.NormalisedCopy();
    // Here out keeps its old value, so the caller must set it beforehand.
    if (n == reference || n == Vector3::ZERO) return;
    Vector3 axis = reference.CrossProduct(n);
    axis.Normalise();
    out = Quaternion::FromAngleAxis(reference.AngleBetween(n), axis);
}

void ParticleEmitter::AttachTrail(Particle* p) {
    if (!group) return;
    RibbonTrailNode* node = group->TakeTrailNode();
    if (!node || !group->ribbonTrail) {
        if (node) group->ReturnTrailNode(node);
        return;
    }
    node->position = p->position;
    node->active = true;
    // The particle keeps the node only once a chain is assigned; the failing paths hand it back to
    // the group, or the node would be lost to it.
    if (!group->ribbonTrail->AssignChain(node)) {
        group->ReturnTrailNode(node);
        return;
    }
    node->colour = PackParticleColour(p->colour);
    group->ribbonTrail->SetChainColour(node->chain, node->colour);
    p->trailNode = node;
}

void ParticleEmitter::Emit(ParticleGroup*) {}

void ParticleEmitter::EmitEach(ParticleGroup* g, const std::function<void(Particle*)>& place) {
    if (!g || !running || !enabled) return;
    uint32_t now, elapsed;
    int32_t n = ComputeEmitCount(g, now, elapsed);
    for (int32_t i = 0; i < n; ++i) {
        Particle* p = g->NewParticle();
        if (!p) break;
        place(p);
        ++emittedCount;
        // Comes after place, because the trail copies the particle's position and colour.
        if (hasTrail) AttachTrail(p);
    }
    EndEmit(elapsed, now);
}

void ParticleEmitter::PlaceLocal(Particle* p, const Vector3& local, const Quaternion& q, const Vector3& centre) {
    p->position = q.Rotate(local);
    // InitParticle runs between the two position steps so that a direction taken from the position
    // points away from the centre, not from the world's zero point.
    InitParticle(p);
    p->position += centre;
    p->origin = p->position;
}

}  // namespace quillon
