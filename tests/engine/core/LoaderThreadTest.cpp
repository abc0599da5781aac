#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/effects/DataFileLoader.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"
#include "tests/engine/core/Fixtures.h"

using namespace quillon;
using namespace quillon::test;

namespace {
const char* kTemplates = R"(
pte fx.pte priority=1
  template id=10 kind=241 body=00
  template id=11 kind=242 groups=4 tail=0
  template id=12 kind=200
)";

// The loader and particle manager with an engine clock the test moves.
struct Particles {
    TempDir dir;
    std::atomic<uint32_t> now{5000};
    DataFileLoader loader{nullptr, [this] { return now.load(); }};
    ParticleSystemManager manager;
    Particles() {
        WriteData(dir.Path(), kTemplates);
        loader.AddDefinitionFile(6, dir.File("fx.pte"));
        loader.Preload();
    }
    // Runs loop passes until every queued request is taken and every job worked on.
    void Run(int passes = 8) {
        for (int i = 0; i < passes; ++i) loader.Step();
    }
};
}  // namespace

TEST(LoaderThreadTest, RequestNumbersWrapToOne) {
    DataFileLoader loader;
    EXPECT_EQ(loader.PostLoadRequest(1, 0, 0), 1u);
    loader.SetRequestCounterForTest(2147483646);
    EXPECT_EQ(loader.PostLoadRequest(1, 0, 0), 2147483647u);
    EXPECT_EQ(loader.PostLoadRequest(1, 0, 0), 1u);
}

TEST(LoaderThreadTest, BuiltSystemsReachTheManagerOnlyThroughCollect) {
    Particles p;
    uint32_t a = p.manager.RequestSystem(10, 1);
    uint32_t b = p.manager.RequestSystem(11, 2);
    uint32_t missing = p.manager.RequestSystem(99, 1);
    uint32_t bad = p.manager.RequestSystem(12, 1);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    p.Run();
    EXPECT_EQ(p.manager.FindLiveSystem(a), nullptr);  // not before the frame collects
    p.loader.CollectResults();
    ParticleSystem* sa = p.manager.FindLiveSystem(a);
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->templateId, 10u);
    EXPECT_EQ(sa->instanceId, a);
    EXPECT_EQ(sa->kind, 1u);
    ASSERT_NE(p.manager.FindLiveSystem(b), nullptr);
    EXPECT_EQ(p.loader.UseCount(10), 1);
    // A missing or unreadable template never becomes live; the request stays pending.
    EXPECT_EQ(p.manager.FindLiveSystem(missing), nullptr);
    EXPECT_TRUE(p.manager.IsPending(missing));
    EXPECT_TRUE(p.manager.IsPending(bad));
    EXPECT_TRUE(p.loader.IsCached(12));
    EXPECT_FALSE(p.loader.IsCached(99));
}

TEST(LoaderThreadTest, ReleasedSystemsAreDestroyedByTheLoaderOnce) {
    Particles p;
    uint32_t a = p.manager.RequestSystem(10, 1);
    uint32_t early = p.manager.RequestSystem(10, 1);
    p.manager.ReleaseSystem(early);  // before the loader built it
    p.Run();
    p.loader.CollectResults();
    EXPECT_EQ(p.manager.FindLiveSystem(early), nullptr);
    ASSERT_NE(p.manager.FindLiveSystem(a), nullptr);
    EXPECT_EQ(p.loader.UseCount(10), 1);
    p.manager.ReleaseSystem(a);
    EXPECT_EQ(p.manager.FindLiveSystem(a), nullptr);
    EXPECT_EQ(p.loader.UseCount(10), 1);  // still held until the loader handles the release
    p.Run();
    EXPECT_EQ(p.loader.UseCount(10), 0);
    EXPECT_EQ(p.loader.JobCount(), 0u);
    p.manager.ReleaseSystem(a);  // twice: nothing
    p.loader.PostReleaseRequest(12345);  // never queued: nothing
    p.Run();
}

TEST(LoaderThreadTest, UnusedTemplatesArePurgedAfterTenSeconds) {
    Particles p;
    uint32_t a = p.manager.RequestSystem(10, 1);
    p.Run();
    p.loader.CollectResults();
    p.manager.ReleaseSystem(a);
    p.Run();
    ASSERT_EQ(p.loader.UseCount(10), 0);
    p.now += 9999;
    p.Run();
    EXPECT_TRUE(p.loader.IsCached(10));
    // Taken up again before expiry: the expiry is cleared.
    uint32_t b = p.manager.RequestSystem(10, 1);
    p.Run();
    p.loader.CollectResults();
    p.now += 20000;
    p.Run();
    EXPECT_TRUE(p.loader.IsCached(10));
    p.manager.ReleaseSystem(b);
    p.Run();
    p.now += 10000;
    p.Run();
    EXPECT_FALSE(p.loader.IsCached(10));
    // A failed template stays cached as failed.
    p.manager.RequestSystem(12, 1);
    p.Run();
    p.now += 30000;
    p.Run();
    EXPECT_TRUE(p.loader.IsCached(12));
}

TEST(LoaderThreadTest, ShutdownWithSystemsInEveryStateLeaksNothing) {
    // Run under the address sanitizer: every system is destroyed exactly once.
    auto p = std::make_unique<Particles>();
    uint32_t live = p->manager.RequestSystem(10, 1);
    uint32_t released = p->manager.RequestSystem(11, 1);
    p->manager.RequestSystem(10, 1);  // built, never collected
    p->Run();
    p->loader.CollectResults();
    p->manager.RequestSystem(11, 2);
    p->Run();
    ASSERT_NE(p->manager.FindLiveSystem(live), nullptr);
    p->manager.ReleaseSystem(released);  // release still queued at the stop
    p->manager.DestroyAllSystems();
    p.reset();
}

TEST(LoaderThreadTest, TheThreadBuildsAndStopsByJoining) {
    Particles p;
    p.loader.StartThread();
    EXPECT_TRUE(p.loader.ThreadRunning());
    uint32_t a = p.manager.RequestSystem(10, 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!p.manager.FindLiveSystem(a) && std::chrono::steady_clock::now() < deadline) {
        p.loader.CollectResults();
        std::this_thread::yield();
    }
    EXPECT_NE(p.manager.FindLiveSystem(a), nullptr);
    p.manager.ReleaseSystem(a);
    p.loader.StopThread();
    EXPECT_FALSE(p.loader.ThreadRunning());
    p.loader.StopThread();  // a second stop does nothing
}
