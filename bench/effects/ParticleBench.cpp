// One frame's step of a world particle system with 20 000 live billboard particles (four
// groups of 5000, endless lives, a size / colour / fade affector and gravity), in microseconds.
// The goal is under 2 ms on one core.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/effects/DataFileLoader.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"
#include "platform/system/Clock.h"
#include "tools/ptewriter/PteWriter.h"

using namespace quillon;
namespace pw = qx::ptewriter;

namespace {

// Measures the update of a fully populated particle system, with a hand-driven clock in place of
// real time. The template is written to a temporary definition file, loaded back through the
// loader, and requested from the manager by id. Untimed updates then fill the groups, and the
// timed loop steps the system directly, which leaves the manager's own update out of the figure.
pw::Template BenchTemplate() {
    pw::Template t;
    t.id = 1;
    for (int i = 0; i < 4; ++i) {
        pw::Group g;
        g.head.quota = 5000;
        g.head.width = g.head.height = 4;
        g.head.frameMode = 1;
        g.head.columns = g.head.rows = 2;
        g.head.frameDuration = 100;
        pw::EmitterHeader h;
        h.rate = 20000;
        h.spreadDegrees = 60;
        h.speedMin = 10;
        h.speedMax = 40;
        h.colourA = 0xFFFFFFFF;
        h.colourB = 0x80FF8040;
        pw::Out point;
        point.V3(0, 0, 0);
        g.subs.push_back(pw::Emitter(2, h, point.b));
        // Payload fields have no names here: their order and widths are the layout, so an inserted
        // or swapped call shifts what follows it.
        pw::Out fade;
        fade.U8(1);
        fade.F32(1);
        fade.F32(2);
        fade.U8(1);
        fade.U32(0xFFFFFFFF);
        fade.U32(0x00FF0000);
        fade.U8(1);
        fade.U32(200);
        fade.U32(300);
        fade.U32(0);
        fade.U32(0);
        g.subs.push_back(pw::Affector(1, fade.b));
        pw::Out gravity;
        gravity.F32(30);
        g.subs.push_back(pw::Affector(14, gravity.b));
        t.groups.push_back(g);
    }
    return t;
}

void BM_Step20000Billboards(benchmark::State& state) {
    platform::sys::TestClock clock(1000);
    MathUtil::SetRandomStateForTest(1, 2);
    // The process id in the folder name keeps benchmark processes running at the same time from
    // overwriting each other's file.
    std::string dir = (std::filesystem::temp_directory_path() / ("qx_bench_effects_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    pw::SaveFile(dir + "/bench.pte", pw::WriteFile({BenchTemplate()}));
    DataFileLoader loader;
    ParticleSystemManager manager;
    loader.AddDefinitionFile(6, dir + "/bench.pte");
    uint32_t id = manager.RequestSystem(1, 1);
    // The requested system is looked up only after the loader has stepped and its results are
    // collected; a null result ends the benchmark before any timing.
    for (int i = 0; i < 4; ++i) loader.Step();
    loader.CollectResults();
    ParticleSystem* system = manager.FindLiveSystem(id);
    if (!system) {
        state.SkipWithError("the benchmark template did not build");
        return;
    }
    auto live = [&] {
        size_t n = 0;
        for (auto& [gid, g] : system->groups) n += g->LiveCount();
        return n;
    };
    manager.Update();
    // Filling stops once 20000 particles live, or after 40 steps of 50 ms, which is 2 seconds of
    // test clock. The cap keeps a template that cannot reach the total from looping forever.
    for (int i = 0; i < 40 && live() < 20000; ++i) {
        clock.Advance(50);
        manager.Update();
    }
    for (auto _ : state) {
        clock.Advance(50);  // one step per frame
        system->Update();
    }
    // Counted before DestroyAllSystems, since live() walks the system's groups; the counter shows
    // the real load if filling fell short.
    state.counters["particles"] = static_cast<double>(live());
    manager.DestroyAllSystems();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Step20000Billboards)->Unit(benchmark::kMicrosecond);

}  // namespace
