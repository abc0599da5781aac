/*
 * Scatters particles around a fire position for a limited time. ReadTail sizes the group's pool,
 * Emit fills it, and once burstLifetime has passed the emitter disables itself and queues itself
 * with its group for return.
 */
#include "engine/effects/EmitterKinds.h"
#include "engine/effects/EmitterTail.h"
#include "engine/effects/ParticleGroup.h"

namespace quillon {

using namespace emitter_tail;

bool DeathBurstEmitter::ReadTail(const ByteReader& r) {
    // The tail takes 20 bytes: two 32-bit values and a three-float vector. A shorter record is
    // refused before any field changes.
    if (!r.Has(0x60, 20)) return false;
    uint32_t v = r.U32(0x60);
    poolSize = v < 500 ? v : 500;
    burstLifetime = r.U32(0x64);
    halfExtent = V3(r, 0x68);
    if (group) group->CreateDeathBurstPool(poolSize);
    return true;
}

void DeathBurstEmitter::CopyFrom(const ParticleEmitter& other) {
    typeId = other.typeId;
    spreadAngle = other.spreadAngle;
    colourA = other.colourA;
    colourB = other.colourB;
    direction = other.direction;
    up = other.up;
    rate = other.rate;
    position = other.position;
    speedMin = other.speedMin;
    speedMax = other.speedMax;
    lifeMin = other.lifeMin;
    lifeMax = other.lifeMax;
    durationMin = other.durationMin;
    durationMax = other.durationMax;
    repeatDelayMin = other.repeatDelayMin;
    repeatDelayMax = other.repeatDelayMax;
    group = other.group;
    // Only another death burst has these four fields; with any other source they keep their
    // present values.
    if (const auto* d = dynamic_cast<const DeathBurstEmitter*>(&other)) {
        poolSize = d->poolSize;
        burstLifetime = d->burstLifetime;
        firePosition = d->firePosition;
        halfExtent = d->halfExtent;
    }
}

void DeathBurstEmitter::Emit(ParticleGroup* g) {
    if (!g || !running || !enabled) return;
    uint32_t now, elapsed;
    int32_t n = ComputeEmitCount(g, now, elapsed);
    // This check must follow ComputeEmitCount, which fills in now. On expiry the computed count is
    // dropped.
    if (ParticleClock::Scaled(startTime, now, Scale()) > burstLifetime) {
        SetEnabled(false);
        g->QueueDeathBurstReturn(this);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        Particle* p = g->NewParticle();
        if (!p) break;
        InitParticle(p);
        p->position = firePosition + PmV(halfExtent);
        p->origin = p->position;
        ++emittedCount;
        if (hasTrail) AttachTrail(p);
    }
}

}  // namespace quillon
