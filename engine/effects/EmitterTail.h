// Small helpers of the emitter kinds: reading vectors of a tail and symmetric random draws.
#pragma once

#include "engine/core/resources/ByteReader.h"
#include "engine/core/scene/Vector3.h"
#include "engine/effects/ParticleClock.h"

namespace quillon::emitter_tail {

inline Vector3 V3(const ByteReader& r, size_t o) { return Vector3(r.F32(o), r.F32(o + 4), r.F32(o + 8)); }
// lerp(-e, e) with its own draw.
inline float Pm(float e) { return ParticleClock::Lerp(-e, e); }
inline Vector3 PmV(const Vector3& e) { return Vector3(Pm(e.x), Pm(e.y), Pm(e.z)); }

}  // namespace quillon::emitter_tail
