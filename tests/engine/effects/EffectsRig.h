// Test rig of the particle runtime: a test clock, a seeded random sequence, the definition
// loader and the particle manager, and systems built from templates the .pte writer makes.
#pragma once

#include <memory>
#include <string>

#include "engine/effects/DataFileLoader.h"
#include "engine/effects/ParticleSystemManager.h"
#include "platform/system/Clock.h"
#include "tools/ptewriter/PteWriter.h"

namespace quillon::test {

namespace pw = qx::ptewriter;

class EffectsRig {
public:
    explicit EffectsRig(uint32_t startMs = 100000);
    ~EffectsRig();

    // Writes the templates into a new .pte file and registers it.
    void AddTemplates(const std::vector<pw::Template>& templates);
    // The loader's record of `id`, or null.
    ParticleTemplate* Load(uint32_t id);
    // A system built on this thread as the loader thread would (not live); null when refused.
    std::unique_ptr<ParticleSystem, void (*)(ParticleSystem*)> Build(const pw::Template& t, uint32_t kind = 1);
    // Requests, builds and collects a live system; its instance id (0 when it did not go live).
    uint32_t MakeLive(const pw::Template& t, uint32_t kind = 1);
    // Moves the clock and runs the manager's frame update (world systems).
    void Advance(uint32_t ms);

    platform::sys::TestClock clock;
    std::string dir;
    DataFileLoader loader;
    ParticleSystemManager manager;

private:
    int files_ = 0;
};

// A one-group kind-242 template with the given sub-records (and per-group chunk, curves).
pw::Template OneGroup(uint32_t id, const pw::GroupHead& head, std::vector<pw::SubRecord> subs,
                      std::vector<pw::Curve> curves = {});
// An emitter header for rate-driven tests: direction (0,1,0), life 10 s, sizes 1.
pw::EmitterHeader RateHeader(uint16_t rate);
pw::Bytes Floats(std::initializer_list<float> v);
// The window / trailing bytes of affector blocks.
pw::Bytes Window(uint32_t startOffset, uint32_t length);

}  // namespace quillon::test
