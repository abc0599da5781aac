/*
 * Tells an affector whether it may act now and how far along it is. Time runs in scaled
 * milliseconds from startTime, which Reset sets; when both window fields are zero there is no
 * window, and progress is the particle's age over its life instead.
 */
#include "engine/effects/ParticleAffector.h"

#include "engine/core/resources/ByteReader.h"
#include "engine/effects/Particle.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"

namespace quillon {

void ParticleAffector::Reset(uint32_t now) {
    elapsed = 0;
    startTime = lastStep = now;
}

float ParticleAffector::Scale() const { return group ? group->Scale() : 1.0f; }

bool ParticleAffector::IsOutsideWindow(uint32_t now) const {
    if (startOffset == 0 && windowLength == 0) return false;
    uint32_t e = ParticleClock::Scaled(startTime, now, Scale());
    // The first test also keeps the subtraction from wrapping. An offset of 1000 and a length of
    // 500 admit 1001 to 1500.
    bool inside = e > startOffset && e - startOffset <= windowLength;
    return !inside;
}

float ParticleAffector::Progress(uint32_t now, const Particle* p) const {
    if (startOffset != 0 || windowLength != 0) {
        if (windowLength == 0) return 0.0f;
        uint32_t e = ParticleClock::Scaled(startTime, now, Scale());
        // Call this only inside the window, since before the offset the unsigned subtraction
        // wraps. With offset 1000 and length 500, 1250 gives 0.5.
        return static_cast<float>(e - startOffset) / static_cast<float>(windowLength);
    }
    if (p->life == 0) return 0.0f;
    return static_cast<float>(p->age) / static_cast<float>(p->life);
}

void ParticleAffector::SetEnabled(bool on) {
    if (on) {
        // Enabling an affector that is already on also restarts its window.
        Reset(ParticleClock::Now());
        if (group && group->ListsAffector(this)) group->ActivateAffector(this);
    }
    enabled = on ? 1 : 0;
}

const ParameterCurve* ParticleAffector::Curve(uint32_t id) const {
    if (!group || !group->system) return nullptr;
    return group->system->FindCurve(id);
}

bool ParticleAffector::ReadWindow(const ByteReader& r, size_t at) {
    if (!r.Has(at, 8)) return false;
    startOffset = r.U32(at);
    windowLength = r.U32(at + 4);
    return true;
}

}  // namespace quillon
