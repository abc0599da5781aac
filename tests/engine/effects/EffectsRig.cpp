/*
 * Builds particle systems for tests without a loader thread: templates are written to a real file
 * in a temporary folder, registered with the loader and read back through it. From there a system
 * is either built directly and owned by the test, or requested from the manager and made live by
 * stepping the loader by hand. Time moves just when a test advances the clock.
 */
#include "tests/engine/effects/EffectsRig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "engine/core/scene/MathUtil.h"
#include "engine/effects/ParticleSystem.h"

namespace quillon::test {

namespace {
// The process id keeps parallel test runs apart, and the counter keeps rigs within one run apart.
// A folder left by an earlier process with the same id is emptied first.
std::string MakeDir() {
    static std::atomic<int> counter{0};
    auto p = std::filesystem::temp_directory_path() /
             ("qx_effects_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}
void DestroySystem(ParticleSystem* s) {
    if (!s) return;
    s->ReleaseParticles();
    ParticleSystem::Destroy(s);
    delete s;
}
}  // namespace

EffectsRig::EffectsRig(uint32_t startMs) : clock(startMs), dir(MakeDir()) {
    // The same seed for each rig makes random draws repeat from run to run.
    MathUtil::SetRandomStateForTest(0x12345678u, 0x9ABCDEF0u);
}

EffectsRig::~EffectsRig() {
    manager.DestroyAllSystems();
    // With an error code the removal does not throw, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void EffectsRig::AddTemplates(const std::vector<pw::Template>& templates) {
    // Numbering keeps earlier files in place: the first call writes t0.pte and passes 1 to
    // WriteFile, because files_ has already moved on.
    std::string path = dir + "/t" + std::to_string(files_++) + ".pte";
    ASSERT_TRUE(pw::SaveFile(path, pw::WriteFile(templates, static_cast<uint32_t>(files_))));
    loader.AddDefinitionFile(6, path);
}

ParticleTemplate* EffectsRig::Load(uint32_t id) { return loader.LoadCachedObject(id); }

std::unique_ptr<ParticleSystem, void (*)(ParticleSystem*)> EffectsRig::Build(const pw::Template& t, uint32_t kind) {
    AddTemplates({t});
    ParticleTemplate* tmpl = Load(t.id);
    ParticleSystem* s = tmpl ? manager.BuildSystemFromTemplate(tmpl, 1, kind) : nullptr;
    return {s, &DestroySystem};
}

uint32_t EffectsRig::MakeLive(const pw::Template& t, uint32_t kind) {
    AddTemplates({t});
    uint32_t id = manager.RequestSystem(t.id, kind);
    // Does the loader's work on the calling thread, so the system is ready for collection without
    // any waiting.
    for (int i = 0; i < 6; ++i) loader.Step();
    loader.CollectResults();
    return manager.FindLiveSystem(id) ? id : 0;
}

void EffectsRig::Advance(uint32_t ms) {
    clock.Advance(ms);
    manager.Update();
}

pw::Template OneGroup(uint32_t id, const pw::GroupHead& head, std::vector<pw::SubRecord> subs,
                      std::vector<pw::Curve> curves) {
    pw::Template t;
    t.id = id;
    t.kind = 242;
    pw::Group g;
    g.head = head;
    g.subs = std::move(subs);
    t.groups.push_back(g);
    t.curves = std::move(curves);
    return t;
}

pw::EmitterHeader RateHeader(uint16_t rate) {
    pw::EmitterHeader h;
    h.rate = rate;
    // Equal bounds leave nothing to chance, and 10 s outlasts the tests that count particles.
    h.lifeMin = h.lifeMax = 10000;
    return h;
}

pw::Bytes Floats(std::initializer_list<float> v) {
    pw::Out o;
    for (float f : v) o.F32(f);
    return o.b;
}

pw::Bytes Window(uint32_t startOffset, uint32_t length) {
    pw::Out o;
    o.U32(startOffset);
    o.U32(length);
    return o.b;
}

}  // namespace quillon::test
