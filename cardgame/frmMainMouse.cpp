// The game window's mouse: the button events (click flags and focus, the press that may start a
// rectangle drag over the own cards, the release that plays on a right click or picks own cards
// by a click or a drag) and the move pass (pointer position, border cursors and border resize,
// the own cards' tints and hover lift, the fixed hover spots of the bars).
//
// Every statement that calls the engine or the toolkit runs under the window's error trap: one
// that fails is skipped and the event goes on.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/CardPicking.h"
#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/Mod_Prompt.h"
#include "cardgame/rules/TableRecords.h"
#include "cardgame/Mod_FunctionFrame.h"
#include "client/Mod_Form.h"
#include "client/WindowFit.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/window/Cursor.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace Mod_EngineOper {

// True from a left press on free table space until the left release. While it is set, the hand's
// feedback runs again after each frame's pick.
bool bCardDrag = false;
// Both corners are read from the engine's cursor, not from the event's x and y, so they share the
// units that the card rectangle query takes.
int32_t DragStartX = 0, DragStartY = 0, DragEndX = 0, DragEndY = 0;
// Press and release set both; a motion sets the shift state alone. Click runs after the release
// and so still finds the button that made it.
int16_t MouseButton = 0, MouseShift = 0;
// The borders being dragged; two may be set together for a corner. A release of either button
// clears all four.
bool bSizeLeft = false, bSizeTop = false, bSizeRight = false, bSizeBottom = false;

}  // namespace Mod_EngineOper

namespace frmMain {

namespace {

namespace eo = Mod_EngineOper;
namespace win = platform::window;
constexpr char kMouseModule[] = "frmMain";
constexpr uint32_t kDragGrey = 0xFFA0A0A0u;

// The last outer size of the window a release laid the forms out for; 0 until the first release.
int32_t g_layoutWidth = 0, g_layoutHeight = 0;

// The move pass guards each statement on its own and logs nothing.
bool g_movePass = false;
// A move pass ran since the engine last took the pick under the pointer: the pass read the pick
// of the frame before the motion.
bool g_moveBeforePick = false;

// After a throw the rest of the statement is skipped too, not just the call that failed, so steps
// that must not stop each other need a call each.
void Quietly(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const std::exception&) {
    }
}

// The helpers below serve press, release and motion alike; g_movePass decides here whether a
// failure goes to the trap under `proc` or is dropped.
void MouseStep(const char* proc, const std::function<void()>& statement) {
    if (g_movePass) Quietly(statement);
    else platform::sys::Trap(proc, kMouseModule, statement);
}

// Form numbers start at 1. A form not made yet (0) or a number past the count gives null, which
// callers must test.
Mod_Form::FormRecord* MouseForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

// Seat 0 is the own player, the same 0 that the desk calls below pass as their first argument.
PlayerInfo& OwnSeat() { return TableRecords::MyTableInfo.Players[0]; }

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The limits are tested before the
// cast, because casting a double outside the int32_t range is undefined; infinity and NaN give 0.
int32_t Rounded(float v) {
    const double r = platform::text::RoundHalfEven(static_cast<double>(v));
    if (!std::isfinite(r)) return 0;
    return r > 2147483647.0 ? INT32_MAX : r < -2147483648.0 ? INT32_MIN : static_cast<int32_t>(r);
}

const GameExports::Table& Desk() { return GameExports::Exports(); }

// A card index list starts with its count, then the hand slots: {1, 7} is the single card in slot
// 7. This tells the desk only; the caller keeps IsUp in step.
void PutDown(const char* proc, const std::vector<uint8_t>& list) {
    MouseStep(proc, [&] { GameExports::Need(Desk().Card_PutDownCard, "QL_Card_PutDownCard")(0, list.data()); });
}

// `mode` is 0 for cards raised by choice and 1 for the hover lift.
void PutUp(const char* proc, const std::vector<uint8_t>& list, int32_t mode) {
    MouseStep(proc, [&] { GameExports::Need(Desk().Card_PutUpCard, "QL_Card_PutUpCard")(0, list.data(), mode); });
}

// -1 means that no card is lifted. The index is reset even when the desk call fails, and one
// beyond the hand is forgotten without a desk call.
void LowerHover(const char* proc) {
    if (TableRecords::HoverCardIndex < 0) return;
    if (TableRecords::HoverCardIndex < kMaxHandCards) PutDown(proc, {1, static_cast<uint8_t>(TableRecords::HoverCardIndex)});
    TableRecords::HoverCardIndex = -1;
}

void CursorAt(int32_t& x, int32_t& y) {
    x = y = 0;
    MouseStep("MouseMove", [&] { GameExports::Need(Desk().GetCursorPos, "QL_GetCursorPos")(&x, &y); });
}

// The own cards inside the rectangle from the press point to (x, y): a card index list.
std::vector<uint8_t> CardsInRect(const char* proc, int32_t x, int32_t y) {
    // One entry more than the hand can hold, for the count in front. It starts as zeros, so a
    // failed desk call ends as an empty list.
    std::vector<uint8_t> list(kMaxHandCards + 1, 0);
    MouseStep(proc, [&] {
        const int32_t a[2] = {eo::DragStartX, eo::DragStartY}, b[2] = {x, y};
        const int32_t n = GameExports::Need(Desk().Card_GetCardByRect, "QL_Card_GetCardByRect")(a, b, list.data(), kMaxHandCards);
        // The count is held within 0 to kMaxHandCards, so the resize below can only shorten the
        // list: 3 leaves four entries, -1 leaves the count alone.
        list[0] = static_cast<uint8_t>(n < 0 ? 0 : n > kMaxHandCards ? kMaxHandCards : n);
    });
    list.resize(static_cast<size_t>(list[0]) + 1);
    return list;
}

// The desk wants the card's id, not its slot. Without `grey` the zeros take the tint off again.
void Tint(int32_t slot, bool grey) {
    const int32_t id = OwnSeat().Cards[static_cast<size_t>(slot)].CardId;
    MouseStep("MouseMove", [id, grey] {
        GameExports::Need(Desk().SetPlayerStone, "QL_SetPlayerStone")(id, grey ? 0xFF : 0, grey ? kDragGrey : 0, 1, 0, 0);
    });
}

// The key of what a press at the point hits: a shown pop-up menu, else (every menu hidden) the
// control or window under it.
std::u16string PressKey(float x, float y) {
    // The menus are asked first because they lie over the controls. A hit leaves them open; a miss
    // hides them all before the control beneath is looked up.
    std::u16string key = Mod_Function::SelectMenu(x, y);
    if (!key.empty()) return key;
    auto& menus = Mod_Form::Menus();
    for (int32_t i = 1; i <= menus.UBound(); ++i) menus(i).SetVisible(toolkit::kFalse);
    return Mod_Function::TheSelect(x, y);
}

// The Operate form's tag names its present stage; only with the tag for playing cards may a right
// click stand for its button.
bool OperatePlaying() {
    auto* f = MouseForm(Mod_CreateForm::FormNames.Operate);
    return f && f->DxForm().Visible() && f->DxForm().Tag() == u"\u51fa\u724c";  // 出牌
}

// Raises the cards of `raise` (a card index list), lowering the hover-lifted card first.
void RaiseList(const char* proc, std::vector<uint8_t>& raise) {
    // Entry 0 is a placeholder until here: {0, 5, 9} becomes {2, 5, 9}. An empty list returns
    // before the shared state is touched.
    raise[0] = static_cast<uint8_t>(raise.size() - 1);
    if (raise[0] == 0) return;
    TableRecords::bMyCardUp = -1;
    // This must come before PutUp: the hover-lifted card may be in the list, and lowering it
    // afterwards would drop a card just picked.
    LowerHover(proc);
    PutUp(proc, raise, 0);
}

// The release of a rectangle drag over `inRect` (a card index list from the desk).
void DragRelease(const std::vector<uint8_t>& inRect) {
    constexpr char proc[] = "MouseUp";
    PlayerInfo& me = OwnSeat();
    const TableInfo& t = TableRecords::MyTableInfo;
    auto inside = [&inRect](int i) {
        // Starts at 1 to pass over the count, which would otherwise be taken for a card slot.
        for (size_t k = 1; k < inRect.size(); ++k)
            if (inRect[k] == i) return true;
        return false;
    };
    // In this mode the picked cards are matched against LastCardType instead of being toggled.
    if (t.TurnSeat == 0 && me.OutMode == 2) {
        // The hint among the dragged and the raised cards.
        me.PromptCount = 0;
        me.PromptCards = CardList{};
        for (int i = 0; i < kMaxHandCards; ++i)
            if (inside(i) || me.Cards[static_cast<size_t>(i)].IsUp == -1) {
                // The copy keeps its hand slot in Index, since PromptCards is packed: slots 2, 5
                // and 9 land in places 0, 1 and 2.
                CardInfo c = me.Cards[static_cast<size_t>(i)];
                c.Index = static_cast<int16_t>(i);
                me.PromptCards[static_cast<size_t>(me.PromptCount++)] = c;
            }
        Mod_Prompt::SetPromptFromSelection(-1);
        const int start = CardPicking::DragPromptStart(me.PromptCards, me.PromptCount);
        Mod_Prompt::FindPrompts(t.LastCardType, me.PromptCards, me.PromptCount);
        // Without a matching play the drag ends here, and the cards stay raised or lowered as they
        // were.
        if (Mod_Prompt::PromptNum() < 1) return;
        // Lets ShowNextPrompt act on the desk. Inside this block the struct's name hides the
        // function Desk(), so the call below goes to GameExports::Exports() directly.
        struct Desk final : Mod_Prompt::PromptDesk {
            void ResetMyCard() override { Mod_Function::ResetMyCard(); }
            void PutUpCard(int seat, const std::vector<uint8_t>& list, int flag) override {
                MouseStep("MouseUp", [&] { GameExports::Need(GameExports::Exports().Card_PutUpCard, "QL_Card_PutUpCard")(seat, list.data(), flag); });
            }
        } desk;
        Mod_Prompt::ShowNextPrompt(start, me, desk);
        TableRecords::bMyCardUp = -1;
        return;
    }
    // Candidates: the dragged cards in the desk's order, then the raised ones not among them.
    std::vector<int> candidates;
    for (size_t k = 1; k < inRect.size(); ++k)
        if (inRect[k] < kMaxHandCards) candidates.push_back(inRect[k]);
    for (int i = 0; i < kMaxHandCards; ++i)
        if (me.Cards[static_cast<size_t>(i)].IsUp == -1 && !inside(i)) candidates.push_back(i);
    // Three dragged and one raised card make four and go on to the toggle; one more raised card
    // makes five, and a combination is looked for.
    if (candidates.size() > 4) {
        std::vector<CardInfo> cards;
        for (int i : candidates) cards.push_back(me.Cards[static_cast<size_t>(i)]);
        std::vector<int> chosen;
        // `chosen` receives positions in `cards`, not hand slots, so they have to be mapped back
        // below.
        if (CardPicking::PickCombination(cards, static_cast<int>(cards.size()), chosen) != CardPicking::Combination::None) {
            Mod_Function::ResetMyCard();
            std::vector<uint8_t> raise{0};
            for (int pos : chosen) {
                if (pos < 0 || pos >= static_cast<int>(cards.size())) continue;
                const CardInfo& c = cards[static_cast<size_t>(pos)];
                for (int h = 0; h < kMaxHandCards; ++h) {
                    CardInfo& hc = me.Cards[static_cast<size_t>(h)];
                    // `cards` holds copies made before ResetMyCard, so the card is found again by
                    // suit and value; the first matching slot is taken.
                    if (hc.Color == c.Color && hc.Value == c.Value) {
                        hc.IsUp = -1;
                        raise.push_back(static_cast<uint8_t>(h));
                        break;
                    }
                }
            }
            RaiseList(proc, raise);
            return;
        }
    }
    // Toggle each dragged card.
    std::vector<uint8_t> raise{0}, lower{0};
    for (size_t k = 1; k < inRect.size(); ++k) {
        const uint8_t i = inRect[k];
        if (i >= kMaxHandCards) continue;
        CardInfo& c = me.Cards[i];
        if (c.IsUp == 0) {
            c.IsUp = -1;
            raise.push_back(i);
        } else {
            c.IsUp = 0;
            lower.push_back(i);
        }
    }
    RaiseList(proc, raise);
    lower[0] = static_cast<uint8_t>(lower.size() - 1);
    if (lower[0] == 0) return;
    PutDown(proc, lower);
    bool any = false;
    // RaiseList may have marked cards as raised, and the lowering may have taken the last one
    // down, so the hand is counted afresh. A result of 0 lets the hover lift work again.
    for (int i = 0; i < me.CardCount && i < kMaxHandCards; ++i) any = any || me.Cards[static_cast<size_t>(i)].IsUp != 0;
    TableRecords::bMyCardUp = any ? -1 : 0;
    if (any) TableRecords::HoverCardIndex = -1;
}

void SetPictureShown(Mod_Form::FormRecord& f, int32_t i, bool shown) {
    if (f.Pictures.Holds(i)) f.Pictures(i).SetVisible(shown ? toolkit::kTrue : toolkit::kFalse);
}

// Step 2: the sizing cursor over the four border strips.
void BorderCursors(float x, float y) {
    const auto& n = Mod_CreateForm::FormNames;
    auto* bl = MouseForm(n.BianKuangLeft);
    auto* bt = MouseForm(n.BianKuangTop);
    auto* br = MouseForm(n.BianKuangRight);
    auto* bb = MouseForm(n.BianKuangBottom);
    if (!bl || !bt || !br || !bb) return;
    auto& L = bl->DxForm();
    auto& T = bt->DxForm();
    auto& R = br->DxForm();
    auto& B = bb->DxForm();
    int cursor = 0;
    // The top strip counts as five pixels deep from the form's top; the side strips use their own
    // width.
    const float topEdge = static_cast<float>(T.Top() + 5);
    // The ends of a strip are corners and take a diagonal cursor. The strip that meets it there
    // gives the same one, so the order of these tests does not matter at a corner.
    if (L.Left() <= x && x <= L.Left() + L.width())
        cursor = y <= topEdge ? win::IDC_SIZENWSE : y >= B.Top() ? win::IDC_SIZENESW : win::IDC_SIZEWE;
    if (T.Top() <= y && y <= topEdge)
        cursor = x <= L.Left() + L.width() ? win::IDC_SIZENWSE : x >= R.Left() ? win::IDC_SIZENESW : win::IDC_SIZENS;
    if (R.Left() <= x && x <= R.Left() + R.width())
        cursor = y <= topEdge ? win::IDC_SIZENESW : y >= B.Top() ? win::IDC_SIZENWSE : win::IDC_SIZEWE;
    if (B.Top() <= y && y <= B.Top() + B.width())
        cursor = x <= L.Left() + L.width() ? win::IDC_SIZENESW : x >= R.Left() ? win::IDC_SIZENWSE : win::IDC_SIZENS;
    // With no strip under the pointer, the arrow that MouseMove set just before stays.
    if (cursor != 0) win::SetCursor(win::LoadCursor(cursor));
}

// Step 3: the window resized by a dragged border; never below 1024 x 728.
void BorderResize() {
    // Exists is asked before Handle because Handle would make the window.
    if (!eo::UIMouseDown || !Exists()) return;
    const win::HWND h = Handle();
    // Pointer and window are read anew for each border, in screen coordinates, so in a corner drag
    // the second border starts from the size the first one set.
    auto apply = [h](bool flag, auto compute) {
        if (!flag) return;
        win::POINT p{};
        win::RECT r{};
        if (!win::GetCursorPos(&p) || !win::GetWindowRect(h, &r)) return;
        int32_t left = r.left, top = r.top, width = r.right - r.left, height = r.bottom - r.top;
        compute(p, left, top, width, height);
        win::MoveWindow(h, left, top, width, height);
    };
    apply(eo::bSizeTop, [](const win::POINT& p, int32_t&, int32_t& top, int32_t&, int32_t& height) {
        // With top 100, height 800 and the pointer at 150, the height becomes 750 and the top 150.
        // At 300 only 600 would be left, so the height is 728 and the top stays.
        const int32_t nh = top + height - p.y;
        if (728 > nh) height = 728;
        else {
            top = p.y;
            height = nh;
        }
    });
    apply(eo::bSizeLeft, [](const win::POINT& p, int32_t& left, int32_t&, int32_t& width, int32_t&) {
        const int32_t nw = left + width - p.x;
        if (1024 >= nw) width = 1024;
        else {
            left = p.x;
            width = nw;
        }
    });
    apply(eo::bSizeRight, [](const win::POINT& p, int32_t& left, int32_t&, int32_t& width, int32_t&) {
        // With left 200, a pointer at 1500 gives 1300; at 1100 it would give 900, so the width
        // stays at 1024.
        const int32_t nw = p.x - left;
        width = 1024 > nw ? 1024 : nw;
    });
    apply(eo::bSizeBottom, [](const win::POINT& p, int32_t&, int32_t& top, int32_t&, int32_t& height) {
        const int32_t nh = p.y - top;
        height = 728 > nh ? 728 : nh;
    });
}

// Step 4: the own hand's tints and hover lift.
void OwnHandFeedback() {
    PlayerInfo& me = OwnSeat();
    if (me.IsTrusteeship != 0) return;
    // The tints are cleared first, so a card that has left the rectangle loses its grey; those
    // still inside get it back below.
    for (int32_t i = 0; i < kMaxHandCards; ++i) Tint(i, false);
    if (eo::bCardDrag) {
        int32_t cx = 0, cy = 0;
        CursorAt(cx, cy);
        const std::vector<uint8_t> inRect = CardsInRect("MouseMove", cx, cy);
        for (size_t k = 1; k < inRect.size(); ++k)
            if (inRect[k] < kMaxHandCards) Tint(inRect[k], true);
        return;
    }
    // The hover lift works only while no card is raised by choice and no button is held.
    if (TableRecords::MyTableInfo.TableState != TableStateLandlordKnown || TableRecords::bMyCardUp != 0 || eo::UIMouseDown) return;
    int32_t pick = -1;
    bool picked = false;
    MouseStep("MouseMove", [&] {
        picked = eo::GetPickInfo();
        if (picked) pick = eo::PickTag[3];
    });
    int16_t& hover = TableRecords::HoverCardIndex;
    if (picked) {
        // Staying on the lifted card changes nothing. Another card lowers the old one first, since
        // a single index remembers the lift; a tag at or above kMaxHandCards leaves it as it is.
        if (pick >= 0 && pick < kMaxHandCards && pick != hover) {
            LowerHover("MouseMove");
            PutUp("MouseMove", {1, static_cast<uint8_t>(pick)}, 1);
            // Set last, because `hover` refers to HoverCardIndex, which LowerHover has just put
            // back to -1.
            hover = static_cast<int16_t>(pick);
        } else if (pick == -1 && hover >= 0) {
            LowerHover("MouseMove");
        }
    } else if (hover >= 0) {
        LowerHover("MouseMove");
    }
}

// Steps 5 to 7: the fixed hover spots of the bars and the pop-ups.
void HoverSpots(float x, float y) {
    const auto& n = Mod_CreateForm::FormNames;
    const int16_t room = TableRecords::MyTableInfo.RoomType;
    if (auto* f = MouseForm(n.GameInfo)) {
        if (f->DxForm().Visible()) {
            // At most one picture is lit: x 800 and y 30 give 13, and the loop hides 14 to 16. The
            // bounds themselves are outside the spots.
            int lit = 0;
            if (26 < y && y < 48) {
                if (762 < x && x < 834) lit = 13;
                else if (846 < x && x < 925) lit = 14;
                else if (928 < x && x < 1001) lit = 15;
                else if (room == 2 && 483 < x && x < 595) lit = 16;
                else if (room == 1 && 474 < x && x < 580) lit = 16;
            }
            for (int32_t i = 13; i <= 16; ++i) SetPictureShown(*f, i, i == lit);
        } else {
            for (int32_t i = 13; i <= 15; ++i) SetPictureShown(*f, i, false);
        }
    }
    if (auto* f = MouseForm(n.Main); f && f->DxForm().Visible()) SetPictureShown(*f, 11, 334 < x && x < 535 && 687 < y && y < 720);
    if (auto* f = MouseForm(n.JadeTask); f && f->DxForm().Visible()) SetPictureShown(*f, 1, 440 < x && x < 599 && 107 < y && y < 162);
    if (n.ChatSort > 0)
        if (auto* f = MouseForm(n.ChatSort)) {
            const bool shown = f->DxForm().Visible() != 0;
            // False while the form is hidden, so the hints that depend on it go out as well.
            auto over = [&](int32_t label) {
                if (!shown || !f->Labels.Holds(label)) return false;
                auto& l = f->Labels(label);
                return l.Left() <= x && x <= l.Left() + l.width() && l.Top() <= y && y <= l.Top() + l.height();
            };
            const bool onRank = over(1);
            // The same label has two kinds of hint: a picture on this form in room type 2, a form
            // of its own in room type 1.
            if (room == 2) SetPictureShown(*f, 5, onRank);
            else if (room == 1 && n.SortReward > 0)
                if (auto* r = MouseForm(n.SortReward)) r->DxForm().SetVisible(onRank ? toolkit::kTrue : toolkit::kFalse);
            if (n.SessionList > 0)
                if (auto* s = MouseForm(n.SessionList)) {
                    // Leaving label 6 hides the list. Over the label, a tag of "3" shows it, while
                    // "0" leaves it as it was.
                    if (!over(6)) s->DxForm().SetVisible(toolkit::kFalse);
                    else if (platform::text::Val(s->DxForm().Tag()) > 0) s->DxForm().SetVisible(toolkit::kTrue);
                }
        }
    if (n.BottomCards >= 1)
        if (auto* f = MouseForm(n.BottomCards)) {
            auto& d = f->DxForm();
            const bool in = d.Left() <= x && x <= d.Left() + d.width() && d.Top() <= y && y <= d.Top() + d.height();
            SetPictureShown(*f, 5, d.Visible() && in);
        }
}

}  // namespace

void MoveTwips(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!Exists()) return;
    using WindowFit::PixelsOf;
    win::MoveWindow(Handle(), PixelsOf(x), PixelsOf(y), PixelsOf(width), PixelsOf(height));
}

void SaveLayoutSize() {
    // Moving the window can make Resize set this flag again. Clearing it after the move keeps the
    // program's own sizing from asking for another fit.
    bResizePending = false;
    if (!Exists()) return;
    win::RECT r{};
    win::GetWindowRect(Handle(), &r);
    g_layoutWidth = r.right - r.left;
    g_layoutHeight = r.bottom - r.top;
}

void ResizeFormat(int16_t mode) {
    if (Mod_Function::CallProbe) Mod_Function::CallProbe("ResizeFormat", {platform::text::CStr(int64_t{mode})});
    if (!Exists() || win::IsIconic(Handle()) || win::IsZoomed(Handle())) return;
    win::RECT r{};
    win::GetWindowRect(Handle(), &r);
    constexpr int32_t tw = WindowFit::kTwipsPerPixel;
    int32_t w = (r.right - r.left) * tw, h = (r.bottom - r.top) * tw;
    // Works in twips and changes `w` and `h` in place; a width of 1024 pixels goes in as 15360.
    Mod_Function::ChangeFormSize(w, h, static_cast<uint8_t>(mode));
    MoveTwips(r.left * tw, r.top * tw, w, h);
    SaveLayoutSize();
}

void DragWindow() {
    if (!Exists()) return;
    // The system moves the window with the pointer until the button is released; the frame
    // loop goes on meanwhile.
    win::ReleaseCapture();
    // The system takes this as a press on a title bar, which the borderless window lacks. The
    // capture taken at the press must be given up first, or the system's move could not take the
    // pointer.
    win::SendMessage(Handle(), win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
}

void Click() {
    eo::UIClick = true;
    // Focus is taken away only when the form that held the press is the active one, or when none
    // held it.
    if (eo::CaptureFormIndex == eo::ActiveFormIndex || eo::CaptureFormIndex == -1) {
        const auto& order = Mod_Form::FormOrder();
        bool done = false;
        for (auto it = order.rbegin(); it != order.rend() && !done; ++it) {
            auto& r = Mod_Form::Forms(*it);
            for (int32_t i = 1; i <= r.TextBoxes.UBound() && !done; ++i)
                if (r.TextBoxes.Holds(i) && r.TextBoxes(i).GetFocus() && !r.DxForm().Active()) {
                    r.TextBoxes(i).setFocus(toolkit::kFalse);
                    done = true;
                }
        }
    }
    eo::CaptureFormIndex = -1;
}

void DblClick() {
    eo::UIDblClick = true;
    eo::CaptureFormIndex = -1;
}

void MouseDown(int16_t button, int16_t shift, float x, float y) {
    constexpr char proc[] = "Form_MouseDown";
    eo::FocusFormIndex = eo::FocusTextIndex = 0;
    eo::MouseButton = button;
    eo::MouseShift = shift;
    eo::UIMouseDown = true;
    // Window pixels become engine units: with a client width of 2048 and a device width of 1024,
    // ScaleX is 0.5 and x 1000 becomes 500.
    x *= eo::ScaleX;
    y *= eo::ScaleY;
    eo::UIMouseX = Rounded(x);
    eo::UIMouseY = Rounded(y);
    for (int16_t form : Mod_Form::FormOrder()) Mod_Form::Forms(form).DxForm().SetbMouseDownInForm(toolkit::kFalse);
    // Shift or Ctrl alone stops the press here: no menu, pressed control or drag. Both together
    // (3) or Alt (4) go on.
    if (shift == 1 || shift == 2) {
        eo::UIMouseDown = false;
        return;
    }
    eo::CaptureFormIndex = -1;
    LowerHover(proc);
    if (auto* menu = MouseForm(Mod_CreateForm::FormNames.PlayerMenu); menu && menu->DxForm().Visible()) {
        auto& d = menu->DxForm();
        // A press exactly on the menu's edge counts as outside and closes it.
        if (x <= d.Left() || x >= d.Left() + d.width() || y <= d.Top() || y >= d.Top() + d.height())
            d.SetVisible(toolkit::kFalse);
    }
    eo::PressedControlName = PressKey(x, y);
    if (button == 2) MouseStep(proc, [] { Mod_Function::PlayerMenuAt(eo::UIMouseX, eo::UIMouseY); });
    // An empty key means that the press hit neither menu nor control, so the rectangle may start
    // there.
    if (button == 1 && !eo::bCardDrag && eo::PressedControlName.empty() && Mod_Game::IsInGame &&
        OwnSeat().IsTrusteeship == 0) {
        eo::bCardDrag = true;
        CursorAt(eo::DragStartX, eo::DragStartY);
        eo::DragEndX = eo::DragEndY = 0;
    }
}

void MouseUp(int16_t button, int16_t shift, float x, float y) {
    constexpr char proc[] = "Form_MouseUp";
    x *= eo::ScaleX;
    y *= eo::ScaleY;
    eo::UIMouseX = Rounded(x);
    eo::UIMouseY = Rounded(y);
    eo::MouseButton = button;
    eo::MouseShift = shift;
    eo::UIMouseDown = false;
    eo::bSizeLeft = eo::bSizeTop = eo::bSizeRight = eo::bSizeBottom = false;
    if (Exists()) {
        win::RECT r{};
        win::GetWindowRect(Handle(), &r);
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        // The first release has nothing to compare with, so it takes the present size as the last
        // one laid out.
        if (g_layoutWidth == 0 && g_layoutHeight == 0) {
            g_layoutWidth = w;
            g_layoutHeight = h;
        }
        if (bResizePending) {
            const int32_t dw = std::abs(w - g_layoutWidth), dh = std::abs(h - g_layoutHeight);
            bResizePending = false;
            // The side that changed more leads: from 1024 x 728 to 1200 x 760 the differences are
            // 176 and 32, which gives 1. Equal differences give 2.
            MouseStep(proc, [dw, dh] { ResizeFormat(dw > dh ? 1 : 2); });
            g_layoutWidth = w;
            g_layoutHeight = h;
        }
    }
    const std::u16string under = Mod_Function::TheSelect(x, y);
    if (button == 2 && under.empty() && OperatePlaying()) MouseStep(proc, [] { Mod_Function::Operate_ButtonClick(1); });
    if (button != 1) return;
    // Outside a game or under trusteeship the own cards cannot be picked: the drag is dropped and
    // the hand reset.
    if (!Mod_Game::IsInGame || OwnSeat().IsTrusteeship != 0) {
        eo::bCardDrag = false;
        MouseStep(proc, Mod_Function::ResetMyCard);
        return;
    }
    for (int32_t i = 0; i < kMaxHandCards; ++i) Tint(i, false);
    if (eo::bCardDrag) {
        CursorAt(eo::DragEndX, eo::DragEndY);
        // Less than 5 units both ways is a click: from (300, 600) to (303, 598) picks one card, to
        // (306, 600) it is a drag.
        if (std::abs(eo::DragStartX - eo::DragEndX) < 5 && std::abs(eo::DragStartY - eo::DragEndY) < 5) eo::bCardDrag = false;
    }
    if (!eo::bCardDrag) {
        if (under.empty()) MouseStep(proc, [&] { eo::ClickMyCard(x, y, button, shift); });
        return;
    }
    // Cleared before the early return below, so an empty rectangle also ends the greying after
    // each frame.
    eo::bCardDrag = false;
    const std::vector<uint8_t> inRect = CardsInRect(proc, eo::DragEndX, eo::DragEndY);
    if (inRect[0] < 1) return;
    MouseStep(proc, [&inRect] { DragRelease(inRect); });
}

void MouseMove(int16_t, int16_t shift, float x, float y) {
    x *= eo::ScaleX;
    y *= eo::ScaleY;
    eo::UIMouseX = Rounded(x);
    eo::UIMouseY = Rounded(y);
    eo::MouseShift = shift;
    // From here to the reset, each MouseStep reached by the steps takes the quiet path.
    g_movePass = true;
    // The arrow goes first; BorderCursors then replaces it over a border.
    Quietly([] { win::SetCursor(win::LoadCursor(win::IDC_ARROW)); });
    Quietly([x, y] { BorderCursors(x, y); });
    Quietly(BorderResize);
    Quietly(OwnHandFeedback);
    Quietly([x, y] { HoverSpots(x, y); });
    g_movePass = false;
    // Asks MovePassAfterPick for one more run, because the hand step above still read the previous
    // frame's pick.
    g_moveBeforePick = true;
}

void MovePassAfterPick() {
    // During a rectangle drag the step runs after every frame's pick: the engine highlights the
    // card it newly picks under the pointer, and the grey of the dragged cards (the ones the
    // release works on) stays over that highlight before the frame is drawn.
    if (!g_moveBeforePick && !eo::bCardDrag) return;
    g_moveBeforePick = false;
    g_movePass = true;
    Quietly(OwnHandFeedback);
    g_movePass = false;
}

}  // namespace frmMain
