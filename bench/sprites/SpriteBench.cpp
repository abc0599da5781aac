// Frame cost at 1024 x 768 on the CPU device: the scene manager filing and drawing 500 picture
// sprites (64 x 96, blended) and 20 lines of text, all in view, on a headless client window.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/resources/FontManager.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/SpritePictureSource.h"
#include "engine/core/scene/TextSprite.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Window.h"

namespace {

using namespace quillon;
namespace gfx = platform::gfx;

// Answers every request with a ticket; the pictures are handed over directly.
class InstantSource : public SpritePictureSource {
public:
    // Tickets start at 1 and differ for each request. No notification is sent from here; the World
    // constructor calls OnNotify itself.
    bool Request(NotificationHandler*, const std::string&, const ResourceKey&, uint64_t& ticket) override {
        ticket = ++last;
        return true;
    }
    // Nothing to give back: the textures and entries belong to the World.
    void Release(const std::string&, const ResourceKey&, uint64_t) override {}
    uint64_t last = 0;
};

// Sprites and entries point into `frame`, `entries` and `textures`, so a World must not be moved,
// and those members must outlive the sprites.
struct World {
    static constexpr int kSprites = 500;
    static constexpr int kTextLines = 20;
    InstantSource source;
    platform::window::HWND window = 0;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<SceneManager> scene;
    std::unique_ptr<FontManager> fonts;
    FrameRecord frame;
    GroupEntry entries[4];
    gfx::RefPtr<gfx::ITexture> textures[4];
    std::vector<std::unique_ptr<SpriteBase>> sprites;
    std::vector<std::unique_ptr<SpriteEntity>> entities;

    World() {
        platform::window::SelectBackend(platform::window::BackendKind::Headless);
        // Must come before the sprites are loaded, as they get their tickets from the installed
        // source.
        SpritePictureSource::Install(&source);
        platform::window::CreateParams p;
        p.width = 1024;
        p.height = 768;
        window = platform::window::CreateWindow(p);
        device = std::make_unique<RenderDevice>(window, 1, 1024.0f, 768.0f);
        scene = std::make_unique<SceneManager>(1024.0f, 768.0f, device.get());
        scene->GetCamera()->SetPosition(Vector3(512, -384, 0));
        scene->GetCamera()->MarkViewOutOfDate();
        fonts = std::make_unique<FontManager>(device->GetDevice());
        fonts->LoadFace("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "song12", 12, 12);

        PiecePlacement piece;
        piece.width = 64;
        piece.height = 96;
        // One piece of 64 x 96, the size of the textures below; it pairs with the single element
        // that each entry's `pieces` is resized to.
        frame.pieces.push_back(piece);
        // The top byte is alpha: 0xC0, 0x80, 0xFF and 0x60, so three of the four pictures are
        // translucent and really need blending.
        const uint32_t colours[4] = {0xC0FF4020u, 0x8020FF40u, 0xFF2040FFu, 0x60FFFFFFu};
        for (int i = 0; i < 4; ++i) {
            device->GetDevice()->CreateTexture(64, 96, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed,
                                               textures[i].put());
            gfx::LockedRect r;
            textures[i]->LockRect(0, &r, nullptr, 0);
            for (int y = 0; y < 96; ++y) {
                // Rows are stepped by the pitch in bytes, which may be more than 64 * 4.
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch);
                for (int x = 0; x < 64; ++x) row[x] = colours[i];
            }
            textures[i]->UnlockRect(0);
            entries[i].key = ResourceKey(8, static_cast<uint64_t>(i + 1));
            entries[i].state = GroupEntry::COMPLETE;
            entries[i].frame = &frame;
            entries[i].pieces.resize(1);
            // A raw pointer: the reference that keeps the texture alive is the one in `textures`.
            entries[i].pieces[0].texture = textures[i].get();
        }

        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFF;
        };
        // The four entries are dealt out in turn, so each picture is shared by 125 sprites.
        for (int i = 0; i < kSprites; ++i) {
            auto s = std::make_unique<SimpleSprite>(entries[i % 4].key, "Default", 0, true, &frame);
            // Loading comes first because the message below must carry the ticket the sprite now
            // holds. Calling OnNotify directly then completes the picture without any queue, so
            // delivery has no part in this benchmark.
            s->EnsureLoaded();
            NotificationMessage m;
            m.state = GroupEntry::COMPLETE;
            m.ticket = s->GetTicket();
            m.resource = &entries[i % 4];
            s->OnNotify(m, 0);
            // 960 is 1024 - 64 and 672 is 768 - 96, so even the extreme position, 959 and -671,
            // leaves a whole sprite on screen: its edges end at 1023 and 767.
            Place(std::move(s), static_cast<float>(next() % 960), -static_cast<float>(next() % 672), i);
        }
        const std::string line = platform::text::Utf8ToGbk("第一行 The quick brown fox 跳过懒狗");
        for (int i = 0; i < kTextLines; ++i) {
            auto t = std::make_unique<TextSprite>("song12", line, 0xFFFFFFFFu, TextSprite::H_LEFT, TextSprite::V_TOP, 0,
                                                  0, false, true, 0xFF000000u, false, 0, 0, 0);
            // Names run on from s500, clear of the picture sprites, and the last line stands at
            // -704.
            Place(std::move(t), 20.0f, -20.0f - 36.0f * static_cast<float>(i), kSprites + i);
        }
    }

    // The entity and node get raw pointers while `entities` and `sprites` keep the ownership. The
    // entity is made before the sprite is moved, since `sprite` is null afterwards.
    void Place(std::unique_ptr<SpriteBase> sprite, float x, float y, int i) {
        const std::string name = "s" + std::to_string(i);
        SceneNode* node = scene->GetRootSceneNode()->CreateChildSceneNode(name, Vector3(x, y, 0));
        entities.push_back(std::make_unique<SpriteEntity>(name, sprite.get()));
        node->AttachObject(entities.back().get());
        sprites.push_back(std::move(sprite));
    }

    // Back-buffer pixels that are not black: shows that the frame really draws.
    size_t LitPixels() {
        gfx::RefPtr<gfx::ISurface> bb;
        device->GetDevice()->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
        gfx::LockedRect r;
        size_t lit = 0;
        if (bb && gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) {
            for (int y = 0; y < 768; ++y) {
                auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                for (int x = 0; x < 1024; ++x) lit += (row[x] & 0xFFFFFFu) != 0;
            }
            bb->UnlockRect();
        }
        return lit;
    }

    // Entities go before the sprites they point to, and the textures before the device that made
    // them. The source is uninstalled last: it is a member, so the global pointer would dangle,
    // yet sprites may still call Release while they are destroyed.
    ~World() {
        entities.clear();
        sprites.clear();
        scene.reset();
        fonts.reset();
        for (auto& t : textures) t.reset();
        device.reset();
        platform::window::DestroyWindow(window);
        SpritePictureSource::Install(nullptr);
    }
};

void BM_SpritesAndTextFrame(benchmark::State& state) {
    World world;
    world.scene->UpdateAndRender();  // loads everything
    world.scene->UpdateAndRender();
    // Read before the loop, so that locking and scanning the back buffer is not timed.
    state.counters["lit_pixels"] = static_cast<double>(world.LitPixels());
    for (auto _ : state) {
        world.scene->UpdateAndRender();
        // Makes the compiler assume that memory is read here, so the frame's writes cannot be
        // optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpritesAndTextFrame)->Unit(benchmark::kMillisecond);

}  // namespace
