/*
 * Gives the particle code its time, scaled intervals and random draws, using the system clock when
 * there is no engine.
 */
#include "engine/effects/ParticleClock.h"

#include "engine/core/EngineServices.h"
#include "engine/core/scene/MathUtil.h"
#include "platform/system/Clock.h"

namespace quillon::ParticleClock {

uint32_t Now() {
    if (EngineServices* e = EngineServices::Current()) return static_cast<uint32_t>(e->GetTimeMs());
    return platform::sys::timeGetTime();
}

uint32_t Scaled(uint32_t from, uint32_t now, float scale) {
    // The subtraction holds across a clock wrap: from 0xFFFFFFF6 to 10 is 20 ms.
    return ToU32(static_cast<float>(now - from) * scale);
}

float Unit() {
    float r = MathUtil::UnitRandom();
    return r >= 1.0f ? 0.99999994f : r;  // the sequence may reach 1.0; draws stay below it
}

float Lerp(float a, float b) { return a + Unit() * (b - a); }

uint32_t ToU32(float v) {
    if (!(v > 0.0f)) return 0;
    // This is the largest float below 2^32; casting anything greater would be undefined.
    if (v >= 4294967040.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

}  // namespace quillon::ParticleClock
