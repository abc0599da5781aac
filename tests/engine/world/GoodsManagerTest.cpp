// Goods on the map: records by id and by unit position, their node and entities, the display
// switches on the scene's visibility mask, hover and pick values.
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/world/GoodsManager.h"
#include "tests/engine/world/WorldFixture.h"

namespace quillon::test {
namespace {

// Creates goods and checks them through three views: the manager's records, the scene node and
// label made for them, and the scene's layer mask. Ids are the main key; a unit position leads
// back to a single id. The display switches act on the scene's mask, while hovering shows the
// label of one goods. The manager is created after the world fixture and destroyed before it.
class GoodsManagerTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        goods = std::make_unique<GoodsManager>();
    }
    void TearDown() override {
        goods.reset();
        WorldFixture::TearDown();
    }
    std::unique_ptr<GoodsManager> goods;
};

TEST_F(GoodsManagerTest, GoodsAreKeptByIdAndByPosition) {
    const int32_t info[4] = {1, 2, 3, 4};
    GoodsRecord* first = goods->CreateGoods(1, 5, 7, "sword", 10, 20, info, 0xFFFF0000u, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(goods->CreateGoods(1, 5, 7, "shield", 11, 21, info, 0, 0), first) << "the same id: unchanged";
    EXPECT_EQ(first->name, "sword");
    ASSERT_NE(first->node, nullptr);
    EXPECT_EQ(first->node->GetName(), "goods_7");
    // Units are scaled by 4 and y is negated: (10, 20) becomes (40, -80).
    EXPECT_EQ(first->node->GetPosition().x, 40);
    EXPECT_EQ(first->node->GetPosition().y, -80);
    EXPECT_EQ(first->picture, nullptr) << "no such picture in the sources";
    ASSERT_NE(first->label, nullptr);
    EXPECT_EQ(first->label->GetName(), "goods_7_B");
    EXPECT_EQ(first->label->GetVisibilityFlags(), 0x4000u);
    EXPECT_EQ(first->label->GetQueryFlags(), 4u);
    EXPECT_EQ(first->star, nullptr) << "no star source";

    // A second goods on the same unit: the position answers the first until it is deleted.
    goods->CreateGoods(1, 5, 8, "coin", 10.5f, 20.9f, nullptr, 0, 0);
    // (10.5, 20.9) falls into unit (10, 20) by dropping the fractions.
    EXPECT_EQ(goods->GetGoodsId(10, 20), 7);
    EXPECT_TRUE(goods->DeleteGoods(7));
    EXPECT_FALSE(goods->DeleteGoods(7));
    // Goods 8 still lies on this unit, but the position entry went with goods 7 and does not pass
    // to it.
    EXPECT_EQ(goods->GetGoodsId(10, 20), 0);
    EXPECT_EQ(scene->GetSceneNode("goods_7"), nullptr);
    EXPECT_EQ(goods->GetGoodsCount(), 1);
    int32_t out[4] = {};
    EXPECT_FALSE(goods->GetGoodsPickInfo(7, out));
    // Goods created with null pick values still answer true.
    EXPECT_TRUE(goods->GetGoodsPickInfo(8, out));
    goods->DeleteAll();
    EXPECT_EQ(goods->GetGoodsCount(), 0);
}

TEST_F(GoodsManagerTest, DisplaySwitchesSetTheVisibilityMask) {
    // 0x4000 is the bit of the labels; the other two belong to pictures and stars.
    const uint32_t all = 0x2000 | 0x4000 | 0x8000;
    EXPECT_EQ(scene->GetLayerMask() & all, all);
    goods->SetDisplayGoods(false);
    EXPECT_EQ(scene->GetLayerMask() & all, 0u) << "names and stars go with the pictures";
    goods->SetDisplayName(true);
    // Names can be switched on by themselves while the pictures stay hidden.
    EXPECT_EQ(scene->GetLayerMask() & all, 0x4000u);
    goods->SetDisplayName(false);
    goods->SetDisplayGoods(true);
    EXPECT_EQ(scene->GetLayerMask() & all, 0x2000u | 0x8000u) << "names stay off";
}

TEST_F(GoodsManagerTest, TheHoveredGoodsShowsItsNameEvenWhenNamesAreOff) {
    GoodsRecord* r = goods->CreateGoods(1, 5, 7, "sword", 10, 20, nullptr, 0, 0);
    goods->SetDisplayName(false);
    EXPECT_FALSE(r->label->IsVisible());
    goods->SetHoverGoods(7);
    EXPECT_TRUE(r->label->IsVisible());
    // Id 0 means that no goods is hovered.
    goods->SetHoverGoods(0);
    EXPECT_FALSE(r->label->IsVisible());
    EXPECT_EQ(goods->GetHoverId(), 0);
}

}  // namespace
}  // namespace quillon::test
