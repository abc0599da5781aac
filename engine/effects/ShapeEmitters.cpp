// Emission shapes of the point, box, disc, ring, cylinder, ellipse and screen-border kinds.
#include <cmath>

#include "engine/core/EngineServices.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/effects/EmitterKinds.h"
#include "engine/effects/EmitterTail.h"
#include "engine/effects/ParticleGroup.h"

namespace quillon {

using namespace emitter_tail;
using ParticleClock::Lerp;
using ParticleClock::Unit;

namespace {
constexpr float kTwoPi = 6.2831855f;
const Vector3 kReference(0, 0, 1);
}  // namespace

void PointEmitter::Emit(ParticleGroup* g) {
    EmitEach(g, [this](Particle* p) {
        InitParticle(p);
        // Written after InitParticle, so the point stands whatever that call stored.
        p->position = point;
        p->origin = point;
        emittedThisStep.push_back(p);
    });
}

bool PointEmitter::ReadTail(const ByteReader& r) {
    // The kind's own fields start at 0x60, right behind the 96 bytes of kEmitterHeader.
    if (!r.Has(0x60, 12)) return false;
    point = V3(r, 0x60);
    return true;
}

void BoxEmitter::Emit(ParticleGroup* g) {
    EmitEach(g, [this](Particle* p) {
        PlaceLocal(p, Vector3(Pm(halfWidth), Pm(halfHeight), Pm(halfDepth)), orientation, centre);
    });
}

bool BoxEmitter::ReadTail(const ByteReader& r) {
    if (!r.Has(0x60, 36)) return false;
    centre = V3(r, 0x60);
    width = r.F32(0x6C);
    height = r.F32(0x70);
    depth = r.F32(0x74);
    // The record holds full extents, while Emit draws offsets about the centre: a width of 10
    // becomes a half width of 5.
    halfWidth = width / 2;
    halfHeight = height / 2;
    halfDepth = depth / 2;
    OrientationFromNormal(V3(r, 0x78), orientation, kReference);
    return true;
}

void DiscEmitter::Emit(ParticleGroup* g) {
    EmitEach(g, [this](Particle* p) {
        float angle = Unit() * kTwoPi;
        // The distance follows Unit() directly, with no square root. Draws up to 0.5 land within
        // half the radius, a quarter of the disc's area, so even draws gather near the centre.
        float rr = Unit() * radius;
        PlaceLocal(p, Vector3(std::cos(angle) * rr, std::sin(angle) * rr, 0.0f), orientation, centre);
    });
}

bool DiscEmitter::ReadTail(const ByteReader& r) {
    if (!r.Has(0x60, 28)) return false;
    centre = V3(r, 0x60);
    OrientationFromNormal(V3(r, 0x6C), orientation, kReference);
    radius = r.F32(0x78);
    return true;
}

float RingEmitter::LocalZ() const { return Pm(jitter.z); }

void RingEmitter::Emit(ParticleGroup* g) {
    EmitEach(g, [this](Particle* p) {
        float angle = Unit() * kTwoPi;
        // Jitter is added to the point on the circle in local axes, before PlaceLocal applies the
        // orientation.
        float x = std::cos(angle) * radius + Pm(jitter.x);
        float y = std::sin(angle) * radius + Pm(jitter.y);
        PlaceLocal(p, Vector3(x, y, LocalZ()), orientation, centre);
    });
}

bool RingEmitter::ReadTail(const ByteReader& r) {
    if (!r.Has(0x60, 40)) return false;
    centre = V3(r, 0x60);
    jitter = V3(r, 0x6C);
    OrientationFromNormal(V3(r, 0x78), orientation, kReference);
    radius = r.F32(0x84);
    return true;
}

float CylinderEmitter::LocalZ() const {
    // Drawn in its own statement, which fixes the order of the two draws; the operands of one +
    // could be evaluated either way round.
    float h = Pm(halfHeight);
    return h + Pm(jitter.z);
}

bool CylinderEmitter::ReadTail(const ByteReader& r) {
    // The ring's 40 bytes end at 0x88, where the cylinder adds its half height.
    if (!RingEmitter::ReadTail(r) || !r.Has(0x88, 4)) return false;
    halfHeight = r.F32(0x88);
    return true;
}

// Draws x, then finds how far the ellipse reaches above it. With a = 5, b = 3 and x = 4, q is (1 -
// 16/25) * 9 = 3.24 and h is 1.8.
void EllipseEmitter::DrawXH(float& x, float& h) const {
    x = Pm(a);
    float q = (1.0f - (x * x) / (a * a)) * b * b;
    // At the very ends of the x axis rounding can push q just below zero, where the square root
    // would give NaN.
    h = q > 0.0f ? std::sqrt(q) : 0.0f;
}

Vector3 EllipseEmitter::Local() {
    float x, h;
    DrawXH(x, h);
    return Vector3(x, Pm(h), 0.0f);
}

void EllipseEmitter::Emit(ParticleGroup* g) {
    EmitEach(g, [this](Particle* p) { PlaceLocal(p, Local(), orientation, centre); });
}

bool EllipseEmitter::ReadTail(const ByteReader& r) {
    if (!r.Has(0x60, 32)) return false;
    centre = V3(r, 0x60);
    // A zero in the record leaves the present a or b in place; DrawXH divides by a.
    if (float v = r.F32(0x6C); v != 0.0f) a = v;
    if (float v = r.F32(0x70); v != 0.0f) b = v;
    OrientationFromNormal(V3(r, 0x74), orientation, kReference);
    return true;
}

Vector3 EllipseRingEmitter::Local() {
    float x, h;
    DrawXH(x, h);
    // Picks the upper or lower half of the outline, so x = 4 in the example of DrawXH gives y =
    // 1.8 or -1.8 before jitter.
    float y = Unit() >= 0.5f ? h : -h;
    return Vector3(x + Pm(jitter.x), y + Pm(jitter.y), Pm(jitter.z));
}

bool EllipseRingEmitter::ReadTail(const ByteReader& r) {
    if (!EllipseEmitter::ReadTail(r) || !r.Has(0x80, 12)) return false;
    jitter = V3(r, 0x80);
    return true;
}

Vector3 EllipseSlabEmitter::Local() {
    float x, h;
    DrawXH(x, h);
    return Vector3(x, Pm(h), Pm(halfDepth));
}

// Does not build on the ellipse's ReadTail because the layout differs: the axes come first and the
// centre last.
bool EllipseSlabEmitter::ReadTail(const ByteReader& r) {
    if (!r.Has(0x60, 36)) return false;
    if (float v = r.F32(0x60); v != 0.0f) a = v;
    if (float v = r.F32(0x64); v != 0.0f) b = v;
    halfDepth = r.F32(0x68);
    OrientationFromNormal(V3(r, 0x6C), orientation, kReference);
    centre = V3(r, 0x78);
    return true;
}

// fa and fb are the shares of the width and height that the border takes. With fa = 0.2 and w =
// 1000 the inner half width is 400 and the outer 500, a band of 100 on each side.
void ScreenBorderEmitter::SetFractions(float fa, float fb, float w, float h) {
    innerHalfWidth = (1.0f - fa) * w / 2;
    innerHalfHeight = (1.0f - fb) * h / 2;
    outerHalfWidth = w / 2;
    outerHalfHeight = h / 2;
}

bool ScreenBorderEmitter::ReadTail(const ByteReader& r) {
    if (!r.Has(0x60, 8)) return false;
    float w = 0, h = 0;
    // The size is taken once, while the record is read. Without a device it stays 0 and all four
    // extents become 0.
    if (EngineServices* e = EngineServices::Current())
        if (RenderDevice* d = e->GetRenderDevice()) d->GetDeviceSize(w, h);
    SetFractions(r.F32(0x60), r.F32(0x64), w, h);
    return true;
}

void ScreenBorderEmitter::Emit(ParticleGroup* g) {
    EmitEach(g, [this](Particle* p) {
        float x = Pm(outerHalfWidth), y = Pm(outerHalfHeight);
        // An x at or beyond the inner half width is already in a side band and is kept with its y.
        // Otherwise one draw decides whether y moves to the top or bottom band or x to a side
        // band, and a second picks the sign.
        if (std::fabs(x) < innerHalfWidth) {
            int k = static_cast<int>(Unit() * 2);
            if (k > 0)
                y = Lerp(innerHalfHeight, outerHalfHeight) * (static_cast<int>(Unit() * 2) ? -1.0f : 1.0f);
            else
                x = Lerp(innerHalfWidth, outerHalfWidth) * (static_cast<int>(Unit() * 2) ? -1.0f : 1.0f);
        }
        // Set before InitParticle, so that call already sees x and y; z is not written here.
        p->position.x = x;
        p->position.y = y;
        InitParticle(p);
    });
}

}  // namespace quillon
