// The 2D look's bookkeeping: body parts and their dirty mark, the weapon set choosing a weapon
// class and its action table, the one special weapon at a time, and the render group and query
// flags a rebuild gives.
#include <string>

#include "engine/core/scene/SpriteEntity.h"
#include "engine/world/Player.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

using PlayerLookTest = WorldFixture;

TEST_F(PlayerLookTest, BodyPartsMarkTheLookDirtyOnlyWhenTheyChange) {
    Player* p = AddPlayer(5);
    p->lookDirty = 0;
    p->SetBodyPart(3, 40);
    EXPECT_TRUE(p->lookDirty);
    p->lookDirty = 0;
    p->SetBodyPart(3, 40);
    EXPECT_FALSE(p->lookDirty) << "the same id again";
    p->SetBodyPart(3, 0);
    EXPECT_TRUE(p->lookDirty);
    EXPECT_EQ(p->bodyParts.count(3), 0u) << "part id 0 removes the part";
}

TEST_F(PlayerLookTest, WeaponsChooseTheClassAndItsActionTable) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> weapons;  // type, id
        int32_t weaponClass;
        int32_t stand, walk, attack;
    };
    const Case cases[] = {
        {{}, 0, 3, 5, 9},
        {{{6, 11}}, 0, 0, 5, 9},  // a hand weapon outside a game stands with action 0
        {{{8, 12}}, 1, 35, 37, 41},
        {{{25, 13}}, 2, 3, 5, 3},
        {{{29, 14}}, 3, 3, 5, 3},
        {{{26, 15}}, 4, 3, 5, 3},
        {{{27, 16}}, 5, 3, 5, 3},
        {{{28, 17}, {8, 12}}, 6, 3, 5, 3},
        {{{3, 17}}, 0, 3, 5, 9},  // type 3 is not a weapon type
    };
    int32_t id = 10;
    for (const Case& c : cases) {
        Player* p = AddPlayer(++id);
        for (auto [type, wid] : c.weapons) p->SetWeapon(type, wid, 0);
        SCOPED_TRACE(id);
        EXPECT_EQ(p->weaponClass, c.weaponClass);
        EXPECT_EQ(p->ResolveAction(3), c.stand);
        EXPECT_EQ(p->ResolveAction(5), c.walk);
        EXPECT_EQ(p->ResolveAction(9), c.attack);
        EXPECT_EQ(p->ResolveAction(77), 77) << "other actions pass";
    }
}

TEST_F(PlayerLookTest, OnlyOneSpecialWeaponIsHeld) {
    Player* p = AddPlayer(5);
    p->SetWeapon(26, 15, 0);
    p->SetWeapon(28, 17, 0);
    EXPECT_EQ(p->weapons.count(26), 0u);
    EXPECT_EQ(p->weapons.count(28), 1u);
    EXPECT_EQ(p->weaponClass, 6);
    p->SetWeapon(28, 0, 0);
    EXPECT_TRUE(p->weapons.empty());
    EXPECT_EQ(p->weaponClass, 0);
}

TEST_F(PlayerLookTest, RebuildsSetRenderGroupsAndQueryFlags) {
    Player* p = AddPlayer(5);
    EXPECT_EQ(p->GetEntity()->GetRenderGroup(), 12);
    EXPECT_EQ(p->GetEntity()->GetQueryFlags(), 8u);
    p->SetWeapon(29, 14, 0);
    p->BuildLook(0);
    EXPECT_EQ(p->GetEntity()->GetRenderGroup(), 13) << "class 3 draws in group 13";
    // A fallen actor of render class 2 lies in group 8 and is no longer picked.
    PlayerOperation fall;
    fall.actionKind = 2;
    fall.from = fall.to = p->currentPos;
    p->ExecuteOperation(fall, 0);
    EXPECT_EQ(p->GetEntity()->GetRenderGroup(), 8);
    EXPECT_EQ(p->GetEntity()->GetQueryFlags(), 2u);
    // A fixed move layer wins over the rebuilds until it is taken away.
    p->SetMoveLayer(5);
    p->DoAction(9, 1, 0);
    EXPECT_EQ(p->GetEntity()->GetRenderGroup(), 5);
    p->SetMoveLayer(19);
    EXPECT_EQ(p->moveLayer, -1);
}

TEST_F(PlayerLookTest, TheMapEffectNumberPicksTheSpecialWeaponsPictureGroup) {
    // Header byte 33 (0 stands for 100): maps 105 and 110 draw weapon classes 4-6 from group 4.
    struct Case {
        uint8_t layer;
        int32_t special, plain;
    } cases[] = {{0, 2, 3}, {100, 2, 3}, {105, 4, 3}, {110, 4, 3}, {106, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layer));
        MapContent map;
        map.layer = c.layer;
        ASSERT_TRUE(maps->ChangeMap(WriteMap("m" + std::to_string(c.layer) + ".map", map), 5, 5));
        Player* p = AddPlayer(5);
        ASSERT_NE(p, nullptr);
        p->sex = 1;
        EXPECT_EQ(p->PictureGroup(), c.plain) << "other classes follow the sex";
        p->SetWeapon(27, 15, 0);
        ASSERT_EQ(p->weaponClass, 5);
        EXPECT_EQ(p->PictureGroup(), c.special);
        players->DeletePlayer(5, 0);
    }
}

}  // namespace
}  // namespace quillon::test
