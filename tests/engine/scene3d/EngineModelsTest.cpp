// The engine object and the 3D files: the model manager comes with the first stage, the resource
// groups then read the sample figure's mesh, skeleton stream, animation and model from its pack,
// and the stop takes the manager down.
#include <gtest/gtest.h>

#include "engine/exports/EngineCore.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/ModelFile.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "platform/window/Window.h"
#include "tests/engine/core/Fixtures.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tools/figurewriter/SkinnedFigure.h"

namespace quillon {
namespace {

TEST(EngineModels, TheEngineReadsTheSampleFigureThroughItsGroups) {
    test::TempDir dir;
    ASSERT_TRUE(qx::figure::WriteFigurePack(qx::figure::MakeDealerFigure(), dir.Path().c_str(), "figures"));
    const platform::window::HWND window = qxtest::HeadlessClientWindow(320, 240);
    ASSERT_NE(window, 0);
    {
        EngineCore engine;
        ASSERT_NE(engine.Init(window, 1, 320, 240), nullptr);
        engine.EndInit();
        ASSERT_NE(ModelManager::Instance(), nullptr);
        EXPECT_EQ(engine.GetModelManager(), ModelManager::Instance());
        SourceFileManager* sources = SourceFileManager::Instance();
        ASSERT_NE(sources, nullptr);
        sources->AddSource(dir.File("figures.pdp").c_str(), 0, 0, 0, 0);
        sources->AddSource(dir.File("figures.vnp").c_str(), 0, 0, 0, 0);
        ResourceGroup* group = ResourceGroupManager::Instance()->CreateGroup("player", 700, 7000);
        struct Case {
            int32_t code, frame, loadType;
        } cases[] = {{1, 0, 9}, {2, 0, 3}, {3, 3, 7}, {3, 9, 7}, {4, 0, 5}, {4, 0, 6}};
        for (const Case& c : cases) {
            const ResourceKey key = ResourceKey::MakeKind16(60, 3, c.code, c.frame);
            group->RequestResource(nullptr, key, 0, c.loadType, 0);
            GroupEntry* entry = group->FindEntry(key);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->state, GroupEntry::COMPLETE) << c.code << " " << c.frame;
        }
        auto* mesh = static_cast<Mesh*>(group->FindEntry(ResourceKey::MakeKind16(60, 3, 1, 0))->pieces[0].object);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->geometryKind, 2);
        auto* model = static_cast<Model*>(group->FindEntry(ResourceKey::MakeKind16(60, 3, 4, 0))->pieces[0].object);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->materials.count(1), 1u);
        // The model of a pack entry, found through the source file manager.
        auto direct = ModelFile::LoadResource(ResourceKey::MakeKind16(60, 3, 4, 0));
        ASSERT_NE(direct, nullptr);
        EXPECT_TRUE(direct->FindTexture(1) && direct->FindTexture(1)->IsLoaded());
        EXPECT_EQ(ModelFile::LoadResource(ResourceKey::MakeKind16(61, 3, 4, 0)), nullptr);
        // A frame of the wrong kind for its reader fails the entry (state 0), cleanly.
        const ResourceKey wrong = ResourceKey::MakeKind16(60, 3, 2, 0);
        ResourceGroup* other = ResourceGroupManager::Instance()->CreateGroup("other", 10, 100);
        other->RequestResource(nullptr, wrong, 0, 9, 0);
        EXPECT_EQ(other->FindEntry(wrong)->state, GroupEntry::FAILED);

        EXPECT_TRUE(engine.Shutdown());
        EXPECT_EQ(ModelManager::Instance(), nullptr);
    }
    platform::window::DestroyWindow(window);
}

}  // namespace
}  // namespace quillon
