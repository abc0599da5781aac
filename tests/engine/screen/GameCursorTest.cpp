// The game cursor: loading named cursors, the type/state table, the drawn quad and its
// animation, visibility, and the clicker.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/cursor/GameCursor.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

// Cursor pictures by number: solid frames in the given colours.
struct FakePictures {
    // A picture as the source will hand it over. Each colour becomes one frame, and `broken` adds
    // a further frame that has a size but no pixels.
    struct Entry {
        int16_t hx = 0, hy = 0;
        uint32_t duration = 0;
        std::vector<uint32_t> colours;
        bool broken = false;
    };
    std::map<int32_t, Entry> byNumber;

    GameCursor::PictureSource Source() {
        // The lambda keeps a pointer to this object, so the pictures must outlive every cursor
        // that was given the source.
        return [this](const ResourceKey& key, CursorPicture& picture) {
            EXPECT_EQ(key.kind, 64);
            // Undoes the packing of the key: 4 sits from bit 48 up and the cursor number from bit
            // 16. For number 9 the id less the group is 0x90000, and shifting right by 16 gives 9.
            auto it = byNumber.find(static_cast<int32_t>((key.id - (uint64_t{4} << 48)) >> 16));
            if (it == byNumber.end()) return false;
            picture.hotspotX = it->second.hx;
            picture.hotspotY = it->second.hy;
            picture.frameDuration = it->second.duration;
            for (uint32_t c : it->second.colours) {
                picture.frames.push_back({32, 32, std::vector<uint32_t>(32 * 32, c)});
            }
            // The source still reports success, so it is the cursor that has to notice the
            // unusable frame while loading.
            if (it->second.broken) picture.frames.push_back({32, 32, {}});
            return true;
        };
    }
};

class GameCursorTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        cursor = std::make_unique<GameCursor>(*queue);
        cursor->SetPictureSource(pictures.Source());
    }
    void TearDown() override {
        // The cursor was built on the base fixture's queue, so it is released before the base
        // takes that down.
        cursor.reset();
        ScreenFixture::TearDown();
    }
    // One cursor "c" of picture 1 with the given frames; loaded and chosen.
    void LoadOne(std::vector<uint32_t> colours, uint32_t duration = 100, int16_t hx = 0, int16_t hy = 0) {
        pictures.byNumber[1] = {hx, hy, duration, std::move(colours)};
        cursor->AddCursorTag("c", 1, true);
        cursor->LoadAll();
    }

    // Declared before the cursor, whose picture source points here, so it is also destroyed after
    // it.
    FakePictures pictures;
    std::unique_ptr<GameCursor> cursor;
};

TEST_F(GameCursorTest, StateFollowsTypeAndTheFormsTheCursorHas) {
    // colour hardware cursor, type, expected state
    const std::vector<std::tuple<bool, int32_t, int32_t>> cases = {
        {false, 1, 2}, {false, 2, 2}, {false, 3, 3}, {false, 5, 3},
        {true, 1, 1},  {true, 2, 2},  {true, 3, 3},  {true, 5, 3},
    };
    for (const auto& [colour, type, expected] : cases) {
        // A fresh cursor for each row, because the colour setting must be in place before
        // `LoadAll` decides whether surfaces are made.
        GameCursor c(*queue, "Probe");
        c.SetColourCursor(colour);
        c.SetPictureSource(pictures.Source());
        pictures.byNumber[1] = {0, 0, 100, {0xFF00FF00u}};
        c.AddCursorTag("x", 1, false);
        c.LoadAll();
        ASSERT_NE(c.GetCurrentCursor(), nullptr);
        EXPECT_EQ(c.GetCurrentCursor()->hasSurfaces, colour);
        EXPECT_TRUE(c.GetCurrentCursor()->hasTextures);
        EXPECT_EQ(c.GetCursorState(), colour ? 1 : 2) << "the second stage takes type 1";
        c.SetCursorType(type);
        // Type 1 gives state 1 only when the cursor has surfaces and otherwise falls back to 2.
        // Type 2 stays 2 in both cases, and types 3 and 5 both end in 3.
        EXPECT_EQ(c.GetCursorState(), expected) << "colour " << colour << " type " << type;
        EXPECT_EQ(c.DrawsOwnCursor(), expected != 3);
        EXPECT_EQ(c.UsesDeviceCursor(), expected == 1);
    }
    // Without any cursor the state is the type, but nothing is drawn and the system cursor stays.
    cursor->SetCursorType(1);
    EXPECT_EQ(cursor->GetCursorState(), 1);
    EXPECT_FALSE(cursor->DrawsOwnCursor());
    EXPECT_FALSE(cursor->GetDrawList());
}

TEST_F(GameCursorTest, DrawnCursorIsA32PixelQuadWithItsHotspotAtTheMouse) {
    LoadOne({0xFF00FF00u}, 100, 5, 7);
    cursor->SetCursorType(1);
    ASSERT_EQ(cursor->GetCursorState(), GameCursor::DRAWN);
    cursor->SetPosition(200, 100);
    Frame();
    // The hotspot (5, 7) is taken off the mouse place (200, 100), so the quad starts at (195, 93)
    // and its last pixel is (195 + 31, 93 + 31) = (226, 124). The four checks after these two lie
    // one pixel outside each edge.
    EXPECT_EQ(Pixel(195, 93), 0x00FF00u);
    EXPECT_EQ(Pixel(226, 124), 0x00FF00u);
    EXPECT_EQ(Pixel(194, 93), 0u);
    EXPECT_EQ(Pixel(195, 92), 0u);
    EXPECT_EQ(Pixel(227, 124), 0u);
    EXPECT_EQ(Pixel(226, 125), 0u);

    cursor->SetPosition(10, 10);
    Frame();
    EXPECT_EQ(Pixel(5, 3), 0x00FF00u) << "the quad follows the mouse";
    EXPECT_EQ(Pixel(200, 100), 0u);
}

// Before the window first reports the pointer the cursor has no place: nothing is drawn (not at
// the top-left corner, over the window's title). The first reported place shows it, (0, 0) too.
TEST_F(GameCursorTest, NothingIsDrawnUntilThePointerIsPlaced) {
    LoadOne({0xFF00FF00u});
    cursor->SetCursorType(1);
    ASSERT_EQ(cursor->GetCursorState(), GameCursor::DRAWN);
    Frame();
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(31, 31), 0u);
    // The state is already DRAWN here, so the state alone does not say that there is something to
    // draw.
    EXPECT_FALSE(cursor->GetDrawList());
    cursor->SetPosition(0, 0);
    Frame();
    EXPECT_EQ(Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(31, 31), 0x00FF00u);
}

TEST_F(GameCursorTest, AnimationRunsOnTheEngineClockAndReselectingDoesNotRestartIt) {
    LoadOne({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}, 100);
    cursor->SetCursorType(2);
    cursor->SetPosition(50, 50);
    // Each step is a time to add and the colour then expected. The sums are 0, 99, 100, 199, 200,
    // 299, 300 and 400 ms, which tests both sides of the first changes; at 400 the four frames of
    // 100 ms wrap to the first.
    const std::vector<std::pair<uint32_t, uint32_t>> steps = {
        {0, 0xFF0000u}, {99, 0xFF0000u}, {1, 0x00FF00u}, {99, 0x00FF00u}, {1, 0x0000FFu},
        {99, 0x0000FFu}, {1, 0xFFFFFFu}, {100, 0xFF0000u}};
    for (const auto& [advance, colour] : steps) {
        Advance(advance);
        Frame();
        EXPECT_EQ(Pixel(60, 60), colour) << "at " << Now();
    }
    Advance(250);  // 650 ms: frame 2
    // Choosing the current cursor again must keep its running time: 650 / 100 is 6, and 6 modulo 4
    // is frame 2, blue. A restart would show frame 0, red.
    cursor->SetCursor("c");
    Frame();
    EXPECT_EQ(Pixel(60, 60), 0x0000FFu);
}

TEST_F(GameCursorTest, SecondStageChoosesTheDefaultAndSkipsCursorsThatCannotLoad) {
    pictures.byNumber[1] = {0, 0, 0, {0xFFFF0000u}};
    pictures.byNumber[2] = {0, 0, 0, {0xFF00FF00u}};
    pictures.byNumber[3] = {0, 0, 0, {0xFF0000FFu}};
    pictures.byNumber[4] = {0, 0, 0, {0xFF0000FFu}, true};  // a frame that cannot be decoded
    cursor->AddCursorTag("b", 2, true);
    cursor->AddCursorTag("a", 1, true);
    cursor->AddCursorTag("c", 3, false);
    cursor->AddCursorTag("broken", 4, true);
    cursor->AddCursorTag("missing", 9, true);
    cursor->LoadAll();
    // Of the five tags "broken" and "missing" are dropped. Both are flagged and sort after "b",
    // yet they do not become the default because they never loaded.
    EXPECT_EQ(cursor->GetCursorCount(), 3u);
    ASSERT_NE(cursor->GetDefaultCursor(), nullptr);
    EXPECT_EQ(cursor->GetDefaultCursor()->name, "b") << "the last flagged tag in name order";
    EXPECT_EQ(cursor->GetCurrentCursor()->name, "b");
    // Picture 2 gives a duration of 0, which loading replaces with 100 ms.
    EXPECT_EQ(cursor->GetCurrentCursor()->frameDuration, 100u);

    cursor->SetCursor("c");
    EXPECT_EQ(cursor->GetCurrentCursor()->name, "c");
    cursor->SetCursor("missing");
    EXPECT_EQ(cursor->GetCurrentCursor()->name, "b") << "an unknown name falls back to the default";

    // Picture 1 exists and loaded before, so it is the late registration and not the picture that
    // keeps the count at 3.
    cursor->AddCursorTag("late", 1, false);  // after the second stage: never loaded
    EXPECT_EQ(cursor->GetCursorCount(), 3u);
}

TEST_F(GameCursorTest, HiddenOrTypeFiveCursorDrawsNothing) {
    LoadOne({0xFF00FF00u});
    cursor->SetPosition(100, 100);
    cursor->SetCursorType(5);
    Frame();
    EXPECT_EQ(Pixel(110, 110), 0u);
    EXPECT_FALSE(cursor->DrawsOwnCursor());

    // Type 2 brings back the drawn state, so what follows depends on visibility alone.
    cursor->SetCursorType(2);
    EXPECT_EQ(cursor->SetVisible(1), 1) << "unchanged: the argument comes back";
    cursor->SetVisible(0);
    Frame();
    EXPECT_EQ(Pixel(110, 110), 0u);
    // A hidden cursor is not queued at all: layer 3, where it would be, stays empty.
    EXPECT_TRUE(queue->GetLayer(3).empty());
    cursor->SetVisible(1);
    Frame();
    EXPECT_EQ(Pixel(110, 110), 0x00FF00u);
}

TEST_F(GameCursorTest, ClickerPlaysAtTheBlockOfTheClickOrOfTheCursor) {
    std::vector<std::tuple<int32_t, int32_t, uint32_t>> played;
    std::vector<int32_t> preloaded;
    // The hooks record the calls instead of playing anything, so number, kind and packed position
    // can be compared at the end.
    cursor->SetClickerHooks({[&](int32_t n, int32_t kind, uint32_t pos) {
                                 played.emplace_back(n, kind, pos);
                                 return 1;
                             },
                             [&](int32_t n) { preloaded.push_back(n); }});
    cursor->AddClickerTag("clicker2", 7, true);
    cursor->AddClickerTag("clicker1", 1, false);
    cursor->LoadAll();
    EXPECT_EQ(cursor->GetClickerNumber(), 1) << "the first tag in name order; the flag is not read";
    // Loading preloads every clicker in name order, not in the order the tags were added.
    EXPECT_EQ(preloaded, (std::vector<int32_t>{1, 7}));

    EXPECT_EQ(cursor->SetClicker("clicker2"), 1);
    EXPECT_EQ(cursor->GetClickerNumber(), 7);
    // An unknown name returns 0 and also changes the choice, back to the first clicker, number 1.
    EXPECT_EQ(cursor->SetClicker("nobody"), 0);
    EXPECT_EQ(cursor->GetClickerNumber(), 1);

    const std::string name = "clicker2";
    // With true the given world position is used. The name also selects clicker 7 and the choice
    // stays, which is why the next call, without a name, plays 7 again and not 1.
    cursor->ShowClicker(true, 100, -60, &name);
    cursor->SetPosition(100, 60);  // the camera looks at world (512, -384): device (100, 60) is world (100, -60)
    // With false the two coordinates are ignored and the mouse place is converted to world space
    // instead, so both calls must give the same block.
    cursor->ShowClicker(false, 0, 0, nullptr);
    // The block packs x into the high half and y, without its sign, into the low half: 100 / 4 =
    // 25 and 60 / 4 = 15.
    const uint32_t block = (25u << 16) | 15u;
    EXPECT_EQ(played, (std::vector<std::tuple<int32_t, int32_t, uint32_t>>{{7, 3, block}, {7, 3, block}}));
}

}  // namespace
}  // namespace quillon::test
