// The picture kinds: a burst of points from every counted pixel (3), or samples of them (8).
#include <FreeImage.h>

#include <cmath>

#include "engine/effects/EmitterKinds.h"
#include "engine/effects/EmitterTail.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleTemplate.h"

namespace quillon {

using namespace emitter_tail;
using ParticleClock::Unit;

namespace {

// Calls `f(col, row, W, H)` for every pixel with a non-zero colour byte; scan line 0 is the
// bottom row. Pictures below 8 bits per pixel give nothing.
template <class F>
void ForEachCountedPixel(FIBITMAP* bmp, F f) {
    if (!bmp) return;
    unsigned bpp = FreeImage_GetBPP(bmp);
    if (bpp < 8) return;
    unsigned w = FreeImage_GetWidth(bmp), h = FreeImage_GetHeight(bmp);
    // How many bytes of a pixel are tested: 1 at 8 bits, 2 at 16, 3 at 24 and also at 32, where
    // the fourth byte, alpha, is left out. The stride still counts that byte.
    unsigned k = bpp < 32 ? bpp / 8 : 3;
    unsigned stride = bpp / 8;
    for (unsigned row = 0; row < h; ++row) {
        const BYTE* line = FreeImage_GetScanLine(bmp, static_cast<int>(row));
        if (!line) continue;
        for (unsigned col = 0; col < w; ++col) {
            const BYTE* px = line + size_t(col) * stride;
            bool counted = false;
            for (unsigned i = 0; i < k; ++i) counted = counted || px[i] != 0;
            if (counted) f(col, row, w, h);
        }
    }
}

FIBITMAP* TemplatePicture(ParticleGroup* g, uint16_t id) {
    if (!g || !g->system) return nullptr;
    const ParticleTemplateImage* img = g->system->FindResource(id);
    // The bitmap is borrowed from the template's image, so the emitters read it but do not unload
    // it.
    return img ? img->bitmap : nullptr;
}

}  // namespace

// The interval is counted from creation; the first burst comes from pendingBursts instead.
ImageBurstEmitter::ImageBurstEmitter(ParticleGroup* g) : ParticleEmitter(g, 3) { lastBurst = ParticleClock::Now(); }

bool ImageBurstEmitter::ReadTail(const ByteReader& r) {
    // The tail runs from 0x60 up to 0x92, 50 bytes. A block that is too short fails the read,
    // while a missing picture below still counts as success.
    if (!r.Has(0x60, 0x92 - 0x60)) return false;
    FIBITMAP* bmp = TemplatePicture(group, r.U16(0x60));
    if (!bmp) return true;  // no picture: the emitter never emits
    hasPicture = true;
    pixelScale = r.F32(0x62);
    copiesPerPixel = r.I32(0x66);
    if (copiesPerPixel < 1) copiesPerPixel = 1;
    burstInterval = r.U32(0x6A);
    jitter = V3(r, 0x6E);
    offset = V3(r, 0x7A);
    OrientationFromNormal(V3(r, 0x86), orientation, Vector3(0, 0, 1));
    ForEachCountedPixel(bmp, [this](unsigned col, unsigned row, unsigned w, unsigned h) {
        for (int32_t c = 0; c < copiesPerPixel; ++c) {
            // Centres the picture on the offset. With width 64, scale 0.5, offset 10 and no
            // jitter, column 0 gives (0 - 32) * 0.5 + 10 = -6. Halving as a float keeps the half
            // pixel of odd widths.
            float x = (static_cast<float>(col) - static_cast<float>(w) / 2) * pixelScale + Pm(jitter.x) + offset.x;
            float y = (static_cast<float>(row) - static_cast<float>(h) / 2) * pixelScale + Pm(jitter.y) + offset.y;
            points.emplace_back(x, y, Pm(jitter.z) + offset.z);
        }
    });
    return true;
}

void ImageBurstEmitter::Emit(ParticleGroup* g) {
    if (!g || !running || !enabled) return;
    uint32_t now = ParticleClock::Now();
    // At most one burst is added per call, and lastBurst jumps to now, so a long pause does not
    // build up a backlog.
    if (ParticleClock::Scaled(lastBurst, now, Scale()) >= burstInterval) {
        ++pendingBursts;
        lastBurst = now;
    }
    if (pendingBursts < 1) return;
    for (const Vector3& pt : points) {
        Particle* p = g->NewParticle();
        // When the group gives no particle the rest of the burst is dropped, yet it still counts
        // as spent below. Points are stored bottom row first, so the upper rows are lost first.
        if (!p) break;
        p->position = pt;
        p->origin = pt;
        InitParticle(p);
        ++emittedCount;
        if (hasTrail) AttachTrail(p);
    }
    --pendingBursts;
}

ImageSampleEmitter::ImageSampleEmitter(ParticleGroup* g) : ParticleEmitter(g, 8) { lastBurst = ParticleClock::Now(); }

bool ImageSampleEmitter::ReadTail(const ByteReader& r) {
    // This tail ends at 0x86, 38 bytes: it has no copy count and no jitter.
    if (!r.Has(0x60, 0x86 - 0x60)) return false;
    FIBITMAP* bmp = TemplatePicture(group, r.U16(0x60));
    if (!bmp) return true;
    hasPicture = true;
    samplesPerBurst = r.U32(0x62);
    burstInterval = r.U32(0x66);
    pixelScale = r.F32(0x6A);
    offset = V3(r, 0x6E);
    OrientationFromNormal(V3(r, 0x7A), orientation, Vector3(0, 0, 1));
    ForEachCountedPixel(bmp, [this](unsigned col, unsigned row, unsigned w, unsigned h) {
        points.emplace_back((static_cast<float>(col) - static_cast<float>(w) / 2) * pixelScale + offset.x,
                            (static_cast<float>(row) - static_cast<float>(h) / 2) * pixelScale + offset.y, offset.z);
    });
    return true;
}

void ImageSampleEmitter::Emit(ParticleGroup* g) {
    if (!g || !running || !enabled) return;
    uint32_t now = ParticleClock::Now();
    if (ParticleClock::Scaled(lastBurst, now, Scale()) >= burstInterval) {
        ++pendingBursts;
        lastBurst = now;
    }
    // Leaving on an empty list also protects points.size() - 1 below, which would wrap around to a
    // huge index.
    if (points.empty() || pendingBursts == 0) return;
    for (uint32_t i = 0; i < samplesPerBurst; ++i) {
        Particle* p = g->NewParticle();
        // A failed request skips only this sample; the later ones still try, unlike in the burst
        // emitter.
        if (!p) continue;
        // Scales the draw to the index range: with 5 points a draw of 0.5 gives index 2.
        size_t index = static_cast<size_t>(Unit() * static_cast<float>(points.size() - 1));
        // With more than 2^24 points the float conversion can round up past the last index, so the
        // result is clamped.
        if (index >= points.size()) index = points.size() - 1;
        // Rotated at emission, so the stored points stay unrotated for the next draw.
        Vector3 pt = orientation.Rotate(points[index]);
        p->position = pt;
        p->origin = pt;
        InitParticle(p);
        ++emittedCount;
        if (hasTrail) AttachTrail(p);
    }
    --pendingBursts;
}

}  // namespace quillon
