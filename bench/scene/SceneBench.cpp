// Frame cost of the scene manager at 1024 x 768: filing and ordering 500 sprites spread over a
// 4096 x 4096-pixel map while the camera pans, with and without every sprite moving each frame.
// The device draws nothing, so this is the scene manager's own share of a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteBase.h"
#include "engine/core/scene/SpriteEntity.h"

namespace {

using namespace quillon;

// A sprite that reports itself loaded at once and ignores notifications, alpha and colour, so no
// picture file is needed.
class ReadySprite : public SpriteBase {
public:
    explicit ReadySprite(int32_t handle) : SpriteBase(KIND_PICTURE) {
        notifyHandle_ = handle;
        // The box is 64 wide and reaches from the node's position 96 down, since y falls towards
        // the bottom of the map.
        localBox_.SetExtents(Vector3(0, -96, -0.5f), Vector3(64, 0, 0.5f));
        localBox2_ = localBox_;
    }
    void OnNotify(const NotificationMessage&, uint32_t) override {}
    bool EnsureLoaded() override { return true; }
    void Unload() override {}
    void SetAlphaMode(int32_t, uint8_t) override {}
    void SetColorMode(int32_t, uint8_t, uint8_t, uint8_t) override {}
};

// Owns the sprites and entities; the entities, and the nodes they are attached to, refer to them
// by plain pointers. The scene is given the device's address, so the device is declared first.
struct World {
    static constexpr int kSprites = 500;
    RenderDevice device{1024, 768};
    SceneManager scene{1024, 768, &device};
    std::vector<std::unique_ptr<ReadySprite>> sprites;
    std::vector<std::unique_ptr<SpriteEntity>> entities;
    std::vector<SceneNode*> nodes;

    World() {
        uint32_t seed = 12345;
        // A small generator with a fixed seed: the product wraps at 32 bits and 16 of the middle
        // bits are returned.
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFF;
        };
        for (int i = 0; i < kSprites; ++i) {
            const std::string name = "sprite_" + std::to_string(i);
            SceneNode* node = scene.GetRootSceneNode()->CreateChildSceneNode(
                name, Vector3(static_cast<float>(next() % 4096), -static_cast<float>(next() % 4096), 0));
            sprites.push_back(std::make_unique<ReadySprite>(i + 1));
            entities.push_back(std::make_unique<SpriteEntity>(name, sprites.back().get()));
            // Spreads the sprites over groups 0 to 17: 500 = 27 * 18 + 14, so groups 0 to 13 get
            // 28 sprites and the others 27.
            entities.back()->SetRenderGroup(static_cast<uint8_t>(i % 18));
            node->AttachObject(entities.back().get());
            nodes.push_back(node);
        }
    }
    ~World() {
        // Entities go before the sprites they point to, and both before the scene.
        entities.clear();
        sprites.clear();
    }

    void MoveCamera(int frame) {
        // Back and forth across the map, 4 pixels a frame.
        const int span = 3000 / 4;
        // One round trip takes 1500 frames: step 0 gives x = 512, step 750 gives 3512, and step
        // 1499 is back at 516.
        const int step = frame % (2 * span);
        const float x = 512.0f + 4.0f * static_cast<float>(step < span ? step : 2 * span - step);
        // y follows x at half the slope, from -640 to -2140, so the pan is diagonal and the view
        // changes on both axes.
        scene.GetCamera()->SetPosition(Vector3(x, -384.0f - x / 2.0f, 0));
        scene.GetCamera()->MarkViewOutOfDate();
    }
};

void BM_ScenePanning(benchmark::State& state) {
    World world;
    int frame = 0;
    for (auto _ : state) {
        world.MoveCamera(frame++);
        world.scene.UpdateAndRender();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScenePanning);

void BM_ScenePanningAllMoving(benchmark::State& state) {
    World world;
    int frame = 0;
    for (auto _ : state) {
        // Odd frames undo the step of the even ones, so every node changes each frame, yet none
        // drifts more than a pixel from its start.
        const float dx = (frame & 1) ? 1.0f : -1.0f;
        for (SceneNode* node : world.nodes) node->Translate(Vector3(dx, 0, 0));
        world.MoveCamera(frame++);
        world.scene.UpdateAndRender();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScenePanningAllMoving);

}  // namespace
