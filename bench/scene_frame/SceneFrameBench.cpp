// Frame cost at 1024 x 768 of the scene manager drawing 500 sprites and 20 lines of Chinese text
// on the render device, with the pictures of the sample installation's packs delivered through
// the resource groups and the notification queue, and the installation's font. Three cases:
// a still scene, the camera panning far enough each frame to refile the grid, and every
// sprite's node moving each frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/resources/FontManager.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/TextSprite.h"
#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Window.h"

namespace {

using namespace quillon;
namespace gfx = platform::gfx;

// Both counts feed the constructor's check: 500 + 20 = 520 sprites must be filed in render groups,
// or the benchmark is skipped with an error.
constexpr int kSprites = 500;
constexpr int kComposites = 50;  // of the 500: a card with a marker over it
constexpr int kTextLines = 20;

// Packs the group above a 32-bit number, then leaves the low 16 bits zero: Icon(4, 1) gives
// 0x0004000000010000. A number over 32 bits would run into the group, and a group over 16 bits
// would lose its top bits.
ResourceKey Icon(uint64_t group, uint64_t number) { return ResourceKey(64, (group << 32 | number) << 16); }
ResourceKey Card(uint32_t suit) { return ResourceKey::MakeKind16(suit * 256 + 1, 1, 1, 0); }

// The nodes, entities and sprites are linked by raw pointers, so the owners here must outlive
// their users; the destructor spells out that order.
struct World {
    platform::sys::TestClock clock{1000};
    NotificationQueue queue;
    SourceFileManager sources;
    platform::window::HWND window = 0;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<ResourceGroupManager> groups;
    std::unique_ptr<FontManager> fonts;
    std::unique_ptr<SceneManager> scene;
    std::vector<std::unique_ptr<SpriteBase>> sprites;
    std::vector<std::unique_ptr<SpriteEntity>> entities;
    std::vector<SceneNode*> nodes;
    // Empty means usable. A constructor cannot return a failure, so each benchmark tests this
    // before its loop and skips the run.
    std::string error;

    World() {
        platform::window::SelectBackend(platform::window::BackendKind::Headless);
        const std::string install = QX_INSTALL_DIR;
        for (const char* f : {"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"})
            sources.AddSource((install + "/data/" + f).c_str(), 0, 0, 0, 0);
        platform::window::CreateParams p;
        p.width = 1024;
        p.height = 768;
        window = platform::window::CreateWindow(p);
        device = std::make_unique<RenderDevice>(window, 1, 1024.0f, 768.0f);
        groups = std::make_unique<ResourceGroupManager>(device->GetDevice());
        groups->CreateGroup("Default", 1);
        fonts = std::make_unique<FontManager>(device->GetDevice());
        // A missing font is only noted here and construction goes on; the count check at the end
        // keeps this message because it writes only to an empty error.
        if (fonts->LoadFace(install + "/fonts/simsun.ttc", "song14", 14, 14) != 1) error = "no font in " + install;
        scene = std::make_unique<SceneManager>(1024.0f, 768.0f, device.get());
        // Half of 1024 and half of 768, with y negative downwards: the sprites are placed at x 0
        // to 979 and y 0 to -719 to match.
        scene->GetCamera()->SetPosition(Vector3(512, -384, 0));
        scene->GetCamera()->MarkViewOutOfDate();

        const ResourceKey pictures[] = {Card(1),    Card(2),    Card(3),    Card(4),      Icon(4, 1),
                                        Icon(4, 3), Icon(4, 5), Icon(6, 6), Icon(7, 110), Icon(7, 111)};
        // The fixed seed gives each World the same sequence of numbers, so runs are comparable.
        // The unsigned arithmetic wraps at 32 bits by definition, and the shift drops the lowest
        // bits, which repeat quickly in a generator of this kind.
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFF;
        };
        for (int i = 0; i < kSprites; ++i) {
            std::unique_ptr<SpriteBase> s;
            if (i < kComposites) {
                auto c = std::make_unique<CompositeSprite>("Default", 0, 0);
                c->BeginCompose(0);
                // Sprite 5, for example, gets Card(2) and Icon(6, 8). The card is added first and
                // the marker second.
                for (ResourceKey k : {Card(1 + i % 4), Icon(6, 6 + i % 3)}) {
                    // The lookup gets a copy, so AddPart receives its key unchanged whatever
                    // GetPicture does with its own.
                    ResourceKey lookup = k;
                    c->AddPart(k, sources.GetPicture(SourceFileManager::INFINITE_WAIT, lookup, false), 0, 0);
                }
                c->EndCompose();
                s = std::move(c);
            } else {
                // These start at i = 50, so the 450 simple sprites use each of the ten pictures 45
                // times; i = 57 takes Icon(6, 6).
                s = std::make_unique<SimpleSprite>(pictures[i % 10], "Default", 0, false, nullptr);
            }
            Place(std::move(s), static_cast<float>(next() % 980), -static_cast<float>(next() % 720), i, 0);
        }
        const std::string line = platform::text::Utf8ToGbk("第一行：欢迎来到游戏大厅，The quick brown fox");
        for (int i = 0; i < kTextLines; ++i) {
            auto t = std::make_unique<TextSprite>("song14", line, 0xFFFFFFFFu, TextSprite::H_LEFT, TextSprite::V_TOP, 0,
                                                  0, false, true, 0xFF000000u, false, 0, 0, 0);
            // The last line stands at -20 - 36 * 19 = -704, still within the 768 units of height.
            // Numbering from 500 keeps the names apart from those of the pictures, s0 to s499.
            Place(std::move(t), 20.0f, -20.0f - 36.0f * static_cast<float>(i), kSprites + i, 17);
        }
        // Ask, answer, draw: every picture is on screen from here on.
        for (int i = 0; i < 3; ++i) {
            scene->UpdateAndRender();
            queue.Dispatch();
        }
        // Draws once more after the last Dispatch, so that what it delivered can be filed before
        // the sprites are counted.
        scene->UpdateAndRender();
        if (error.empty() && Filed() != kSprites + kTextLines)
            error = "only " + std::to_string(Filed()) + " sprites drawn; sample packs in " + install + "?";
    }

    // Takes over the sprite and hangs it on a new node through an entity. The entity holds only a
    // raw pointer, which stays good when the unique_ptr moves into the vector, as the sprite
    // itself does not move. `i` must be new for each call, since it names both node and entity.
    void Place(std::unique_ptr<SpriteBase> sprite, float x, float y, int i, uint8_t group) {
        const std::string name = "s" + std::to_string(i);
        SceneNode* node = scene->GetRootSceneNode()->CreateChildSceneNode(name, Vector3(x, y, 0));
        entities.push_back(std::make_unique<SpriteEntity>(name, sprite.get()));
        entities.back()->SetRenderGroup(group);
        node->AttachObject(entities.back().get());
        // Kept for the moving case only; World never deletes nodes.
        nodes.push_back(node);
        sprites.push_back(std::move(sprite));
    }

    int Filed() const {
        int n = 0;
        for (const auto& s : sprites) n += s->IsInRenderGroup();
        return n;
    }

    // Users go before what they use: entities point to sprites, the scene holds the device, fonts
    // and groups were built on the device, and the device on the window.
    ~World() {
        entities.clear();
        sprites.clear();
        scene.reset();
        fonts.reset();
        groups.reset();
        device.reset();
        platform::window::DestroyWindow(window);
    }
};

// One engine frame: draw, hand out answers, 16 ms pass.
void Frame(World& world) {
    world.scene->UpdateAndRender();
    world.queue.Dispatch();
    // The test clock gains 16 ms a frame however long the frame really took.
    world.clock.Advance(16);
    benchmark::ClobberMemory();
}

void BM_StillScene(benchmark::State& state) {
    World world;
    if (!world.error.empty()) {
        // SkipWithError does not leave the function, hence the return. The World is built before
        // the loop, so loading is not timed.
        state.SkipWithError(world.error.c_str());
        return;
    }
    for (auto _ : state) Frame(world);
    state.counters["sprites_drawn"] = world.Filed();
    // One item is one frame, so the items per second reported are frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StillScene)->Unit(benchmark::kMillisecond);

// The camera steps 20 units (past the refresh distance) left and right: the visible cells are
// worked out again every frame.
void BM_PanningCamera(benchmark::State& state) {
    World world;
    if (!world.error.empty()) {
        state.SkipWithError(world.error.c_str());
        return;
    }
    float dx = 20.0f;
    for (auto _ : state) {
        Camera* camera = world.scene->GetCamera();
        // The first frame goes from 512 to 532; after that the camera alternates between 492 and
        // 532, which is 40 units a frame, and never drifts away from the sprites.
        camera->SetPosition(Vector3(512 + dx, -384, 0));
        camera->MarkViewOutOfDate();
        dx = -dx;
        Frame(world);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PanningCamera)->Unit(benchmark::kMillisecond);

// Every node moves one unit each frame: the sprites are refiled in the grid and render groups.
void BM_MovingSprites(benchmark::State& state) {
    World world;
    if (!world.error.empty()) {
        state.SkipWithError(world.error.c_str());
        return;
    }
    // The sign flips after each frame, so a node swings between x and x + 1 and the scene stays in
    // view however many iterations run. The text lines' nodes move too.
    float step = 1.0f;
    for (auto _ : state) {
        for (SceneNode* node : world.nodes) {
            const Vector3& at = node->GetPosition();
            node->SetPosition(at.x + step, at.y, at.z);
        }
        step = -step;
        Frame(world);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovingSprites)->Unit(benchmark::kMillisecond);

}  // namespace
