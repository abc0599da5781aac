/*
 * Runs two timing games on one object. Create or CreateRainbow loads the pictures and places the
 * track and goal, then Play, PlayEx or LoadRainbow fills the moving items, and each Render call
 * advances them by the clock time passed and draws them. Movement publishes the item at the goal
 * in goalArrow_ (counted from 1, with 0 or -1 for none), which CheckKey and CheckRianBow then
 * judge and clear. Both games share goalArrow_, the combo counters, curIndex_ and the state
 * picture, and rainbowMode_ picks the branch that Render takes. Result texts leave through the
 * return values of Render, CheckKey and CheckRianBow, so a caller has to collect all three.
 */
#include "toolkit/controls/UI_clsMiniGame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/system/Profile.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageBox.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

constexpr uint32_t kArrowWhite = 0xFFFFFFFFu;
constexpr uint32_t kArrowRed = 0xFFFF0000u;
constexpr uint32_t kArrowGreen = 0xFF00FF00u;

// The games compare differences between two readings; the raw value leaves this code only as the
// last field of a result text.
int32_t GameNow() { return static_cast<int32_t>(platform::sys::timeGetTime()); }

// A key outside the table gives nullptr, which the helpers below turn into size 0 or no drawing.
// The pointer refers into the shared table, so it is used at once and not stored.
const TextureInfo* GameRes(int32_t k) {
    auto& table = UI().ResTable;
    if (k < 0 || k >= static_cast<int32_t>(table.size())) return nullptr;
    return &table[static_cast<size_t>(k)];
}
// An unknown key measures 0, so layout sums still work out when a picture is absent.
int32_t W(int32_t k) {
    const TextureInfo* t = GameRes(k);
    return t ? t->width : 0;
}
int32_t H(int32_t k) {
    const TextureInfo* t = GameRes(k);
    return t ? t->height : 0;
}
// Key 0 stands for no picture. Create can pass it, because an INI entry that is absent or
// unreadable becomes 0.
void GameLoad(int32_t k) {
    if (k > 0) ReloadResTexture(k);
}
// Draws picture k (or part of it) with its top-left corner at (x, y).
void GamePicture(int32_t k, float x, float y, float srcX = 0, float srcW = -1, uint32_t colour = 0xFFFFFFFFu) {
    const TextureInfo* t = GameRes(k);
    if (!t || k == 0) return;
    // The default srcW of -1 selects the full width; a narrower source is what the arrow clipping
    // in RenderArrows passes.
    DrawSprite(t->Texture.get(), srcX, 0, srcW < 0 ? static_cast<float>(t->width) : srcW,
               static_cast<float>(t->height), x, y, 1, 1, 0, colour);
}
// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Pixel positions throughout the
// games depend on this.
int32_t Nearest(double v) { return RoundEven(v); }
// Text that makes Val throw counts as 0 and a number beyond 16 bits is clamped, so 70000 becomes
// 32767. Callers therefore never see an exception from a bad INI entry.
int16_t Leading16(std::u16string_view s) {
    double v = 0;
    try {
        v = txt::Val(s);
    } catch (...) {
        v = 0;
    }
    return ClampInt16(RoundEven(v));
}
// Same rule as Leading16 without the 16-bit clamp; it reads the arrow speed, which is kept in 32
// bits.
int32_t Leading32(std::u16string_view s) {
    double v = 0;
    try {
        v = txt::Val(s);
    } catch (...) {
        v = 0;
    }
    return RoundEven(v);
}
std::u16string Num(int64_t v) { return txt::CStr(v); }

}  // namespace

UI_clsMiniGame::UI_clsMiniGame() = default;
UI_clsMiniGame::~UI_clsMiniGame() { Delete(); }

// Reading also repairs: a value of 0 or less is stored as 1. The rainbow game steps curIndex_ with
// a remainder, which can leave 0, while callers count from 1.
int16_t UI_clsMiniGame::CurIndex() {
    if (curIndex_ <= 0) curIndex_ = 1;
    return curIndex_;
}

// Made on first use, and made again if used after Delete. Drawing tests hitEffect_ directly, so a
// frame alone does not create it.
UI_clsAnimation& UI_clsMiniGame::Hit() {
    if (!hitEffect_) hitEffect_ = std::make_unique<UI_clsAnimation>();
    return *hitEffect_;
}

// Only CreateRainbow comes through here; MoveTo, RenderRainbow and Delete test the pointer, so an
// arrow game runs without a panel animation.
UI_clsAnimation& UI_clsMiniGame::Panel() {
    if (!rainbowPanel_) rainbowPanel_ = std::make_unique<UI_clsAnimation>();
    return *rainbowPanel_;
}

// Gives an empty text until Create has found its file. An absent key also gives an empty text, so
// callers cannot tell it from an empty value. Section and key are converted to GBK and the answer
// back from it, and 2048 is the size limit passed for one value, which a long TIME list has to
// fit.
std::u16string UI_clsMiniGame::IniKey(std::u16string_view section, std::u16string_view key) const {
    if (!iniFound_) return {};
    return txt::FromGbk(platform::sys::GetPrivateProfileString(txt::ToGbk(section), txt::ToGbk(key), "", 2048,
                                                                configPath_));
}

// Sets up the arrow game from an INI file. If the file does not exist the user gets a message and
// the method returns before touching pictures or layout. Play or PlayEx must follow, since nothing
// here fills the arrows or makes the game visible.
void UI_clsMiniGame::Create(const std::string& IniPath, int32_t left, int32_t top) {
    configPath_ = IniPath;
    if (!platform::sys::FileExists(IniPath)) {
        platform::window::MessageBox(0, u"配置文件：" + txt::FromUtf8(IniPath) + u"不存在!", u"", 0);
        return;
    }
    iniFound_ = true;
    // The order is fixed by use: slot 0 is the track, slot 1 the goal, and slots 2 to 5 match the
    // Direction values of an arrow, so Direction indexes resIds_ directly. Reordering the names
    // would show the wrong arrows.
    static const char16_t* const names[6] = {u"PANEL", u"GOAL", u"UP", u"LEFT", u"DOWN", u"RIGHT"};
    for (size_t i = 0; i < 6; ++i) resIds_[i] = Leading16(IniKey(u"RES", names[i]));
    // The loads come before the layout below, which measures these pictures through W and H.
    for (int16_t k : resIds_) GameLoad(k);
    for (int k : {1, 33, 49, 50, 51, 56, 57, 59, 60, 61, 70}) GameLoad(k);
    panelLeft_ = left;
    panelTop_ = top;
    // Centres the arrow row on the track by the height of the UP arrow. With top 100, a track 70
    // high and an arrow 50 high, the row lies at 110.
    rowY_ = ClampInt16(Nearest(top + (H(resIds_[0]) - H(resIds_[2])) / 2.0));
    goalArrow_ = 0;
    firstArrow_ = 0;
    goalWidth_ = ClampInt16(W(resIds_[1]));
    // The goal's left edge stands one and a half goal widths before the track's right end: with
    // left 0, a track of 400 and a goal of 60, that is 310.
    goalX_ = ClampInt16(Nearest(left + W(resIds_[0]) - 1.5 * goalWidth_));
    width_ = W(resIds_[0]);
    height_ = H(resIds_[0]);
    const TextureInfo* sheet = GameRes(33);
    // The sheet is 630 wide and holds seven cells of 90, which is why the centring below divides
    // W(33) by 7.
    Hit().CreateSpriteEx(sheet ? sheet->Texture : TextureRef(), 90, 90, 630, 90, 7, 50, 0, 0);
    Hit().SetLeft(static_cast<float>(goalX_ + (W(1) - W(33) / 7.0) / 2.0));
    Hit().SetTop(static_cast<float>(panelTop_ + (H(1) - H(33)) / 2.0));
    Hit().SetVisible(kFalse);
}

// Sets up the rainbow game from fixed picture keys, without an INI file. It turns rainbowMode_ on,
// but nothing circulates until LoadRainbow fills the items and sets visible_.
void UI_clsMiniGame::CreateRainbow(int32_t left, int32_t top) {
    panelLeft_ = left;
    panelTop_ = top;
    for (int k : {33, 49, 50, 51, 56, 57, 59, 60, 61, 70}) GameLoad(k);
    // Picture 49 stacks ten frames of the track, so one track is a tenth of its height. For a
    // picture 700 high and an item 50 high, the row starts (70 - 50) / 2 = 10 below the top.
    rowY_ = ClampInt16(Nearest(top + (H(49) / 10.0 - H(51)) / 2.0));
    goalWidth_ = ClampInt16(W(50));
    goalX_ = ClampInt16(Nearest(left + W(49) - 1.5 * goalWidth_));
    width_ = W(49);
    height_ = Nearest(H(49) / 10.0);
    const TextureInfo* track = GameRes(49);
    // Ten frames of 400 by 70 stacked in a 400 by 700 sheet, looping from the start as the moving
    // track.
    Panel().CreateSpriteEx(track ? track->Texture : TextureRef(), 400, 70, 400, 700, 10, 200, 0, 0);
    Panel().SetLeft(static_cast<float>(left));
    Panel().SetTop(static_cast<float>(top));
    Panel().SetIsLoop(kTrue);
    Panel().StartAnimation(1);
    const TextureInfo* sheet = GameRes(33);
    Hit().CreateSpriteEx(sheet ? sheet->Texture : TextureRef(), 90, 90, 630, 90, 7, 50, 0, 0);
    Hit().SetLeft(static_cast<float>(goalX_ + (W(51) - W(33) / 7.0) / 2.0));
    Hit().SetTop(static_cast<float>(top + (H(49) / 10.0 - H(33)) / 2.0));
    Hit().SetVisible(kFalse);
    rainbowMode_ = true;
    curIndex_ = 1;
}

// Derives the row, goal and hit effect again from the new corner. rainbowMode_ decides which
// pictures are measured, so the mode has to be set before the move.
void UI_clsMiniGame::MoveTo(int32_t x, int32_t y) {
    panelLeft_ = x;
    panelTop_ = y;
    if (rainbowPanel_) {
        rainbowPanel_->SetLeft(static_cast<float>(x));
        rainbowPanel_->SetTop(static_cast<float>(y));
    }
    if (rainbowMode_) {
        rowY_ = ClampInt16(Nearest(y + (H(49) / 10.0 - H(51)) / 2.0));
        goalX_ = ClampInt16(x + W(49) - 3 * goalWidth_);
        Hit().SetLeft(static_cast<float>(goalX_ + (W(51) - W(33) / 7.0) / 2.0));
        Hit().SetTop(static_cast<float>(y + (H(49) / 10.0 - H(33)) / 2.0));
    } else {
        // Same formulas as in Create, so moving to the corner given there yields the same row and
        // goal.
        rowY_ = ClampInt16(Nearest(y + (H(resIds_[0]) - H(resIds_[2])) / 2.0));
        goalX_ = ClampInt16(Nearest(x + W(resIds_[0]) - 1.5 * goalWidth_));
        Hit().SetTop(static_cast<float>(y + (H(resIds_[0]) - H(33)) / 2.0));
    }
}

// Validates before Play and PlayEx assign anything, so a music id with bad timing leaves the
// running game as it was. A TIME of 500;600;550 gives three parts, and each of them has to pass
// IsNumeric.
std::vector<std::u16string> UI_clsMiniGame::TimeOf(int16_t MusicID) const {
    const std::u16string time = IniKey(Num(MusicID), u"TIME");
    if (time.empty()) throw platform::sys::VbError(9, "the music has no TIME values");
    std::vector<std::u16string> parts = txt::Split(time, u";");
    for (const auto& p : parts)
        if (!txt::IsNumeric(p)) throw platform::sys::VbError(13, "a TIME value is no number");
    return parts;
}

// Resets what judging changed, tint and Judged, and caches the picture's width for the goal tests.
// A Direction outside 0 to 5 falls back to key 0, which loads nothing.
void UI_clsMiniGame::Prepare(UI_MiniGameArrow& a) {
    const int32_t k = a.Direction >= 0 && a.Direction <= 5 ? resIds_[static_cast<size_t>(a.Direction)] : 0;
    GameLoad(k);
    a.Width = W(k);
    a.Color = kArrowWhite;
    a.Judged = false;
}

// Starts a game with one arrow per TIME part and random directions. The combo, batch and miss
// counters restart here, whereas the automatic repeat through Rebuild keeps them.
void UI_clsMiniGame::Play(int16_t MusicID) {
    std::vector<std::u16string> parts = TimeOf(MusicID);
    // Arrow indices are int16_t. At the limit of 32767 parts lastIndex_ is 32766, so a loop
    // counter can still step past it and end the loop.
    if (parts.size() > 32767) throw platform::sys::VbError(6, "too many TIME values");
    curMusic_ = MusicID;
    arrowSpeed_ = Leading32(IniKey(Num(MusicID), u"SPEED"));
    lastIndex_ = static_cast<int16_t>(parts.size() - 1);
    comboNum_ = shownCombo_ = batchCount_ = 0;
    batchText_.clear();
    missRun_ = 0;
    firstArrow_ = lastArrow_ = 0;
    // The directions are kept with the TIME parts, so the rebuild at the end of a sequence
    // repeats them.
    std::uniform_real_distribution<double> unit(0.0, 3.0);
    timeParts_ = parts;
    // Directions are stored from element 1, hence one element more than there are arrows.
    arrowheads_.assign(static_cast<size_t>(lastIndex_) + 2, 0);
    // A draw from 0 up to 3 is rounded and raised by 1: 0.4 gives 1, 1.7 gives 3 and 2.8 gives 4.
    // The ends 1 and 4 get half as wide a range as 2 and 3, so they come up with chance 1/6
    // against 1/3.
    for (int16_t i = 0; i <= lastIndex_; ++i)
        arrowheads_[static_cast<size_t>(i) + 1] = 1 + RoundEven(unit(random_));
    goalArrow_ = 0;
    // Reads lastIndex_, timeParts_, arrowheads_ and arrowSpeed_, so all four have to be set first.
    RebuildArrows();
    visible_ = true;
    rainbowMode_ = false;
}

// Starts a game with given directions. The checks all run before the first assignment, so a
// refused call changes nothing.
void UI_clsMiniGame::PlayEx(int16_t MusicID, const std::vector<int16_t>& Arrowhead) {
    if (Arrowhead.size() < 2) throw platform::sys::VbError(9, "no arrows to play");
    for (size_t i = 1; i < Arrowhead.size(); ++i)
        if (Arrowhead[i] < 1 || Arrowhead[i] > 4) throw platform::sys::VbError(5, "an arrow direction outside 1 to 4");
    std::vector<std::u16string> parts = TimeOf(MusicID);
    const size_t n = Arrowhead.size() - 1;
    // Surplus TIME parts are accepted and ignored, because the rebuild reads only the first n.
    if (parts.size() < n) throw platform::sys::VbError(9, "fewer TIME values than arrows");
    if (n > 32767) throw platform::sys::VbError(6, "too many arrows");
    timeParts_ = parts;
    lastIndex_ = static_cast<int16_t>(n - 1);
    curMusic_ = MusicID;
    comboNum_ = shownCombo_ = batchCount_ = 0;
    batchText_.clear();
    missRun_ = 0;
    arrowSpeed_ = Leading32(IniKey(Num(MusicID), u"SPEED"));
    visible_ = true;
    arrowheads_.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) arrowheads_[i] = Arrowhead[i];
    // A game started after a rainbow game has no arrow at the goal yet.
    goalArrow_ = 0;
    RebuildArrows();
    rainbowMode_ = false;
}

// Lays the whole sequence out to the left of the track from the stored times and directions. It
// loads pictures too, so it can run long compared with a frame.
void UI_clsMiniGame::RebuildArrows() {
    firstArrow_ = lastArrow_ = 0;
    arrows_.assign(static_cast<size_t>(lastIndex_) + 1, UI_MiniGameArrow{});
    for (int16_t i = 0; i <= lastIndex_; ++i) {
        UI_MiniGameArrow& a = arrows_[static_cast<size_t>(i)];
        // arrowheads_ counts from 1 and arrows_ from 0. Adding 1 turns directions 1 to 4 into 2 to
        // 5, the slots of resIds_.
        a.Direction = static_cast<int16_t>(arrowheads_[static_cast<size_t>(i) + 1] + 1);
        a.Interval = Leading16(timeParts_[static_cast<size_t>(i)]);
        if (i == 0) {
            a.X = panelLeft_;
        } else {
            // The gap is the distance covered in Interval milliseconds at arrowSpeed_ pixels per 5
            // ms. With speed 2 and interval 500 the arrow starts 500 / 5 * 2 = 200 px behind the
            // one before and arrives 500 ms after it. The first arrow starts at the panel edge, so
            // its own interval has no effect.
            a.X = Nearest(arrows_[static_cast<size_t>(i) - 1].X - a.Interval / 5.0 * arrowSpeed_);
            a.StartX = a.X;
        }
        Prepare(a);
    }
    // Taken last, so the time spent loading pictures is not counted as movement.
    stepTime_ = GameNow();
}

// Plays the same sequence again. It leaves goalArrow_ alone, which is why the callers that have
// just judged an arrow set it to 0 afterwards.
void UI_clsMiniGame::Rebuild() {
    firstArrow_ = 0;
    lastArrow_ = 0;
    stepTime_ = GameNow();
    RebuildArrows();
}

// Only the first five misses since the last hit cost anything. A combo up to 10 loses 1, a higher
// one a tenth: 25 drops by 2 (2.5 rounds to even) to 23. The result can go below 0; CheckKey lifts
// it back to 0 at the next key, and RenderCombo draws nothing for it.
void UI_clsMiniGame::MissPenalty() {
    ++missRun_;
    if (missRun_ > 5) return;
    if (comboNum_ <= 10)
        --comboNum_;
    else
        comboNum_ = ClampInt16(comboNum_ - Nearest(comboNum_ * 0.1));
}

// Collects five events before giving a text; the first four calls return an empty one. Code is 1
// to 4 for a hit direction and 0 for a miss. For music 7, first arrow 3 and codes 1, 0, 2, 4, 3
// the fields are 7, 3, 1, 0, 2, 4, 3 and the clock. If a key completes the batch, the first field
// also carries the combo, as in 12;7.
std::u16string UI_clsMiniGame::Record(int32_t code, int32_t first, bool keyBatch) {
    ++batchCount_;
    if (batchCount_ == 1) batchText_ = Num(first);
    batchText_ += u'\0' + Num(code);
    if (batchCount_ < 5) return {};
    batchCount_ = 0;
    batchText_ += u'\0' + Num(GameNow());
    std::u16string result = keyBatch ? Num(comboNum_) + u";" + Num(curMusic_) + u'\0' + batchText_
                                     : Num(curMusic_) + u'\0' + batchText_;
    batchText_.clear();
    return result;
}

// Restarts the two seconds for which RenderCombo shows the state's picture.
void UI_clsMiniGame::ShowState(int16_t state) {
    rainbowState_ = state;
    stateTime_ = GameNow();
    stateShown_ = true;
}

std::u16string UI_clsMiniGame::RenderArrows(bool bLostDevice) {
    std::u16string result;
    if (!visible_) return result;
    // Positions change only after at least 5 ms, and only from firstArrow_ on; earlier arrows are
    // finished with.
    if (GameNow() - stepTime_ >= 5 && firstArrow_ <= lastIndex_) {
        for (int16_t i = firstArrow_; i <= lastIndex_; ++i) {
            UI_MiniGameArrow& a = arrows_[static_cast<size_t>(i)];
            // Moves by the time really passed, so the frame rate does not set the speed: at speed
            // 2, 16 ms add 6.4 px, and 100 becomes 106.
            a.X = Nearest((GameNow() - stepTime_) / 5.0 * arrowSpeed_ + a.X);
            // Ends up as the highest arrow that has entered the track, which bounds the drawing
            // loop below.
            if (a.X + a.Width > panelLeft_) lastArrow_ = i;
            if (a.X >= goalX_ - 20 && a.X + a.Width <= goalX_ + goalWidth_ + 20) {
                goalArrow_ = static_cast<int16_t>(i + 1);
                firstArrow_ = i;
            }
        }
        // The arrow has left the goal window without a matching key: it turns red, is recorded
        // with code 0 and costs a penalty.
        if (goalArrow_ > 0 && goalArrow_ - 1 <= lastIndex_ &&
            arrows_[static_cast<size_t>(goalArrow_ - 1)].X + arrows_[static_cast<size_t>(goalArrow_ - 1)].Width >
                goalX_ + goalWidth_ + 20) {
            const int16_t a = static_cast<int16_t>(goalArrow_ - 1);
            firstArrow_ = a;
            arrows_[static_cast<size_t>(a)].Color = kArrowRed;
            arrows_[static_cast<size_t>(a)].Judged = true;
            result = Record(0, goalArrow_, false);
            // The arrow is not touched after this, because the rebuild replaces all of arrows_.
            if (a == lastIndex_) Rebuild();
            goalArrow_ = 0;
            MissPenalty();
            shownCombo_ = comboNum_;
            hitRun_ = 0;
            ShowState(7);
        } else if (goalArrow_ <= 0 && firstArrow_ >= lastIndex_) {
            Rebuild();
        }
        stepTime_ = GameNow();
    }
    // Movement and misses are handled above this return, so the game keeps its time while the
    // device is lost and only the drawing is left out.
    if (bLostDevice) return result;
    GamePicture(resIds_[0], static_cast<float>(panelLeft_), static_cast<float>(panelTop_));
    GamePicture(resIds_[1], static_cast<float>(goalX_),
                static_cast<float>(panelTop_ + (H(resIds_[0]) - H(resIds_[1])) / 2.0));
    if (hitEffect_) hitEffect_->ShowAnimation();
    const int32_t trackW = W(resIds_[0]);
    for (int16_t j = firstArrow_; j <= lastArrow_ && j <= lastIndex_; ++j) {
        const UI_MiniGameArrow& a = arrows_[static_cast<size_t>(j)];
        const int32_t k = a.Direction >= 0 && a.Direction <= 5 ? resIds_[static_cast<size_t>(a.Direction)] : 0;
        const int32_t wp = W(k);
        if (a.X > goalX_ + goalWidth_) continue;
        // Clips an arrow that is still entering. If it starts 15 px left of the panel and is 40
        // wide, the source begins at 15, is 25 wide and is drawn at the panel edge.
        if (a.X < panelLeft_) {
            const int32_t sw = wp - (panelLeft_ - a.X);
            if (sw > 0)
                GamePicture(k, static_cast<float>(panelLeft_), rowY_, static_cast<float>(panelLeft_ - a.X),
                            static_cast<float>(sw), a.Color);
        } else if (a.X + a.Width > panelLeft_ + trackW) {
            const int32_t sw = wp - (a.X + a.Width - panelLeft_ - trackW);
            if (sw > 0) GamePicture(k, static_cast<float>(a.X), rowY_, 0, static_cast<float>(sw), a.Color);
        } else {
            GamePicture(k, static_cast<float>(a.X), rowY_, 0, -1, a.Color);
        }
    }
    return result;
}

// Judges one key press against the arrow that RenderArrows last placed in the goal window. An
// empty text means the key was ignored or the batch of five is not full yet.
std::u16string UI_clsMiniGame::CheckKey(int16_t KeyCode) {
    if (comboNum_ < 0) comboNum_ = 0;
    if (!UI().UIRenderFlag) return {};
    int16_t direction = 0;
    // Virtual key codes of the four arrow keys, mapped to Direction values. Other keys return
    // without a penalty.
    switch (KeyCode) {
        case 38: direction = 2; break;
        case 37: direction = 3; break;
        case 40: direction = 4; break;
        case 39: direction = 5; break;
        default: return {};
    }
    std::u16string result;
    // -1 (left by a rainbow game) or 0: no arrow at the goal.
    if (goalArrow_ <= 0 || goalArrow_ - 1 > lastIndex_ || goalArrow_ > static_cast<int32_t>(arrows_.size())) {
        // The penalty comes before Record here and in the wrong-key branch, so the combo in a
        // finished batch already includes this miss.
        MissPenalty();
        shownCombo_ = comboNum_;
        hitRun_ = 0;
        result = Record(0, 1, true);
        ShowState(9);
        return result;
    }
    const int16_t a = static_cast<int16_t>(goalArrow_ - 1);
    UI_MiniGameArrow& arrow = arrows_[static_cast<size_t>(a)];
    // A wrong key leaves the arrow inside the goal window, where the next movement step can name
    // it again. This test keeps a second key press from scoring it.
    if (arrow.Judged) return {};
    if (direction == arrow.Direction) {
        comboNum_ = ClampInt16(comboNum_ + 1);
        shownCombo_ = comboNum_;
        stateTime_ = GameNow();
        Hit().StartAnimation(1);
        Hit().SetLeft(static_cast<float>(arrow.X - 20));
        stateShown_ = true;
        // Must run before arrow.X is set back to StartX below, since the grade is measured from
        // the arrow's position.
        CheckState(goalArrow_);
        missRun_ = 0;
        if (hitRun_ == 5) hitRun_ = 0;
        ++hitRun_;
        if (hitRun_ == 1) curIndex_ = goalArrow_;
        firstArrow_ = a;
        arrow.Judged = true;
        arrow.X = arrow.StartX;
        result = Record(arrow.Direction - 1, KeyCode == 38 ? curIndex_ : goalArrow_, true);
    } else {
        MissPenalty();
        hitRun_ = 0;
        shownCombo_ = comboNum_;
        firstArrow_ = a;
        ShowState(9);
        arrow.Color = kArrowGreen;
        result = Record(0, goalArrow_, true);
    }
    // Rebuild assigns arrows_ anew and so ends the life of the reference arrow; every use of it
    // has to come before this line.
    if (a == lastIndex_) Rebuild();
    goalArrow_ = 0;
    return result;
}

// Grades a hit by how far the arrow is from the centre of the goal. With a goal of 100 and an
// arrow of 40 the centred offset is 30; an arrow 8 px inside is 22 off and gets 5. Up to 15 gives
// 4, up to 25 gives 5, anything more gives 6.
void UI_clsMiniGame::CheckState(int16_t iGoalIndex) {
    const int32_t a = iGoalIndex - 1;
    if (a < 0 || a >= static_cast<int32_t>(arrows_.size())) return;
    const UI_MiniGameArrow& arrow = arrows_[static_cast<size_t>(a)];
    const int32_t centre = Nearest((goalWidth_ - arrow.Width) / 2.0);
    // The window reaches 20 px beyond the goal, so an early arrow has a negative offset and counts
    // as 0. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const int32_t shift = std::clamp<int32_t>(arrow.X - goalX_, 0, std::max<int32_t>(goalWidth_, 0));
    const int32_t d = std::abs(centre - shift);
    rainbowState_ = d <= 15 ? 4 : d <= 25 ? 5 : 6;
}

// Queues the numbered items to the left of the panel and shows the game. Element 0 of both lists
// is unused, so an empty or one-element list gives no items.
void UI_clsMiniGame::LoadRainbow(const std::vector<int16_t>& TheNum) {
    visible_ = false;
    const size_t m = TheNum.empty() ? 0 : TheNum.size() - 1;
    rainbow_.assign(m + 1, UI_RainbowItem{});
    for (size_t i = 1; i <= m; ++i) {
        UI_RainbowItem& it = rainbow_[i];
        // Number n uses picture 50 + n; CheckRianBow subtracts 50 again to report the number.
        it.ResKey = ClampInt16(TheNum[i] + 50);
        if (i == 1) {
            it.X = panelLeft_ - W(51);
        } else {
            GameLoad(it.ResKey);
            // Items follow at three widths of picture 51. With panelLeft_ 100 and width 50 they
            // start at 50, -100 and -250.
            it.X = rainbow_[i - 1].X - 3 * W(51);
        }
    }
    goalArrow_ = -1;
    stepTime_ = GameNow();
    rainbowMode_ = true;
    visible_ = true;
}

// Draws track, goal and hit effect first and the items last, so the items lie on top. Movement and
// recycling go on while the device is lost.
void UI_clsMiniGame::RenderRainbow(bool bLostDevice) {
    if (!visible_) return;
    const int32_t m = static_cast<int32_t>(rainbow_.size()) - 1;
    if (!bLostDevice) {
        if (rainbowPanel_) rainbowPanel_->ShowAnimation();
        GamePicture(50, goalX_, static_cast<float>(panelTop_ + (H(49) / 10.0 - H(50)) / 2.0));
        if (hitEffect_) hitEffect_->ShowAnimation();
    }
    if (GameNow() - stepTime_ >= 15) {
        for (int32_t i = 1; i <= m; ++i) {
            UI_RainbowItem& it = rainbow_[static_cast<size_t>(i)];
            // Items move 1 px per 15 ms, whatever the arrow speed is.
            it.X = Nearest((GameNow() - stepTime_) / 15.0 + it.X);
            if (it.X + W(it.ResKey) > goalX_ && it.X < goalX_ + goalWidth_ && !it.Taken)
                goalArrow_ = static_cast<int16_t>(i);
        }
        stepTime_ = GameNow();
    }
    // The item left the goal untaken. The test also proves m is at least 1, so the remainder below
    // does not divide by zero.
    if (goalArrow_ > 0 && goalArrow_ <= m && rainbow_[static_cast<size_t>(goalArrow_)].X > goalX_ + goalWidth_) {
        rainbow_[static_cast<size_t>(goalArrow_)].Taken = true;
        goalArrow_ = 0;
        curIndex_ = static_cast<int16_t>((curIndex_ + 1) % m);
    }
    for (int32_t i = 1; i <= m; ++i) {
        UI_RainbowItem& it = rainbow_[static_cast<size_t>(i)];
        const int32_t w = W(it.ResKey);
        // Items are drawn only well inside the track. With the panel at 0, a track of 400 and
        // items of 50, X has to lie between 25 and 325.
        if (panelLeft_ + w / 2.0 < it.X && it.X < panelLeft_ + W(49) - 1.5 * w) {
            if (!bLostDevice) GamePicture(it.ResKey, static_cast<float>(it.X), rowY_);
        } else if (it.X > panelLeft_ + W(49)) {
            // An item past the right end queues up behind its predecessor in the ring, item 1
            // behind item m, and can be taken again.
            const int32_t p = i == 1 ? m : i - 1;
            it.X = rainbow_[static_cast<size_t>(p)].X - 3 * w;
            it.Taken = false;
        }
    }
}

// Takes the item at the goal. The text holds the item's index, its number and the clock; a miss
// gives curIndex_ and 0 instead, and drops the combo to 0 at once, unlike the gradual penalty of
// the arrow game.
std::u16string UI_clsMiniGame::CheckRianBow() {
    const int32_t m = static_cast<int32_t>(rainbow_.size()) - 1;
    if (m == 0 || !UI().UIRenderFlag) return {};
    std::u16string result;
    if (goalArrow_ <= 0) {
        stateShown_ = true;
        rainbowState_ = 1;
        curIndex_ = static_cast<int16_t>(std::clamp<int32_t>(curIndex_, 1, m));
        result = Num(curIndex_) + u'\0' + u"0" + u'\0' + Num(GameNow());
        comboNum_ = 0;
        shownCombo_ = 0;
        stateTime_ = GameNow();
        goalArrow_ = -1;
        return result;
    }
    Hit().StartAnimation(1);
    comboNum_ = ClampInt16(comboNum_ + 1);
    shownCombo_ = comboNum_;
    stateTime_ = GameNow();
    stateShown_ = true;
    // Every tenth hit changes the state: 10 and 20 show state 2, 30 and later tens state 3. Hits
    // in between keep the state that was set before.
    if (comboNum_ % 10 == 0) rainbowState_ = (comboNum_ == 10 || comboNum_ == 20) ? 2 : 3;
    if (goalArrow_ > m) goalArrow_ = static_cast<int16_t>(m);
    UI_RainbowItem& it = rainbow_[static_cast<size_t>(goalArrow_)];
    result = Num(goalArrow_) + u'\0' + Num(it.ResKey - 50) + u'\0' + Num(GameNow());
    // Keeps RenderRainbow from naming this item again until it has gone round.
    it.Taken = true;
    curIndex_ = static_cast<int16_t>((curIndex_ + 1) % m);
    goalArrow_ = -1;
    return result;
}

// The rainbow game reports only through CheckRianBow, so in that mode the returned text is empty.
std::u16string UI_clsMiniGame::Render(bool bLostDevice) {
    std::u16string result;
    if (rainbowMode_)
        RenderRainbow(bLostDevice);
    else
        result = RenderArrows(bLostDevice);
    RenderCombo();
    return result;
}

void UI_clsMiniGame::RenderCombo() {
    const int32_t l = rainbowMode_ ? W(49) : W(resIds_[0]);
    if (shownCombo_ > 0) {
        const float y = static_cast<float>(panelTop_ - H(60) - 5);
        // The centring reserves room for two digits; a longer combo extends further to the right.
        int32_t x = Nearest(panelLeft_ + (l - W(60) - 2 * W(61)) / 2.0);
        GamePicture(60, static_cast<float>(x), y);
        x = Nearest(x + W(60) + W(61) / 2.0);
        for (char16_t c : Num(shownCombo_)) {
            const int d = c - u'0';
            // Digits 1 to 9 are pictures 61 to 69 and 0 is picture 70, so 105 draws 61, 70 and 65.
            // The combo is above 0 here, so no minus sign reaches this loop.
            GamePicture(d == 0 ? 70 : 60 + d, static_cast<float>(x), y);
            x += W(61);
        }
    }
    if (!stateShown_) return;
    if (GameNow() - stateTime_ > 2000) {
        stateShown_ = false;
        rainbowState_ = 0;
        return;
    }
    // Indexed by state. The arrow game's grades 4, 5 and 6 give pictures 9, 10 and 11, a passed
    // arrow (7) gives 8 and a wrong key (9) gives 7; an entry of 0 draws nothing.
    static const int pictures[10] = {0, 59, 56, 57, 9, 10, 11, 8, 0, 7};
    const int k = rainbowState_ >= 0 && rainbowState_ <= 9 ? pictures[rainbowState_] : 0;
    if (rainbowMode_)
        GamePicture(k, static_cast<float>(Nearest(panelLeft_ + (W(49) - W(60) - 2 * W(61)) / 2.0)),
                    static_cast<float>(panelTop_ - H(60) - H(59)));
    else
        GamePicture(k, goalX_, static_cast<float>(Nearest(panelTop_ - 1.2 * H(6))));
}

// Also run by the destructor. The null tests allow repeated calls, and Hit or Panel would create
// fresh animations afterwards.
void UI_clsMiniGame::Delete() {
    if (rainbowPanel_) rainbowPanel_->Delete();
    if (hitEffect_) hitEffect_->Delete();
    rainbowPanel_.reset();
    hitEffect_.reset();
}

}  // namespace toolkit
