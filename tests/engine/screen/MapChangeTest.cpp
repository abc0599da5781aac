// The engine's side of a map change: the transition plays only when the started game moves to
// another map, the world pauses meanwhile and the caption follows it.
#include "engine/core/screen/MapEffect.h"
#include "engine/core/screen/ScreenLocker.h"
#include "engine/exports/EngineCore.h"
#include "engine/core/resources/FontManager.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

class MapChangeTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        queue.reset();  // the engine makes its own
        engine = std::make_unique<EngineCore>();
        engine->CreateResourceManagers();
        engine->EndInit();
        hasFont = FontManager::Instance()->LoadFace("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                                    "screencaption", 16, 16) == 1;
    }
    void TearDown() override {
        engine.reset();
        ScreenFixture::TearDown();
    }
    // Frame begins every 100 ms for `ms`.
    void Frames(int32_t ms) {
        for (int32_t t = 0; t < ms; t += 100) {
            Advance(100);
            engine->RenderMapEffectStep();
        }
    }
    bool EffectRunning() { return engine->GetRenderQueue2D()->GetMapEffect()->IsRunning(); }

    std::unique_ptr<EngineCore> engine;
    bool hasFont = false;
};

TEST_F(MapChangeTest, TransitionPlaysOnlyOnAChangeToAnotherMapWhileTheGameIsStarted) {
    ASSERT_NE(engine->GetRenderQueue2D(), nullptr);
    ScreenLocker* locker = engine->GetScreenLocker();

    engine->OnMapChanged("maps/a.map", "A");  // game not started
    EXPECT_FALSE(engine->effectWaiting);
    EXPECT_TRUE(engine->mapName.empty());

    engine->gameStarted = 1;
    engine->OnMapChanged("maps/a.map", "A");  // the first map: caption at once
    EXPECT_FALSE(engine->effectWaiting);
    EXPECT_EQ(locker->HasCaption(), hasFont);

    engine->OnMapChanged("maps/a.map", "A");  // the same map again
    EXPECT_FALSE(engine->effectWaiting);
    EXPECT_FALSE(EffectRunning());

    engine->OnMapChanged("maps/b.map", "B");  // another map
    EXPECT_TRUE(engine->effectWaiting);
    EXPECT_FALSE(engine->worldRendering);
    EXPECT_TRUE(EffectRunning());
    EXPECT_FALSE(locker->HasCaption()) << "the old caption goes at once";
    Frames(2900);
    EXPECT_FALSE(engine->worldRendering);
    EXPECT_FALSE(locker->HasCaption());
    Frames(200);
    EXPECT_TRUE(engine->worldRendering);
    EXPECT_FALSE(engine->effectWaiting);
    EXPECT_FALSE(engine->captionPending);
    EXPECT_EQ(locker->HasCaption(), hasFont) << "the caption follows the transition";

    engine->skipNextEffect = true;  // QL_SetNotPlayMapEffect(1)
    engine->OnMapChanged("maps/c.map", "C");
    EXPECT_FALSE(engine->effectWaiting);
    EXPECT_FALSE(engine->skipNextEffect);
    engine->OnMapChanged("maps/a.map", "A");
    EXPECT_TRUE(engine->effectWaiting);
}

}  // namespace
}  // namespace quillon::test
