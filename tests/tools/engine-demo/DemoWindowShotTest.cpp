// The engine demo started scripted: after 80 frames its toolkit window (dragged 20 right and
// 12 down, the scroll bar stepped to 60 %, the OK button clicked with its notice fading in, the
// pointer resting on the button), its chat list (three notices at the start and one at frame
// 60, with faces and links), its items window (ranking, room combo box, slots), its notice window
// (the rules panel with its countdown one second down) and the speech bubble said at frame 20 over
// the right-hand seat are compared pixel for pixel with committed pictures. Only the windows'
// rectangles are compared (less their rounded corners), and the game cursor's box is left out, so
// what the engine draws around the windows does not matter. The windows' skin lets the table
// behind show through by a level or two, and the deal runs on the real clock, so a channel may
// differ by a few levels.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/system/Files.h"
#include "platform/system/Process.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

constexpr int kLeft = 60, kTop = 184, kWidth = 460, kHeight = 400;  // where the script leaves the window
constexpr int kInset = 8;
constexpr int kLevels = 4;  // what the table behind may change in a channel
constexpr int kCursorX = 306, kCursorY = 458, kCursorBox = 40;  // the game cursor at the last pointer

constexpr int kChatLeft = 560, kChatTop = 172, kChatWidth = 300, kChatHeight = 200;  // opaque: no table behind

FIBITMAP* Region(FIBITMAP* shot) {
    return FreeImage_Copy(shot, kLeft + kInset, kTop + kInset, kLeft + kWidth - kInset, kTop + kHeight - kInset);
}

// A part of the screen compared with a committed picture. The chat list, the items window and the
// notice window are opaque; around the speech bubble the screen is compared only where the picture is not black, so
// the table may change behind it.
struct ShotPart {
    const char* picture;
    int left, top, width, height;
    bool onlyPainted;
};
constexpr int kItemsLeft = 560, kItemsTop = 388, kItemsWidth = 440, kItemsHeight = 360;  // below the chat list
constexpr ShotPart kParts[] = {
    {"demo_chat.png", kChatLeft, kChatTop, kChatWidth, kChatHeight, false},
    {"demo_items.png", kItemsLeft + kInset, kItemsTop + kInset, kItemsWidth - 2 * kInset, kItemsHeight - 2 * kInset, false},
    {"demo_notice.png", 4 + kInset, 2 + kInset, 372 - 2 * kInset, 166 - 2 * kInset, false},
    {"demo_bubble.png", 860, 140, 164, 56, true},
};

// Pixels of a part that differ from its committed picture by more than kLevels in a channel (-1:
// no picture); with QX_UPDATE_GOLDEN=1 the picture is rewritten.
int ComparePart(FIBITMAP* shot24, const ShotPart& part) {
    FIBITMAP* got = FreeImage_Copy(shot24, part.left, part.top, part.left + part.width, part.top + part.height);
    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/" + part.picture;
    if (toolkit::test::UpdatingGolden()) {
        FreeImage_Save(FIF_PNG, got, golden.c_str(), 0);
        FreeImage_Unload(got);
        return 0;
    }
    toolkit::test::GoldenTolerance tolerance{kLevels, nullptr, {}};
    if (part.onlyPainted)
        tolerance.skip = [](int, int, const BYTE* want) { return want[0] == 0 && want[1] == 0 && want[2] == 0; };
    const int differing = toolkit::test::CompareWithGolden(got, golden, tolerance);
    FreeImage_Unload(got);
    return differing;
}

bool InCursorBox(int x, int y) {
    const int sx = x + kLeft + kInset, sy = y + kTop + kInset;
    return sx >= kCursorX - 4 && sx < kCursorX + kCursorBox && sy >= kCursorY - 4 && sy < kCursorY + kCursorBox;
}

TEST(EngineDemo, ScriptedToolkitWindowMatchesThePicture) {
    const std::string shotPath = ::testing::TempDir() + "/demo_window_shot.png";
    std::remove(shotPath.c_str());
    const int pid = platform::sys::StartProcess(
        std::string(QX_BIN_DIR) + "/qx-engine-demo",
        {"--install", QX_INSTALL_DIR, "--logs", ::testing::TempDir(), "--frames", "80", "--scripted", "--shot", shotPath}, {},
        platform::sys::ShowHint::Hidden);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(platform::sys::WaitForProcessEnd(pid, 90000), platform::sys::WaitResult::Ended);
    FIBITMAP* shot = FreeImage_Load(FIF_PNG, shotPath.c_str(), 0);
    ASSERT_NE(shot, nullptr) << "the demo saved no picture";
    FIBITMAP* shot24 = FreeImage_ConvertTo24Bits(shot);
    FreeImage_Unload(shot);
    for (const ShotPart& part : kParts) EXPECT_EQ(ComparePart(shot24, part), 0) << "differs from " << part.picture;
    FIBITMAP* got = Region(shot24);
    FreeImage_Unload(shot24);
    ASSERT_NE(got, nullptr);
    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/demo_window.png";
    if (toolkit::test::UpdatingGolden()) {
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, got, golden.c_str(), 0));
        FreeImage_Unload(got);
        GTEST_SKIP() << "golden image rewritten";
    }
    const auto inCursorBox = [](int x, int y, const BYTE*) { return InCursorBox(x, y); };
    EXPECT_EQ(toolkit::test::CompareWithGolden(got, golden, {kLevels, inCursorBox, "demo_window_actual.png"}), 0)
        << "pixels differ from " << golden;
    FreeImage_Unload(got);
}

}  // namespace
