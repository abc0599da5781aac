#include <gtest/gtest.h>

#include "tests/engine/scene/SceneFixture.h"

namespace quillon {
namespace {

using Strings = std::vector<std::string>;

class RenderFixture : public test::SceneFixture {
protected:
    void SetUp() override {
        LookAtScreenOrigin();
        scene->SetParticlePassRenderer([this](uint32_t pass) { device.log.push_back("pass" + std::to_string(pass)); });
    }
};

TEST_F(RenderFixture, GroupsDrawInOrderWithParticlePassesBetween) {
    AddSprite("g10", 100, -100, 10);
    AddSprite("g9_low", 100, -50, 9);   // lower on the screen: drawn after g9_high
    AddSprite("g9_high", 300, -20, 9);
    AddSprite("g0", 500, -500, 0);
    AddSprite("g17", 10, -10, 17);
    Frame();
    EXPECT_EQ(device.log, (Strings{"begin", "clear", "g0", "g9_high", "g9_low", "pass1", "g10", "pass2", "pass0",
                                   "g17", "end"}));
}

TEST_F(RenderFixture, RenderKeysOrderRowsThenColumnsThenHandles) {
    auto right = AddSprite("right", 200, -40);
    auto left = AddSprite("left", 100, -40);
    auto twin = AddSprite("twin", 100, -40);  // same spot, later handle
    auto below = AddSprite("below", 0, -41);
    Frame();
    EXPECT_EQ(Drawn(), (Strings{"left", "twin", "right", "below"}));
    EXPECT_EQ(twin.sprite->GetRenderKey() - left.sprite->GetRenderKey(), 1u);
    EXPECT_EQ(left.sprite->GetRenderKey(), ((40ull << 16) + 100ull) << 32 | 2ull);
    EXPECT_EQ(right.sprite->GetWorldMatrix()[0][3], 200.0f);

    // The entity's bias joins the handle.
    below.entity->SetRenderOrderBias(1000);
    below.node->SetPosition(100, -40, 0);
    Frame();
    EXPECT_EQ(Drawn(), (Strings{"left", "twin", "below", "right"}));
    EXPECT_EQ(scene->GetRenderGroup(0).size(), 4u);  // re-filed, not added twice
}

// A move that ends inside the whole pixels of its render key (a card's last step of a raise, a
// fraction of a pixel) still draws the sprite where its node is.
TEST_F(RenderFixture, MovesWithinTheKeysPixelDrawAtTheNodesPlace) {
    struct Case {
        float fromX, fromY, toX, toY;
    } cases[] = {
        {100.6f, -40.0f, 100.0f, -40.0f},  // a column's fraction
        {100.0f, -40.7f, 100.0f, -40.0f},  // a row's fraction: a card come up to rest
        {100.0f, -40.0f, 100.0f, -40.5f},  // and down
        {100.2f, -40.3f, 100.9f, -40.8f},  // both, never reaching the next pixel
        {100.0f, -40.0f, 101.0f, -41.0f},  // a whole pixel: the key changes as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.toX) + "," + std::to_string(c.toY));
        auto card = AddSprite("card" + std::to_string(sprites.size()), c.fromX, c.fromY);
        Frame();
        card.node->SetPosition(c.toX, c.toY, 0);
        Frame();
        EXPECT_EQ(card.sprite->GetWorldMatrix()[0][3], c.toX);
        EXPECT_EQ(card.sprite->GetWorldMatrix()[1][3], c.toY);
        EXPECT_TRUE(card.sprite->IsInRenderGroup());
    }
}

TEST_F(RenderFixture, LeavingTheViewHidingAndTheLayerMaskUnfile) {
    auto walker = AddSprite("walker", 100, -100);
    auto hidden = AddSprite("hidden", 200, -100);
    auto layered = AddSprite("layered", 300, -100);
    layered.entity->SetVisibilityFlags(0x80);
    Frame();
    ASSERT_EQ(Drawn(), (Strings{"walker", "hidden", "layered"}));

    walker.node->SetPosition(5000, -100, 0);
    hidden.entity->SetVisible(false);
    Frame();
    EXPECT_EQ(Drawn(), (Strings{"layered"}));
    EXPECT_FALSE(walker.sprite->IsInRenderGroup());

    scene->SetLayerMask(0x7EFFF & ~0x80u);
    layered.node->NeedUpdate(false);
    Frame();
    EXPECT_TRUE(Drawn().empty());

    // A sprite whose picture is not ready is never filed and stays marked for filing.
    auto waiting = AddSprite("waiting", 400, -100);
    waiting.sprite->loaded = false;
    Frame();
    EXPECT_TRUE(Drawn().empty());
    EXPECT_TRUE(waiting.node->IsRenderPlacementDirty());
}

TEST_F(RenderFixture, SetLayerVisibleTurnsClassesOffAndOnAtOnce) {
    AddSprite("plain", 100, -100);
    auto names = AddSprite("names", 200, -100);
    names.entity->SetVisibilityFlags(0x80);
    auto extra = AddSprite("extra", 300, -100);
    extra.entity->SetVisibilityFlags(0x1000);  // outside the default mask
    Frame();
    ASSERT_EQ(Drawn(), (Strings{"plain", "names"}));

    // The change shows at the next frame without any node having moved.
    EXPECT_EQ(scene->SetLayerVisible(0x80, false), 1);
    EXPECT_EQ(scene->GetLayerMask(), 0x7EFFFu & ~0x80u);
    Frame();
    EXPECT_EQ(Drawn(), (Strings{"plain"}));

    EXPECT_EQ(scene->SetLayerVisible(0x1080, true), 1);
    EXPECT_EQ(scene->GetLayerMask(), 0x7FFFFu);
    Frame();
    EXPECT_EQ(Drawn(), (Strings{"plain", "names", "extra"}));

    // An unchanged mask still rebuilds the visible set.
    EXPECT_EQ(scene->SetLayerVisible(0x80, true), 1);
    Frame();
    EXPECT_EQ(Drawn(), (Strings{"plain", "names", "extra"}));
}

TEST_F(RenderFixture, ObjectsLeavingTheirNodeLeaveTheirGroup) {
    auto detached = AddSprite("detached", 100, -100);
    auto orphan = AddSprite("orphan", 200, -100);
    auto dying = AddSprite("dying", 300, -100);
    auto kept = AddSprite("kept", 400, -100);
    Frame();
    ASSERT_EQ(scene->GetRenderGroup(0).size(), 4u);

    detached.node->DetachObject(detached.entity);
    EXPECT_TRUE(scene->DestroySceneNode("orphan"));
    entities[2].reset();  // the "dying" entity goes while attached
    EXPECT_FALSE(detached.sprite->IsInRenderGroup());
    EXPECT_FALSE(orphan.sprite->IsInRenderGroup());
    EXPECT_FALSE(dying.sprite->IsInRenderGroup());
    Frame();
    EXPECT_EQ(Drawn(), (Strings{"kept"}));

    sprites[3].reset();  // a sprite that goes first leaves its group and its entity
    EXPECT_TRUE(scene->GetRenderGroup(0).empty());
    EXPECT_EQ(kept.entity->GetSprite(), nullptr);
    Frame();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(RenderFixture, CellsLeavingTheViewUnloadTheirSprites) {
    auto p = AddSprite("a", 10, -100);  // within one cell
    Frame();
    ASSERT_TRUE(p.sprite->IsInRenderGroup());
    MoveCamera(5000, -384);
    Frame();
    EXPECT_EQ(p.sprite->unloadCalls, 1);
    EXPECT_FALSE(p.sprite->IsInRenderGroup());
    EXPECT_TRUE(p.node->IsRenderPlacementDirty());
    EXPECT_TRUE(Drawn().empty());

    MoveCamera(512, -384);  // back: the cell's nodes are filed again
    Frame();
    EXPECT_EQ(Drawn(), (Strings{"a"}));
}

TEST_F(RenderFixture, LostOrFailedDeviceDrawsNothing) {
    AddSprite("a", 100, -100);
    device.SetLost(true);
    Frame();
    EXPECT_EQ(device.log, (Strings{"begin", "a", "pass1", "pass2", "pass0", "end"}));
    device.SetLost(false);
    device.beginOk = false;
    Frame();
    EXPECT_EQ(device.log, (Strings{"begin"}));
}

TEST_F(RenderFixture, CameraMatricesReachTheDevice) {
    Frame();
    EXPECT_FLOAT_EQ(device.GetViewCentre().x, 512.0f);
    EXPECT_FLOAT_EQ(device.GetViewCentre().y, -384.0f);
    EXPECT_FLOAT_EQ(device.GetDeviceViewMatrix()[3][0], -512.0f);  // translation in the device's last row
    EXPECT_FLOAT_EQ(device.GetDeviceProjectionMatrix()[2][3], 1.0f);
}

class CompositeFixture : public RenderFixture {
protected:
    SpriteEntity* Carry(const std::string& name, CompositeSprite* sprite, float x, float y) {
        SceneNode* node = scene->GetRootSceneNode()->CreateChildSceneNode(name, Vector3(x, y, 0));
        entities.push_back(std::make_unique<SpriteEntity>(name, sprite));
        node->AttachObject(entities.back().get());
        return entities.back().get();
    }
};

TEST_F(CompositeFixture, AttachedSpritesDrawUnderAndOverTheirOwnerEveryFrame) {
    test::LoadedComposite body("player", 0), under("effect", -1), over("effect", -1), loose("effect", -1);
    body.AttachSprite(CompositeSprite::kUnderList, &under, 7);
    body.AttachSprite(CompositeSprite::kUnderList, &under, 7);  // once only
    body.AttachSprite(CompositeSprite::kOverList, &over, 0);
    body.AttachSprite(3, &loose, 0);  // no such list
    EXPECT_EQ(body.GetUnderList().size(), 1u);
    EXPECT_EQ(under.GetOwner(), &body);
    EXPECT_EQ(under.GetAttachParameter(), 7);
    EXPECT_EQ(loose.GetOwner(), nullptr);
    Carry("body", &body, 100, -100);
    Carry("loose", &loose, 300, -100);

    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        EXPECT_EQ(Drawn(), (Strings{under.GetName(), body.GetName(), over.GetName(), loose.GetName()})) << frame;
        EXPECT_EQ(scene->GetCompositeSpritesDrawn(), 1u);  // bounds mode -1 is not counted
        EXPECT_EQ(body.GetDrawStamp(), -1);
        EXPECT_EQ(under.GetDrawStamp(), -1);
        EXPECT_EQ(over.GetDrawStamp(), static_cast<int32_t>(scene->GetUpdateStamp()));
    }

    body.DetachSprite(CompositeSprite::kUnderList, &under);
    EXPECT_EQ(under.GetOwner(), nullptr);
    EXPECT_EQ(under.GetListNumber(), CompositeSprite::kUnderList);
    Frame();
    EXPECT_EQ(Drawn().front(), body.GetName());
}

class PickFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene->SetPickTargets(&targets);
        targets.cursor = Vector3(110, -110, 0);
    }
    Placed Actor(const std::string& name, uint32_t id, float x, float y, uint8_t group, uint32_t flags) {
        auto p = AddSprite(name, x, y, group);
        p.entity->SetPickId({id, id + 1000});
        p.entity->SetQueryFlags(flags);
        return p;
    }
    test::FakePickTargets targets;
};

TEST_F(PickFixture, TopmostObjectUnderTheCursorIsPicked) {
    Actor("back", 1, 100, -100, 0, 0x04);
    Actor("front", 2, 100, -101, 0, 0x04);  // lower on screen: higher key, drawn over "back"
    Actor("upper", 3, 100, -100, 1, 0x10);  // higher group, but flag 0x10 is not in the mask
    Actor("elsewhere", 4, 400, -100, 5, 0x04);
    Frame();
    PickId id;
    uint32_t flags = 0;
    ASSERT_TRUE(scene->PickObject(0, id, flags));
    EXPECT_EQ(id, (PickId{2, 1002}));
    EXPECT_EQ(flags, 0x04u);
    ASSERT_TRUE(scene->PickObject(7, id, flags));  // any other mode is mode 0
    EXPECT_EQ(id.word0, 2u);

    targets.cursor = Vector3(900, -700, 0);
    EXPECT_FALSE(scene->PickObject(0, id, flags));
}

TEST_F(PickFixture, HigherGroupWinsAndTheOwnAvatarIsNeverPicked) {
    Actor("ground", 1, 100, -101, 0, 0x04);
    Actor("me", 2, 100, -100, 3, 0x04);
    Frame();
    PickId id;
    uint32_t flags = 0;
    ASSERT_TRUE(scene->PickObject(0, id, flags));
    EXPECT_EQ(id.word0, 2u);
    targets.ownAvatar = 2;
    ASSERT_TRUE(scene->PickObject(0, id, flags));
    EXPECT_EQ(id.word0, 1u);
}

TEST_F(PickFixture, ModesSelectMasksAndActorKinds) {
    Actor("npc", 1, 100, -100, 0, 0x08);    // actor of kind 0
    Actor("thing", 2, 100, -101, 0, 0x08);  // no actor: kind 2
    Actor("card", 3, 100, -102, 0, 0x04);   // only mode 3's mask (4) or mode 0's (0xCC)
    targets.kinds[1] = 0;
    Frame();
    struct Case {
        int32_t mode;
        bool found;
        uint32_t id;
    } cases[] = {{0, true, 3}, {1, true, 2}, {2, true, 1}, {3, true, 3}};
    for (const Case& c : cases) {
        PickId id;
        uint32_t flags = 0;
        EXPECT_EQ(scene->PickObject(c.mode, id, flags), c.found) << c.mode;
        EXPECT_EQ(id.word0, c.id) << c.mode;
    }
    scene->SetPickMask(0x10);
    PickId id;
    uint32_t flags = 0;
    EXPECT_FALSE(scene->PickObject(0, id, flags));
}

}  // namespace
}  // namespace quillon
