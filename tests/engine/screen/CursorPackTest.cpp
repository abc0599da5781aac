// Cursors loaded from a pack: each piece of the cursor's clip is one animation frame.
#include "engine/core/cursor/CursorPictureSource.h"
#include "engine/core/cursor/GameCursor.h"
#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/core/Fixtures.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

// Cursor 1 of icon group 4: two frames of 200 ms, anchored 3 right and 2 down into the image.
// Cursor 2 has no picture in the pack.
const char* kCursors = R"(
pack cursors kind=64 priority=1
  block ref=icon:4:1
    clip
      frame value=200
        piece x=-3 y=-2 image=png:32x32:FFFF0000
        piece x=-3 y=-2 image=png:32x32:FF00FF00
)";

class CursorPackTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        WriteData(dir.Path(), kCursors);
        sources.AddSource(dir.File("cursors.pdp").c_str(), 0, 0, 0, 0);
        sources.AddSource(dir.File("cursors.vnp").c_str(), 0, 0, 0, 0);
    }
    TempDir dir;
    SourceFileManager sources;
};

TEST_F(CursorPackTest, PiecesBecomeFramesAndTheOffsetTheHotspot) {
    GameCursor cursor(*queue);
    cursor.SetPictureSource(ReadCursorPictureFromPacks);
    cursor.AddCursorTag("普通", 1, false);
    cursor.AddCursorTag("组队", 2, true);  // not in the pack: not registered
    cursor.LoadAll();
    ASSERT_EQ(cursor.GetCursorCount(), 1u);
    const CursorImage* image = cursor.GetCurrentCursor();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->frameCount, 2u);
    EXPECT_EQ(image->frameDuration, 200u);
    EXPECT_EQ(image->hotspotX, 3);
    EXPECT_EQ(image->hotspotY, 2);

    cursor.SetCursorType(1);
    cursor.SetPosition(300, 200);
    Frame();
    EXPECT_EQ(Pixel(297, 198), 0xFF0000u);
    EXPECT_EQ(Pixel(296, 198), 0u);
    Advance(200);
    Frame();
    EXPECT_EQ(Pixel(297, 198), 0x00FF00u);
}

}  // namespace
}  // namespace quillon::test
