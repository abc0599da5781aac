// The card desk through the loaded library, as the game client drives it: the desk layout of the
// game client (three seats, styles, anchors and show positions), the hands set, a deal of 17 of
// 54 over 5000 ms on the injected clock, the bottom cards, hit tests, raising cards, playing
// cards out, the final-card clear and the desk clear; the hover highlight once the pointer is
// elsewhere.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/Clock.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowProc.h"
#include "tests/engine/exports/EngineClientTest.h"

namespace {

namespace win = platform::window;

constexpr int kWidth = 1024, kHeight = 768;

// A card list: the count, then (suit, value) pairs.
std::vector<uint8_t> CardList(const std::vector<std::pair<int, int>>& cards) {
    std::vector<uint8_t> list{static_cast<uint8_t>(cards.size())};
    for (auto [s, v] : cards) {
        list.push_back(static_cast<uint8_t>(s));
        list.push_back(static_cast<uint8_t>(v));
    }
    return list;
}

// Seventeen face cards of the own seat, and seventeen unknown cards of another seat.
std::vector<uint8_t> OwnHand() {
    std::vector<std::pair<int, int>> cards;
    for (int i = 0; i < 17; ++i) cards.push_back({1 << (i % 4), 3 + i % 13});
    return CardList(cards);
}
std::vector<uint8_t> HiddenHand() { return CardList(std::vector<std::pair<int, int>>(17, {0, 0})); }

int32_t IdAt(const std::vector<uint8_t>& list, int i) { return list[1 + 2 * i] | list[2 + 2 * i] << 8; }

class CardDeskExports : public qxtest::EngineClientTest {
protected:
    CardDeskExports() : EngineClientTest(kWidth, kHeight) {}
    void SetUp() override {
        EngineClientTest::SetUp();
        if (HasFatalFailure()) return;
        device_ = StartEngine();
        ASSERT_NE(device_, nullptr);
        AddSamplePacks({"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"});
        if (withFigures_) AddSamplePacks({"figures.pdp", "figures.vnp"});
        QX_FN(QL_EndInitialize)();
        SetDeskLayout();
        Frame(0);
    }

    // The game client's desk layout, call by call.
    static void SetDeskLayout() {
        QX_FN(QL_Card_SetDeskType)(1);
        for (int32_t seat : {0, 1, 2}) QX_FN(QL_Card_CreateDeskSeat)(seat);
        const float hand0[2] = {560, 660}, show0[2] = {480, 480};
        QX_FN(QL_Card_SetDeskSeatPos)(0, hand0);
        QX_FN(QL_Card_SetDeskSeatHoldCardStyle)(0, 1, -1);
        QX_FN(QL_Card_SetDeskSeatShowPos)(0, show0, 10);
        const float hand1[2] = {940, 296}, show1[2] = {660, 370};
        QX_FN(QL_Card_SetDeskSeatPos)(1, hand1);
        QX_FN(QL_Card_SetDeskSeatHoldCardStyle)(1, 3, 0);
        QX_FN(QL_Card_SetDeskSeatShowPos)(1, show1, 10);
        const float hand2[2] = {84, 296}, show2[2] = {320, 370};
        QX_FN(QL_Card_SetDeskSeatPos)(2, hand2);
        QX_FN(QL_Card_SetDeskSeatHoldCardStyle)(2, 3, 0);
        QX_FN(QL_Card_SetDeskSeatShowPos)(2, show2, 10);
        const float desk[2] = {512, 170};
        QX_FN(QL_Card_SetDeskShowPos)(desk);
    }

    void Frame(uint32_t ms) {
        clock_.Advance(ms);
        QX_FN(QL_BeginRender)();
        QX_FN(QL_EndRender)();
    }
    // Sets the three hands (ids written back into `own_`) and deals; the ms the deal took.
    uint32_t SetHandsAndDeal() {
        own_ = OwnHand();
        QX_FN(QL_Card_SetDeskSeatCard)(0, own_.data());
        for (int32_t seat : {1, 2}) {
            std::vector<uint8_t> hidden = HiddenHand();
            QX_FN(QL_Card_SetDeskSeatCard)(seat, hidden.data());
        }
        QX_FN(QL_Card_BeginDealCard)(17, 54, 5000);
        uint32_t elapsed = 0;
        while (QX_FN(QL_Card_GetGameStatus)() != 4 && elapsed < 10000) {
            Frame(25);
            elapsed += 25;
        }
        return elapsed;
    }
    // World pixels (y down) of a player, {-1, -1} when there is none.
    std::pair<float, float> Pos(int32_t id) {
        float p[2] = {-1, -1};
        if (QX_FN(QL_GetPlayerPostion)(id, p) != 1) return {-1.0f, -1.0f};
        return {p[0], p[1]};
    }
    bool Exists(int32_t id) { return QX_FN(QL_GetPlayerPostion)(id, nullptr) == 1; }
    // The desk's unit of a screen point and the world point (y down) of a unit.
    static float UnitX(float px) { return std::floor(std::floor(px - kWidth / 2.0f) * 0.25f); }
    static float UnitY(float py) { return std::floor(std::floor(kHeight / 2.0f - py) * -0.25f); }
    static float WorldX(float ux) { return ux * 4 + 2; }
    static float WorldY(float uy) { return uy * 4 + 2; }
    // The mouse moved to a screen point and a frame drawn: the hand index of the card the mouse
    // pick finds there, -1 for none.
    int32_t PickAt(int x, int y) {
        win::SendMessage(window_, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(x, y));
        Frame(0);
        QlPlayerTag tag{-1, -1, -1, -1};
        return QX_FN(QL_GetPickInfo)(&tag) == 1 ? tag.index : -1;
    }
    // A frame drawn and its own hand's band (screen y 520 to 680) as drawn before the present.
    std::vector<uint32_t> HandPixels() {
        QX_FN(QL_BeginRender)();
        std::vector<uint32_t> band;
        platform::gfx::RefPtr<platform::gfx::ISurface> bb;
        platform::gfx::LockedRect r;
        if (platform::gfx::Succeeded(device_->GetBackBuffer(0, platform::gfx::BackBufferType::Mono, bb.put())) &&
            platform::gfx::Succeeded(bb->LockRect(&r, nullptr, platform::gfx::LockFlags::ReadOnly))) {
            for (int y = 520; y < 680; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.bits) + y * r.pitch);
                band.insert(band.end(), row, row + kWidth);
            }
            bb->UnlockRect();
        }
        QX_FN(QL_EndRender)();
        return band;
    }
    int32_t Rect(int x0, int y0, int x1, int y1, uint8_t* out, int32_t capacity = 20) {
        const int32_t a[2] = {x0, y0}, b[2] = {x1, y1};
        return QX_FN(QL_Card_GetCardByRect)(a, b, out, capacity);
    }

    platform::sys::TestClock clock_{70000};
    platform::gfx::IDevice* device_ = nullptr;
    std::vector<uint8_t> own_;
    bool withFigures_ = false;
};

// The desk with the figures pack loaded: the dealer's look (body 60) is the sample 3D figure.
class CardDeskWithFigures : public CardDeskExports {
protected:
    CardDeskWithFigures() { withFigures_ = true; }
};

TEST_F(CardDeskExports, SeatsAreMadeOnceAndCardIdsAreWrittenBackPerSeat) {
    const intptr_t seat = QX_FN(QL_Card_CreateDeskSeat)(0);
    EXPECT_NE(seat, 0);
    EXPECT_EQ(QX_FN(QL_Card_CreateDeskSeat)(0), seat);

    own_ = OwnHand();
    QX_FN(QL_Card_SetDeskSeatCard)(0, own_.data());
    for (int i = 0; i < 17; ++i) EXPECT_EQ(IdAt(own_, i), 0x0001 + i) << i;
    // A pile seat keeps only the count: the list stays as it was.
    std::vector<uint8_t> hidden = HiddenHand();
    QX_FN(QL_Card_SetDeskSeatCard)(1, hidden.data());
    EXPECT_EQ(hidden, HiddenHand());
    // The counter is the desk's: the next face cards of seat 1 continue it in seat 1's block.
    QX_FN(QL_Card_SetDeskSeatHoldCardStyle)(1, 1, 0);
    std::vector<uint8_t> next = OwnHand();
    QX_FN(QL_Card_SetDeskSeatCard)(1, next.data());
    for (int i = 0; i < 17; ++i) EXPECT_EQ(IdAt(next, i), 0x1012 + i) << i;

    QX_FN(QL_Card_ClearDesk)();
    std::vector<uint8_t> three = CardList({{1, 3}, {2, 14}, {16, 17}});
    QX_FN(QL_Card_SetDeskSeatCard)(0, three.data());
    EXPECT_EQ(three, (std::vector<uint8_t>{3, 1, 0, 2, 0, 3, 0}));
}

TEST_F(CardDeskExports, ADealRunsToTheDealtTableWithTheBottomCards) {
    own_ = OwnHand();
    QX_FN(QL_Card_SetDeskSeatCard)(0, own_.data());
    for (int32_t seat : {1, 2}) {
        std::vector<uint8_t> hidden = HiddenHand();
        QX_FN(QL_Card_SetDeskSeatCard)(seat, hidden.data());
    }
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 0);
    QX_FN(QL_Card_BeginDealCard)(0, 54, 5000);
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 0) << "no cards per seat: no deal";
    QX_FN(QL_Card_BeginDealCard)(17, 54, 5000);
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 2);
    EXPECT_TRUE(Exists(100000)) << "the dealer";
    QX_FN(QL_Card_BeginDealCard)(17, 54, 5000);  // ignored
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 2);
    // Hidden until the deal ends.
    EXPECT_EQ(Pos(IdAt(own_, 0)).first, WorldX(UnitX(560))) << "the hand waits at its anchor";

    Frame(25);
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 3) << "no dealer figure to wait for";
    EXPECT_FALSE(Exists(100000)) << "the dealer leaves when dealing starts";
    uint32_t dealing = 0;
    while (QX_FN(QL_Card_GetGameStatus)() == 3 && dealing < 6000) {
        Frame(25);
        dealing += 25;
    }
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 4);
    // 17 steps 264 ms apart, the last one followed by 500 ms: within the 5000 ms of the deal.
    EXPECT_GE(dealing, 16u * 264 + 500);
    EXPECT_LE(dealing, 5000u);

    // The hand fanned out from its anchor, 6 units apart, the anchor under card 8.
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(Pos(IdAt(own_, i)).first, WorldX(UnitX(560) + 6 * (i - 8))) << i;
        EXPECT_EQ(Pos(IdAt(own_, i)).second, WorldY(UnitY(660))) << i;
    }
    // Three face-down bottom cards of the show seat (100), 26 units apart on the desk show position.
    for (int i = 0; i < 3; ++i) {
        const int32_t id = 0x4000 | (18 + i);
        ASSERT_TRUE(Exists(id)) << std::hex << id;
        EXPECT_EQ(Pos(id).first, WorldX(UnitX(512) + 26 * (i - 1))) << i;
        EXPECT_EQ(Pos(id).second, WorldY(UnitY(170))) << i;
    }
    EXPECT_FALSE(Exists(0x4000 | 21));
    QX_FN(QL_Card_BeginDealCard)(17, 54, 5000);
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 4) << "a dealt table takes no new deal";
}

TEST_F(CardDeskExports, ADealWhoseDealerCannotBeMadeStillEnds) {
    // An add left open by the client: the dealer cannot be made.
    ASSERT_EQ(QX_FN(QL_BeginAddPlayer)(500, 0), 1);
    own_ = OwnHand();
    QX_FN(QL_Card_SetDeskSeatCard)(0, own_.data());
    QX_FN(QL_Card_BeginDealCard)(17, 54, 5000);
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 2);
    EXPECT_FALSE(Exists(100000));
    uint32_t elapsed = 0;
    while (QX_FN(QL_Card_GetGameStatus)() != 4 && elapsed < 6000) {
        Frame(25);
        elapsed += 25;
    }
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 4);
    EXPECT_LE(elapsed, 5100u);
    EXPECT_EQ(QX_FN(QL_EndAddPlayer)(), 1);
}

TEST_F(CardDeskExports, AShortDeckStillDealsAndLeavesNoBottomCards) {
    own_ = OwnHand();
    QX_FN(QL_Card_SetDeskSeatCard)(0, own_.data());
    QX_FN(QL_Card_BeginDealCard)(17, 20, 5000);
    uint32_t elapsed = 0;
    while (QX_FN(QL_Card_GetGameStatus)() != 4 && elapsed < 6000) {
        Frame(25);
        elapsed += 25;
    }
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 4);
    for (int n = 1; n < 40; ++n) EXPECT_FALSE(Exists(0x4000 | n)) << n;
}

TEST_F(CardDeskExports, RectanglesFindTheHandsIndexesAndOnlyThem) {
    SetHandsAndDeal();
    // The hand spans screen x 560 - 8 * 24 - 36 .. 560 + 8 * 24 + 36, y 560 .. 660.
    std::vector<uint8_t> out(21, 0xEE);
    EXPECT_EQ(Rect(300, 600, 900, 640, out.data()), 17);
    EXPECT_EQ(out[0], 17);
    std::vector<uint8_t> sorted(out.begin() + 1, out.begin() + 18);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 17; ++i) EXPECT_EQ(sorted[i], i);
    EXPECT_EQ(out[18], 0xEE);

    std::vector<uint8_t> swapped(21, 0xEE);
    EXPECT_EQ(Rect(900, 640, 300, 600, swapped.data()), 17) << "the corners in any order";

    // The caller's capacity bounds what is written.
    std::vector<uint8_t> small(8, 0xEE);
    EXPECT_EQ(Rect(300, 600, 900, 640, small.data(), 5), 5);
    EXPECT_EQ(small[0], 5);
    EXPECT_EQ(small[6], 0xEE);

    // A card shows only its left 18 pixels under the next one: a strip of card 3 finds card 3.
    const int left3 = 560 + (3 - 8) * 24 - 36 + 2;  // world x of the unit anchor is 2 more than 4u
    std::vector<uint8_t> one(21, 0xEE);
    EXPECT_EQ(Rect(left3 + 1, 620, left3 + 12, 630, one.data()), 1);
    EXPECT_EQ(one[1], 3);

    // The bottom cards are not pickable; an empty rectangle leaves the count byte alone.
    std::vector<uint8_t> none(21, 0xEE);
    EXPECT_EQ(Rect(470, 100, 560, 160, none.data()), 0);
    EXPECT_EQ(Rect(10, 10, 40, 40, none.data()), 0);
    EXPECT_EQ(none[0], 0xEE);
    EXPECT_EQ(Rect(10, 10, 40, 40, nullptr), 0);
}

TEST_F(CardDeskExports, APointFindsTheCardItShowsAndRaisedCardsStayPut) {
    SetHandsAndDeal();
    // A press without a drag is a rectangle of one point: the card whose visible strip holds it.
    struct Case {
        int x, y;
        int32_t count;
        uint8_t index;
    } cases[] = {
        {560 + (5 - 8) * 24 - 36 + 2 + 8, 640, 1, 5},   // in card 5's strip
        {560 + (5 - 8) * 24 - 36 + 2 + 20, 640, 0, 0},  // between the strips of 5 and 6
        {560 + (5 - 8) * 24 - 36 + 2 + 26, 640, 1, 6},  // card 6 lies over the rest of 5
        {560 + 8 * 24 - 36 + 2 + 24, 600, 1, 16},       // the last card is whole
        {560 + 8 * 24 + 60, 600, 0, 0},                 // beside the hand
        {560, 540, 0, 0},                               // above it
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(21, 0xEE);
        EXPECT_EQ(Rect(c.x, c.y, c.x, c.y, out.data()), c.count) << c.x << "," << c.y;
        if (c.count) {
            EXPECT_EQ(out[1], c.index) << c.x << "," << c.y;
        }
    }

    const float line = WorldY(UnitY(660));
    const uint8_t three[2] = {1, 3}, four[2] = {1, 4}, both[3] = {2, 3, 4};
    QX_FN(QL_Card_PutUpCard)(0, three, 0);
    QX_FN(QL_Card_PutUpCard)(0, four, 1);
    for (int i = 0; i < 10; ++i) Frame(25);
    EXPECT_EQ(Pos(IdAt(own_, 3)).second, line - 24) << "6 units up";
    EXPECT_EQ(Pos(IdAt(own_, 4)).second, line - 8) << "2 units up";
    QX_FN(QL_Card_PutUpCard)(0, three, 0);
    for (int i = 0; i < 10; ++i) Frame(25);
    EXPECT_EQ(Pos(IdAt(own_, 3)).second, line - 24) << "raising is absolute";
    EXPECT_EQ(Pos(IdAt(own_, 3)).first, WorldX(UnitX(560) - 30)) << "straight up";
    QX_FN(QL_Card_PutDownCard)(0, both);
    for (int i = 0; i < 10; ++i) Frame(25);
    EXPECT_EQ(Pos(IdAt(own_, 3)).second, line);
    EXPECT_EQ(Pos(IdAt(own_, 4)).second, line);
}

// A raised card keeps its place in the hand's order: drawn over its left neighbour and under its
// right one, so the mouse pick (which takes the object drawn last) finds it where it shows, and
// keeps finding it when the pointer rests there as the hover lift raises it.
TEST_F(CardDeskExports, ARaisedCardStaysBetweenItsNeighboursInDrawingAndPicking) {
    SetHandsAndDeal();
    // Card 3 spans screen x left3 .. left3 + 72; card 2 starts 24 pixels before it, card 4 24 after.
    // At rest the cards cover screen y 560 .. 660.
    const int left3 = 560 + (3 - 8) * 24 - 36 + 2;
    struct Case {
        int32_t mode;  // 0: a click's raise of 24 pixels, 1: the hover lift of 8
        int dx, y;
        int32_t index;
    } cases[] = {
        {0, 8, 620, 3},    // its left strip, over card 2's right part
        {0, 8, 545, 3},    // above the hand line: only the raised card
        {0, 30, 620, 4},   // card 4 lies over its right part
        {0, 30, 545, 3},   // above card 4
        {0, 8, 650, 2},    // below the raised card: card 2 shows there
        {0, -10, 620, 2},  // card 2's own strip
        {1, 8, 640, 3},    // where the pointer rested when the lift came
        {1, 8, 555, 3},
        {1, 30, 640, 4},
    };
    const uint8_t three[2] = {1, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.dx << "," << c.y);
        QX_FN(QL_Card_PutUpCard)(0, three, c.mode);
        for (int i = 0; i < 10; ++i) Frame(25);
        EXPECT_EQ(PickAt(left3 + c.dx, c.y), c.index);
        EXPECT_EQ(PickAt(left3 + c.dx + 1, c.y), c.index) << "a small motion picks the same card";
        QX_FN(QL_Card_PutDownCard)(0, three);
        for (int i = 0; i < 10; ++i) Frame(25);
    }
    // Put down again, the hand's strips pick as before.
    EXPECT_EQ(PickAt(left3 + 8, 640), 3);
    EXPECT_EQ(PickAt(left3 - 10, 640), 2);
}

// The card under the pointer is drawn with the hover highlight; wherever the pointer goes from
// it, the card is drawn plain again and the pick finds nothing: off the hand, out of the window,
// or out of it after the hand was set again under the resting pointer.
TEST_F(CardDeskExports, AHoveredCardIsDrawnPlainOnceThePointerIsElsewhere) {
    SetHandsAndDeal();
    const std::vector<uint32_t> plain = HandPixels();
    ASSERT_FALSE(plain.empty());
    const int x = 560 + (5 - 8) * 24 - 36 + 2 + 8, y = 640;  // in card 5's strip
    struct Case {
        const char* road;
        std::function<void()> away;
    };
    const Case cases[] = {
        {"off the hand", [&] { win::SendMessage(window_, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(560, 300)); }},
        {"out of the window", [&] { win::SendMessage(window_, win::WM_MOUSELEAVE, 0, 0); }},
        {"the hand set again, then out of the window",
         [&] {
             own_ = OwnHand();
             QX_FN(QL_Card_SetDeskSeatCard)(0, own_.data());
             for (int i = 0; i < 40; ++i) Frame(25);
             ASSERT_NE(HandPixels(), plain) << "the new card under the pointer is not highlighted";
             win::SendMessage(window_, win::WM_MOUSELEAVE, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        ASSERT_EQ(PickAt(x, y), 5);
        ASSERT_NE(HandPixels(), plain) << "the hovered card is not highlighted";
        c.away();
        Frame(0);
        QlPlayerTag tag{-1, -1, -1, -1};
        EXPECT_EQ(QX_FN(QL_GetPickInfo)(&tag), 0);
        const std::vector<uint32_t> now = HandPixels();
        ASSERT_EQ(now.size(), plain.size());
        int differing = 0;
        for (size_t i = 0; i < now.size(); ++i) differing += now[i] != plain[i];
        EXPECT_EQ(differing, 0) << "a card keeps the highlight";
    }
}

TEST_F(CardDeskExports, PlayingOutMovesTheCardsAndClosesTheHand) {
    SetHandsAndDeal();
    ASSERT_TRUE(Exists(0x4000 | 18));
    // Indexes 0 and 5, and 40 which the hand does not have.
    const uint8_t play[4] = {3, 0, 5, 40};
    QX_FN(QL_Card_ShowCardOutByIndex)(0, play);
    for (int i = 0; i < 30; ++i) Frame(25);
    EXPECT_FALSE(Exists(0x4000 | 18)) << "the first play takes the bottom cards off";
    const float showY = WorldY(UnitY(480));
    EXPECT_EQ(Pos(IdAt(own_, 0)).first, WorldX(UnitX(480) - 6));
    EXPECT_EQ(Pos(IdAt(own_, 5)).first, WorldX(UnitX(480)));
    EXPECT_EQ(Pos(IdAt(own_, 0)).second, showY);
    // The other 15 close up around the anchor, 6 units apart.
    int slot = 0;
    for (int i = 0; i < 17; ++i) {
        if (i == 0 || i == 5) continue;
        EXPECT_EQ(Pos(IdAt(own_, i)).first, WorldX(UnitX(560) + 6 * (slot - 7))) << i;
        ++slot;
    }
    std::vector<uint8_t> out(21, 0xEE);
    EXPECT_EQ(Rect(300, 600, 900, 640, out.data()), 15);
    std::sort(out.begin() + 1, out.begin() + 16);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(out[1 + i], i) << "the hand indexes are renumbered";
    // The next play clears this one.
    const uint8_t again[2] = {1, 0};
    QX_FN(QL_Card_ShowCardOutByIndex)(0, again);
    EXPECT_FALSE(Exists(IdAt(own_, 0)));
    EXPECT_FALSE(Exists(IdAt(own_, 5)));
}

// Played cards lie on the table for all to see: neither the mouse pick nor a rectangle finds
// them (a shown card's index would name a hand card, and the pick would light it under the
// pointer), whether the own seat played them from its hand or another seat's were shown by value.
TEST_F(CardDeskExports, PlayedCardsAreNeverPicked) {
    SetHandsAndDeal();
    const uint8_t own[3] = {2, 0, 1};
    QX_FN(QL_Card_ShowCardOutByIndex)(0, own);
    uint8_t right[5] = {2, 1, 11, 2, 11};
    QX_FN(QL_Card_ShowCardOutByValue)(1, right, -1);
    for (int i = 0; i < 30; ++i) Frame(25);
    const struct {
        const char* what;
        int x, y;
    } played[] = {{"own play", 480, 470}, {"right seat's play", 660, 360}};
    for (const auto& c : played) {
        EXPECT_EQ(PickAt(c.x, c.y), -1) << c.what;
        std::vector<uint8_t> out(21, 0xEE);
        EXPECT_EQ(Rect(c.x - 40, c.y - 40, c.x + 40, c.y + 40, out.data()), 0) << c.what;
    }
    EXPECT_EQ(PickAt(560 + 8 * 24 - 36 + 2 + 24, 600), 14) << "the hand still picks (15 cards left)";
}

TEST_F(CardDeskExports, TheFinalCardClearActsOncePerDeal) {
    SetHandsAndDeal();
    ASSERT_TRUE(Exists(0x4000 | 18));
    QX_FN(QL_ClearFinalCard)();
    EXPECT_FALSE(Exists(0x4000 | 18));
    // The landlord's bottom cards, face up.
    std::vector<uint8_t> bottom = CardList({{4, 14}, {8, 15}, {16, 18}});
    QX_FN(QL_Card_ShowFinalCard)(bottom.data());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(IdAt(bottom, i), 0x4000 | (21 + i));
    QX_FN(QL_ClearFinalCard)();
    const uint8_t play[2] = {1, 0};
    QX_FN(QL_Card_ShowCardOutByIndex)(0, play);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Exists(IdAt(bottom, i))) << "cleared once this deal already";
}

// The cards left at the round's end, laid face up at a point, are the seat's hand until the next
// one replaces them: a second laying, and the next round's hands (a pile's as well as the own
// face cards), leave none of them on the table.
TEST_F(CardDeskExports, CardsLaidAtTheRoundsEndGoWithTheNextHand) {
    SetHandsAndDeal();
    // The desk numbers its cards in order: seventeen own, three bottom cards, then the laid ones.
    const float left[2] = {260, 330}, own[2] = {512, 700};
    std::vector<uint8_t> two = CardList({{1, 3}, {2, 4}});
    QX_FN(QL_Card_ShowHandCard)(2, two.data(), left);
    const int32_t first[2] = {2 << 12 | 21, 2 << 12 | 22};
    for (int32_t id : first) EXPECT_TRUE(Exists(id)) << id;
    QX_FN(QL_Card_ShowHandCard)(2, two.data(), left);
    for (int32_t id : first) EXPECT_FALSE(Exists(id)) << "laid again: " << id;
    const int32_t second[2] = {2 << 12 | 23, 2 << 12 | 24};
    std::vector<uint8_t> one = CardList({{4, 9}});
    QX_FN(QL_Card_ShowHandCard)(0, one.data(), own);
    const int32_t ownLaid = 25;
    ASSERT_TRUE(Exists(ownLaid));
    for (int32_t id : second) EXPECT_TRUE(Exists(id)) << id;
    // The next round's hands.
    own_ = OwnHand();
    QX_FN(QL_Card_SetDeskSeatCard)(0, own_.data());
    std::vector<uint8_t> hidden = HiddenHand();
    QX_FN(QL_Card_SetDeskSeatCard)(2, hidden.data());
    for (int32_t id : second) EXPECT_FALSE(Exists(id)) << "the pile replaced it: " << id;
    EXPECT_FALSE(Exists(ownLaid)) << "the own hand replaced it";
}

TEST_F(CardDeskExports, ClearingTheDeskKeepsSeatsAndPositions) {
    SetHandsAndDeal();
    const auto before = Pos(IdAt(own_, 0));
    QX_FN(QL_Card_ClearDesk)();
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 0);
    EXPECT_FALSE(Exists(IdAt(own_, 0)));
    EXPECT_FALSE(Exists(0x4000 | 18));
    // The next round: the counter starts again, the same anchors and styles.
    const uint32_t took = SetHandsAndDeal();
    EXPECT_LE(took, 5100u);
    EXPECT_EQ(IdAt(own_, 0), 1);
    EXPECT_EQ(Pos(IdAt(own_, 0)), before);
    EXPECT_TRUE(Exists(0x4000 | 18));
}

TEST_F(CardDeskExports, GameSoundsAreNumberedFromOne) {
    EXPECT_EQ(QX_FN(QL_Card_PlayGameSound)(0, nullptr, 0), 0);
    EXPECT_EQ(QX_FN(QL_Card_PlayGameSound)(0, "shuffle.wav", 0), 1);
    EXPECT_EQ(QX_FN(QL_Card_PlayGameSound)(7, "deal.wav", 1), 2) << "no such seat: at the camera";
    QX_FN(QL_Card_DeleteGameSound)(2);
    Frame(25);
}

TEST_F(CardDeskWithFigures, TheDealStartsWhenTheDealersActionHasPlayedOut) {
    own_ = OwnHand();
    QX_FN(QL_Card_SetDeskSeatCard)(0, own_.data());
    QX_FN(QL_Card_BeginDealCard)(17, 54, 5000);
    ASSERT_EQ(QX_FN(QL_Card_GetGameStatus)(), 2);
    // The dealer is the sample 3D figure: it stays while its action plays once (a clip of 2 s),
    // and the deal starts when it has played out; it never waits for ever.
    uint32_t dealer = 0;
    while (QX_FN(QL_Card_GetGameStatus)() == 2 && dealer < 20000) {
        EXPECT_TRUE(Exists(100000)) << dealer;
        Frame(25);
        dealer += 25;
    }
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 3);
    EXPECT_GE(dealer, 2000u) << "the dealer's action played out first";
    EXPECT_LE(dealer, 4000u);
    EXPECT_FALSE(Exists(100000)) << "the dealer leaves when dealing starts";
    uint32_t dealing = 0;
    while (QX_FN(QL_Card_GetGameStatus)() == 3 && dealing < 6000) {
        Frame(25);
        dealing += 25;
    }
    EXPECT_EQ(QX_FN(QL_Card_GetGameStatus)(), 4);
    EXPECT_LE(dealing, 5000u);
}

}  // namespace
