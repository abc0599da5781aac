// One scene from the sample installation, drawn the way a client draws it: picture sprites from
// the sample packs through the resource groups and the notification queue, a composite sprite
// with a sprite attached under it, and a line of Chinese text from GBK bytes, filed and drawn by
// the scene manager on the render device. The back buffer is compared with a committed image;
// QX_UPDATE_GOLDEN=1 in the environment rewrites the image instead.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/resources/NotificationQueue.h"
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
#include "tests/engine/sprites/DeviceTestSupport.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

constexpr int kWidth = 1024, kHeight = 768;

// A picture of icon group `group`, number `number` (glyph `ch` for icon fonts).
ResourceKey Icon(uint64_t group, uint64_t number, uint16_t ch = 0) {
    return ResourceKey(64, (group << 32 | number) << 16 | ch);
}
// The face of card `value` of `suit` (1 spades .. 4 diamonds).
ResourceKey Card(uint32_t suit, uint32_t value) { return ResourceKey::MakeKind16(suit * 256 + value, 1, 1, 0); }

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

class GoldenScene : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        OpenDevice();
        const std::string data = std::string(QX_INSTALL_DIR) + "/data/";
        for (const char* f : {"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"})
            sources.AddSource((data + f).c_str(), 0, 0, 0, 0);
        groups = std::make_unique<ResourceGroupManager>(device->GetDevice());
        ASSERT_NE(groups->CreateGroup("Default", 1), nullptr);
        fonts = std::make_unique<FontManager>(device->GetDevice());
        ASSERT_EQ(fonts->LoadFace(std::string(QX_INSTALL_DIR) + "/fonts/simsun.ttc", "song16", 16, 16), 1);
        scene = std::make_unique<SceneManager>(static_cast<float>(kWidth), static_cast<float>(kHeight), device.get());
        scene->GetCamera()->SetPosition(Vector3(kWidth / 2.0f, -kHeight / 2.0f, 0));
        scene->GetCamera()->MarkViewOutOfDate();
    }

    void TearDown() override {
        entities.clear();
        owned.clear();
        scene.reset();
        fonts.reset();
        groups.reset();
        DeviceFixture::TearDown();
    }

    // Hangs `sprite` on a new node at pixel (x, y) of the screen.
    template <class T>
    T* Place(const std::string& name, std::unique_ptr<T> sprite, float x, float y, uint8_t group = 0) {
        T* raw = sprite.get();
        SceneNode* node = scene->GetRootSceneNode()->CreateChildSceneNode(name, Vector3(x, -y, 0));
        entities.push_back(std::make_unique<SpriteEntity>(name, raw));
        entities.back()->SetRenderGroup(group);
        node->AttachObject(entities.back().get());
        owned.push_back(std::move(sprite));
        return raw;
    }

    std::unique_ptr<SimpleSprite> Picture(const ResourceKey& key) {
        return std::make_unique<SimpleSprite>(key, "Default", 0, false, nullptr);
    }

    // A composite of the pack frames `keys`, asked for at once.
    std::unique_ptr<CompositeSprite> Composite(std::vector<ResourceKey> keys) {
        auto s = std::make_unique<CompositeSprite>("Default", 0, 0);
        s->BeginCompose(0);
        for (ResourceKey& k : keys) {
            ResourceKey lookup = k;
            const FrameRecord* frame = sources.GetPicture(SourceFileManager::INFINITE_WAIT, lookup, false);
            EXPECT_NE(frame, nullptr) << k.kind << ":" << std::hex << k.id;
            s->AddPart(k, frame, 0, 0);
        }
        s->EndCompose();
        return s;
    }

    // Frames as the engine runs them: draw (which asks for pictures), then hand out the answers.
    // Sprites on no node of their own (attached ones) are loaded by whoever holds them.
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            for (SpriteBase* s : unplaced) s->EnsureLoaded();
            scene->UpdateAndRender();
            queue.Dispatch();
        }
        scene->UpdateAndRender();
    }

    // The back buffer as an opaque 32-bit image, top row first in memory order of FreeImage.
    Bitmap Capture() {
        Bitmap out(FreeImage_Allocate(kWidth, kHeight, 32, 0x00FF0000, 0x0000FF00, 0x000000FF));
        gfx::RefPtr<gfx::ISurface> bb;
        device->GetDevice()->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
        gfx::LockedRect r;
        if (!out || !bb || !gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) return nullptr;
        for (int y = 0; y < kHeight; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
            auto* dst = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(out.get(), kHeight - 1 - y));
            for (int x = 0; x < kWidth; ++x) dst[x] = src[x] | 0xFF000000u;
        }
        bb->UnlockRect();
        return out;
    }

    NotificationQueue queue;
    SourceFileManager sources;
    std::unique_ptr<ResourceGroupManager> groups;
    std::unique_ptr<FontManager> fonts;
    std::unique_ptr<SceneManager> scene;
    std::vector<std::unique_ptr<SpriteBase>> owned;
    std::vector<std::unique_ptr<SpriteEntity>> entities;
    std::vector<SpriteBase*> unplaced;
};

uint32_t At(FIBITMAP* b, int x, int y) {
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(b, kHeight - 1 - y))[x] & 0x00FFFFFFu;
}

// Pixels of `b` in the box that are not black.
int Lit(FIBITMAP* b, int left, int top, int right, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) lit += At(b, x, y) != 0;
    return lit;
}

TEST_F(GoldenScene, SamplePackSceneMatchesTheCommittedImage) {
    // A row of the four card faces, the cursors, markers and skin icons, and icon-font glyphs.
    for (uint32_t suit = 1; suit <= 4; ++suit)
        Place("card" + std::to_string(suit), Picture(Card(suit, 1)), 40.0f + 40.0f * suit, 60.0f);
    for (uint64_t n = 1; n <= 5; ++n)
        Place("cursor" + std::to_string(n), Picture(Icon(4, n)), 40.0f + 48.0f * n, 160.0f);
    for (uint64_t n = 6; n <= 8; ++n)
        Place("marker" + std::to_string(n), Picture(Icon(6, n)), 380.0f + 40.0f * n, 180.0f);
    Place("skin110", Picture(Icon(7, 110)), 80.0f, 240.0f);
    Place("skin111", Picture(Icon(7, 111)), 130.0f, 240.0f);
    // The icon-font glyphs are black: painted in a tint (colour mode 5) to show on the black screen.
    const char16_t glyphs[] = {u'1', u'+', u'2'};
    for (int i = 0; i < 3; ++i) {
        SimpleSprite* g =
            Place("glyph" + std::to_string(i), Picture(Icon(26, 1, glyphs[i])), 200.0f + 10.0f * i, 240.0f);
        g->SetColorMode(5, 0xFF, 0x80 + 0x30 * i, 0x40);
        g->SetAlphaMode(0, 0xFF);
    }
    // A picture the packs do not hold: nothing is drawn for it.
    SimpleSprite* missing = Place("missing", Picture(Icon(7, 999)), 300.0f, 240.0f);

    // A composite: the heart card with a selection marker over it, and a diamond card attached under
    // it, showing above and left of it.
    CompositeSprite* figure = Place("figure", Composite({Card(2, 1), Icon(6, 7)}), 620.0f, 60.0f);
    auto under = Composite({Card(4, 1)});
    under->SetWorldMatrix([] {
        Matrix4 m = Matrix4::IDENTITY;
        m[0][3] = 608.0f;
        m[1][3] = -48.0f;
        return m;
    }());
    figure->AttachSprite(CompositeSprite::kUnderList, under.get(), 0);
    unplaced.push_back(under.get());

    // "欢迎来到游戏大厅！" as the clients pass it: GBK bytes, white with a dark outline, in group 17.
    const std::string gbk = "\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xA3\xA1";
    TextSprite* text =
        Place("text",
              std::make_unique<TextSprite>("song16", gbk, 0xFFFFFFFFu, TextSprite::H_LEFT, TextSprite::V_TOP, 0.0f,
                                           0.0f, false, true, 0xFF202060u, false, 0, 0, 0),
              80.0f, 320.0f, 17);
    TextSprite* boxed =
        Place("boxed",
              std::make_unique<TextSprite>("song16", gbk, 0xFFFFE080u, TextSprite::H_LEFT, TextSprite::V_TOP, 0.0f,
                                           0.0f, true, false, 0, true, 0, 0, 0),
              80.0f, 360.0f);

    RunFrames(3);
    for (const auto& s : owned) {
        if (s.get() == missing) continue;
        EXPECT_TRUE(s->IsInRenderGroup()) << s->GetName();
    }
    EXPECT_FALSE(missing->IsInRenderGroup());
    EXPECT_EQ(scene->GetCompositeSpritesDrawn(), 1u);
    EXPECT_TRUE(under->IsLoadSettled());
    ASSERT_TRUE(text->IsRendered());
    ASSERT_TRUE(boxed->IsRendered());

    Bitmap shot = Capture();
    ASSERT_TRUE(shot);
    // Text and the composite are on screen where they were placed; nothing below the scene.
    EXPECT_GT(
        Lit(shot.get(), 80, 320, 80 + static_cast<int>(text->GetWidth()), 320 + static_cast<int>(text->GetHeight())),
        100);
    EXPECT_GT(Lit(shot.get(), 600, 40, 700, 160), 100);
    // The attached card lies under its owner, whose black left edge (x 620) crosses it, and the
    // owner's marker lies over both.
    EXPECT_EQ(At(shot.get(), 619, 70), 0xFFFFFFu);
    EXPECT_EQ(At(shot.get(), 620, 70), 0x000000u);
    EXPECT_EQ(At(shot.get(), 616, 58), 0x30A040u);
    EXPECT_EQ(Lit(shot.get(), 0, 500, kWidth, kHeight), 0);

    const std::string path = std::string(QX_TEST_DATA_DIR) + "/scene.png";
    const char* update = std::getenv("QX_UPDATE_GOLDEN");
    if (update && *update == '1') {
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, shot.get(), path.c_str(), 0)) << path;
        return;
    }
    Bitmap golden(FreeImage_Load(FIF_PNG, path.c_str(), 0));
    ASSERT_TRUE(golden) << path;
    if (FreeImage_GetBPP(golden.get()) != 32) golden.reset(FreeImage_ConvertTo32Bits(golden.get()));
    ASSERT_EQ(static_cast<unsigned>(kWidth), FreeImage_GetWidth(golden.get()));
    ASSERT_EQ(static_cast<unsigned>(kHeight), FreeImage_GetHeight(golden.get()));
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (At(shot.get(), x, y) != At(golden.get(), x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing) FreeImage_Save(FIF_PNG, shot.get(), "scene_actual.png", 0);  // beside the test, to look at
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "); this frame is in scene_actual.png";

    // The same scene drawn again, with the clock moved past every animation's cycle: identical.
    clock.Advance(600);
    scene->UpdateAndRender();
    Bitmap again = Capture();
    ASSERT_TRUE(again);
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) changed += At(again.get(), x, y) != At(shot.get(), x, y);
    EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace quillon::test
