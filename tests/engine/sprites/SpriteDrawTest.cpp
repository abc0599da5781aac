// Sprites drawn by the render device into the back buffer: the picture sprite's current frame,
// the composite sprite's parts with their colours, and composite sprites attached under and
// over a sprite that the scene manager draws.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "tests/engine/sprites/DeviceTestSupport.h"
#include "tests/engine/sprites/FakePictureSource.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kGrey = 0xFF808080u;

class SpriteDrawTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        OpenDevice();
    }

    // A delivered entry whose pieces (from `frame`) carry the given textures.
    GroupEntry* Entry(const ResourceKey& key, FrameRecord* frame, std::vector<uint32_t> colours) {
        GroupEntry* e = source.MakeEntry(key, frame);
        for (size_t i = 0; i < e->pieces.size(); ++i) {
            textures.push_back(SolidTexture(frame->pieces[i].width, frame->pieces[i].height, colours[i]));
            e->pieces[i].texture = textures.back().get();
            e->pieces[i].uScale = e->pieces[i].vScale = 1.0f;
        }
        return e;
    }

    FrameRecord* Frame(int count, int16_t x, int16_t y, int16_t size, int16_t layer = 0) {
        frames.push_back(std::make_unique<FrameRecord>(FakePictureSource::MakeFrame(count, x, y, size, size, 100, layer)));
        return frames.back().get();
    }

    // A loaded composite of one part of `colour` pieces at (x, y), `size` square.
    std::unique_ptr<CompositeSprite> Composite(uint64_t id, int16_t x, int16_t y, int16_t size, uint32_t colour) {
        auto s = std::make_unique<CompositeSprite>("Default", 0, -1);
        FrameRecord* f = Frame(1, x, y, size);
        ResourceKey key(8, id);
        s->BeginCompose(0);
        s->AddPart(key, f, 0, 0);
        s->EndCompose();
        s->EnsureLoaded();
        s->OnNotify(FakePictureSource::Answer(Entry(key, f, {colour}), source.requests.back().ticket), 0);
        EXPECT_TRUE(s->EnsureLoaded());
        return s;
    }

    static Matrix4 At(float x, float y) {
        Matrix4 m = Matrix4::IDENTITY;
        m[0][3] = x;
        m[1][3] = y;
        return m;
    }

    void Draw(const std::function<void()>& body) {
        ASSERT_TRUE(device->BeginScene());
        device->Clear();
        body();
        device->EndScene();
    }

    FakePictureSource source;
    std::vector<std::unique_ptr<FrameRecord>> frames;
    std::vector<gfx::RefPtr<gfx::ITexture>> textures;
};

TEST_F(SpriteDrawTest, PictureSpriteDrawsItsCurrentFrame) {
    FrameRecord* f = Frame(2, 2, 3, 4);  // pieces at (2, 3) and (12, 3)
    SimpleSprite s(ResourceKey(8, 1), "Default", 0, false, f);
    s.SetWorldMatrix(At(100, -50));
    // Not loaded yet: nothing drawn, still a success.
    Draw([&] { EXPECT_TRUE(device->DrawSimpleSprite(&s)); });
    EXPECT_EQ(Pixel(102, 53), 0u);

    s.EnsureLoaded();
    s.OnNotify(FakePictureSource::Answer(Entry(ResourceKey(8, 1), f, {kRed, kGreen}), s.GetTicket()), 0);
    ASSERT_TRUE(s.EnsureLoaded());
    Draw([&] { device->DrawSimpleSprite(&s); });
    EXPECT_EQ(Pixel(102, 53), 0xFF0000u);
    EXPECT_EQ(Pixel(105, 56), 0xFF0000u);
    EXPECT_EQ(Pixel(112, 53), 0u);

    clock.Advance(150);  // frame 1: the second piece
    Draw([&] { device->DrawSimpleSprite(&s); });
    EXPECT_EQ(Pixel(102, 53), 0u);
    EXPECT_EQ(Pixel(112, 53), 0x00FF00u);

    // Colour mode 5 with a tint paints the tint.
    s.SetColorMode(5, 0, 0, 255);
    s.SetAlphaMode(0, 255);
    Draw([&] { device->DrawSimpleSprite(&s); });
    EXPECT_EQ(Pixel(112, 53), 0x0000FFu);
}

TEST_F(SpriteDrawTest, CompositePartsDrawWithTheirColours) {
    // A main part and a coloured sub-part found through the main frame's clip.
    ClipRecord clip;
    clip.extra[0] = 5;
    FrameRecord* main = Frame(1, 0, 0, 4, 0);
    main->clip = &clip;
    FrameRecord* sub = Frame(1, 10, 0, 4, 1);
    const ResourceKey mainKey = ResourceKey::MakeKind8Part(1, 2, 3, 4, 5);
    ResourceKey key = mainKey;
    const ResourceKey subKey = ResourceKey::MakeKind32(5, 4, 5);
    source.pictures[subKey.id] = sub;
    CompositeSprite s("Default", 0, 0);
    s.BeginCompose(0);
    s.AddPart(key, main, 0xFF000040u, 0);
    s.EndCompose();
    s.EnsureLoaded();
    ASSERT_EQ(source.requests.size(), 2u);
    s.OnNotify(FakePictureSource::Answer(Entry(mainKey, main, {kGrey}), source.requests[0].ticket), 0);
    s.OnNotify(FakePictureSource::Answer(Entry(subKey, sub, {kGrey}), source.requests[1].ticket), 0);
    ASSERT_TRUE(s.EnsureLoaded());
    s.SetWorldMatrix(At(20, -20));
    Draw([&] { EXPECT_TRUE(device->DrawCompositeSprite(&s)); });
    EXPECT_EQ(Pixel(20, 20), 0x808080u);  // colour mode 0 as it is
    EXPECT_EQ(Pixel(30, 20), 0x8080C0u);  // the part's colour added

    // Under colour mode 4 the part's colour joins the sprite's tint.
    s.SetColorMode(4, 0x40, 0, 0);
    Draw([&] { device->DrawCompositeSprite(&s); });
    EXPECT_EQ(Pixel(20, 20), 0xC08080u);
    EXPECT_EQ(Pixel(30, 20), 0xC080C0u);

    // Play mode 2 past its end draws nothing.
    CompositeSprite once("Default", 0, 0);
    PlayRecord play;
    play.playMode = 2;
    FrameRecord* f = Frame(1, 0, 0, 4);
    ResourceKey k(8, 41);
    once.BeginCompose(0);
    once.AddPart(k, f, 0, 0);
    once.SetPlayRecord(play);
    once.EndCompose();
    once.EnsureLoaded();
    once.OnNotify(FakePictureSource::Answer(Entry(k, f, {kRed}), source.requests.back().ticket), 0);
    ASSERT_TRUE(once.EnsureLoaded());
    once.SetWorldMatrix(At(50, -50));
    Draw([&] { device->DrawCompositeSprite(&once); });
    EXPECT_EQ(Pixel(50, 50), 0xFF0000u);
    clock.Advance(100);
    Draw([&] { device->DrawCompositeSprite(&once); });
    EXPECT_EQ(Pixel(50, 50), 0u);
}

TEST_F(SpriteDrawTest, AttachedSpritesDrawWithTheirOwner) {
    SceneManager scene(1024.0f, 768.0f, device.get());
    scene.GetCamera()->SetPosition(Vector3(512, -384, 0));
    scene.GetCamera()->MarkViewOutOfDate();

    // Owner: green 8 x 8 at (100, 100). Under: red 12 x 12 from (98, 98). Over: blue 4 x 4 at (102, 102).
    auto owner = Composite(1, 0, 0, 8, kGreen);
    auto under = Composite(2, -2, -2, 12, kRed);
    auto over = Composite(3, 2, 2, 4, kBlue);
    under->SetWorldMatrix(At(100, -100));
    over->SetWorldMatrix(At(100, -100));
    owner->AttachSprite(CompositeSprite::kUnderList, under.get(), 0);
    owner->AttachSprite(CompositeSprite::kOverList, over.get(), 0);
    SceneNode* node = scene.GetRootSceneNode()->CreateChildSceneNode("owner", Vector3(100, -100, 0));
    SpriteEntity entity("owner", owner.get());
    node->AttachObject(&entity);

    for (int frame = 0; frame < 2; ++frame) {
        scene.UpdateAndRender();
        EXPECT_EQ(Pixel(98, 98), 0xFF0000u) << frame;     // under, outside the owner
        EXPECT_EQ(Pixel(100, 100), 0x00FF00u) << frame;   // owner over the under sprite
        EXPECT_EQ(Pixel(103, 103), 0x0000FFu) << frame;   // over sprite on top
        EXPECT_EQ(Pixel(120, 120), 0u) << frame;
    }
    node->DetachObject(&entity);
}

}  // namespace
}  // namespace quillon::test
