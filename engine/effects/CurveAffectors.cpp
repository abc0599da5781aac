// Affectors driven by progress and curves: size / colour / fade (1), scale curves (6), colour
// gradients (7, 11), size ranges (12) and paths (13).
#include <cstring>

#include "engine/core/resources/ByteReader.h"
#include "engine/effects/AffectorKinds.h"
#include "engine/effects/EmitterKinds.h"
#include "engine/effects/ParameterCurve.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/RibbonTrail.h"

namespace quillon {

namespace {
// Linear and unclamped: t = 0 gives a, t = 1 gives b, and red 0.2 to 0.6 at t = 0.25 gives 0.3.
ParticleColour Mix(const ParticleColour& a, const ParticleColour& b, float t) {
    return {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), a.a + t * (b.a - a.a)};
}
// A mode other than 1 or 2 leaves the particle's size alone.
void ApplySizeMode(Particle* p, uint8_t mode, const Vector3& v) {
    if (mode == 1)
        p->SetSize(v);
    else if (mode == 2)
        p->SetSizeAboveBase(v);
}
}  // namespace

bool SizeColourFadeAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 35)) return false;
    uint8_t m = r.U8(0);
    // Another mode byte keeps the former sizeMode and sizes, but the rest of the record is still
    // read.
    if (m == 1 || m == 2) {
        sizeMode = m;
        size0 = r.F32(1);
        size1 = r.F32(5);
    }
    colourOn = r.U8(9) == 1;
    colour0 = UnpackParticleColour(r.U32(0x0A));
    colour1 = UnpackParticleColour(r.U32(0x0E));
    fadeOn = r.U8(0x12) == 1;
    fadeIn = r.U32(0x13);
    fadeOut = r.U32(0x17);
    return ReadWindow(r, 0x1B);
}

void SizeColourFadeAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now)) return;
    for (Particle* p : ps) {
        float t = Progress(now, p);
        float s = size0 + t * (size1 - size0);
        ApplySizeMode(p, sizeMode, Vector3(s, s, s));
        if (colourOn) p->colour = Mix(colour0, colour1, t);
        // The fade overwrites the alpha that the colour mix has just set, so with both on the
        // alphas of colour0 and colour1 have no effect.
        if (fadeOn) {
            uint32_t age = p->age, remaining = p->life - p->age;
            bool fadingIn = false;
            // The test for a length above 0 also keeps the division from dividing by zero. With
            // fadeIn 400 and age 100 alpha is 0.25.
            if (age <= fadeIn && fadeIn > 0) {
                p->colour.a = static_cast<float>(age) / static_cast<float>(fadeIn);
                fadingIn = true;
            }
            // Tested after the fade in, so it wins where the two overlap: with life 1000, both
            // lengths 600 and age 550, the fade in gives 0.92 and is then replaced by 450 / 600 =
            // 0.75.
            if (remaining <= fadeOut && fadeOut > 0)
                p->colour.a = static_cast<float>(remaining) / static_cast<float>(fadeOut);
            else if (!fadingIn)
                p->colour.a = 1.0f;
        }
    }
}

bool ScaleCurveAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 20)) return false;
    bool allConstant = true;
    for (int i = 0; i < 3; ++i) {
        curves[i] = Curve(r.U32(size_t(i) * 4));
        allConstant = allConstant && curves[i] && curves[i]->Kind() == 1;
    }
    // With three curves of kind 1 progress is not worked out at all and Apply evaluates them at 0.
    // A missing curve counts as not constant, so progress stays as it was.
    if (allConstant) progressOn = false;
    return ReadWindow(r, 0x0C);
}

void ScaleCurveAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now)) return;
    float t = 0.0f;
    for (Particle* p : ps) {
        if (progressOn && p->life != 0) t = Progress(now, p);
        Vector3 v;
        // An axis without a curve gets size 1, not 0, so the particle does not collapse on it.
        for (int i = 0; i < 3; ++i) v[i] = curves[i] ? curves[i]->Evaluate(t) : 1.0f;
        p->SetSize(v);
    }
}

bool ColourGradientAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 12)) return false;
    curve = Curve(r.U32(0));
    return ReadWindow(r, 4);
}

void ColourGradientAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !curve) return;
    float t = 0.0f;
    for (Particle* p : ps) {
        if (p->life != 0) t = Progress(now, p);
        // Only a curve of kind 5 is asked for a colour; another kind gives the colour unpacked
        // from 0.
        p->colour = UnpackParticleColour(curve->Kind() == 5 ? curve->EvaluateColour(t) : 0u);
    }
}

bool CyclicColourGradientAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 16)) return false;
    curve = Curve(r.U32(0));
    period = r.U32(4);
    return ReadWindow(r, 8);
}

void CyclicColourGradientAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !curve) return;
    float t = 0.0f;
    for (Particle* p : ps) {
        if (period > 0) {
            // The phase comes from the update time instead of the age, so particles updated at the
            // same moment share a colour whatever their birth. With period 2000, lastUpdate 5500
            // leaves 1500 and t = 0.75.
            uint32_t k = p->lastUpdate % period;
            if (k != 0) t = static_cast<float>(k) / static_cast<float>(period);
        } else if (p->life != 0) {
            t = static_cast<float>(p->age) / static_cast<float>(p->life);
        }
        p->colour = UnpackParticleColour(curve->Kind() == 5 ? curve->EvaluateColour(t) : 0u);
    }
}

bool SizeRangeAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 33)) return false;
    uint8_t m = r.U8(0);
    if (m == 1 || m == 2) {
        mode = m;
        // The record interleaves the two ends axis by axis: from x, to x, from y, to y, from z, to
        // z.
        from = Vector3(r.F32(1), r.F32(9), r.F32(0x11));
        to = Vector3(r.F32(5), r.F32(0x0D), r.F32(0x15));
    }
    return ReadWindow(r, 0x19);
}

void SizeRangeAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now)) return;
    for (Particle* p : ps) {
        float t = Progress(now, p);
        ApplySizeMode(p, mode, from + (to - from) * t);
    }
}

PathAffector::PathAffector(ParticleGroup* g) : ParticleAffector(g, 13) { referenceTime = ParticleClock::Now(); }

void PathAffector::OnReset() { referenceTime = ParticleClock::Now(); }

bool PathAffector::Read(const ByteReader& r) {
    if (!r.Has(0, 13)) return false;
    mode = r.U8(0);
    curve = Curve(r.U32(1));
    referenceTime = ParticleClock::Now();
    return ReadWindow(r, 5);
}

// Mode 1 places each particle on the curve by its own progress. Another mode leaves the particles
// alone and moves the point of the group's type 2 emitter, so new positions follow from there;
// without such an emitter it does nothing.
void PathAffector::Apply(std::vector<Particle*>& ps) {
    uint32_t now = ParticleClock::Now();
    if (IsOutsideWindow(now) || !curve || !group) return;
    PointEmitter* point = nullptr;
    RibbonTrail* trail = nullptr;
    // The whole list is walked, so of several type 2 emitters the last one is moved.
    for (ParticleEmitter* e : group->activeEmitters) {
        if (e->typeId == 2) point = static_cast<PointEmitter*>(e);
        if (e->typeId == 13) trail = group->ribbonTrail.get();
    }
    if (mode == 1) {
        float t = 0.0f;
        for (Particle* p : ps) {
            if (p->life != 0) t = Progress(now, p);
            if (t <= 0.0f && trail) trail->Reset();
            p->position = curve->EvaluateVector(t);
        }
        return;
    }
    if (!point) return;
    // The window length sets the cycle, or the emitter's duration when there is no window. If both
    // are 0 there is no cycle, and the return below avoids a modulo by zero.
    uint32_t length = windowLength ? windowLength : point->duration;
    if (length == 0) return;
    // The remainder makes the path repeat: 2500 scaled milliseconds with length 1000 leave 500, so
    // t = 0.5.
    float t = static_cast<float>(ParticleClock::Scaled(referenceTime, now, Scale()) % length) / static_cast<float>(length);
    if (windowLength == 0) {
        if (t <= 0.0f && trail) trail->Reset();
    } else if (t < static_cast<float>(startOffset)) {
        return;  // with a window the phase is held while it is below the start offset
    }
    point->point = curve->EvaluateVector(t);
}

}  // namespace quillon
