// Players with a 3D body through the loaded library: the sample dealer becomes a 3D figure once
// its resources arrive through the notifications, is drawn where the player stands, turns,
// scales and a card body stays 2D; switching the body between
// 3D and 2D swaps the look both ways; the big player of a 3D player is its portrait.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include "engine/core/resources/PictureRecords.h"

#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "tests/engine/exports/EngineClientTest.h"

namespace {

namespace gfx = platform::gfx;

constexpr int kWidth = 640, kHeight = 480;
// The spade ace of the sample packs (body part type 1) and the sample dealer (look 60, body 3).
constexpr int32_t kCardPart = 0x101;
constexpr uint32_t kCardWhite = 0xFFFFFFu;
constexpr int32_t kDealer = 60;

struct Box {
    int left = 100000, top = 100000, right = -1, bottom = -1, count = 0;
    bool Empty() const { return count == 0; }
    int Width() const { return Empty() ? 0 : right - left + 1; }
    int Height() const { return Empty() ? 0 : bottom - top + 1; }
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class Player3DExports : public qxtest::EngineClientTest {
protected:
    Player3DExports() : EngineClientTest(kWidth, kHeight) {}
    void SetUp() override {
        EngineClientTest::SetUp();
        if (HasFatalFailure()) return;
        device_ = StartEngine();
        ASSERT_NE(device_, nullptr);
        AddSamplePacks({"base.pdp", "base.vnp", "cards.pdp", "cards.vnp", "figures.pdp", "figures.vnp"});
        QX_FN(QL_EndInitialize)();
        Frame();
        background_ = back_;
    }

    // Adds a player standing on unit (x, y) with the body part (type, id).
    bool Add(int32_t id, float x, float y, int32_t partType, int32_t partId) {
        if (QX_FN(QL_BeginAddPlayer)(id, 0) != 1) return false;
        const float at[2] = {x, y};
        QX_FN(QL_SetNewPlayerType)(513);
        const int32_t tag[4] = {16, id, 257, 0};
        QX_FN(QL_SetNewPlayerPickInfo)(tag);
        QX_FN(QL_SetNewPlayerBody)(partType, partId);
        QX_FN(QL_SetNewPlayerMoveOper)(0, at, at, 1, 0.0, 4000.0f, 0);
        return QX_FN(QL_EndAddPlayer)() == 1;
    }

    // One whole frame; the back buffer is read after it (the big player is drawn at its end).
    void Frame(uint32_t advanceMs = 20) {
        clock_.Advance(advanceMs);
        QX_FN(QL_BeginRender)();
        QX_FN(QL_EndRender)();
        back_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        gfx::RefPtr<gfx::ISurface> bb;
        gfx::LockedRect r;
        if (gfx::Succeeded(device_->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put())) &&
            gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) {
            for (int y = 0; y < kHeight; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                for (int x = 0; x < kWidth; ++x) back_[static_cast<size_t>(y) * kWidth + x] = row[x] & 0xFFFFFFu;
            }
            bb->UnlockRect();
        }
    }
    uint32_t At(int x, int y) const { return back_[static_cast<size_t>(y) * kWidth + x]; }
    // Where the last frame differs from the empty scene.
    Box DrawnBox() const {
        Box b;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (back_[static_cast<size_t>(y) * kWidth + x] != background_[static_cast<size_t>(y) * kWidth + x]) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                    ++b.count;
                }
        return b;
    }
    Box WhiteBox() const {
        Box b;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(x, y) == kCardWhite) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                    ++b.count;
                }
        return b;
    }
    // Frames until something is drawn (the look's resources arrive through the notifications).
    Box FramesUntilDrawn(int limit = 20) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            Box b = DrawnBox();
            if (!b.Empty()) return b;
        }
        return Box{};
    }
    // The card's screen box at unit (x, y): where a 2D player stands there.
    Box CardBoxAt(float x, float y) {
        EXPECT_TRUE(Add(90, x, y, 1, kCardPart));
        Box b;
        for (int i = 0; i < 20 && b.Empty(); ++i) {
            Frame();
            b = WhiteBox();
        }
        QX_FN(QL_DeletePlayer)(90);
        Frame();
        return b;
    }

    platform::sys::TestClock clock_{50000};
    gfx::IDevice* device_ = nullptr;
    std::vector<uint32_t> back_, background_;
};

TEST_F(Player3DExports, TheDealerBodyIsDrawnAsAFigureWhereThePlayerStands) {
    const Box card = CardBoxAt(0, 0);
    ASSERT_FALSE(card.Empty());
    ASSERT_TRUE(DrawnBox().Empty()) << "the card is gone";

    ASSERT_TRUE(Add(7, 0, 0, 3, kDealer));
    const Box figure = FramesUntilDrawn();
    ASSERT_FALSE(figure.Empty()) << "the figure arrives within 20 frames";
    const int cx = (card.left + card.right) / 2;
    EXPECT_TRUE(figure.left <= cx && cx <= figure.right) << figure.left << ".." << figure.right << " vs " << cx;
    EXPECT_NEAR(figure.bottom, card.top, 4) << "the feet where the card hangs from";
    EXPECT_GT(figure.Height(), 2 * card.Height()) << "a standing figure (100 px), taller than a card";
    EXPECT_TRUE(WhiteBox().Empty()) << "no card picture";

    // The scale sizes the figure's bounds: the figure is drawn as before.
    QX_FN(QL_SetScale)(7, 2.0f);
    Frame();
    EXPECT_EQ(DrawnBox().count, figure.count);

    // A quarter turn about the vertical axis changes what is drawn; turning back restores it.
    const std::vector<uint32_t> front = back_;
    QX_FN(QL_SetRotate)(7, 90.0f, 0.0f, 1.0f, 0.0f);
    Frame();
    EXPECT_NE(back_, front);
    QX_FN(QL_SetRotate)(7, -90.0f, 0.0f, 1.0f, 0.0f);
    Frame();
    EXPECT_NEAR(DrawnBox().count, figure.count, figure.count / 100);

    // The mouse over the figure picks the player; far off it picks nothing.
    platform::window::SendMessage(window_, platform::window::WM_MOUSEMOVE, 0,
                     platform::window::MAKELPARAM((figure.left + figure.right) / 2, (figure.top + figure.bottom) / 2));
    Frame();
    QlPlayerTag record{-1, -1, -1, -1};
    ASSERT_EQ(QX_FN(QL_GetPickInfo)(&record), 1);
    EXPECT_EQ(record.objectId, 7);
    platform::window::SendMessage(window_, platform::window::WM_MOUSEMOVE, 0, platform::window::MAKELPARAM(figure.right + 200, figure.top));
    Frame();
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 0);
}

TEST_F(Player3DExports, ThePictureOfAThreeDimensionalPlayerIsItsRenderedFigure) {
    ASSERT_TRUE(Add(7, 0, 0, 3, kDealer));
    ASSERT_FALSE(FramesUntilDrawn().Empty());
    auto* picture = static_cast<quillon::Picture*>(QX_FN(QL_GetPlayerPicture)(7));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->pieceCount, 1);
    const quillon::PictureFrame& f = picture->frames[0];
    ASSERT_NE(f.bitmap, nullptr);
    const int w = static_cast<int>(FreeImage_GetWidth(f.bitmap)), h = static_cast<int>(FreeImage_GetHeight(f.bitmap));
    const auto alphaAt = [&](int x, int y) { return FreeImage_GetScanLine(f.bitmap, h - 1 - y)[x * 4 + 3]; };
    EXPECT_EQ(alphaAt(1, 1), 0) << "transparent around the figure";
    Box drawn;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alphaAt(x, y) != 0) {
                drawn.left = std::min(drawn.left, x);
                drawn.right = std::max(drawn.right, x);
                drawn.top = std::min(drawn.top, y);
                drawn.bottom = std::max(drawn.bottom, y);
                ++drawn.count;
            }
    EXPECT_GT(drawn.count, 1000) << w << "x" << h << " at " << drawn.left << "," << drawn.top << " frame " << f.x << "," << f.y;
    EXPECT_GT(drawn.Height(), 80) << "the figure at its size on the map (100 px)";
    EXPECT_LT(drawn.Height(), 130);
    QX_FN(QL_ReleasePicture)(picture);
    Frame();
    EXPECT_FALSE(DrawnBox().Empty()) << "still drawn on the map";
}

TEST_F(Player3DExports, ACardBodyStaysFlatWhateverTheTurnAndScale) {
    ASSERT_TRUE(Add(7, 0, 0, 1, kCardPart));
    Box b;
    for (int i = 0; i < 20 && b.Empty(); ++i) {
        Frame();
        b = WhiteBox();
    }
    ASSERT_FALSE(b.Empty());
    const std::vector<uint32_t> before = back_;
    QX_FN(QL_SetRotate)(7, 90.0f, 0.0f, 1.0f, 0.0f);
    QX_FN(QL_SetScale)(7, 3.0f);
    Frame();
    EXPECT_EQ(back_, before) << "a 2D look neither turns nor scales";
    EXPECT_EQ(QX_FN(QL_BeginShowBigPlayer)(7, 320, 240, 1.0f, 0), 0);
    QX_FN(QL_EndShowBigPlayer)();
}

TEST_F(Player3DExports, SwitchingTheBodyBetweenThreeAndTwoDimensionsSwapsTheLook) {
    ASSERT_TRUE(Add(7, 0, 0, 3, kDealer));
    const Box figure = FramesUntilDrawn();
    ASSERT_FALSE(figure.Empty());

    // The card as body part 1 and no 3D body: the flat look comes back, the figure goes.
    ASSERT_EQ(QX_FN(QL_SetPlayerBody)(7, 3, 0), 1);
    ASSERT_EQ(QX_FN(QL_SetPlayerBody)(7, 1, kCardPart), 1);
    ASSERT_EQ(QX_FN(QL_RefreshPlayerDisplay)(7), 1);
    Box card;
    for (int i = 0; i < 20 && card.Empty(); ++i) {
        Frame();
        card = WhiteBox();
    }
    ASSERT_FALSE(card.Empty()) << "the card is drawn";
    EXPECT_LT(DrawnBox().Height(), figure.Height()) << "only the card";

    // The dealer again: the kept figure is composed anew and drawn; the card picture goes.
    ASSERT_EQ(QX_FN(QL_SetPlayerBody)(7, 1, 0), 1);
    ASSERT_EQ(QX_FN(QL_SetPlayerBody)(7, 3, kDealer), 1);
    ASSERT_EQ(QX_FN(QL_RefreshPlayerDisplay)(7), 1);
    Box again;
    for (int i = 0; i < 20; ++i) {
        Frame();
        again = DrawnBox();
        if (again.count == figure.count) break;
    }
    EXPECT_EQ(again.count, figure.count);
    EXPECT_TRUE(WhiteBox().Empty());

    // Deleted and added again under the same id with a card body: flat from the start.
    ASSERT_EQ(QX_FN(QL_DeletePlayer)(7), 1);
    ASSERT_TRUE(Add(7, 0, 0, 1, kCardPart));
    Box flat;
    for (int i = 0; i < 20 && flat.Empty(); ++i) {
        Frame();
        flat = WhiteBox();
    }
    EXPECT_FALSE(flat.Empty());
}

// A hidden player type shows at most its shadow; shown again, the figure is back.
TEST_F(Player3DExports, AHiddenPlayerTypeDrawsNoFigure) {
    ASSERT_TRUE(Add(7, 0, 0, 3, kDealer));  // type 513: class 2
    const Box figure = FramesUntilDrawn();
    ASSERT_FALSE(figure.Empty());
    QX_FN(QL_SetPlayerVisibleByType)(1, 0);
    Frame();
    EXPECT_EQ(DrawnBox().count, figure.count) << "another type hidden";
    QX_FN(QL_SetPlayerVisibleByType)(2, 0);
    Frame();
    const Box hidden = DrawnBox();
    EXPECT_TRUE(hidden.Empty() || hidden.top > figure.bottom - figure.Height() / 4)
        << "nothing above the feet: " << hidden.top << " vs " << figure.top << ".." << figure.bottom;
    QX_FN(QL_SetPlayerVisibleByType)(2, 1);
    Frame();
    EXPECT_NEAR(DrawnBox().count, figure.count, figure.count / 100);
}

TEST_F(Player3DExports, TheBigPlayerOfAThreeDimensionalPlayerIsItsPortrait) {
    // Far off screen: only the big view can draw it.
    ASSERT_TRUE(Add(7, 5000, 5000, 3, kDealer));
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_TRUE(DrawnBox().Empty());

    EXPECT_EQ(QX_FN(QL_BeginShowBigPlayer)(7, 320, 400, 1.0f, 0), 1);
    EXPECT_EQ(QX_FN(QL_BeginShowBigPlayer)(8, 100, 100, 1.0f, 0), 7) << "one big player at a time";
    Frame();
    const Box big = DrawnBox();
    ASSERT_FALSE(big.Empty()) << "the portrait is drawn";
    EXPECT_TRUE(big.Contains(320, big.top + big.Height() / 2));
    EXPECT_GT(big.Height(), 50);

    // Moved by a drag: drawn further right.
    QX_FN(QL_SetBigPlayerInfo)(1, 1, 320, 400, 0);
    QX_FN(QL_SetBigPlayerInfo)(1, 0, 420, 400, 0);
    Frame();
    const Box moved = DrawnBox();
    EXPECT_NEAR(moved.left, big.left + 100, 2);

    QX_FN(QL_EndShowBigPlayer)();
    Frame();
    EXPECT_TRUE(DrawnBox().Empty()) << "gone with the big view";
}

}  // namespace
