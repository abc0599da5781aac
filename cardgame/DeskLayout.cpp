// The card desk's layout, set once before the first frame: the three-player desk, the own seat
// at the bottom (hand anchor centred on x 560, face up, raisable), the right and left seats as
// face-down piles beside their played cards, and the bottom cards' place.
#include "cardgame/GameExports.h"
#include "cardgame/Mod_EngineOper.h"

namespace Mod_EngineOper {

void SetDeskLayout() {
    const GameExports::Table& ql = GameExports::Exports();
    struct Seat {
        float anchor[2];
        int32_t style;
        int32_t raisable;
        float show[2];
    };
    static constexpr Seat kSeats[3] = {{{560, 660}, 1, -1, {480, 480}},
                                       {{940, 296}, 3, 0, {660, 370}},
                                       {{84, 296}, 3, 0, {320, 370}}};
    static constexpr int32_t kShowSpacing = 10;
    static constexpr float kDeskShow[2] = {512, 170};
    // No result is examined: without the engine the desk calls do nothing.
    if (ql.Card_SetDeskType) ql.Card_SetDeskType(1);
    for (int32_t seat = 0; seat < 3; ++seat)
        if (ql.Card_CreateDeskSeat) ql.Card_CreateDeskSeat(seat);
    for (int32_t seat = 0; seat < 3; ++seat) {
        const Seat& s = kSeats[seat];
        if (ql.Card_SetDeskSeatPos) ql.Card_SetDeskSeatPos(seat, s.anchor);
        if (ql.Card_SetDeskSeatHoldCardStyle) ql.Card_SetDeskSeatHoldCardStyle(seat, s.style, s.raisable);
        if (ql.Card_SetDeskSeatShowPos) ql.Card_SetDeskSeatShowPos(seat, s.show, kShowSpacing);
    }
    if (ql.Card_SetDeskShowPos) ql.Card_SetDeskShowPos(kDeskShow);
}

}  // namespace Mod_EngineOper
