// A dealt card table drawn through the loaded library on the injected clock: the game client's
// desk layout, the own hand of 17 fanned with two cards put up, the face-down piles of the two
// other seats and the three bottom cards, compared with a committed image. QX_UPDATE_GOLDEN=1
// rewrites the image instead.
#include <FreeImage.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "tests/engine/exports/EngineClientTest.h"
#include "tests/engine/golden/GoldenFrame.h"

namespace {

namespace gfx = platform::gfx;

constexpr int kWidth = 1024, kHeight = 768;

using qxtest::Bitmap;

class CardDeskGolden : public qxtest::EngineClientTest {
protected:
    CardDeskGolden() : EngineClientTest(kWidth, kHeight) {}
    // One frame; the world as drawn before the present, opaque, top row last as FreeImage keeps it.
    Bitmap Frame(uint32_t advanceMs) {
        clock_.Advance(advanceMs);
        QX_FN(QL_BeginRender)();
        Bitmap out = qxtest::ReadBackBuffer(device_, kWidth, kHeight);
        QX_FN(QL_EndRender)();
        return out;
    }
    platform::sys::TestClock clock_{70000};
    gfx::IDevice* device_ = nullptr;
};

TEST_F(CardDeskGolden, ADealtTableMatchesTheCommittedImage) {
    device_ = StartEngine();
    ASSERT_NE(device_, nullptr);
    AddSamplePacks({"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"});
    QX_FN(QL_EndInitialize)();

    // The game client's layout.
    QX_FN(QL_Card_SetDeskType)(1);
    const float anchors[3][2] = {{560, 660}, {940, 296}, {84, 296}}, shows[3][2] = {{480, 480}, {660, 370}, {320, 370}};
    for (int32_t seat = 0; seat < 3; ++seat) {
        QX_FN(QL_Card_CreateDeskSeat)(seat);
        QX_FN(QL_Card_SetDeskSeatPos)(seat, anchors[seat]);
        QX_FN(QL_Card_SetDeskSeatHoldCardStyle)(seat, seat == 0 ? 1 : 3, seat == 0 ? -1 : 0);
        QX_FN(QL_Card_SetDeskSeatShowPos)(seat, shows[seat], 10);
    }
    const float desk[2] = {512, 170};
    QX_FN(QL_Card_SetDeskShowPos)(desk);

    // A sorted hand of 17, two piles of 17, the deal.
    const int hand[17][2] = {{16, 18}, {8, 15}, {4, 15}, {8, 14}, {2, 14}, {4, 13}, {1, 12}, {8, 11}, {2, 11},
                             {4, 10}, {1, 9},   {8, 8},  {2, 7},  {4, 6},  {1, 5},  {8, 4},  {2, 3}};
    std::vector<uint8_t> own{17}, hidden(35, 0);
    hidden[0] = 17;
    for (const auto& c : hand) {
        own.push_back(static_cast<uint8_t>(c[0]));
        own.push_back(static_cast<uint8_t>(c[1]));
    }
    QX_FN(QL_Card_SetDeskSeatCard)(0, own.data());
    for (int32_t seat : {1, 2}) {
        std::vector<uint8_t> pile = hidden;
        QX_FN(QL_Card_SetDeskSeatCard)(seat, pile.data());
    }
    QX_FN(QL_Card_BeginDealCard)(17, 54, 5000);
    for (int i = 0; i < 400 && QX_FN(QL_Card_GetGameStatus)() != 4; ++i) Frame(25);
    ASSERT_EQ(QX_FN(QL_Card_GetGameStatus)(), 4);
    const uint8_t up[3] = {2, 4, 9};
    QX_FN(QL_Card_PutUpCard)(0, up, 0);
    for (int i = 0; i < 10; ++i) Frame(25);
    Bitmap shot = Frame(0);
    ASSERT_TRUE(shot);
    qxtest::ExpectMatchesGolden(shot.get(), "card_desk.png");
}

}  // namespace
