// Players whose look is a 3D figure, over the sample dealer pack: the figure mode follows the
// body, the figure takes the player's sex and the model usage, each operation composes the figure
// for its action and direction, the action durations come from the figure's clips, a timed
// action of open length ends with the figure's action, and a pooled player comes back flat.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/SelfPlayer.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/effects/EffectManager.h"
#include "engine/scene3d/AttachmentManager.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"
#include "tests/engine/scene3d/FigureFixture.h"

namespace quillon {
namespace {

constexpr int32_t kDealer = 60;

struct Players3D : ::testing::Test {
    test::FigureRig rig;
    RenderDevice device{1024.0f, 768.0f};
    SceneManager scene{1024.0f, 768.0f, &device};
    PlayerManager players;

    void SetUp() override {
        players.SetClock([] { return static_cast<int32_t>(platform::sys::timeGetTime()); });
    }
    Player* Add(int32_t id, int32_t bodyType, int32_t bodyId, int32_t sex = -1) {
        if (!players.BeginAddPlayer(id, false)) return nullptr;
        PlayerCreateRecord& r = players.GetRecord();
        r.operation.from = r.operation.to = Vector3(100, -100, 0);
        r.bodyParts[bodyType] = bodyId;
        r.sex = sex;
        if (!players.EndAddPlayer()) return nullptr;
        return players.FindPlayer(id);
    }
    // Frames of the figure's loading: its per-frame step, then the notifications.
    bool Build(CharSprite3D& figure) {
        for (int i = 0; i < 5; ++i) {
            if (figure.EnsureLoaded() && figure.Pending().state == PartSet::IDLE && figure.MainSlot()->active)
                return true;
            rig.queue.Dispatch();
        }
        return false;
    }
};

TEST_F(Players3D, TheDealerBodyMakesAFigureThatTheEntityCarries) {
    Player* p = Add(7, 3, kDealer, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->figureMode, 1);
    CharSprite3D* figure = p->ShownFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(p->GetEntity()->GetSprite(), static_cast<SpriteBase*>(figure));
    EXPECT_EQ(figure->GetOwnerEntity(), p->GetEntity());
    EXPECT_EQ(p->GetEntity()->GetParentSceneNode(), p->GetNode());
    EXPECT_EQ(p->GetEntity()->GetPickId().word0, 7u) << "the entity keeps its pick id";
    EXPECT_EQ(figure->GetBindVariant(), 0) << "the player's sex";
    EXPECT_EQ(figure->GetModelUsage(), 6) << "before the game starts";
    EXPECT_EQ(figure->GetGroupName(), "player");
    // The creation's operation composed the body for standing (3) facing 1.
    EXPECT_EQ(figure->Pending().state, PartSet::REQUESTED);
    EXPECT_EQ(figure->Pending().bodyId, kDealer);
    ASSERT_TRUE(Build(*figure));

    // Clip lengths answer the action durations; the fixed times and 20/21 stay.
    const int32_t length = static_cast<int32_t>(rig.files.length < 500 ? 500 : rig.files.length);
    EXPECT_EQ(players.GetPlayerValue(7, 3), length);
    EXPECT_EQ(players.GetPlayerValue(7, 9), 500) << "attack time";
    EXPECT_EQ(players.GetPlayerValue(7, 40), 0) << "no such clip";
    EXPECT_EQ(players.GetPlayerValue(7, 20), -1);
    EXPECT_EQ(players.GetPlayerValue(8, 3), 0) << "no such player";

    // Turn and scale reach the figure; the turn shows at once.
    const Quaternion before = figure->MainSlot()->node.GetOrientation();
    EXPECT_TRUE(p->RotateFigure(90.0f, Vector3::UNIT_Y));
    EXPECT_FALSE(figure->MainSlot()->node.GetOrientation() == before);
    EXPECT_TRUE(p->ScaleFigure(2.0f));
    EXPECT_FLOAT_EQ(figure->GetScale(), 2.0f);
}

TEST_F(Players3D, ACardBodyStaysFlat) {
    Player* p = Add(7, 1, 0x101);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->figureMode, 0);
    EXPECT_EQ(p->GetFigure(), nullptr) << "no figure is made for a flat look";
    EXPECT_EQ(p->GetEntity()->GetSprite(), static_cast<SpriteBase*>(p->GetSprite()));
    EXPECT_FALSE(p->RotateFigure(90.0f, Vector3::UNIT_Y));
    EXPECT_FALSE(p->ScaleFigure(2.0f));
    EXPECT_EQ(players.GetPlayerValue(7, 3), -1);
}

// The own avatar has its figure from the start, even with a flat look; a plain player does not.
TEST_F(Players3D, TheOwnAvatarMakesItsFigureAtOnce) {
    ASSERT_TRUE(players.BeginAddPlayer(3, true));
    PlayerCreateRecord& r = players.GetRecord();
    r.operation.from = r.operation.to = Vector3(100, -100, 0);
    r.bodyParts[1] = 0x101;
    r.sex = 1;
    ASSERT_TRUE(players.EndAddPlayer());
    SelfPlayer* self = players.GetSelf();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->figureMode, 0) << "the look stays flat";
    ASSERT_NE(self->GetFigure(), nullptr);
    EXPECT_EQ(self->GetFigure()->GetBindVariant(), 1) << "the record's sex";
    EXPECT_EQ(self->ShownFigure(), nullptr);
}

// A figure put at a screen position stands at the scene's layer depth.
TEST_F(Players3D, AFigureAtAScreenPositionStandsAtTheLayerDepth) {
    ASSERT_NE(scene.GetCameraDistance(), 0.0f);
    CharSprite3D figure("player", nullptr, 0);
    ASSERT_TRUE(figure.Initialise());
    figure.BeginCompose(0);
    figure.AddPart(kDealer, 0, 3, 1, 0);
    figure.Assemble(3, 1);
    ASSERT_TRUE(Build(figure));
    figure.SetScreenPosition(12.0f, -7.0f);
    figure.Render();
    const Vector3 at = figure.MainSlot()->node.GetPosition();
    EXPECT_FLOAT_EQ(at.x, 12.0f);
    EXPECT_FLOAT_EQ(at.y, -7.0f);
    EXPECT_FLOAT_EQ(at.z, -scene.GetCameraDistance());
}

TEST_F(Players3D, OperationsComposeTheFigureForTheirActionAndDirection) {
    Player* p = Add(7, 3, kDealer);
    ASSERT_NE(p, nullptr);
    CharSprite3D* figure = p->ShownFigure();
    ASSERT_NE(figure, nullptr);
    ASSERT_TRUE(Build(*figure));

    // An attack of open length: composed for 9 facing 3, played once, and over when it has played.
    players.DoPlayerAction(7, 3, 9, -1);
    EXPECT_EQ(figure->GetActionParams().mode, 1);
    EXPECT_EQ(figure->GetActionParams().fourth, 0) << "open length";
    EXPECT_EQ(figure->GetDirection(), 3);
    EXPECT_EQ(p->lastBuiltAction, 9);
    ASSERT_TRUE(Build(*figure));
    EXPECT_FALSE(p->LookPlayedOut());
    EXPECT_FALSE(figure->IsActionFinished());

    // The same action again facing 5: the direction alone changes, nothing is requested anew.
    p->lookDirty = 0;
    PlayerOperation op;
    op.timed = 1;
    op.timedDuration = -1;
    op.actionKind = 9;
    op.direction = 5;
    op.from = op.to = p->currentPos;
    op.start = platform::sys::timeGetTime();
    op.speed = p->opSpeed;
    p->ExecuteOperation(op, 0);
    EXPECT_EQ(figure->GetDirection(), 5);
    EXPECT_EQ(figure->Pending().state, PartSet::IDLE) << "no new composition";
}

TEST_F(Players3D, SwitchingTheBodySwapsTheLookAndAResetGivesTheSex) {
    Player* p = Add(7, 3, kDealer, 1);
    ASSERT_NE(p, nullptr);
    CharSprite3D* figure = p->ShownFigure();
    ASSERT_NE(figure, nullptr);
    ASSERT_TRUE(Build(*figure));

    // 3D -> 2D: the figure is reset and kept; the entity carries the sprite again.
    ASSERT_TRUE(p->SetBodyPart(3, 0));
    ASSERT_TRUE(p->SetBodyPart(1, 0x101));
    p->ChooseFigureMode();
    EXPECT_EQ(p->figureMode, 0);
    EXPECT_EQ(p->GetFigure(), figure);
    EXPECT_FALSE(figure->MainSlot()->active) << "taken down";
    EXPECT_EQ(p->GetEntity()->GetSprite(), static_cast<SpriteBase*>(p->GetSprite()));
    EXPECT_EQ(p->GetEntity()->GetParentSceneNode(), p->GetNode());
    EXPECT_EQ(players.GetPlayerValue(7, 3), -1);

    // 2D -> 3D: the same figure, usage set again, carried by the entity, composed anew; a stone
    // tint set on the flat look carries over.
    p->SetStone(true, 0xFF808080u, 1, false, 0);
    EXPECT_EQ(figure->TintColour(), nullptr) << "the reset figure has no tint";
    ASSERT_TRUE(p->SetBodyPart(1, 0));
    ASSERT_TRUE(p->SetBodyPart(3, kDealer));
    p->ChooseFigureMode();
    ASSERT_NE(figure->TintColour(), nullptr);
    EXPECT_EQ(figure->TintColour()->enabled, 1);
    EXPECT_EQ(p->figureMode, 1);
    EXPECT_EQ(p->ShownFigure(), figure);
    EXPECT_EQ(figure->GetModelUsage(), 6);
    EXPECT_EQ(p->GetEntity()->GetSprite(), static_cast<SpriteBase*>(figure));
    p->BuildLook(0);
    EXPECT_EQ(figure->Pending().bodyId, kDealer);
    ASSERT_TRUE(Build(*figure));

    // A reset with another sex gives it to the figure.
    PlayerCreateRecord record;
    record.id = 7;
    record.sex = 0;
    record.operation.from = record.operation.to = p->currentPos;
    ASSERT_TRUE(p->Reset(record));
    EXPECT_EQ(figure->GetBindVariant(), 0);

    // Deleted: pooled with the figure kept, and flat again.
    ASSERT_TRUE(players.DeletePlayer(7, 0));
    EXPECT_EQ(p->figureMode, 0);
    EXPECT_EQ(p->GetEntity()->GetSprite(), static_cast<SpriteBase*>(p->GetSprite()));
}


// An effect stage of kind 11 makes a character attachment from its definition record and binds it
// to the anchored player's figure; the stage's end destroys it; a missing record makes nothing.
TEST_F(Players3D, AnAttachmentStageOfAnEffectGoesOnThePlayersFigure) {
    test::WriteData(rig.dir.Path(), R"(
ptb fx.ptb priority=1
  record id=500 data=0000000000000000000000000000000000000000
)");
    DataFileLoader loader;
    loader.AddDefinitionFile(6, rig.dir.File("fx.ptb"));
    loader.Preload();
    Player* p = Add(7, 3, kDealer, 0);
    ASSERT_NE(p, nullptr);
    CharSprite3D* figure = p->ShownFigure();
    ASSERT_NE(figure, nullptr);
    ASSERT_TRUE(Build(*figure));

    // Two stages: the attachment (record 500, or the missing 501) on the source player, then a
    // plain stage.
    const auto blob = [](uint32_t record) {
        std::vector<uint8_t> b(4 + 52 * 2, 0);
        b[0] = 2;
        for (int i = 0; i < 2; ++i) {
            uint8_t* r = b.data() + 4 + 52 * i;
            const uint32_t id = i == 0 ? record : 0, duration = 300;
            std::memcpy(r, &id, 4);
            r[8] = i == 0 ? 11 : 0;  // kind
            r[9] = 3;                // fixed duration
            r[11] = 1;               // anchored at the source
            std::memcpy(r + 12, &duration, 4);
            const int16_t noAction = 128;
            std::memcpy(r + 20, &noAction, 2);
        }
        return b;
    };
    const std::vector<uint8_t> found = blob(500), missing = blob(501);
    EffectManager effects;
    effects.SetConfigLookup([&](uint32_t id, const uint8_t** data, uint32_t* length, uint32_t pair[2]) {
        const std::vector<uint8_t>& b = id == 5 ? found : missing;
        *data = b.data();
        *length = static_cast<uint32_t>(b.size());
        if (pair) pair[0] = 0;
        return id == 5 || id == 6;
    });
    AttachmentManager& attachments = *AttachmentManager::Instance();
    const size_t before = attachments.Count();
    const EffectAnchor source{1, 7}, target{1, 7};
    const auto id = static_cast<uint32_t>(effects.AddEffect(5, source, target, 0, 0, 0, 0));
    ASSERT_NE(id, 0u);
    EffectInstance* e = effects.Find(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->attachedKind, 2);
    EXPECT_EQ(attachments.Count(), before + 1);
    EXPECT_EQ(figure->Attachments().count(e->attachedHandle), 1u) << "bound to the player's figure";
    EXPECT_FALSE(players.AttachToPlayerFigure(99, e->attachedHandle)) << "no such player";

    effects.DeleteEffect(id);
    EXPECT_EQ(attachments.Count(), before) << "the effect's end destroys its attachment";
    EXPECT_TRUE(figure->Attachments().empty());

    const auto none = static_cast<uint32_t>(effects.AddEffect(6, source, target, 0, 0, 0, 0));
    ASSERT_NE(none, 0u);
    EXPECT_EQ(effects.Find(none)->attachedKind, 0) << "a missing record makes nothing";
    EXPECT_EQ(attachments.Count(), before);
}

}  // namespace
}  // namespace quillon
