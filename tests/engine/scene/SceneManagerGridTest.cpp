#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/scene/SceneFixture.h"

namespace quillon {
namespace {

using test::SceneFixture;

bool Has(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST_F(SceneFixture, ConstructionDefaults) {
    EXPECT_EQ(SceneManager::Instance(), scene.get());
    EXPECT_EQ(scene->GetLayerMask(), 0x7EFFFu);
    EXPECT_EQ(scene->GetPickMask(), 204u);
    EXPECT_NEAR(scene->GetCellWidth(), 128.0f, 1e-3f);
    EXPECT_NEAR(scene->GetCellHeight(), 256.0f, 1e-3f);
    EXPECT_FLOAT_EQ(scene->GetCameraDistance(), 665.108f);
    EXPECT_NEAR(scene->GetViewHalfWidth(), 576.0f, 1e-2f);
    EXPECT_NEAR(scene->GetViewHalfHeight(), 448.0f, 1e-2f);
    EXPECT_EQ(scene->GetRootSceneNode()->GetName(), "RootNode");
    EXPECT_TRUE(scene->GetRootSceneNode()->IsInSceneGraph());
    EXPECT_EQ(scene->GetSceneNode("RootNode"), scene->GetRootSceneNode());
    EXPECT_EQ(scene->GetCamera()->GetName(), "Main Camera");
    // Cell 520 is the cell of world (0, 0): pixel columns 0..127, rows 0..255.
    const BoundingBox& box = scene->GetCell(520).box;
    EXPECT_FLOAT_EQ(box.GetMinimum().x, 0.0f);
    EXPECT_NEAR(box.GetMaximum().x, 128.0f, 1e-3f);
    EXPECT_NEAR(box.GetMinimum().y, -256.0f, 1e-3f);
    EXPECT_FLOAT_EQ(box.GetMaximum().y, 0.0f);
}

TEST_F(SceneFixture, CellsForBoxes) {
    struct Case {
        Vector3 min, max;
        std::vector<int32_t> cells;
    } cases[] = {
        {{0, -1, 0}, {1, 0, 0}, {520}},                   // world (0, 0)
        {{200, -301, 0}, {201, -300, 0}, {779}},          // world (200, -300)
        {{120, -10, 0}, {136, 0, 0}, {520, 521}},         // straddles a column edge
        {{0, -300, 0}, {1, -200, 0}, {520, 778}},         // straddles a row edge, rows in order
        {{0, 0, 0}, {0, 0, 0}, {}},                       // a point box covers no cell
        {{40000, -10, 0}, {40001, 0, 0}, {}},             // right of the grid
    };
    for (const Case& c : cases) {
        std::vector<int32_t> cells;
        scene->GetCellsForBox(BoundingBox(c.min, c.max), cells);
        EXPECT_EQ(cells, c.cells) << c.min.x << "," << c.min.y;
    }

    // Negative coordinates clip to the 4 columns left of x = 0 and the 2 rows above y = 0.
    std::vector<int32_t> cells;
    scene->GetCellsForBox(BoundingBox({-100000, -1000, 0}, {100, 100000, 0}), cells);
    ASSERT_EQ(cells.size(), 30u);  // columns 0..4, rows 0..5
    EXPECT_EQ(cells.front(), 0);
    EXPECT_EQ(cells.back(), 5 * 258 + 4);
    // Huge and infinite boxes stay on the grid.
    scene->GetCellsForBox(BoundingBox({-1e30f, -1e30f, 0}, {1e30f, 1e30f, 0}), cells);
    EXPECT_EQ(cells.size(), 33282u);
    BoundingBox infinite;
    infinite.SetInfinite();
    scene->GetCellsForBox(infinite, cells);
    EXPECT_EQ(cells.size(), 33282u);
    scene->GetCellsForBox(BoundingBox(), cells);
    EXPECT_TRUE(cells.empty());
}

TEST_F(SceneFixture, VisibleCellsAreRecomputedOnlyAfterA16UnitMove) {
    // Right view edge at 1144: just left of the column edge at 1152 (column 8 -> index 12).
    MoveCamera(568, -384);
    scene->UpdateViewCells();
    const std::vector<int32_t> visible = scene->GetVisibleCells();
    const std::vector<int32_t> changed = scene->GetChangedCells();
    const int32_t row2col3 = 2 * 258 + 3, row2col13 = 2 * 258 + 13;
    ASSERT_TRUE(Has(visible, row2col3));
    ASSERT_FALSE(Has(visible, row2col13));
    EXPECT_FALSE(changed.empty());

    MoveCamera(578, -384);  // 10 units: the edge passes 1152, yet nothing is recomputed
    scene->UpdateViewCells();
    EXPECT_EQ(scene->GetVisibleCells(), visible);
    EXPECT_EQ(scene->GetChangedCells(), changed);

    MoveCamera(584, -384);  // 16 units from the last refresh
    scene->UpdateViewCells();
    EXPECT_TRUE(Has(scene->GetVisibleCells(), row2col13));
    EXPECT_FALSE(Has(scene->GetVisibleCells(), row2col3));
    EXPECT_TRUE(Has(scene->GetLeftCells(), row2col3));
    EXPECT_EQ(scene->GetCell(row2col3).state, GridCell::OUTSIDE);
    EXPECT_EQ(scene->GetCell(row2col13).state, GridCell::PARTLY_INSIDE);
    EXPECT_EQ(scene->GetCell(2 * 258 + 8).state, GridCell::INSIDE);
}

TEST_F(SceneFixture, ACameraThatNeverMovedStillFindsItsCells) {
    // The camera stays on the world origin: the first view update finds the cells around it,
    // and so does the first one after the scene was cleared.
    auto p = AddSprite("centre", 10, -10);
    Frame();
    EXPECT_TRUE(Has(scene->GetVisibleCells(), 0));
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"centre"}));

    scene->ClearScene();
    EXPECT_TRUE(scene->GetVisibleCells().empty());
    p.node->NeedUpdate(false);
    Frame();
    EXPECT_TRUE(Has(scene->GetVisibleCells(), 0));
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"centre"}));
}

TEST_F(SceneFixture, NodesAreFiledIntoTheCellsOfTheirBoxAndLeaveOnANullBox) {
    LookAtScreenOrigin();
    auto p = AddSprite("walker", 120, -10, 0, 16, 16);  // columns 0 and 1 of row 0
    Frame();
    EXPECT_EQ(p.node->CellList(), (std::vector<int32_t>{520, 521}));
    EXPECT_EQ(scene->GetCell(521).nodes.count("walker"), 1u);

    p.node->SetPosition(300, -10, 0);
    Frame();
    EXPECT_EQ(p.node->CellList(), (std::vector<int32_t>{522}));
    EXPECT_EQ(scene->GetCell(520).nodes.count("walker"), 0u);

    p.node->DetachAllObjects();
    Frame();
    EXPECT_TRUE(p.node->CellList().empty());
    EXPECT_EQ(scene->GetCell(522).nodes.count("walker"), 0u);
}

TEST_F(SceneFixture, ObjectTouchingTheViewBoxEdgeIsFiled) {
    LookAtScreenOrigin();  // view box A: z from -2000 to 0
    auto touching = AddSprite("touching", 100, -100);
    auto outside = AddSprite("outside", 200, -100);
    touching.node->SetPosition(100, -100, 0.5f);  // box z from 0 to 1: touches the top face
    outside.node->SetPosition(200, -100, 0.75f);  // box z from 0.25: clear of it
    Frame();
    EXPECT_TRUE(touching.sprite->IsInRenderGroup());
    EXPECT_FALSE(outside.sprite->IsInRenderGroup());
    EXPECT_EQ(outside.sprite->ensureCalls, 0);
}

TEST_F(SceneFixture, BoxQueriesListAnIdOncePerCell) {
    LookAtScreenOrigin();
    auto p = AddSprite("npc", 120, -10, 0, 16, 16);
    p.entity->SetQueryFlags(8);
    p.entity->SetPickId({77, 0});
    auto q = AddSprite("other", 300, -10, 0, 16, 16);
    q.entity->SetQueryFlags(4);  // no flag 8: never listed
    Frame();
    std::vector<uint32_t> ids;
    const BoundingBox box({0, -200, -10}, {500, 0, 10});
    scene->QueryObjectsInBox(box, ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{77, 77}));
    scene->QueryObjectsInBox(BoundingBox({0, -200, -10}, {100, 0, 10}), ids);  // misses the npc's box
    EXPECT_TRUE(ids.empty());

    p.entity->SetVisible(false);
    scene->QueryObjectsInBox(box, ids);
    EXPECT_TRUE(ids.empty());
    scene->QueryObjectsInCells(box, ids);  // no visibility or box test
    EXPECT_EQ(ids, (std::vector<uint32_t>{77, 77}));
}

TEST_F(SceneFixture, DeviceResizeResetsTheCameraAndMarksEveryNode) {
    LookAtScreenOrigin();
    auto p = AddSprite("a", 10, -10);
    Frame();
    EXPECT_FALSE(p.node->IsRenderPlacementDirty());
    float told = 0;
    scene->SetResizeListener([&](float w, float) { told = w; });
    scene->SetRefreshPending(true);
    device.Resize(800, 600);
    scene->OnDeviceResize(800, 600);
    EXPECT_EQ(scene->GetUpdateStamp(), 0u);
    EXPECT_FLOAT_EQ(scene->GetCameraDistance(), 519.615f);
    EXPECT_NEAR(scene->GetCamera()->GetAspectRatio(), 800.0f / 600.0f, 1e-6f);
    EXPECT_NEAR(scene->GetViewHalfWidth(), 464.0f, 1e-2f);
    EXPECT_NEAR(scene->GetViewHalfHeight(), 364.0f, 1e-2f);
    EXPECT_NEAR(SceneManager::UnitsPerPixelX(), 1.0f, 1e-5f);
    EXPECT_FALSE(scene->IsRefreshPending());
    EXPECT_TRUE(p.node->IsRenderPlacementDirty());
    EXPECT_TRUE(scene->GetRootSceneNode()->IsRenderPlacementDirty());
    EXPECT_EQ(told, 800.0f);

    // The camera stays where it was; the next frame still sizes the view boxes anew.
    Frame();
    EXPECT_NEAR(scene->GetViewBoxA().GetMaximum().x - scene->GetViewBoxA().GetMinimum().x, 928.0f, 1e-2f);
}

TEST_F(SceneFixture, VisibleSetRequestsPicturesInViewAndRefilesNextFrame) {
    LookAtScreenOrigin();
    auto inView = AddSprite("in", 100, -100);
    auto farAway = AddSprite("far", 5000, -100);
    scene->UpdateVisibleSet();
    EXPECT_EQ(inView.sprite->loadState, 1);
    EXPECT_EQ(farAway.sprite->loadState, 0);
    EXPECT_TRUE(scene->IsRefreshPending());
    for (int g = 0; g < SceneManager::kRenderGroupCount; ++g) EXPECT_TRUE(scene->GetRenderGroup(g).empty());

    Frame();
    EXPECT_FALSE(scene->IsRefreshPending());
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"in"}));
}

TEST_F(SceneFixture, ClearSceneEmptiesGroupsAndCellLists) {
    LookAtScreenOrigin();
    auto p = AddSprite("a", 100, -100);
    Frame();
    ASSERT_EQ(scene->GetRenderGroup(0).size(), 1u);
    const int32_t cell = p.node->CellList().front();
    scene->ClearScene();
    EXPECT_TRUE(scene->GetRenderGroup(0).empty());
    EXPECT_FALSE(p.sprite->IsInRenderGroup());
    EXPECT_TRUE(scene->GetVisibleCells().empty());
    EXPECT_EQ(scene->GetCell(cell).state, GridCell::OUTSIDE);

    // The next map is shown at the same view centre: the view is placed again all the same.
    scene->UpdateVisibleSet();
    EXPECT_FALSE(scene->GetVisibleCells().empty());
    Frame();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"a"}));
}

TEST_F(SceneFixture, DestroyingNodes) {
    auto p = AddSprite("a", 100, -100);
    SceneNode* child = p.node->CreateChildSceneNode("a_child");
    child->CreateChildSceneNode("a_grandchild");
    EXPECT_NE(scene->GetSceneNode("a_grandchild"), nullptr);
    p.node->RemoveAndDestroyAllChildren();
    EXPECT_EQ(scene->GetSceneNode("a_child"), nullptr);
    EXPECT_EQ(scene->GetSceneNode("a_grandchild"), nullptr);
    EXPECT_EQ(p.node->NumChildren(), 0);

    EXPECT_TRUE(scene->DestroySceneNode("a"));
    EXPECT_FALSE(scene->DestroySceneNode("a"));
    EXPECT_FALSE(p.entity->IsAttached());  // the entity stays with its owner
}

}  // namespace
}  // namespace quillon
