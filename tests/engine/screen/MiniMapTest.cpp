// The mini map on the CPU device: its circle and zoom, the picture read from a map file, the
// view following the camera, actor tags from the player manager, the draw list and the
// whole-map picture export.
#include <FreeImage.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/MiniMap.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"
#include "tests/engine/screen/MiniMapFiles.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// Builds the scene, the resource groups, the mini map and both world managers around the base
// fixture's queue and device. Tests then load maps through MapManager and move the camera or
// players, and read the outcome back from the mini map.
class MiniMapTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("qx_minimap_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        scene = std::make_unique<SceneManager>(1024.0f, 768.0f, device.get());
        groups = std::make_unique<ResourceGroupManager>();
        mini = std::make_unique<MiniMap>(*queue);
        maps = std::make_unique<MapManager>();
        players = std::make_unique<PlayerManager>();
        // Both managers run on the fixture's timer, so Advance moves their time too. The lambdas
        // hold a raw pointer, which is fine as long as TearDown drops the managers before the base
        // fixture goes.
        HighResTimer* t = timer.get();
        maps->SetClock([t] { return t->NowMs(); });
        players->SetClock([t] { return t->NowMs(); });
    }
    void TearDown() override {
        // Reverse order of creation, with the base fixture last.
        players.reset();
        maps.reset();
        mini.reset();
        groups.reset();
        scene.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        ScreenFixture::TearDown();
    }
    std::string Write(const std::string& name, const MapContent& content) {
        const std::filesystem::path path = dir / name;
        WriteMapFile(path, content);
        return path.string();
    }
    // A map with a `w` x `h` picture (top half `top`, bottom half `bottom`) and a 40 x 30 whole-map picture.
    MiniMapLayout GoodLayout(int16_t w = 16, int16_t h = 16, uint32_t top = kRed, uint32_t bottom = kBlue) {
        MiniMapLayout layout;
        layout.width = w;
        layout.height = h;
        layout.image = MakeJpeg(w, h, top, bottom);
        layout.whole = MakeJpeg(40, 30, kGreen, kGreen);
        return layout;
    }
    // The answer says whether the map loaded, not whether a picture came with it: a damaged
    // section 3 still gives true.
    bool Load(const MiniMapLayout& layout, const std::string& name = "town.map") {
        return maps->ChangeMap(Write(name, MapWithMiniMap(layout)), 0, 0);
    }
    void SetCamera(float x, float y) {
        Camera* camera = scene->GetCamera();
        // Only x and y change; the camera keeps its height.
        Vector3 p = camera->GetPosition();
        p.x = x;
        p.y = y;
        camera->SetPosition(p);
    }
    // The texture's 5-6-5 pixel as 0xRRGGBB with each channel widened to 8 bits.
    uint32_t TexturePixel(int x, int y) {
        gfx::LockedRect r;
        uint16_t v = 0;
        gfx::ITexture* t = mini->GetTexture();
        if (t && gfx::Succeeded(t->LockRect(0, &r, nullptr, gfx::LockFlags::ReadOnly))) {
            std::memcpy(&v, static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 2, 2);
            t->UnlockRect(0);
        }
        // The low bits stay zero, so full red reads 0xF80000 and not 0xFF0000; compare colours
        // with Near. A missing texture or a failed lock gives 0, the same as a cleared pixel.
        return (((v >> 11) & 31u) << 19) | (((v >> 5) & 63u) << 10) | ((v & 31u) << 3);
    }
    // The record is filled between BeginAddPlayer and EndAddPlayer, with equal start and end
    // points so that the actor stands still. Null if either call refuses.
    Player* AddPlayer(int32_t id, float x, float y, int32_t tagType, bool self = false) {
        if (!players->BeginAddPlayer(id, self)) return nullptr;
        players->GetRecord().operation.from = Vector3(x, y, 0);
        players->GetRecord().operation.to = Vector3(x, y, 0);
        players->GetRecord().playerType = tagType;
        if (!players->EndAddPlayer()) return nullptr;
        return players->FindPlayer(id);
    }

    std::filesystem::path dir;
    std::unique_ptr<SceneManager> scene;
    std::unique_ptr<ResourceGroupManager> groups;
    std::unique_ptr<MiniMap> mini;
    std::unique_ptr<MapManager> maps;
    std::unique_ptr<PlayerManager> players;
};

// Channels within a JPEG's tolerance.
bool Near(uint32_t a, uint32_t b, int tolerance = 48) {
    // The tolerance has to cover the JPEG loss and the up to 7 steps lost by the 5-6-5 texture.
    for (int shift : {0, 8, 16}) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(x - y) > tolerance) return false;
    }
    return true;
}

// -- geometry

TEST_F(MiniMapTest, StartsHiddenInLayerZeroWithItsTextureAndDefaults) {
    EXPECT_EQ(MiniMap::Instance(), mini.get());
    EXPECT_EQ(queue->FindElement("MiniMap"), mini.get());
    EXPECT_EQ(mini->GetLayer(), 0);
    EXPECT_FALSE(mini->IsShown());
    EXPECT_EQ(mini->GetVertexFormat(), 0x144u);
    EXPECT_EQ(mini->GetPrimitiveType(), gfx::PrimitiveType::TriangleFan);
    EXPECT_EQ(mini->GetBlend(), 0);
    EXPECT_EQ(mini->GetBaseSize(), 128);
    EXPECT_EQ(mini->GetViewSize(), 128);
    EXPECT_EQ(mini->GetHalfView(), 64);
    EXPECT_EQ(mini->GetZoom(), 0.0f);
    ASSERT_NE(mini->GetTexture(), nullptr);
    gfx::SurfaceDesc desc;
    ASSERT_TRUE(gfx::Succeeded(mini->GetTexture()->GetLevelDesc(0, &desc)));
    EXPECT_EQ(desc.width, 1024u);
    EXPECT_EQ(desc.height, 1024u);
    EXPECT_EQ(desc.format, gfx::Format::R5G6B5);
    // Without a picture there is nothing to draw.
    EXPECT_FALSE(mini->GetDrawList());
}

// Point 0 is the centre and points 1 to 21 run round the rim in steps of 18 degrees, so 6 is a
// quarter turn on, at the bottom since y grows downwards. Point 21 repeats point 1 to close the
// fan.
TEST_F(MiniMapTest, FanPointsLieOnTheCircleAroundTheCentre) {
    struct Case {
        int index;
        float x, y;
    } cases[] = {{0, 0.5f, 0.5f}, {1, 1.0f, 0.5f}, {6, 0.5f, 1.0f}, {11, 0.0f, 0.5f}, {16, 0.5f, 0.0f}, {21, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_NEAR(mini->GetUnitPoints()[c.index].x, c.x, 1e-5);
        EXPECT_NEAR(mini->GetUnitPoints()[c.index].y, c.y, 1e-5);
    }
    mini->Init(867.0f, 54.0f, 124);
    const auto& v = mini->GetVertices();
    for (int i = 0; i < MiniMap::kVertexCount; ++i) {
        SCOPED_TRACE(i);
        // A vertex is the corner plus the size times its unit point; the centre is therefore 867 +
        // 62 = 929 and 54 + 62 = 116.
        EXPECT_NEAR(v[i].x, 867.0f + 124.0f * mini->GetUnitPoints()[i].x, 1e-3);
        EXPECT_NEAR(v[i].y, 54.0f + 124.0f * mini->GetUnitPoints()[i].y, 1e-3);
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
    }
    EXPECT_EQ(mini->GetCentreX(), 929.0f);
    EXPECT_EQ(mini->GetCentreY(), 116.0f);
}

// Half the size is a whole number: size 125 at x = 10.5 gives 10.5 + 62 = 72.5, not 73. Negative
// positions are allowed, as -30 + 32 = 2 shows.
TEST_F(MiniMapTest, PositionMovesTheCircleCentreAndMarker) {
    struct Case {
        int32_t size;
        float x, y, centreX, centreY;
    } cases[] = {{124, 10, 20, 72, 82}, {125, 10.5f, 0, 72.5f, 62}, {64, -30, -30, 2, 2}};
    // Kind 0 is the marker. It is added before Init and must survive it; its 10 x 6 picture is
    // centred by taking off 5 and 3.
    mini->AddTagPicture(0, SolidTexture(10, 6, 0xFFFFFFFF), 10, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        mini->Init(0, 0, c.size);
        mini->SetPosition(c.x, c.y);
        EXPECT_EQ(mini->GetX(), c.x);
        EXPECT_EQ(mini->GetCentreX(), c.centreX);
        EXPECT_EQ(mini->GetCentreY(), c.centreY);
        // Unit point 1 is (1, 0.5), so this vertex is the circle's right edge.
        EXPECT_NEAR(mini->GetVertices()[1].x, c.x + c.size, 1e-3);
        ASSERT_TRUE(mini->GetMarker().screenPoint.has_value());
        EXPECT_EQ(mini->GetMarker().screenPoint->x, c.centreX - 5);
        EXPECT_EQ(mini->GetMarker().screenPoint->y, c.centreY - 3);
    }
}

// For size 124, zoom 1 halves the view to 62, -1 doubles it to 248 and -2 triples it to 372. Steps
// past a bound are dropped, not stored: "----+" stops at -2 and a single step in leads back to -1.
TEST_F(MiniMapTest, ZoomStepsStopAtTheirBounds) {
    struct Case {
        const char* steps;  // '+' zoom in, '-' zoom out
        float zoom;
        int32_t view;
    } cases[] = {
        {"", 0, 124},    {"+", 1, 62},     {"++", 1, 62},     {"+++-", 0, 124},
        {"-", -1, 248},  {"--", -2, 372},  {"---", -2, 372},  {"----+", -1, 248},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        mini->Init(867, 54, 124);
        for (const char* s = c.steps; *s; ++s) (*s == '+') ? mini->ZoomIn() : mini->ZoomOut();
        EXPECT_EQ(mini->GetZoom(), c.zoom);
        EXPECT_EQ(mini->GetViewSize(), c.view);
        EXPECT_EQ(mini->GetHalfView(), c.view / 2);
        EXPECT_EQ(mini->GetMaskSide(), 248);  // the mask keeps twice the base size
        EXPECT_EQ(mini->GetBaseSize(), 124);
    }
}

// With radius 5, (7, 7) lies 3 and 3 cells off and is inside as 18 <= 25, while (6, 6) gives 32
// and is outside. Cell i mirrors cell 19 - i, so column 14 matches 5 (inside) and column 15
// matches 4 (outside). Cells beyond the 20 x 20 square count as outside.
TEST_F(MiniMapTest, MaskIsTheDiscOfHalfTheViewSize) {
    mini->Init(0, 0, 10);  // side 20, centre cell (10, 10), radius 5
    struct Case {
        int32_t column, row;
        uint8_t inside;
    } cases[] = {{10, 10, 1}, {5, 10, 1}, {10, 5, 1}, {7, 7, 1},   {6, 6, 0},   {4, 10, 0},
                 // the right and lower halves mirror the left and upper ones about c - 0.5
                 {14, 10, 1}, {15, 10, 0}, {10, 14, 1}, {12, 12, 1}, {13, 13, 0},
                 {0, 0, 0},   {19, 19, 0}, {-1, 10, 0}, {20, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        EXPECT_EQ(mini->MaskAt(c.column, c.row), c.inside);
    }
    // Left-right and top-bottom mirror images (about the cell between c - 1 and c).
    for (int j = 0; j < 20; ++j)
        for (int i = 11; i < 20; ++i) EXPECT_EQ(mini->MaskAt(i, j), mini->MaskAt(19 - i, j)) << i << "," << j;

    mini->ZoomOut();  // radius 10
    // Column 19 mirrors column 0, which is exactly 10 cells from the centre and so still inside.
    EXPECT_EQ(mini->MaskAt(19, 10), 1);
    // A size of 0 or less leaves no mask and nothing inside it.
    mini->Init(0, 0, 0);
    EXPECT_EQ(mini->GetMaskSide(), 0);
    EXPECT_EQ(mini->MaskAt(0, 0), 0);
    mini->Init(0, 0, -8);
    EXPECT_EQ(mini->GetMaskSide(), 0);
}

// -- the picture

TEST_F(MiniMapTest, MapLoadCopiesThePictureTopRowFirst) {
    ASSERT_TRUE(Load(GoodLayout(16, 16, kRed, kBlue)));
    ASSERT_TRUE(mini->HasPicture());
    EXPECT_EQ(mini->GetScale(), 2.0f);
    EXPECT_EQ(mini->GetPictureWidth(), 16);
    EXPECT_EQ(mini->GetPictureHeight(), 16);
    // Rows 2 and 13 lie well inside the two halves, away from the colour edge at row 8 where JPEG
    // blurs.
    EXPECT_TRUE(Near(TexturePixel(3, 2), kRed)) << std::hex << TexturePixel(3, 2);
    EXPECT_TRUE(Near(TexturePixel(3, 13), kBlue)) << std::hex << TexturePixel(3, 13);
    EXPECT_EQ(TexturePixel(16, 3), 0u);  // the rest of the texture is cleared
    EXPECT_EQ(TexturePixel(3, 16), 0u);
    // After a load the camera pixel is (-1, -1), which differs from the (0, 0) that a camera at
    // the world origin gives.
    EXPECT_EQ(mini->GetCameraX(), -1.0f);
    EXPECT_EQ(mini->GetCameraY(), -1.0f);

    // Reset (here through a failed load) forgets the picture and the file.
    EXPECT_FALSE(maps->ChangeMap((dir / "missing.map").string(), 0, 0));
    EXPECT_FALSE(mini->HasPicture());
    EXPECT_EQ(mini->GetWholeOffset(), 0);
    QlMapPictureInfo info{};
    EXPECT_FALSE(mini->ExportPicture(info, nullptr));
}

// Each case spoils one thing in an otherwise good layout. The rule is that a bad mini-map section
// costs only the picture: ChangeMap still succeeds, and with no picture there is no draw list.
TEST_F(MiniMapTest, DamagedSectionsLeaveNoPicture) {
    struct Case {
        const char* name;
        void (*damage)(MiniMapLayout&);
    } cases[] = {
        {"zero scale", [](MiniMapLayout& s) { s.scale = 0; }},
        {"zero width", [](MiniMapLayout& s) { s.width = 0; }},
        {"zero height", [](MiniMapLayout& s) { s.height = 0; }},
        {"no image offset", [](MiniMapLayout& s) { s.imageOffset = 0; }},
        {"image offset past the end", [](MiniMapLayout& s) { s.imageOffset = 1 << 30; }},
        {"negative image offset", [](MiniMapLayout& s) { s.imageOffset = -100; }},
        {"negative length", [](MiniMapLayout& s) { s.imageLength = -5; }},
        {"length past the end", [](MiniMapLayout& s) { s.imageLength = 1 << 28; }},
        {"huge length", [](MiniMapLayout& s) { s.imageLength = INT32_MAX; }},
        {"not a JPEG", [](MiniMapLayout& s) { s.image = std::vector<uint8_t>(200, 0x5A); }},
        {"cut JPEG", [](MiniMapLayout& s) { s.image.resize(20); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh layout per case, so that damage does not add up.
        MiniMapLayout layout = GoodLayout();
        c.damage(layout);
        ASSERT_TRUE(Load(layout, "m" + std::to_string(n++) + ".map"));  // the map itself loads
        EXPECT_FALSE(mini->HasPicture());
        EXPECT_FALSE(mini->GetDrawList());
    }
    // No section 3 at all.
    ASSERT_TRUE(maps->ChangeMap(Write("plain.map", MapContent{}), 0, 0));
    EXPECT_FALSE(mini->HasPicture());
    // Without a file or an offset nothing is read.
    EXPECT_FALSE(mini->LoadPicture(0, nullptr));
}

TEST_F(MiniMapTest, PictureLargerThanTheTextureIsClipped) {
    MiniMapLayout layout = GoodLayout(1100, 8, kRed, kRed);
    // The section claims 2000 columns, the JPEG has 1100 and the texture holds 1024. Copying must
    // stop at the smallest; column 1023 is the last one filled, and row 9 lies below the 8 picture
    // rows and stays cleared.
    layout.width = 2000;  // more than the picture and the texture hold
    ASSERT_TRUE(Load(layout));
    ASSERT_TRUE(mini->HasPicture());
    EXPECT_TRUE(Near(TexturePixel(1023, 1), kRed));
    EXPECT_EQ(TexturePixel(1023, 9), 0u);
}

TEST_F(MiniMapTest, ViewFollowsTheCameraInPicturePixels) {
    mini->Init(100, 50, 64);
    ASSERT_TRUE(Load(GoodLayout()));
    struct Case {
        float worldX, worldY;  // camera
        float d, e;            // mini-map pixel (scale 2)
    } cases[] = {{40, -40, 20, 20}, {0, 0, 0, 0}, {100, -10, 50, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worldX);
        // World y runs the other way from picture y, so CenterOn takes it negated. World (40, -40)
        // at scale 2 becomes pixel (20, 20).
        mini->CenterOn(c.worldX, -c.worldY);
        EXPECT_EQ(mini->GetCameraX(), c.d);
        EXPECT_EQ(mini->GetCameraY(), c.e);
        const auto& v = mini->GetVertices();
        // Texture coordinates are pixels over the texture's side of 1024. The centre vertex sits
        // on the camera pixel, and the rim lies 32 pixels away, half of the 64-pixel view.
        EXPECT_NEAR(v[0].u, c.d / 1024.0f, 1e-6);
        EXPECT_NEAR(v[0].v, c.e / 1024.0f, 1e-6);
        EXPECT_NEAR(v[1].u, (c.d + 32.0f) / 1024.0f, 1e-6);
        EXPECT_NEAR(v[11].u, (c.d - 32.0f) / 1024.0f, 1e-5);
        EXPECT_NEAR(v[6].v, (c.e + 32.0f) / 1024.0f, 1e-5);
    }
    // Zooming recomputes them around the same pixel: zoom 1 shows 32 pixels across.
    mini->ZoomIn();
    EXPECT_NEAR(mini->GetVertices()[1].u, (50.0f + 16.0f) / 1024.0f, 1e-6);
    // The same camera pixel again asks for no rebuild.
    SetCamera(100, -10);
    // GetDrawList takes the camera from the scene, here pixel (50, 5), and clears the redraw
    // request.
    ASSERT_TRUE(mini->GetDrawList());
    EXPECT_FALSE(mini->NeedsRedraw());
    mini->CenterOn(100, 10);
    EXPECT_FALSE(mini->NeedsRedraw());
    // 102 / 2 = 51 is a new pixel, so the vertices have to be built again.
    mini->CenterOn(102, 10);
    EXPECT_TRUE(mini->NeedsRedraw());
}

// -- tags and drawing

TEST_F(MiniMapTest, ActorsBecomeTagsOfTheirKindInsideTheCircle) {
    mini->Init(100, 50, 64);  // radius 32 mini-map pixels, mask side 128
    ASSERT_TRUE(Load(GoodLayout()));
    // Kinds 5 and 7 become tags 0 and 1 in the list, while kind 0 goes to the marker and is not in
    // the list.
    mini->AddTagPicture(5, SolidTexture(8, 8, 0xFFFF0000), 8, 8);
    mini->AddTagPicture(7, SolidTexture(6, 4, 0xFF00FF00), 6, 4);
    mini->AddTagPicture(0, SolidTexture(4, 4, 0xFFFFFFFF), 4, 4);
    SetCamera(40, -40);  // mini-map pixel (20, 20)

    ASSERT_NE(AddPlayer(1, 60, -50, 5), nullptr);       // (30, 25): drawn
    ASSERT_NE(AddPlayer(2, 60, -50, 0), nullptr);       // tag type 0: never
    Player* hidden = AddPlayer(3, 44, -44, 5);          // not visible
    ASSERT_NE(hidden, nullptr);
    hidden->SetVisible(false);
    ASSERT_NE(AddPlayer(4, 120, -40, 7), nullptr);      // (60, 20): 40 pixels off, outside the circle
    ASSERT_NE(AddPlayer(5, 40, -40, 9), nullptr);       // a kind without a picture
    ASSERT_NE(AddPlayer(100, 50, -50, 5, true), nullptr);  // the own avatar

    Advance(1000);  // the first gathering, a second after the engine's start
    ASSERT_TRUE(mini->GetDrawList());
    const auto& tags = mini->GetTags();
    ASSERT_EQ(tags.size(), 2u);
    // One point only, though three actors have kind 5: the hidden one and the own avatar are left
    // out.
    ASSERT_EQ(tags[0].worldPoints.size(), 1u);
    EXPECT_EQ(tags[0].worldPoints[0].x, 30.0f);
    EXPECT_EQ(tags[0].worldPoints[0].y, 25.0f);
    ASSERT_EQ(tags[0].screenPoints.size(), 1u);
    // The actor is (10, 5) pixels from the camera. Adding the corner (100, 50) and the half size
    // 32, less half the 8 x 8 picture, gives (138, 83).
    EXPECT_EQ(tags[0].screenPoints[0].x, 10 + 100 + 32 - 4);
    EXPECT_EQ(tags[0].screenPoints[0].y, 5 + 50 + 32 - 4);
    // Gathering does not look at the circle, so the far actor keeps its world point; the test
    // against radius 32 drops it only when screen points are made.
    EXPECT_EQ(tags[1].worldPoints.size(), 1u);
    EXPECT_TRUE(tags[1].screenPoints.empty());

    // Draw list: the fan, one tag, the marker.
    const auto& list = mini->DrawList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, ScreenDrawEntry::PRIMITIVE);
    EXPECT_EQ(list[0].texture, mini->GetTexture());
    // The 22 fan vertices make 20 triangles. Each vertex takes 28 bytes: x, y, z, rhw, diffuse, u
    // and v at 4 bytes each.
    EXPECT_EQ(list[0].primitiveCount, 20);
    EXPECT_EQ(list[0].stride, 28);
    // The entry points into the mini map's own vertex array instead of holding a copy.
    EXPECT_EQ(list[0].vertices, mini->GetVertices().data());
    EXPECT_EQ(list[1].kind, ScreenDrawEntry::SPRITE);
    EXPECT_EQ(list[1].texture, tags[0].texture.get());
    EXPECT_EQ(list[1].translationX, 138.0f);
    EXPECT_EQ(list[1].translationY, 83.0f);
    EXPECT_EQ(list[1].source, (gfx::Rect{0, 0, 8, 8}));
    EXPECT_EQ(list[2].texture, mini->GetMarker().texture.get());
    // The marker sits on the circle's centre (132, 82), less half of its 4 x 4 picture.
    EXPECT_EQ(list[2].translationX, 132 - 2);
    EXPECT_EQ(list[2].translationY, 82 - 2);

    // Zoom -2: three times the base size across, tags at a third of their distance, but the
    // mask square reaches only 64 pixels from the camera.
    mini->ZoomOut();
    mini->ZoomOut();
    Player* far = players->FindPlayer(1);
    // World x 180 is pixel 90. The view is now 3 x 64 = 192 across with radius 96, so 70 is within
    // the circle, but the mask side stays 128 and ends at 64.
    far->currentPos = Vector3(40 + 2 * 70, -40, 0);  // 70 pixels off: inside the circle, outside the mask
    // A full second must pass before the moved position is gathered.
    Advance(1000);
    ASSERT_TRUE(mini->GetDrawList());
    EXPECT_TRUE(tags[0].screenPoints.empty());
    ASSERT_EQ(tags[1].screenPoints.size(), 1u);
    // The actor 40 pixels off is now visible, at 40 / 3 from the centre, less half of its 6-pixel
    // width.
    EXPECT_FLOAT_EQ(tags[1].screenPoints[0].x, 40.0f / 3.0f + 100 + 32 - 3);

    // Hidden kinds and the hidden marker leave the list.
    mini->SetTagVisible(7, false);
    mini->SetTagVisible(0, false);
    ASSERT_TRUE(mini->GetDrawList());
    // Only the fan is left: kind 5 is still visible but has no screen point.
    EXPECT_EQ(mini->DrawList().size(), 1u);
}

TEST_F(MiniMapTest, ActorsAreGatheredAtMostOncePerSecond) {
    mini->Init(0, 0, 128);
    ASSERT_TRUE(Load(GoodLayout()));
    mini->AddTagPicture(5, SolidTexture(8, 8, 0xFFFF0000), 8, 8);
    Player* p = AddPlayer(1, 10, -10, 5);
    ASSERT_NE(p, nullptr);
    Advance(1000);  // the first gathering, a second after the engine's start
    ASSERT_TRUE(mini->GetDrawList());
    ASSERT_EQ(mini->GetTags()[0].worldPoints.size(), 1u);
    EXPECT_EQ(mini->GetTags()[0].worldPoints[0].x, 5.0f);

    p->currentPos = Vector3(20, -10, 0);
    // At 999 ms after the last gathering the old point (world 10, pixel 5) is still used; the next
    // millisecond completes the second and brings world 20, pixel 10.
    Advance(999);
    ASSERT_TRUE(mini->GetDrawList());
    EXPECT_EQ(mini->GetTags()[0].worldPoints[0].x, 5.0f);
    Advance(1);
    ASSERT_TRUE(mini->GetDrawList());
    EXPECT_EQ(mini->GetTags()[0].worldPoints[0].x, 10.0f);
    // Without any actor to show the last points stay.
    players->DeletePlayer(1, 0);
    Advance(1000);
    ASSERT_TRUE(mini->GetDrawList());
    EXPECT_EQ(mini->GetTags()[0].worldPoints.size(), 1u);
}

// A repeated kind is ignored, not overwritten, so 3 keeps 10. Numbers need not be unique, as kinds
// 3 and 4 both have 10.
TEST_F(MiniMapTest, NpcTagTableKeepsTheFirstNumberPerKind) {
    mini->SetNpcTag(3, 10);
    mini->SetNpcTag(1, 20);
    mini->SetNpcTag(3, 11);
    mini->SetNpcTag(4, 10);  // another kind may share the number
    EXPECT_EQ(mini->GetNpcTags(), (std::map<int32_t, int32_t>{{1, 20}, {3, 10}, {4, 10}}));
}

TEST_F(MiniMapTest, LooseTagPicturesMakeTagsAndTheMarker) {
    // Two loose pictures of category 11: kind 6 (a 12 x 10 tag) and kind 0 (the marker).
    const std::string png = (dir / "tag.png").string();
    FIBITMAP* b = FreeImage_Allocate(12, 10, 32);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, b, png.c_str()));
    FreeImage_Unload(b);
    SourceFileManager sources;
    sources.AddSource(png.c_str(), MiniMap::kTagCategory, 6, 12, 10);
    // The same 12 x 10 file is registered here as 8 x 6, and the marker takes the registered size,
    // as the width check below shows.
    sources.AddSource(png.c_str(), MiniMap::kTagCategory, 0, 8, 6);
    sources.AddSource((dir / "missing.png").string().c_str(), MiniMap::kTagCategory, 7, 8, 8);
    mini->SetNpcTag(9, 1234);  // no packs: its picture cannot be made and is skipped
    mini->Init(0, 0, 100);
    mini->LoadTagPictures();
    // Just kind 6 remains: the missing file and the table entry without a pack leave no tag
    // behind, and kind 0 is the marker.
    ASSERT_EQ(mini->GetTags().size(), 1u);
    const MiniMapTag& tag = mini->GetTags()[0];
    EXPECT_EQ(tag.kind, 6);
    EXPECT_EQ(tag.width, 12);
    EXPECT_EQ(tag.halfHeight, 5);
    EXPECT_TRUE(tag.visible);
    EXPECT_TRUE(tag.texture);
    const MiniMapMarker& marker = mini->GetMarker();
    EXPECT_TRUE(marker.visible);
    ASSERT_TRUE(marker.texture);
    EXPECT_EQ(marker.width, 8);
    ASSERT_TRUE(marker.screenPoint.has_value());
    // The circle of size 100 has its centre at 50; half of the 8 x 6 picture comes off.
    EXPECT_EQ(marker.screenPoint->x, 50 - 4);
    EXPECT_EQ(marker.screenPoint->y, 50 - 3);
}

TEST_F(MiniMapTest, DrawnCircleShowsThePictureAndNothingOutside) {
    mini->Init(100, 100, 64);
    ASSERT_TRUE(Load(GoodLayout(64, 64, kRed, kRed)));
    // World y is negative because picture rows run downwards: -64 at scale 2 is row 32.
    SetCamera(64, -64);  // mini-map pixel (32, 32): the picture's centre
    mini->SetShown(true);
    Frame();  // the element joins its layer
    Frame();
    EXPECT_TRUE(Near(Pixel(132, 132), kRed)) << std::hex << Pixel(132, 132);
    // 22 pixels left of the centre (132, 132), inside radius 32. The corner pixel below is 31 and
    // 31 off, about 44 away, and x = 170 is 38 off, so both stay black.
    EXPECT_TRUE(Near(Pixel(110, 132), kRed));
    EXPECT_EQ(Pixel(101, 101), 0u);  // the square's corner lies outside the circle
    EXPECT_EQ(Pixel(170, 132), 0u);
    mini->SetShown(false);
    Frame();
    Frame();
    EXPECT_EQ(Pixel(132, 132), 0u);
}

// -- the whole-map picture

TEST_F(MiniMapTest, ExportsTheWholeMapPictureFromTheLoadedMapOrAFile) {
    QlMapPictureInfo info{};
    EXPECT_FALSE(mini->ExportPicture(info, nullptr));  // no map yet
    const std::string good = Write("good.map", MapWithMiniMap(GoodLayout(16, 12)));
    ASSERT_TRUE(maps->ChangeMap(good, 0, 0));

    // Width, height and scale describe the mini-map section, while the bitmap is the separate 40 x
    // 30 whole-map picture, turned into 32 bits per pixel. The check unloads it, so each export
    // may be checked only once.
    const auto check = [](const QlMapPictureInfo& i) {
        EXPECT_EQ(i.width, 16);
        EXPECT_EQ(i.height, 12);
        EXPECT_EQ(i.scale, 2.0f);
        ASSERT_NE(i.bitmap, nullptr);
        FIBITMAP* b = static_cast<FIBITMAP*>(i.bitmap);
        EXPECT_EQ(FreeImage_GetBPP(b), 32u);
        EXPECT_EQ(FreeImage_GetWidth(b), 40u);
        EXPECT_EQ(FreeImage_GetHeight(b), 30u);
        FreeImage_Unload(b);
    };
    ASSERT_TRUE(mini->ExportPicture(info, nullptr));
    check(info);
    info = {};
    // A path makes the export read that file itself; null uses the loaded map.
    ASSERT_TRUE(mini->ExportPicture(info, good.c_str()));
    check(info);

    struct Case {
        const char* name;
        MapContent content;
    };
    // Variants of a good map with one thing wrong each: no whole-picture offset, a length beyond
    // the file, a zero scale, another version, a negative map width, or a file cut short at a
    // given byte.
    MiniMapLayout noWhole = GoodLayout();
    noWhole.wholeOffset = 0;
    MiniMapLayout badLength = GoodLayout();
    badLength.wholeLength = 1 << 29;
    MiniMapLayout zeroScale = GoodLayout();
    zeroScale.scale = 0;
    MapContent version2 = MapWithMiniMap(GoodLayout());
    version2.version = 2;
    MapContent negativeWidth = MapWithMiniMap(GoodLayout());
    negativeWidth.width = -1;
    MapContent shortHeader;
    shortHeader.truncateTo = 60;
    MapContent cutOffsets = MapWithMiniMap(GoodLayout());
    cutOffsets.truncateTo = 120;
    std::vector<Case> cases = {{"no section 3", MapContent{}},
                               {"no whole picture", MapWithMiniMap(noWhole)},
                               {"length past the end", MapWithMiniMap(badLength)},
                               {"zero scale", MapWithMiniMap(zeroScale)},
                               {"version 2", version2},
                               {"negative width", negativeWidth},
                               {"short header", shortHeader},
                               {"cut offsets", cutOffsets}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("x" + std::to_string(n++) + ".map", c.content);
        QlMapPictureInfo out{};
        // The good map is still loaded here, so a false answer also shows that a bad file does not
        // fall back to it. The bitmap must stay null, leaving the caller nothing to unload.
        EXPECT_FALSE(mini->ExportPicture(out, path.c_str()));
        EXPECT_EQ(out.bitmap, nullptr);
    }
    QlMapPictureInfo out{};
    EXPECT_FALSE(mini->ExportPicture(out, (dir / "missing.map").string().c_str()));
}

}  // namespace
}  // namespace quillon::test
