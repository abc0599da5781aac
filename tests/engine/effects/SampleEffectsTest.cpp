// The sample effects of the installation load and run.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RibbonTrail.h"
#include "engine/effects/BillboardParticle.h"
#include "tests/engine/effects/EffectsRig.h"

using namespace quillon;
using namespace quillon::test;

TEST(SampleEffectsTest, BurstFountainAndTrailRun) {
    EffectsRig rig;
    // Textures need a device: the samples are checked here with their images as bitmaps.
    std::vector<pw::Template> samples = pw::SampleEffects();
    ASSERT_EQ(samples.size(), 4u);  // burst, fountain, trail and the showcase
    for (auto& t : samples)
        for (auto& r : t.resources) r.type = 2;
    rig.AddTemplates(samples);
    uint32_t burst = rig.manager.RequestSystem(1001, 1);
    uint32_t fountain = rig.manager.RequestSystem(1002, 1);
    uint32_t trail = rig.manager.RequestSystem(1003, 1);
    for (int i = 0; i < 10; ++i) rig.loader.Step();
    rig.loader.CollectResults();
    for (uint32_t id : {burst, fountain, trail}) ASSERT_NE(rig.manager.FindLiveSystem(id), nullptr) << id;
    rig.manager.Update();
    for (int i = 0; i < 10; ++i) rig.Advance(50);
    ParticleGroup& b = *rig.manager.FindLiveSystem(burst)->groups.at(1);
    ParticleGroup& f = *rig.manager.FindLiveSystem(fountain)->groups.at(1);
    ParticleGroup& tr = *rig.manager.FindLiveSystem(trail)->groups.at(1);
    EXPECT_EQ(b.LiveCount(), 60u);  // 200 per second for 300 ms
    EXPECT_EQ(f.LiveCount(), 30u);
    auto* drop = static_cast<BillboardParticle*>(f.liveParticles.at(0));
    EXPECT_EQ(drop->gravity, 120.0f);
    EXPECT_GT(drop->dropDistance, 0.0f);
    ASSERT_TRUE(tr.ribbonTrail);
    EXPECT_GT(tr.LiveCount(), 0u);
    for (int i = 0; i < 40; ++i) rig.Advance(50);
    EXPECT_EQ(b.LiveCount(), 0u);  // the burst is over
}

TEST(SampleEffectsTest, TheInstallationFileHoldsTheSamples) {
    if (!std::filesystem::exists(std::string(QX_INSTALL_DIR) + "/data/effects.pte")) GTEST_SKIP() << "sample installation not built";
    DataFileLoader loader;
    loader.AddDefinitionFile(6, (std::string(QX_INSTALL_DIR) + "/data/effects.pte"));
    // Without a device the texture resources cannot be made: the records are refused, but the
    // directory lists them.
    EXPECT_EQ(loader.LoadCachedObject(1001), nullptr);
    EXPECT_TRUE(loader.IsCached(1001));
    EXPECT_TRUE(loader.IsCached(1001) && !loader.IsCached(1004));
}
