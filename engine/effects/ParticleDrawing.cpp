#include "engine/effects/ParticleDrawing.h"

#include <atomic>

namespace quillon::ParticleDrawing {

namespace {
std::atomic<uint64_t> g_draws{0};
}

void DrawGroup(ParticleGroup&, bool, bool) { ++g_draws; }

uint64_t DrawCount() { return g_draws; }

}  // namespace quillon::ParticleDrawing
