// Players through the loaded library, as a client drives them: the add sequence, every query
// export, moves and catch-up on the injected clock, arcs, fade-in and stone tint seen in the
// drawn frame, and the mouse pick in each pick type with the own avatar left out.
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "tests/engine/exports/EngineClientTest.h"
#include "tests/engine/world/MapFileWriter.h"

namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;

// The spade ace of the sample packs: a 24 x 32 card face, body part type 1, action 0.
constexpr int32_t kCardPart = 0x101;
constexpr uint32_t kCardWhite = 0xFFFFFFu;

struct Box {
    int left = 10000, top = 10000, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

class PlayerExports : public qxtest::EngineClientTest {
protected:
    PlayerExports() : EngineClientTest(1024, 768) {}
    void SetUp() override {
        EngineClientTest::SetUp();
        if (HasFatalFailure()) return;
        device_ = StartEngine();
        ASSERT_NE(device_, nullptr);
        AddSamplePacks({"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"});
        QX_FN(QL_EndInitialize)();
    }

    // Adds a player standing on unit (x, y) with the given type, tag and (optionally) the card look.
    bool Add(int32_t id, float x, float y, int32_t type = 513, bool self = false, bool card = true) {
        if (QX_FN(QL_BeginAddPlayer)(id, self ? 1 : 0) != 1) return false;
        const float at[2] = {x, y};
        QX_FN(QL_SetNewPlayerType)(type);
        const int32_t tag[4] = {16, id, 257, id % 17};
        QX_FN(QL_SetNewPlayerPickInfo)(tag);
        if (card) QX_FN(QL_SetNewPlayerBody)(1, kCardPart);
        QX_FN(QL_SetNewPlayerMoveOper)(0, at, at, 1, 0.0, 4000.0f, 0);
        return QX_FN(QL_EndAddPlayer)() == 1;
    }

    // One frame; the back buffer is read between the world's draw and the present.
    void Frame(uint32_t advanceMs = 20) {
        clock_.Advance(advanceMs);
        QX_FN(QL_BeginRender)();
        back_.assign(1024 * 768, 0);
        gfx::RefPtr<gfx::ISurface> bb;
        gfx::LockedRect r;
        if (gfx::Succeeded(device_->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put())) &&
            gfx::Succeeded(bb->LockRect(&r, nullptr, gfx::LockFlags::ReadOnly))) {
            for (int y = 0; y < 768; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                for (int x = 0; x < 1024; ++x) back_[static_cast<size_t>(y) * 1024 + x] = row[x] & 0xFFFFFFu;
            }
            bb->UnlockRect();
        }
        QX_FN(QL_EndRender)();
    }
    // `count` frames of `advanceMs` each.
    void Frames(int count, uint32_t advanceMs) {
        for (int i = 0; i < count; ++i) Frame(advanceMs);
    }
    // Changes to an empty 64 x 64 map with the view on block (10, 10); what QL_changeMap answers.
    int32_t ChangeToOpenMap() {
        quillon::test::MapContent map;
        map.width = 64;
        map.height = 64;
        const std::string path = folder_ + "open.map";
        quillon::test::WriteMapFile(path, map);
        return QX_FN(QL_changeMap)(path.c_str(), 10, 10);
    }
    uint32_t At(int x, int y) const { return back_[static_cast<size_t>(y) * 1024 + x]; }
    // Where the card face's white shows in the last frame.
    Box WhiteBox() const {
        Box b;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (At(x, y) == kCardWhite) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    // Frames until the card shows (its pictures arrive through the notification queue).
    Box FramesUntilCard() {
        for (int i = 0; i < 20; ++i) {
            Frame();
            Box b = WhiteBox();
            if (!b.Empty()) return b;
        }
        return Box{};
    }
    void MouseTo(int x, int y) { win::SendMessage(window_, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(x, y)); }
    float PosX(int32_t id) {
        float p[2] = {-1, -1};
        QX_FN(QL_GetPlayerPostion)(id, p);
        return p[0];
    }

    platform::sys::TestClock clock_{50000};
    gfx::IDevice* device_ = nullptr;
    std::vector<uint32_t> back_;
};

TEST_F(PlayerExports, TheAddSequenceMakesPlayersEveryExportSees) {
    ASSERT_TRUE(Add(7, 10, 5));
    EXPECT_EQ(QX_FN(QL_TestPlayer)(7), 2);
    EXPECT_EQ(QX_FN(QL_TestPlayer)(8), 0);
    float pos[2] = {-1, -1};
    ASSERT_EQ(QX_FN(QL_GetPlayerPostion)(7, pos), 1);
    EXPECT_EQ(pos[0], 42);
    EXPECT_EQ(pos[1], 22);
    ASSERT_EQ(QX_FN(QL_GetPlayerPostionW)(7, pos), 1);
    EXPECT_EQ(pos[0], 10);
    EXPECT_EQ(pos[1], 5);
    ASSERT_EQ(QX_FN(QL_GetPlayerServerPostion)(7, pos), 1);
    EXPECT_EQ(pos[0], 10);
    EXPECT_EQ(pos[1], 5);
    EXPECT_EQ(QX_FN(QL_GetPlayerServerPostion)(7, nullptr), 0);
    EXPECT_EQ(QX_FN(QL_SetPlayerVisible)(7, 0), 1);
    EXPECT_EQ(QX_FN(QL_SetPlayerVisible)(7, 1), 1);
    EXPECT_EQ(QX_FN(QL_GetPlayerNowDrt)(7), 1);
    EXPECT_EQ(QX_FN(QL_BeMoving)(7), 0);
    EXPECT_EQ(QX_FN(QL_SetPlayerMoveSpeed)(7, 8000.0f), 1);
    EXPECT_EQ(QX_FN(QL_SetPlayerPhyAtkTip)(7, 300), 1);
    EXPECT_EQ(QX_FN(QL_SetPlayerBody)(7, 3, 0), 1);
    EXPECT_EQ(QX_FN(QL_RefreshPlayerDisplay)(7), 1);

    // Without such a player: nothing changes, zeros come back.
    pos[0] = pos[1] = 5;
    EXPECT_EQ(QX_FN(QL_GetPlayerPostion)(8, pos), 0);
    EXPECT_EQ(pos[0], 0);
    EXPECT_TRUE(std::signbit(pos[1])) << "-0";
    EXPECT_EQ(QX_FN(QL_SetPlayerVisible)(8, 1), 0);
    EXPECT_EQ(QX_FN(QL_SetPlayerMoveSpeed)(8, 1.0f), 0);
    EXPECT_EQ(QX_FN(QL_SetPlayerBody)(8, 1, 1), 0);
    EXPECT_EQ(QX_FN(QL_GetPlayerNowDrt)(8), 0);

    // The own avatar and its alias.
    ASSERT_TRUE(Add(3, 20, 20, 513, true));
    EXPECT_EQ(QX_FN(QL_TestPlayer)(3), 1);
    EXPECT_EQ(QX_FN(QL_SetMyAlias)(33), 33);
    EXPECT_EQ(QX_FN(QL_TestPlayer)(33), 1);
    EXPECT_EQ(QX_FN(QL_GetNpcTotalNum)(), 2);

    EXPECT_EQ(QX_FN(QL_DeletePlayer)(7), 1);
    EXPECT_EQ(QX_FN(QL_TestPlayer)(7), 0);
    EXPECT_EQ(QX_FN(QL_GetNpcTotalNum)(), 1);
}

TEST_F(PlayerExports, MovesAndCatchUpRunOnTheInjectedClock) {
    ASSERT_TRUE(Add(7, 10, 5, 513, false, false));
    // 40 units (160 px) at 4000 (0.16 px/ms): one second.
    const float from[2] = {10, 5}, to[2] = {50, 5};
    ASSERT_EQ(QX_FN(QL_AddPlayerOper)(7, 5, from, to, 3, 0, 0, 4000.0f, 7, 0), 1);
    EXPECT_EQ(QX_FN(QL_BeMoving)(7), 1);
    EXPECT_EQ(QX_FN(QL_GetNpcOnMovingNum)(), 1);
    for (int i = 0; i < 25; ++i) Frame();
    EXPECT_NEAR(PosX(7), 42 + 80, 1.0f);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(PosX(7), 202, 0.01f);
    EXPECT_EQ(QX_FN(QL_GetNpcOnMovingNum)(), 0);

    // The next operation starts 25 units (100 px) away: the player walks to its start first...
    const float from2[2] = {75, 5}, to2[2] = {80, 5};
    ASSERT_EQ(QX_FN(QL_AddPlayerOper)(7, 5, from2, to2, 3, 0, 0, 4000.0f, 7, 0), 1);
    EXPECT_NEAR(PosX(7), 202, 0.01f);
    float server[2];
    QX_FN(QL_GetPlayerServerPostion)(7, server);
    EXPECT_EQ(server[0], 75) << "the reported start while catching up";
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_NEAR(PosX(7), 322, 0.01f) << "... and then runs it";

    // 200 units (800 px) away: it jumps into the operation at once.
    const float from3[2] = {280, 5}, to3[2] = {290, 5};
    ASSERT_EQ(QX_FN(QL_AddPlayerOper)(7, 5, from3, to3, 3, 0, 0, 4000.0f, 7, 0), 1);
    EXPECT_NEAR(PosX(7), 1122, 0.01f);

    // The knock-back arc: 24 px away from the attacker in half a second.
    ASSERT_TRUE(Add(8, 270, 5, 513, false, false));
    for (int i = 0; i < 40; ++i) Frame();
    const float before = PosX(7);
    QX_FN(QL_BeatPlayerBack)(7, 8);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_NEAR(PosX(7), before + 24, 0.01f);
}

TEST_F(PlayerExports, FadeInAndStoneTintShowInTheFrame) {
    QX_FN(QL_SetGameStart)(1);
    ASSERT_TRUE(Add(7, 0, 0));
    // The first frames load the card while it is still transparent.
    Frame(0);
    Frame(0);
    Box none = WhiteBox();
    EXPECT_TRUE(none.Empty()) << "alpha 0 at the start of the fade";
    Frame(250);
    // Half way the white is half covered.
    Box half = WhiteBox();
    EXPECT_TRUE(half.Empty());
    Box full;
    for (int i = 0; i < 20 && full.Empty(); ++i) {
        Frame(50);
        full = WhiteBox();
    }
    ASSERT_FALSE(full.Empty()) << "faded in";
    // A white point of the face (its middle carries the suit).
    const int cx = full.left + 1, cy = full.top + 1;
    ASSERT_EQ(At(cx, cy), kCardWhite);

    QX_FN(QL_SetPlayerStone)(7, 1, 0xFFA0A0A0u, 1, 0, 0);
    Frame();
    EXPECT_NE(At(cx, cy), kCardWhite) << "tinted";
    QX_FN(QL_SetPlayerStone)(7, 0, 0, 0, 0, 0);
    Frame();
    EXPECT_EQ(At(cx, cy), kCardWhite);
    QX_FN(QL_SetPlayerStone)(99, 1, 0xFFA0A0A0u, 1, 0, 0);  // nobody: nothing
    QX_FN(QL_SetPlayerAlpha)(7, 0);
    Frame();
    EXPECT_TRUE(WhiteBox().Empty());
    QX_FN(QL_SetPlayerAlpha)(7, 255);
    Frame();
    EXPECT_EQ(At(cx, cy), kCardWhite);
    EXPECT_GE(QX_FN(QL_GetRended2DNpcNum)(), 1);
    EXPECT_EQ(QX_FN(QL_GetRendedNpcNum)(), QX_FN(QL_GetRended2DNpcNum)());
}

TEST_F(PlayerExports, ThePickFindsThePlayerUnderTheMouseInEachPickType) {
    // Player 7 (type 513, render class 2) on unit (0, 0).
    ASSERT_TRUE(Add(7, 0, 0));
    const Box card = FramesUntilCard();
    ASSERT_FALSE(card.Empty());
    QlPlayerTag record{-1, -1, -1, -1};

    const uint32_t suit = At(card.CentreX(), card.CentreY());
    EXPECT_EQ(suit, 0x000000u) << "the spade in the middle of the face";
    MouseTo(card.CentreX(), card.CentreY());
    Frame();
    ASSERT_EQ(QX_FN(QL_GetPickInfo)(&record), 1);
    Frame();
    EXPECT_EQ(At(card.CentreX(), card.CentreY()), 0x646400u) << "the hovered player is highlighted";
    EXPECT_EQ(record.kind, 16);
    EXPECT_EQ(record.objectId, 7);
    EXPECT_EQ(record.lookKey, 257);
    EXPECT_EQ(record.index, 7);

    struct Case {
        int32_t pickType;
        int32_t playerType;
        int32_t expected;
    };
    // Type 1 picks class-2 players only, type 2 class-0 players only, type 3 goods only.
    const Case cases[] = {{0, 513, 1}, {1, 513, 1}, {2, 513, 0}, {3, 513, 0},
                          {0, 0, 1},   {1, 0, 0},   {2, 0, 1},   {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pick type " << c.pickType << ", player type " << c.playerType);
        QX_FN(QL_SetPlayerType)(7, c.playerType);
        QX_FN(QL_SetPickType)(c.pickType);
        Frame();
        QlPlayerTag r{-1, -1, -1, -1};
        EXPECT_EQ(QX_FN(QL_GetPickInfo)(&r), c.expected);
        EXPECT_EQ(r.objectId, c.expected ? 7 : -1) << "untouched without a pick";
    }
    QX_FN(QL_SetPickType)(0);
    QX_FN(QL_SetPlayerType)(7, 513);

    // Off the card: nothing, and the record stays as it was.
    MouseTo(card.left - 30, card.top - 30);
    Frame();
    record = {5, 5, 5, 5};
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 0);
    EXPECT_EQ(record.kind, 5);
    Frame();
    EXPECT_EQ(At(card.CentreX(), card.CentreY()), 0x000000u) << "left without highlight";

    // An invisible player is not picked.
    MouseTo(card.CentreX(), card.CentreY());
    QX_FN(QL_SetPlayerVisible)(7, 0);
    Frame();
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 0);
    QX_FN(QL_SetPlayerVisible)(7, 1);
    Frame();
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 1);

    // The own avatar standing on the same spot is never picked: the player under it is.
    // (The camera follows it now: two pixels, still inside the card.)
    ASSERT_TRUE(Add(3, 0, 0, 513, true));
    for (int i = 0; i < 5; ++i) Frame();
    record = {};
    ASSERT_EQ(QX_FN(QL_GetPickInfo)(&record), 1);
    EXPECT_EQ(record.objectId, 7);
    EXPECT_EQ(QX_FN(QL_DeletePlayer)(7), 1);
    Frame();
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 0) << "only the own avatar is left under the mouse";
}

TEST_F(PlayerExports, GoodsArePickedInTypesZeroAndThree) {
    const std::string font = std::string(QX_INSTALL_DIR) + "/fonts/simsun.ttc";
    ASSERT_EQ(QX_FN(QL_CreateMyFontEx)(font.c_str(), "song16", 0, 16), 1);
    QX_FN(QL_SetGoodsNameFont)("song16");
    const int32_t info[4] = {4, 70, 71, 72};
    ASSERT_NE(QX_FN(QL_CreateGoodsByRemote)(1, 1, 70, "coin", 0, 0, info, 0xFFFFFF00u, 0), 0);
    EXPECT_EQ(QX_FN(QL_GetGoodsId)(0, 0), 70);
    float pos[2];
    ASSERT_EQ(QX_FN(QL_GetGoodsPostion)(70, pos), 1);
    EXPECT_EQ(pos[0], 2);
    EXPECT_EQ(pos[1], 2);
    // The goods' label hangs on its node at the origin of the screen's centre.
    bool picked = false;
    QlPlayerTag record{};
    for (int dy = -16; dy <= 4 && !picked; dy += 2) {
        MouseTo(514, 386 + dy);
        Frame();
        picked = QX_FN(QL_GetPickInfo)(&record) == 1;
    }
    ASSERT_TRUE(picked) << "the goods label is under the mouse somewhere above its node";
    EXPECT_EQ(record.kind, 4);
    EXPECT_EQ(record.objectId, 70);
    QX_FN(QL_SetPickType)(3);
    Frame();
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 1);
    QX_FN(QL_SetPickType)(1);
    Frame();
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 0);
    QX_FN(QL_SetPickType)(0);
    EXPECT_EQ(QX_FN(QL_DeleteGoods)(70), 1);
    EXPECT_EQ(QX_FN(QL_DeleteGoods)(70), 0);
    Frame();
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 0);
}

TEST_F(PlayerExports, TheOwnAvatarWalksReportsAndStepsAroundBlocks) {
    ASSERT_EQ(ChangeToOpenMap(), 1);
    ASSERT_TRUE(Add(3, 10, 10, 513, true));
    EXPECT_EQ(QX_FN(QL_PeekSelfNeedSendOper)(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    // A walk to (13, 10): three steps, each reported once.
    QX_FN(QL_MoveSelf)(1, 13, 10, 0);
    Frames(20, 10);
    float at[2];
    ASSERT_EQ(QX_FN(QL_GetPlayerPostionW)(3, at), 1);
    EXPECT_EQ(at[0], 13);
    EXPECT_EQ(at[1], 10);
    struct Report {
        uint8_t code = 0;
        int32_t action = 0, direction = 0, time = 0, speed = 0;
        float from[2] = {}, to[2] = {};
    };
    std::vector<Report> reports;
    for (Report r; QX_FN(QL_PeekSelfNeedSendOper)(&r.code, &r.action, r.from, r.to, &r.direction, &r.time, &r.speed);
         r = Report{})
        reports.push_back(r);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].code, 0) << "the first step keeps its serial";
    EXPECT_EQ(reports[1].code, 101);
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].from[0], 10 + static_cast<float>(i));
        EXPECT_EQ(reports[i].to[0], 11 + static_cast<float>(i));
        EXPECT_EQ(reports[i].from[1], 10);
        EXPECT_EQ(reports[i].action, 5);
        EXPECT_EQ(reports[i].direction, 3);
        EXPECT_EQ(reports[i].speed, 500) << "0.16 px/ms reported as 500";
    }
    EXPECT_LT(reports[0].time, reports[2].time);

    // A dynamic block in the way of a direct step: refused; passability sees it unless ignored.
    QX_FN(QL_SetDynamicBlockInfo)(1, 1, 14, 10, 14, 10, 1, 30);
    EXPECT_EQ(QX_FN(QL_CanArrived)(14, 10, 0), 0);
    EXPECT_EQ(QX_FN(QL_CanArrived)(14, 10, 1), 1);
    QX_FN(QL_MoveDirect)(3);
    Frames(10, 10);
    QX_FN(QL_GetPlayerPostionW)(3, at);
    EXPECT_EQ(at[0], 13);
    QX_FN(QL_SetDynamicBlockInfo)(1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(QX_FN(QL_CanArrived)(14, 10, 0), 1);

    // Another player standing in the way leaves its footprint before the next step.
    ASSERT_TRUE(Add(7, 14, 10));
    Frames(3, 10);
    QX_FN(QL_MoveDirect)(3);
    Frames(10, 10);
    QX_FN(QL_GetPlayerPostionW)(3, at);
    EXPECT_EQ(at[0], 13);
    EXPECT_EQ(QX_FN(QL_CanArrived)(14, 10, 0), 0);
    EXPECT_EQ(QX_FN(QL_CanArrived)(14, 10, 1), 1);
    // Gone, the way is free again.
    EXPECT_EQ(QX_FN(QL_DeletePlayer)(7), 1);
    QX_FN(QL_MoveDirect)(3);
    Frames(10, 10);
    QX_FN(QL_GetPlayerPostionW)(3, at);
    EXPECT_EQ(at[0], 14);

    // Dynamic blocks age once per second of engine time.
    QX_FN(QL_SetDynamicBlockInfo)(2, 1, 20, 20, 22, 20, 1, 2);
    EXPECT_EQ(QX_FN(QL_CanArrived)(21, 20, 0), 0);
    Frames(25, 100);
    EXPECT_EQ(QX_FN(QL_CanArrived)(21, 20, 0), 1);

    // The own avatar's picture comes only after a change of its look.
    void* first = QX_FN(QL_GetPlayerPicture)(3);
    ASSERT_NE(first, nullptr);
    QX_FN(QL_ReleasePicture)(first);
    EXPECT_EQ(QX_FN(QL_GetPlayerPicture)(3), nullptr);
    QX_FN(QL_SetPlayerBody)(3, 1, 0x102);
    void* second = QX_FN(QL_GetPlayerPicture)(3);
    EXPECT_NE(second, nullptr);
    QX_FN(QL_ReleasePicture)(second);
}

TEST_F(PlayerExports, NameAndFloatingTextSwitchesHideAndShowAtOnce) {
    const std::string font = std::string(QX_INSTALL_DIR) + "/fonts/simsun.ttc";
    ASSERT_EQ(QX_FN(QL_CreateMyFontEx)(font.c_str(), "song16", 0, 16), 1);
    ASSERT_TRUE(Add(1, 128, 128, 513, false, false));
    constexpr uint32_t kName = 0xFFE080u, kFly = 0x40FF40u;
    QX_FN(QL_AddPushCharacter)(1, "song16", "Ann", static_cast<int32_t>(0xFF000000u | kName));
    QX_FN(QL_AddFlyCharacter)(1, "song16", "+25", static_cast<int32_t>(0xFF000000u | kFly), 0, 6, 0.0f, 0);
    // A text shows when pixels near its colour do (a fresh floating text is still fading in).
    auto shows = [&](uint32_t colour) {
        auto near = [](uint32_t a, uint32_t b, int shift) {
            return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= 12;
        };
        int n = 0;
        for (uint32_t px : back_)
            if (near(px, colour, 0) && near(px, colour, 8) && near(px, colour, 16)) ++n;
        return n >= 4;
    };
    for (int i = 0; i < 3; ++i) Frame(10);
    ASSERT_TRUE(shows(kName));
    ASSERT_TRUE(shows(kFly));

    // Each switch takes effect in the very next frame, with the player standing still.
    QX_FN(QL_SetNickNameVisible)(0, 0);
    EXPECT_EQ(QX_FN(QL_GetNickNameVisible)(0), 0);
    Frame(10);
    EXPECT_FALSE(shows(kName));
    EXPECT_TRUE(shows(kFly));
    QX_FN(QL_SetFlyCharVisible)(0);
    EXPECT_EQ(QX_FN(QL_GetFlyCharVisible)(), 0);
    Frame(10);
    EXPECT_FALSE(shows(kFly)) << "hidden, not deleted";
    QX_FN(QL_SetFlyCharVisible)(1);
    QX_FN(QL_SetNickNameVisible)(0, 1);
    Frame(10);
    EXPECT_TRUE(shows(kName));
    EXPECT_TRUE(shows(kFly));

    // Blood bars of a type: the class bit alone (no bar objects are drawn by this engine).
    EXPECT_EQ(QX_FN(QL_GetBloodVisible)(1), 1);
    QX_FN(QL_SetBloodVisible)(1, 0);
    EXPECT_EQ(QX_FN(QL_GetBloodVisible)(1), 0);
    EXPECT_EQ(QX_FN(QL_GetBloodVisible)(0), 1);
    QX_FN(QL_SetBloodVisible)(1, 1);
    EXPECT_EQ(QX_FN(QL_GetBloodVisible)(1), 1);
}

TEST_F(PlayerExports, TheSelfOperationRecordSetsTheWalkTarget) {
    quillon::test::MapContent map;
    map.width = 64;
    map.height = 64;
    const std::string path = folder_ + "open.map";
    quillon::test::WriteMapFile(path, map);
    ASSERT_EQ(QX_FN(QL_changeMap)(path.c_str(), 10, 10), 1);
    EXPECT_EQ(QX_FN(QL_SetSelfOperation)(1, 0), 0) << "no own avatar yet";
    ASSERT_TRUE(Add(3, 10, 10, 513, true));
    float at[2];
    auto block = [&] {
        QX_FN(QL_GetPlayerPostionW)(3, at);
        return std::make_pair(at[0], at[1]);
    };

    // The 32-byte record travels by address: target block first, the rest copied along.
    int32_t request[8] = {13, 12, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(QX_FN(QL_SetSelfOperation)(1, reinterpret_cast<intptr_t>(request)), 1);
    request[0] = 40;  // the avatar keeps its own copy
    for (int i = 0; i < 40; ++i) Frame(10);
    EXPECT_EQ(block(), std::make_pair(13.0f, 12.0f));

    // Kind -1 clears the target: a walk under way stops at its next step.
    int32_t away[8] = {20, 12};
    QX_FN(QL_SetSelfOperation)(1, reinterpret_cast<intptr_t>(away));
    Frame(10);
    EXPECT_EQ(QX_FN(QL_SetSelfOperation)(-1, 0), 1);
    for (int i = 0; i < 20; ++i) Frame(10);
    EXPECT_LE(block().first, 14.0f) << "the cleared request stops the walk";

    // Kind 4 with a record makes one direct step into the target block.
    int32_t step[8] = {static_cast<int32_t>(block().first) + 1, 12};
    QX_FN(QL_SetSelfOperation)(4, reinterpret_cast<intptr_t>(step));
    for (int i = 0; i < 20; ++i) Frame(10);
    EXPECT_EQ(block(), std::make_pair(static_cast<float>(step[0]), 12.0f));
}

TEST_F(PlayerExports, TheOperationAndMovingLocksHoldTheOwnAvatar) {
    ASSERT_EQ(ChangeToOpenMap(), 1);
    ASSERT_TRUE(Add(3, 10, 10, 513, true));
    float at[2];
    auto x = [&] {
        QX_FN(QL_GetPlayerPostionW)(3, at);
        return at[0];
    };
    // A walk to unit (toX, 10) or a direct step, then 200 ms of frames.
    auto walk = [&](float toX) {
        QX_FN(QL_MoveSelf)(1, toX, 10, 0);
        Frames(20, 10);
    };
    auto step = [&] {
        QX_FN(QL_MoveDirect)(3);
        Frames(20, 10);
    };

    // A timed operation lock blocks a walk until its time has come.
    QX_FN(QL_LockOperation)(200);
    QX_FN(QL_MoveSelf)(1, 12, 10, 0);
    Frames(10, 10);
    EXPECT_EQ(x(), 10);
    Frames(10, 10);
    walk(12);
    EXPECT_EQ(x(), 12);

    // A lock without a time blocks walks until it is taken off, but a direct step releases it.
    QX_FN(QL_LockOperation)(0);
    walk(14);
    EXPECT_EQ(x(), 12);
    step();
    EXPECT_EQ(x(), 13);

    // The moving lock holds walks but not direct steps.
    QX_FN(QL_LockMoving)(0);
    walk(16);
    EXPECT_EQ(x(), 13);
    step();
    EXPECT_EQ(x(), 14);
    QX_FN(QL_UnLockMoving)();
    walk(16);
    EXPECT_EQ(x(), 16);
}

}  // namespace
