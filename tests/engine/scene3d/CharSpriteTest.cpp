// The 3D character over the sample dealer pack: facing tables, the pending and current sets
// over frames of notifications, the quick path, the fallback action, turning on the injected
// clock, unload and rebuild, a missing part, tints and boxes.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/resources/ResourceGroup.h"
#include "engine/scene3d/RenderSystem.h"
#include "platform/gfx/D3dxMath.h"
#include "tests/engine/golden/GoldenFrame.h"
#include "tools/modelwriter/ModelWriter.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "tests/engine/scene3d/FigureFixture.h"
#include "tests/engine/scene3d/FigurePartsPack.h"

namespace quillon {
namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectQuat(const Quaternion& q, float w, float x, float y, float z) {
    EXPECT_NEAR(q.w, w, 1e-5f);
    EXPECT_NEAR(q.x, x, 1e-5f);
    EXPECT_NEAR(q.y, y, 1e-5f);
    EXPECT_NEAR(q.z, z, 1e-5f);
}

TEST(CharSpriteFacing, TablesForThirtyAndNinetyDegreeTilt) {
    struct Case {
        const CharSprite3D::FacingTable& table;
        float halfTilt;
    } cases[] = {{CharSprite3D::FacingTable30(), 15.0f}, {CharSprite3D::FacingTable90(), 45.0f}};
    for (const Case& c : cases) {
        const float a = c.halfTilt * kPi / 180.0f;
        for (int i = 1; i <= 8; ++i) {
            const float t = (i - 1) * 22.5f * kPi / 180.0f;
            ExpectQuat(c.table[i], std::cos(a) * std::cos(t), std::sin(a) * std::cos(t), std::cos(a) * std::sin(t),
                       std::sin(a) * std::sin(t));
        }
        ExpectQuat(c.table[0], c.table[1].w, c.table[1].x, c.table[1].y, c.table[1].z);
        // Index 5 faces the other way: half a turn about y after the same tilt.
        ExpectQuat(c.table[5], 0.0f, 0.0f, std::cos(a), std::sin(a));
    }
    ExpectQuat(CharSprite3D::FacingTable30()[1], 0.9659258f, 0.2588190f, 0, 0);
}

struct Character : ::testing::Test {
    test::FigureRig rig;
    CharSprite3D figure{"player", nullptr, 0};

    void SetUp() override { ASSERT_TRUE(figure.Initialise()); }
    void Compose(int32_t id, int32_t action, int32_t direction = 1) {
        figure.BeginCompose(0);
        figure.AddPart(id, 0, 3, 1, 0);
        figure.Assemble(action, direction);
    }
    // Frames until the figure is built: EnsureLoaded, then the next frame's dispatch.
    int FramesToBuild(int limit = 5) {
        for (int frame = 1; frame <= limit; ++frame) {
            if (figure.EnsureLoaded() && figure.Pending().state == PartSet::IDLE) return frame;
            rig.queue.Dispatch();
        }
        return -1;
    }
    size_t Tickets(const PartSet& set) {
        size_t n = 0;
        const_cast<PartSet&>(set).ForEachEntry([&](PartEntry& e) { n += e.ticket != 0; });
        return n;
    }
};

TEST_F(Character, PendingAndCurrentStatesOverFrames) {
    EXPECT_FALSE(figure.EnsureLoaded()) << "nothing composed";
    Compose(60, 9, 3);
    EXPECT_EQ(figure.Pending().state, PartSet::REQUESTED);
    EXPECT_EQ(figure.Pending().figureEntries.size(), 4u) << "mesh, skin, animation, model";
    EXPECT_EQ(figure.Pending().bodyId, 60);
    EXPECT_EQ(figure.Pending().bodyFromDirect, 1);

    EXPECT_FALSE(figure.EnsureLoaded());
    EXPECT_EQ(figure.Pending().state, PartSet::LOADING);
    EXPECT_EQ(Tickets(figure.Pending()), 4u);
    rig.queue.Dispatch();
    EXPECT_EQ(figure.Pending().state, PartSet::LOADED);
    EXPECT_TRUE(figure.EnsureLoaded());
    EXPECT_EQ(figure.Pending().state, PartSet::IDLE);
    EXPECT_EQ(figure.Current().state, PartSet::BUILT);
    ASSERT_TRUE(figure.MainSlot()->active);
    EXPECT_EQ(figure.MainSlot()->action, 9);
    EXPECT_EQ(figure.MainSlot()->player1.animation->length, rig.files.length);
    // The stored direction is applied at once.
    ExpectQuat(figure.MainSlot()->node.GetOrientation(), figure.Orientations()[3].w, figure.Orientations()[3].x,
               figure.Orientations()[3].y, figure.Orientations()[3].z);

    // A second Assemble without BeginCompose does nothing.
    figure.Assemble(3, 1);
    EXPECT_EQ(figure.Pending().state, PartSet::IDLE);
}

TEST_F(Character, ActionChangeTakesTheQuickPath) {
    Compose(60, 9);
    ASSERT_EQ(FramesToBuild(), 2);
    const Mesh* mesh = figure.MainSlot()->mesh.get();
    const size_t bones = figure.MainSlot()->skin->GetNumBones();
    const size_t entriesBefore = rig.group->EntryCount();

    Compose(60, 3);
    ASSERT_EQ(figure.Pending().figureEntries.size(), 1u);
    EXPECT_EQ(figure.Pending().figureEntries.begin()->first, CODE_ANIMATION);
    EXPECT_TRUE(figure.EnsureLoaded()) << "the built figure stays while the action loads";
    EXPECT_EQ(figure.Pending().state, PartSet::LOADING);
    EXPECT_EQ(Tickets(figure.Pending()), 1u) << "one request";
    rig.queue.Dispatch();
    EXPECT_TRUE(figure.EnsureLoaded());
    EXPECT_EQ(figure.Current().state, PartSet::BUILT);
    EXPECT_EQ(figure.MainSlot()->action, 3);
    EXPECT_EQ(figure.MainSlot()->mesh.get(), mesh);
    EXPECT_EQ(figure.MainSlot()->skin->GetNumBones(), bones) << "meshes and skin kept";
    EXPECT_EQ(figure.Current().figureEntries.at(CODE_ANIMATION).key, ResourceKey::MakeKind16(60, 3, 3, 3));
    EXPECT_EQ(figure.Current().figureEntries.at(CODE_MESH).key, ResourceKey::MakeKind16(60, 3, 1, 0));
    EXPECT_EQ(rig.group->EntryCount(), entriesBefore + 1);
}

TEST_F(Character, MissingActionFallsBackToActionThree) {
    Compose(60, 7);
    EXPECT_EQ(figure.Pending().action, 3);
    EXPECT_EQ(figure.Pending().figureEntries.at(CODE_ANIMATION).key, ResourceKey::MakeKind16(60, 3, 3, 3));
    ASSERT_EQ(FramesToBuild(), 2);
    EXPECT_EQ(figure.MainSlot()->action, 3);

    // On a built figure the quick path cannot find action 7 either: the figure comes down and
    // every set is released, until the next assembly builds it anew.
    Compose(60, 7);
    EXPECT_TRUE(figure.Pending().figureEntries.empty());
    EXPECT_EQ(figure.Pending().state, PartSet::IDLE);
    EXPECT_NE(figure.Current().state, PartSet::BUILT);
    EXPECT_FALSE(figure.MainSlot()->active);
    EXPECT_FALSE(figure.EnsureLoaded());
    Compose(60, 3);
    EXPECT_EQ(figure.Pending().figureEntries.size(), 4u);
    ASSERT_EQ(FramesToBuild(), 2);
    EXPECT_TRUE(figure.MainSlot()->active);
}

TEST_F(Character, MissingBodyFailsInsteadOfWaiting) {
    Compose(61, 9);  // no such look in the pack
    EXPECT_EQ(figure.Pending().state, PartSet::FAILED);
    EXPECT_FALSE(figure.EnsureLoaded());
    EXPECT_EQ(figure.Pending().state, PartSet::FAILED) << "stays until the next Assemble";
    // A built figure that is asked for a missing body comes down.
    Compose(60, 9);
    ASSERT_EQ(FramesToBuild(), 2);
    Compose(61, 9);
    EXPECT_EQ(figure.Pending().state, PartSet::FAILED);
    EXPECT_EQ(figure.Current().state, PartSet::IDLE);
    EXPECT_FALSE(figure.MainSlot()->active);
    EXPECT_EQ(figure.GetActionDuration(9), 0u);
}

TEST_F(Character, TurnTakesTwoHundredMilliseconds) {
    Compose(60, 9, 1);
    ASSERT_EQ(FramesToBuild(), 2);
    FigureSlot& slot = *figure.MainSlot();
    figure.Render();
    for (int to : {5, 2}) {  // half a turn, then three eighths back
        figure.ApplyDirection(false, to);
        EXPECT_EQ(slot.turnProgress, 0.0f);
        rig.clock.Advance(100);
        figure.Render();
        EXPECT_NEAR(slot.turnProgress, 0.5f, 1e-6f);
        EXPECT_NE(slot.fromDirection, slot.toDirection);
        rig.clock.Advance(99);
        figure.Render();
        EXPECT_NE(slot.fromDirection, slot.toDirection) << "still turning at 199 ms";
        rig.clock.Advance(1);
        figure.Render();
        EXPECT_EQ(slot.fromDirection, to);
        const Quaternion& q = figure.Orientations()[to];
        ExpectQuat(slot.node.GetOrientation(), q.w, q.x, q.y, q.z);
    }
}

TEST_F(Character, ActionModesAndTheClipEnd) {
    figure.SetActionParams({1, 0, 1.0f, 0});
    Compose(60, 9);
    EXPECT_FALSE(figure.IsActionFinished()) << "mode 1 before the build";
    ASSERT_EQ(FramesToBuild(), 2);
    rig.clock.Advance(10);
    figure.Render();
    EXPECT_FALSE(figure.IsActionFinished());
    rig.clock.Advance(rig.files.length + 50);
    figure.Render();
    EXPECT_TRUE(figure.IsActionFinished());

    figure.SetActionParams({2, 0, 1.0f, 0});
    Compose(60, 3);
    ASSERT_EQ(FramesToBuild(), 2);
    rig.clock.Advance(10);
    figure.Render();
    EXPECT_TRUE(figure.MainSlot()->active);
    rig.clock.Advance(rig.files.length + 50);
    figure.Render();
    figure.Render();
    EXPECT_FALSE(figure.MainSlot()->active) << "mode 2 hides the figure at the clip end";
    figure.SetActionParams({0, 0, 1.0f, 0});
    EXPECT_TRUE(figure.IsActionFinished());
    EXPECT_EQ(figure.GetActionDuration(9), rig.files.length < 500 ? 500u : rig.files.length);
}

TEST_F(Character, UnloadKeepsTheCompositionForARebuild) {
    Compose(60, 9);
    ASSERT_EQ(FramesToBuild(), 2);
    figure.Unload();
    EXPECT_FALSE(figure.MainSlot()->active);
    EXPECT_EQ(figure.Current().state, PartSet::IDLE);
    EXPECT_EQ(figure.Pending().state, PartSet::REQUESTED);
    EXPECT_EQ(figure.Pending().figureEntries.size(), 4u);
    EXPECT_EQ(FramesToBuild(), 2);
    EXPECT_EQ(figure.MainSlot()->action, 9);

    // A fresh request that never loaded is dropped by an unload.
    Compose(60, 3);
    figure.Unload();
    EXPECT_EQ(figure.Current().state, PartSet::IDLE);
    EXPECT_EQ(figure.Pending().state, PartSet::REQUESTED) << "the built figure is kept for a rebuild";
    EXPECT_EQ(FramesToBuild(), 2);

    figure.SetScale(2.0f);
    figure.Reset();
    EXPECT_EQ(figure.GetDirection(), 1);
    EXPECT_EQ(figure.GetScale(), 1.0f);
    EXPECT_EQ(figure.Current().state, PartSet::IDLE);
    EXPECT_FALSE(figure.MainSlot()->active);
    Compose(60, 9);
    EXPECT_EQ(FramesToBuild(), 2) << "rebuilt after a reset";
}

TEST_F(Character, TintRecordsAndBoxes) {
    figure.SetAlphaMode(3, 51);
    ASSERT_TRUE(figure.TintMode());
    EXPECT_EQ(figure.TintMode()->blend.operation, 3);
    EXPECT_EQ(figure.TintMode()->blend.source2, 5);
    EXPECT_NEAR(figure.TintMode()->blend.alphaArg2, 0.2f, 1e-6f);
    figure.SetAlphaMode(5, 51);
    EXPECT_EQ(figure.TintMode()->blend.operation, 1);
    EXPECT_NEAR(figure.TintMode()->blend.alphaArg1, 0.2f, 1e-6f);
    figure.SetColorMode(5, 255, 0, 51);
    EXPECT_EQ(figure.TintColour()->blend.source1, 5);
    EXPECT_NEAR(figure.TintColour()->blend.colourArg1.b, 0.2f, 1e-6f) << "the argument the manual source reads";
    EXPECT_EQ(figure.TintColour()->blend.colourArg2.g, 1.0f);
    figure.SetColorMode(3, 0, 51, 255);
    EXPECT_NEAR(figure.TintColour()->blend.colourArg2.g, 0.2f, 1e-6f);
    EXPECT_EQ(figure.TintColour()->blend.colourArg1.r, 1.0f);
    figure.SetColorMode(7, 0, 0, 0);
    EXPECT_EQ(figure.TintColour()->blend.operation, 3);
    EXPECT_EQ(figure.TintColour()->blend.colourArg1.r, 1.0f);

    const int16_t rect[4] = {-10, -50, 10, 0};
    figure.SetBoundsFromRect(rect, true);
    figure.SetScale(2.0f);
    const float ux = figure.GetBaseBox().GetMaximum().x / 10.0f;
    EXPECT_NEAR(figure.GetScaledBox().GetMaximum().x, 10 * ux * 2.4f, 1e-5f);
    EXPECT_NEAR(figure.GetScaledBox().GetMinimum().x, -10 * ux * 2.4f, 1e-5f);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// The existence probe waits for the sources' lock: a loader holding it for a while does not
// make the figure's parts look absent. (Whenever the other thread lets go, the result is the same.)
TEST_F(Character, BusySourcesLockIsNotAnAbsentPart) {
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    std::thread loader([&] {
        std::lock_guard<std::recursive_timed_mutex> lock(rig.sources->Mutex());
        {
            std::lock_guard<std::mutex> g(m);
            held = true;
        }
        cv.notify_one();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return held; });
    }
    Compose(60, 9);
    loader.join();
    EXPECT_EQ(figure.Pending().state, PartSet::REQUESTED);
    EXPECT_EQ(figure.Pending().figureEntries.size(), 4u);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// A mount (the picture pack's figure as a plain type-25 part) under the dealer's body: the
// mount plays the requested action, the rider is forced to 35 and falls back to 3, and the
// mount is the slot that turns.
TEST_F(Character, MountPlaysTheRequestedActionAndTurns) {
    ASSERT_TRUE(test::WritePictureFigurePack(rig.files, rig.dir.Path(), "pictures", 77, 2, 1.0f));
    rig.sources->AddSource(rig.dir.File("pictures.pdp").c_str(), 0, 0, 0, 0);
    rig.sources->AddSource(rig.dir.File("pictures.vnp").c_str(), 0, 0, 0, 0);
    figure.BeginCompose(0);
    figure.AddPart(60, 0, 3, 1, 0);
    figure.AddPart(77, 2, 29, 0, 0);  // 29 acts as 25
    figure.Assemble(9, 1);
    EXPECT_EQ(figure.Pending().mountAction, 9);
    EXPECT_EQ(figure.Pending().mountEntries.size(), 4u);
    EXPECT_EQ(figure.Pending().action, 3) << "35 has no clip: the rider falls back to 3";
    ASSERT_EQ(FramesToBuild(), 2);
    ASSERT_TRUE(figure.MountActive());
    EXPECT_EQ(figure.Current().mountAction, 9);
    EXPECT_EQ(figure.MountSlot()->action, 9);
    EXPECT_EQ(figure.MainSlot()->action, 3);

    figure.Render();
    figure.ApplyDirection(false, 3);
    EXPECT_EQ(figure.MountSlot()->toDirection, 3);
    EXPECT_EQ(figure.MainSlot()->toDirection, 1) << "the rider turns with its mount";
    rig.clock.Advance(200);
    figure.Render();
    EXPECT_EQ(figure.MountSlot()->fromDirection, 3);

    figure.Unload();
    EXPECT_FALSE(figure.MountActive());
    EXPECT_EQ(figure.Pending().mountEntries.size(), 4u);
    EXPECT_EQ(FramesToBuild(), 2);
    EXPECT_TRUE(figure.MountActive());
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

namespace gfx = platform::gfx;

// A timed action (the fourth parameter is its duration in ms) plays its clip in that time: the
// two-second clip asked to last one second ends at one second on the engine clock.
TEST_F(Character, ATimedActionLastsItsDuration) {
    ASSERT_GE(rig.files.length, 400u);
    const int32_t duration = static_cast<int32_t>(rig.files.length / 2);
    figure.SetActionParams({1, 0, 0.0f, duration});
    Compose(60, 9);
    ASSERT_EQ(FramesToBuild(), 2);
    figure.Render();
    rig.clock.Advance(static_cast<uint32_t>(duration) - 60);
    figure.Render();
    EXPECT_FALSE(figure.IsActionFinished()) << "60 ms before the asked end";
    rig.clock.Advance(120);
    figure.Render();
    EXPECT_TRUE(figure.IsActionFinished()) << "60 ms after the asked end, long before the clip's own";
}

// A rider hangs on its mount by the mount's binding table (the entry for the body's id): the
// body's node follows the mount's bone, its scale taken relative to the mount's.
TEST_F(Character, TheRiderHangsOnTheMountsBone) {
    namespace mw = qx::modelwriter;
    mw::LinkEntrySpec entry;
    entry.id = 60;  // the body's id
    mw::LinkPointSpec point;
    point.key = 1;
    point.bone = 2;
    point.position[1] = 0.25f;
    entry.points.push_back(point);
    entry.aliases = {{9, 1}};  // the mount's action
    const std::vector<uint8_t> table = mw::BuildLinkTable({entry});
    ASSERT_TRUE(test::WritePictureFigurePack(rig.files, rig.dir.Path(), "pictures", 77, 2, 2.0f, &table));
    rig.sources->AddSource(rig.dir.File("pictures.pdp").c_str(), 0, 0, 0, 0);
    rig.sources->AddSource(rig.dir.File("pictures.vnp").c_str(), 0, 0, 0, 0);
    figure.BeginCompose(0);
    figure.AddPart(60, 0, 3, 1, 0);
    figure.AddPart(77, 2, 25, 0, 0);
    figure.Assemble(9, 1);
    EXPECT_EQ(figure.Pending().mountEntries.count(CODE_BINDING), 1u);
    ASSERT_EQ(FramesToBuild(), 2);
    ASSERT_TRUE(figure.MountActive());
    FigureSlot& main = *figure.MainSlot();
    FigureSlot& mount = *figure.MountSlot();
    ASSERT_NE(mount.bindingTable, nullptr);
    EXPECT_EQ(main.hungOn, &mount);
    EXPECT_EQ(main.hangsOnMount, 1);
    ASSERT_TRUE(main.node.HasTagParent());
    EXPECT_EQ(main.node.GetTagParent(), mount.skin->GetBone(2));
    EXPECT_FLOAT_EQ(main.node.GetPosition().y, 0.25f);
    EXPECT_FLOAT_EQ(mount.scale, 2.0f);
    EXPECT_FLOAT_EQ(main.node.GetScale().x, main.scale / 2.0f);

    EXPECT_EQ(figure.GetMeshValue(), 77) << "the mount's mesh value; the body's comes only when none is stored";

    // Taken down with the mount: nothing keeps pointing at the mount's bones.
    figure.Unload();
    EXPECT_FALSE(figure.MainSlot()->node.HasTagParent());
    EXPECT_EQ(figure.MainSlot()->hungOn, nullptr);
}

// The portrait shows the pose at the time asked, whatever was drawn before: the same time
// twice gives the same picture, another time another.
TEST_F(Character, ThePortraitShowsThePoseAtTheTimeAsked) {
    Compose(60, 9);
    ASSERT_EQ(FramesToBuild(), 2);
    ASSERT_TRUE(figure.BuildPortrait());
    RenderSystem& system = *rig.root->GetRenderSystem();
    system.SetAmbientLight(1.0f, 1.0f, 1.0f);
    // A view of about 8 x 11 units with the portrait 10 units in front.
    const gfx::Matrix projection = gfx::MatrixOrthoLH(8.0f, 11.2f, 3.0f, 1500.0f);
    gfx::Matrix view = gfx::MatrixIdentity();
    view.m[3][1] = -2.5f;
    view.m[3][2] = 10.0f;
    auto shot = [&](uint32_t time) {
        rig.device->SetTransform(gfx::TransformState::Projection, &projection);
        rig.device->SetTransform(gfx::TransformState::View, &view);
        rig.device->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, 0xFF000000u, 1.0f, 0);
        rig.device->BeginScene();
        figure.RenderPortrait(time);
        rig.device->EndScene();
        qxtest::Bitmap b = qxtest::ReadBackBuffer(rig.device.get(), 200, 280);
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < 280; ++y)
            for (uint32_t x = 0; x < 200; ++x) {
                RGBQUAD q;
                FreeImage_GetPixelColor(b.get(), x, y, &q);
                pixels.push_back(uint32_t{q.rgbRed} << 16 | uint32_t{q.rgbGreen} << 8 | q.rgbBlue);
            }
        return pixels;
    };
    const std::vector<uint32_t> first = shot(500);
    const size_t drawn = static_cast<size_t>(std::count_if(first.begin(), first.end(), [](uint32_t p) { return p != 0; }));
    ASSERT_GT(drawn, 500u) << "the portrait is in view";
    rig.clock.Advance(300);
    EXPECT_EQ(shot(500), first) << "the same time again";
    const std::vector<uint32_t> other = shot(1500);
    EXPECT_NE(other, first) << "another time, another pose";
    rig.clock.Advance(40);
    EXPECT_EQ(shot(500), first) << "back to the first time: no pose piled on another";
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

namespace mw = qx::modelwriter;

// The figures of one part of the assembly: plain bodies and mounts from kind-8 packs of their
// own, and kind-16 parts (attached parts, a body naming extra parts) next to the dealer.
struct Assembly : Character {
    void AddPack(const std::string& name) {
        rig.sources->AddSource(rig.dir.File(name + ".pdp").c_str(), 0, 0, 0, 0);
        rig.sources->AddSource(rig.dir.File(name + ".vnp").c_str(), 0, 0, 0, 0);
    }
    // A kind-8 figure (look `number`, part 2) in a pack of its own.
    void AddPictureFigure(uint32_t number, test::PictureMeshHeader mesh, const std::vector<uint8_t>* table = nullptr) {
        const std::string name = "look" + std::to_string(number);
        ASSERT_TRUE(test::WritePictureFigurePack(rig.files, rig.dir.Path(), name.c_str(), number, 2, 1.0f, table, mesh));
        AddPack(name);
    }
    // A binding table: one entry per (id, value, bone), each with one point for any action.
    static std::vector<uint8_t> Table(const std::vector<std::array<uint32_t, 3>>& entries) {
        std::vector<mw::LinkEntrySpec> specs;
        for (const auto& [id, value, bone] : entries) {
            mw::LinkEntrySpec e;
            e.id = static_cast<uint16_t>(id);
            e.value = value;
            mw::LinkPointSpec point;
            point.key = 1;
            point.bone = bone;
            e.points.push_back(point);
            e.aliases = {{128, 1}};
            specs.push_back(e);
        }
        return mw::BuildLinkTable(specs);
    }
    // Mesh, model and binding table: a part to hang on a body.
    test::FigurePart Attachable(uint32_t look, uint8_t type, std::vector<uint8_t> table) {
        return {look, type, {{0x010000, rig.files.mesh}, {0x040000, rig.files.model}, {0x050000, std::move(table)}}, {}};
    }
    auto BoneOfMain(uint32_t bone) { return figure.MainSlot()->skin->GetBone(static_cast<uint16_t>(bone)); }
};

// A body that replaces the base body must be made for it: its mesh names the base body's id.
// One made for another body (or for none) gives way to the base body; a remapped one (types
// 26 to 28) is not asked.
TEST_F(Assembly, APlainBodyMustBeMadeForTheBaseBody) {
    struct Case {
        uint32_t look, owner;
        uint8_t type;
        uint8_t fromDirect;
        int32_t bodyId;
    } cases[] = {
        {77, 60, 2, 0, 77},   // made for the dealer
        {78, 61, 2, 1, 60},   // made for another body
        {79, 0, 2, 1, 60},    // made for none
        {80, 61, 26, 0, 80},  // remapped: not asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        AddPictureFigure(c.look, {c.owner, 0});
        figure.BeginCompose(0);
        figure.AddPart(60, 0, 3, 1, 0);
        figure.AddPart(static_cast<int32_t>(c.look), 2, c.type, 0, 0);
        figure.Assemble(9, 1);
        EXPECT_EQ(figure.Pending().bodyFromDirect, c.fromDirect);
        EXPECT_EQ(figure.Pending().bodyId, c.bodyId);
        const ResourceKey mesh = c.fromDirect ? ResourceKey::MakeKind16(60, 3, CODE_MESH, 0)
                                              : ResourceKey::MakeKind8Part(static_cast<int32_t>(c.look), 16, 2, CODE_MESH, 0);
        ASSERT_EQ(figure.Pending().figureEntries.count(CODE_MESH), 1u);
        EXPECT_EQ(figure.Pending().figureEntries.at(CODE_MESH).key, mesh);
        ASSERT_EQ(FramesToBuild(), 2);
        EXPECT_EQ(figure.Current().bodyId, c.bodyId);
    }
}

// A mount's mesh may name the action its rider takes instead of 35: the rider plays it when it
// has the clip, and falls back to 3 like any action without one.
TEST_F(Assembly, AMountsForcedActionIsTheRidersAction) {
    struct Case {
        uint32_t mount;
        uint8_t forced;
        int32_t rider;
    } cases[] = {{81, 0, 3}, {82, 9, 9}, {83, 7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        AddPictureFigure(c.mount, {0, c.forced});
        figure.BeginCompose(0);
        figure.AddPart(60, 0, 3, 1, 0);
        figure.AddPart(static_cast<int32_t>(c.mount), 2, 25, 0, 0);
        figure.Assemble(3, 1);
        EXPECT_EQ(figure.Pending().mountAction, 3) << "the mount plays the requested action";
        EXPECT_EQ(figure.Pending().action, c.rider);
        ASSERT_EQ(FramesToBuild(), 2);
        EXPECT_EQ(figure.MainSlot()->action, c.rider);
    }
}

// A part's binding table holds an entry per body: the body's own entry, else the first one for
// its kind of body (value 1 a base body, 0 a body that replaces it), else the first.
TEST_F(Assembly, TheBindingFollowsTheBodysIdAndKind) {
    ASSERT_GE(rig.files.boneCount, 4u);
    ASSERT_TRUE(test::WriteFigureParts({Attachable(92, 5, Table({{10, 0, 1}, {20, 1, 2}})),
                                        Attachable(93, 5, Table({{10, 1, 1}, {20, 0, 2}, {60, 0, 3}})),
                                        Attachable(94, 5, Table({{10, 1, 1}, {20, 1, 2}}))},
                                       rig.dir.Path(), "parts"));
    AddPack("parts");
    AddPictureFigure(77, {});
    struct Case {
        int32_t body;
        uint8_t bodyType, bodyDirect;
        int32_t part;
        uint32_t bone;
    } cases[] = {
        {60, 3, 1, 92, 2},  // base body: the entry of value 1
        {77, 2, 0, 92, 1},  // replacing body: the entry of value 0
        {77, 2, 0, 93, 2},
        {60, 3, 1, 93, 3},  // the body's own entry, whatever its value
        {77, 2, 0, 94, 1},  // none for its kind: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body << " " << c.part);
        figure.BeginCompose(0);
        figure.AddPart(c.body, c.bodyDirect ? 0 : 2, c.bodyType, c.bodyDirect, 0);
        figure.AddPart(c.part, 0, 5, 1, 0);
        figure.Assemble(9, 1);
        EXPECT_EQ(figure.Pending().bodyFromDirect, c.bodyDirect);
        ASSERT_EQ(FramesToBuild(), 2);
        ASSERT_EQ(figure.LiveAttached().count(c.part), 1u);
        const FigureSlot& slot = *figure.LiveAttached().at(c.part);
        EXPECT_EQ(slot.hungOn, figure.MainSlot());
        EXPECT_EQ(slot.node.GetTagParent(), BoneOfMain(c.bone));
    }
}

// The parts a body's mesh names (extra parts) play the figure's action when they have its clip,
// else their clip for any action (frame 128), and that frame is their slot's action.
TEST_F(Assembly, AnExtraPartWithoutTheActionsClipPlaysItsAnyActionClip) {
    const std::vector<uint8_t> table = Table({{90, 1, 4}});
    auto extra = [&](uint32_t look, std::vector<uint32_t> clips) {
        test::FigurePart part{look, 0, {{0x010000, rig.files.mesh}, {0x020000, rig.files.skeleton},
                                        {0x040000, rig.files.model}, {0x050000, table}}, {}};
        for (uint32_t frame : clips) part.frames.push_back({0x030000 | frame, rig.files.animation});
        return part;
    };
    test::FigurePart body{90, 3, {{0x010000, rig.files.mesh}, {0x020000, rig.files.skeleton},
                                  {0x030003, rig.files.animation}, {0x030009, rig.files.animation},
                                  {0x040000, rig.files.model}}, {91, 95}};
    ASSERT_TRUE(test::WriteFigureParts({body, extra(91, {128}), extra(95, {9, 128})}, rig.dir.Path(), "extras"));
    AddPack("extras");
    Compose(90, 9);
    struct Case {
        int32_t part;
        int32_t action;
    } cases[] = {{91, 128}, {95, 9}};
    for (const Case& c : cases) {
        ASSERT_EQ(figure.Pending().attachedParts.count(c.part), 1u) << c.part;
        EXPECT_EQ(figure.Pending().attachedParts.at(c.part).type, 100);
        EXPECT_EQ(figure.Pending().attachedParts.at(c.part).action, c.action) << c.part;
    }
    ASSERT_EQ(FramesToBuild(), 2);
    EXPECT_EQ(figure.MainSlot()->action, 9);
    for (const Case& c : cases) {
        ASSERT_EQ(figure.LiveAttached().count(c.part), 1u) << c.part;
        const FigureSlot& slot = *figure.LiveAttached().at(c.part);
        EXPECT_EQ(slot.action, c.action) << c.part;
        EXPECT_EQ(slot.node.GetTagParent(), BoneOfMain(4)) << c.part;
    }
}

}  // namespace
}  // namespace quillon
