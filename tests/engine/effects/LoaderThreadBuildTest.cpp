// Systems built on the loader's own thread while the frame thread requests, collects, steps and
// releases them (the run that ThreadSanitizer checks).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "tests/engine/effects/EffectsRig.h"

using namespace quillon;
using namespace quillon::test;

TEST(LoaderThreadBuildTest, FrameThreadCollectsSystemsTheLoaderThreadBuilt) {
    EffectsRig rig;
    pw::GroupHead head;
    head.frameMode = 5;  // draws a starting frame while building
    head.columns = head.rows = 2;
    pw::Template t = OneGroup(1, head, {pw::Emitter(2, RateHeader(100), Floats({0, 0, 0}))},
                              {pw::RandomTableCurve(1, 6, {{0.5f, 1}}, {{0.5f, 0}})});
    rig.AddTemplates({t});
    rig.loader.StartThread();
    std::vector<uint32_t> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(rig.manager.RequestSystem(1, 1));
    // Collect once per "frame" until every system is live (bounded by a generous deadline).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    size_t live = 0;
    int frame = 0;
    while (live < ids.size() && std::chrono::steady_clock::now() < deadline) {
        rig.loader.CollectResults();
        rig.clock.Advance(20);
        rig.manager.Update();
        if (++frame % 7 == 0) rig.manager.ReleaseSystem(ids[frame % ids.size()]);  // some go early
        live = 0;
        for (uint32_t id : ids) live += rig.manager.FindLiveSystem(id) || !rig.manager.IsPending(id);
        std::this_thread::yield();
    }
    EXPECT_EQ(live, ids.size());
    for (uint32_t id : ids) rig.manager.ReleaseSystem(id);
    rig.loader.StopThread();
    for (int i = 0; i < 200; ++i) rig.loader.Step();  // the releases the thread had not reached
    EXPECT_LE(rig.loader.UseCount(1), 0);  // no use left (the entry may have expired meanwhile)
}
