/*
 * Runs a scroll bar made of four pictures (two end buttons, a thumb and the slot behind them) and
 * turns pointer and wheel input into a whole-number value. The create methods fill the pieces and
 * the bar's size. The value setters place the thumb from the value, while dragging and slot clicks
 * work the other way and derive the value from the thumb. MouseIn handles one input step and
 * switches piece states through GoTo; Render draws the current textures and thumb position. The
 * thumb position is an absolute coordinate, so moving or resizing the bar has to update it too.
 */
#include "toolkit/controls/UI_clsScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/system/ErrorTrap.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_Bitmap.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {

constexpr int kScrollButtons = static_cast<int>(SkinSection::Buttons);
// Skin slot of each piece state: normal, hover, pressed, dimmed.
constexpr int kStateSlot[4] = {0, 3, 2, 1};

}  // namespace

UI_clsScrollBar::UI_clsScrollBar() = default;

UI_clsScrollBar::~UI_clsScrollBar() { Delete(); }

void UI_clsScrollBar::SetTransparency(int32_t t) { transparency_ = Remainder256(t); }

int32_t UI_clsScrollBar::Left() const { return RoundEven(left_); }
int32_t UI_clsScrollBar::Top() const { return RoundEven(top_); }

// First thumb position: the bar's leading edge plus the up button. With the top at 100 and an up
// button 16 high it is 116.
float UI_clsScrollBar::Start() const {
    return Vertical() ? top_ + static_cast<float>(pieces_[kUp].height) : left_ + static_cast<float>(pieces_[kUp].width);
}

// Last position of the thumb's leading edge, hence the thumb's own length is taken off as well.
// With top 100, height 72, a down button of 16 and a thumb of 20 it is 136, which leaves 20 of
// travel after a Start of 116.
float UI_clsScrollBar::End() const {
    if (Vertical())
        return top_ + static_cast<float>(height_ - pieces_[kDown].height - pieces_[kThumb].height);
    return left_ + static_cast<float>(width_ - pieces_[kDown].width - pieces_[kThumb].width);
}

// Places the thumb in proportion to the value: with a travel of 20, a maximum of 10 and a value of
// 5 it lands 10 past Start. A maximum of 0 would divide by zero, so the thumb then stays put.
void UI_clsScrollBar::PlaceThumb() {
    if (max_ != 0) thumbPos_ = Start() + thumbTravel_ / static_cast<float>(max_) * static_cast<float>(value_);
}

void UI_clsScrollBar::ClampThumb() {
    if (thumbPos_ < Start()) thumbPos_ = Start();
    else if (thumbPos_ > End()) thumbPos_ = End();
}

int16_t UI_clsScrollBar::ValueFromThumb() const {
    // A bar no longer than its three pieces has no travel: the value stays where it is.
    if (thumbTravel_ <= 0) return value_;
    // Inverse of PlaceThumb: 10 past Start on a travel of 20 with a maximum of 10 gives 5. The
    // result is limited to the int16 range only, so a thumb outside Start and End gives a value
    // outside 0 to max_, which callers must clamp.
    return ClampInt16(RoundEven((thumbPos_ - Start()) * static_cast<double>(max_) / thumbTravel_));
}

void UI_clsScrollBar::SetLeft(int32_t v) {
    const float d = static_cast<float>(v) - left_;
    left_ = static_cast<float>(v);
    // The thumb is stored in absolute coordinates, so it shifts by the same distance as the bar.
    if (style_ == 1) thumbPos_ += d;
}

void UI_clsScrollBar::SetTop(int32_t v) {
    const float d = static_cast<float>(v) - top_;
    top_ = static_cast<float>(v);
    if (Vertical()) {
        thumbPos_ += d;
        ClampThumb();
    }
}

void UI_clsScrollBar::Setwidth(int32_t v) {
    if (style_ != 1) return;
    width_ = std::max(v, 60);
    // The travel depends on the new width and must be refreshed before PlaceThumb reads it.
    thumbTravel_ = static_cast<float>(width_ - pieces_[kUp].width - pieces_[kDown].width - pieces_[kThumb].width);
    PlaceThumb();
}

void UI_clsScrollBar::Setheight(int32_t v) {
    if (!Vertical() || v == height_) return;
    height_ = std::max(v, 60);
    // Same order as in Setwidth: travel first, then the thumb that is placed with it.
    thumbTravel_ = static_cast<float>(height_ - pieces_[kUp].height - pieces_[kDown].height - pieces_[kThumb].height);
    PlaceThumb();
    ClampThumb();
}

// Reading also corrects the stored value, because input steps can leave it above the maximum.
int16_t UI_clsScrollBar::Value() {
    if (value_ > max_) value_ = max_;
    return value_;
}

void UI_clsScrollBar::SetValue(int16_t v) {
    // The value is limited before a zero maximum is raised to 1, so setting 5 on a bar whose
    // maximum is 0 stores 0.
    value_ = std::min(v, max_);
    if (max_ == 0) max_ = 1;
    PlaceThumb();
    if (Vertical()) ClampThumb();
}

void UI_clsScrollBar::SetMax(int16_t v) {
    if (v == max_) return;
    // A maximum of at least 1 keeps the divisions in PlaceThumb and StepThumb valid.
    max_ = v <= 0 ? int16_t{1} : v;
    if (value_ > max_) value_ = max_;
    PlaceThumb();
    if (Vertical()) ClampThumb();
}

// A step that is negative or above the maximum falls back to 1 instead of the nearest limit: with
// a maximum of 10, 15 becomes 1. Zero is accepted as it is.
void UI_clsScrollBar::SetWheelValue(int16_t v) {
    if (v < 0) v = 1;
    if (v > max_) v = 1;
    wheelValue_ = v;
}

// Sets the value equal to the maximum, which is why Create and CreateEx start the thumb at the far
// end. Pieces, bindings and size are left to the caller.
void UI_clsScrollBar::Reset(int16_t style) {
    visible_ = kTrue;
    max_ = 10;
    value_ = 10;
    style_ = style;
    changePerClick_ = 1;
    wheelValue_ = 1;
    transparency_ = 255;
}

void UI_clsScrollBar::Create(const std::string& upFile, const std::string& downFile, const std::string& thumbFile,
                             const std::string& slotFile, int16_t style, int16_t alphaBlend) {
    Reset(style);
    left_ = top_ = 0;
    width_ = height_ = 0;
    isAlphaBlend_ = alphaBlend;  // stored only: the pieces blend by their alpha in every case
    // The order must match kUp, kDown, kThumb and kSlot, since one index selects both the file and
    // the piece.
    const std::string* files[4] = {&upFile, &downFile, &thumbFile, &slotFile};
    for (int i = 0; i < 4; ++i) {
        // The old texture is uncounted while the piece still holds it; the next line drops the
        // reference.
        UncountTexture(pieces_[i].Texture.get());
        pieces_[i] = TextureInfo{};
        // An empty binding detaches the piece from any earlier skin, so GoTo no longer swaps its
        // picture.
        bindings_[i] = Binding{};
        // A file that does not load has been shown to the user; its piece stays without texture.
        try {
            LoadTextureFile(pieces_[i], *files[i], 0xFFFF00FFu);
        } catch (const platform::sys::VbError&) {
            pieces_[i] = TextureInfo{};
        }
        CountTexture(pieces_[i].Texture.get());
    }
    const auto &U = pieces_[kUp], &D = pieces_[kDown], &T = pieces_[kThumb];
    if (Vertical()) {
        width_ = U.width;
        // Room for two thumbs leaves a travel of exactly one thumb length: buttons of 16 and a
        // thumb of 20 give a height of 72 and a travel of 20.
        height_ = U.height + D.height + 2 * T.height;
        thumbTravel_ = static_cast<float>(height_ - U.height - D.height - T.height);
        thumbPos_ = End();
    } else {
        height_ = U.width;
        width_ = U.height + D.height + 2 * T.height;
        thumbTravel_ = static_cast<float>(width_ - U.width - D.width - T.width);
        thumbPos_ = left_ + static_cast<float>(width_ - D.width - T.width);
    }
}

// Works like Create, but takes bitmaps already in memory, in the same piece order, and gets each
// piece's size from the conversion to a texture.
void UI_clsScrollBar::CreateEx(FIBITMAP* up, FIBITMAP* down, FIBITMAP* thumb, FIBITMAP* slot, int16_t style) {
    Reset(style);
    left_ = top_ = 0;
    FIBITMAP* bitmaps[4] = {up, down, thumb, slot};
    for (int i = 0; i < 4; ++i) {
        UncountTexture(pieces_[i].Texture.get());
        pieces_[i] = TextureInfo{};
        bindings_[i] = Binding{};
        pieces_[i].Texture = BitmapToTexture(bitmaps[i], &pieces_[i].width, &pieces_[i].height);
        CountTexture(pieces_[i].Texture.get());
    }
    const auto &U = pieces_[kUp], &D = pieces_[kDown], &T = pieces_[kThumb];
    if (Vertical()) {
        width_ = U.width;
        height_ = U.height + D.height + 2 * T.height;
        thumbTravel_ = static_cast<float>(height_ - U.height - D.height - T.height);
        thumbPos_ = End();
    } else {
        height_ = U.width;
        width_ = U.height + D.height + 2 * T.height;
        thumbTravel_ = static_cast<float>(width_ - U.width - D.width - T.width);
        thumbPos_ = left_ + static_cast<float>(width_ - D.width - T.width);
    }
}

void UI_clsScrollBar::CreateFromSkin(std::u16string_view skinName, std::u16string_view upName,
                                     std::u16string_view downName, std::u16string_view thumbName,
                                     std::u16string_view slotName, int16_t style) {
    Reset(style);
    const auto& table = UI().SkinTable;
    if (!skinName.empty()) {
        for (size_t s = 0; s < table.size(); ++s) {
            if (table[s].name != skinName) continue;
            skinIndex_ = static_cast<int16_t>(s);
            const auto& elements = table[s].sections[kScrollButtons];
            const std::u16string_view names[4] = {upName, downName, thumbName, slotName};
            // Element 0 is skipped because GoTo treats an element index of 0 or less as no skin
            // binding.
            for (size_t e = 1; e < elements.size(); ++e) {
                const SkinElement& el = elements[e];
                // All four names are compared with each element, so several pieces may share one.
                // If an element name occurs twice in the section, the later one wins.
                for (int i = 0; i < 4; ++i) {
                    if (names[i].empty() || el.name != names[i]) continue;
                    const bool endButton = i == kUp || i == kDown;
                    // End buttons start with the dimmed picture, slot 1 in kStateSlot, and their
                    // binding records the same state. MouseIn brightens them once the pointer
                    // enters the bar.
                    pieces_[i].Texture = el.textures[endButton ? 1 : 0];
                    // The size comes from the first slot and serves every state, as GoTo replaces
                    // only the texture.
                    pieces_[i].width = el.widths[0];
                    pieces_[i].height = el.heights[0];
                    bindings_[i] = Binding{static_cast<int16_t>(e), endButton ? int16_t{kDimmed} : int16_t{kNormal}};
                }
            }
            break;
        }
    }
    skinName_ = skinName;
    scrollBarName_ = std::u16string(upName) + u"|" + std::u16string(downName) + u"|" + std::u16string(thumbName) +
                     u"|" + std::u16string(slotName);
    const auto &U = pieces_[kUp], &D = pieces_[kDown], &T = pieces_[kThumb];
    if (Vertical()) {
        width_ = U.width;
        height_ = U.height + D.height + 2 * T.height;
    } else {
        // Without an up button the thumb decides the thickness of the bar.
        height_ = U.width > 0 ? U.height : T.height;
        width_ = U.width + D.width + 2 * T.width;
    }
}

// Switches a piece to the skin picture of a state. If the index is out of range or the texture is
// absent, it returns without recording the state, so the state keeps matching the picture shown
// and the next call tries again.
void UI_clsScrollBar::GoTo(int piece, int16_t state) {
    Binding& b = bindings_[static_cast<size_t>(piece)];
    if (b.state == state) return;
    if (b.element <= 0) {
        b.state = state;  // no skin binding: the picture never changes
        return;
    }
    const auto& table = UI().SkinTable;
    // The skin was remembered by index, so it is checked against the table as it stands now.
    if (skinIndex_ < 0 || static_cast<size_t>(skinIndex_) >= table.size()) return;
    const auto& elements = table[static_cast<size_t>(skinIndex_)].sections[kScrollButtons];
    if (static_cast<size_t>(b.element) >= elements.size()) return;
    const TextureRef& t = elements[static_cast<size_t>(b.element)].textures[kStateSlot[state]];
    if (!t) return;
    pieces_[static_cast<size_t>(piece)].Texture = t;
    b.state = state;
}

void UI_clsScrollBar::Render() {
    if (!visible_) return;
    const auto &U = pieces_[kUp], &D = pieces_[kDown], &T = pieces_[kThumb], &S = pieces_[kSlot];
    auto draw = [](const TextureInfo& p, float x, float y, float sx = 1, float sy = 1) {
        DrawSprite(p.Texture.get(), 0, 0, static_cast<float>(p.width), static_cast<float>(p.height), x, y, sx, sy);
    };
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    if (Vertical()) {
        // The slot is drawn first, beneath the other pieces, and stretched along the bar only: a
        // picture 40 high on a bar of 200 is scaled by 5. The height test avoids a division by
        // zero.
        if (S.height > 0) draw(S, left_, top_, 1, H / static_cast<float>(S.height));
        // Pieces are centred across the slot; dividing by a float keeps the half pixel, so widths
        // of 20 and 15 give an offset of 2.5.
        draw(U, left_ + (S.width - U.width) / 2.0f, top_);
        draw(D, left_ + (S.width - D.width) / 2.0f, top_ + H - static_cast<float>(D.height));
        draw(T, left_ + (S.width - T.width) / 2.0f, thumbPos_);
    } else {
        if (S.width > 0) draw(S, left_, top_, W / static_cast<float>(S.width), 1);
        draw(U, left_, top_ + (S.height - U.height) / 2.0f);
        draw(D, left_ + W - static_cast<float>(D.width), top_ + (S.height - D.height) / 2.0f);
        draw(T, thumbPos_, top_ + (S.height - T.height) / 2.0f);
    }
}

// Snaps the thumb to an end and stops dragging when either the thumb has passed that end or the
// value has reached it. With setsValue the value follows the thumb to the limit; otherwise the
// caller has to limit it. Between the ends nothing changes.
void UI_clsScrollBar::EndClamp(bool setsValue) {
    if (thumbPos_ < Start() || value_ == 0) {
        thumbPos_ = Start();
        dragging_ = kFalse;
        if (setsValue) value_ = 0;
    } else if (thumbPos_ > End() || value_ == max_) {
        thumbPos_ = End();
        dragging_ = kFalse;
        if (setsValue) value_ = max_;
    }
}

// Moves thumb and value together by one step: with a travel of 20 and a maximum of 10, a delta of
// 1 moves the thumb by 2. Neither is held to the bar's range here, so callers clamp afterwards.
// The maximum must not be 0, which MouseIn checks on entry.
void UI_clsScrollBar::StepThumb(float delta, int32_t valueDelta) {
    thumbPos_ += thumbTravel_ * delta / static_cast<float>(max_);
    value_ = ClampInt16(static_cast<int32_t>(value_) + valueDelta);
}

// One end button's share of the input step; true when it was hit (the step then ends).
bool UI_clsScrollBar::EndButton(int piece, bool hit, int16_t down, bool up) {
    if (!hit) {
        // Only hover and pressed are reset; a dimmed button stays dimmed until MouseIn finds the
        // pointer over the bar.
        const int16_t s = bindings_[static_cast<size_t>(piece)].state;
        if (s == kHover || s == kPressed) GoTo(piece, kNormal);
        return false;
    }
    GoTo(piece, kHover);
    if (down && (!dragging_ || !Vertical())) {
        GoTo(piece, kPressed);
        // Auto-repeat counts input steps, not time. A fresh press steps at count 0, the wait flag
        // then blocks counts 1 to 9, and from count 10 on every even count steps again, which is
        // every second call.
        const bool even = static_cast<int64_t>(RoundEven(repeatCount_)) % 2 == 0;
        if (even && !repeatWait_) {
            if (up && value_ > 0) StepThumb(-changePerClick_, -changePerClick_);
            else if (!up && value_ < max_) StepThumb(changePerClick_, changePerClick_);
        }
        repeatCount_ += 1;
        repeatWait_ = repeatCount_ < 10 ? kTrue : kFalse;
        if (Vertical()) {
            // Only the down button lets EndClamp set the value. Going up, a value below 0 is
            // corrected at the end of this method.
            EndClamp(!up);
        } else {
            ClampThumb();
        }
    } else {
        // Hovering without a press restarts the count, so the next press acts at once.
        repeatCount_ = 0;
        repeatWait_ = kFalse;
    }
    // A step larger than the value overshoots: 1 minus 3 gives -2, which becomes 0 here because
    // MouseIn returns before its own final clamp.
    if (up && value_ < 0) value_ = 0;
    return true;
}

void UI_clsScrollBar::MouseIn(int32_t xi, int32_t yi, int16_t click, int16_t down) {
    if (!visible_ || !RenderFlagOn() || max_ == 0) return;
    const auto &U = pieces_[kUp], &D = pieces_[kDown], &T = pieces_[kThumb], &S = pieces_[kSlot];
    const float x = static_cast<float>(xi), y = static_cast<float>(yi);
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    const bool V = Vertical();
    // End buttons light up while the pointer is over the bar.
    if (!InsideRect(x, y, left_, top_, W, H)) {
        // A drag may leave the bar's rectangle, and the buttons stay lit while it lasts.
        if (!dragging_)
            for (int i : {kUp, kDown})
                if (bindings_[i].state != kDimmed) GoTo(i, kDimmed);
    } else {
        for (int i : {kUp, kDown})
            if (bindings_[i].state == kDimmed) GoTo(i, kNormal);
    }
    if (V && mouseWheel_) {
        auto& ui = UI();
        if (ui.WheelY > 0) {
            // The wheel state is shared through UI(), so it is cleared once used to keep one turn
            // from being handled twice. The direction comes from WheelTowardsUser, not from the
            // sign.
            ui.WheelX = ui.WheelY = 0;
            if (value_ > 0 && !ui.WheelTowardsUser) StepThumb(-wheelValue_, -wheelValue_);
            else if (value_ < max_ && ui.WheelTowardsUser) StepThumb(wheelValue_, wheelValue_);
            EndClamp(false);
        }
    }
    const bool upHit = V ? InsideRect(x, y, left_, top_, static_cast<float>(U.width), static_cast<float>(U.height))
                         : InsideRect(x, y, left_, top_, static_cast<float>(U.height), static_cast<float>(U.width));
    // A hit on an end button ends the step, so thumb, drag and slot are not examined in that call.
    if (EndButton(kUp, upHit, down, true)) return;
    const bool downHit =
        V ? (left_ <= x && x <= left_ + D.width && top_ + H - D.height <= y && y <= top_ + H)
          : (left_ + W - D.height <= x && x <= left_ + W && top_ <= y && y <= top_ + D.width);
    if (EndButton(kDown, downHit, down, false)) return;
    const bool thumbHit = V ? (left_ <= x && x <= left_ + T.width && thumbPos_ <= y && y <= thumbPos_ + T.height)
                            : (thumbPos_ <= x && x <= thumbPos_ + T.width && top_ <= y && y <= top_ + T.height);
    if (thumbHit) {
        GoTo(kThumb, kHover);
        if (down) {
            dragging_ = kTrue;
            GoTo(kThumb, kPressed);
        }
    } else {
        GoTo(kThumb, kNormal);
    }
    if (!down) {
        dragging_ = kFalse;
        repeatWait_ = kFalse;
    }
    const float along = V ? y : x;
    if (dragging_) {
        // During a drag repeatWait_ means that the grab offset has been taken. Grabbing at 57 with
        // the thumb at 50 stores 7, so a pointer at 60 puts the thumb at 53 instead of jumping to
        // the pointer.
        if (!repeatWait_) {
            repeatWait_ = kTrue;
            grabOffset_ = RoundEven(along - thumbPos_);
        }
        if (Start() <= thumbPos_ && thumbPos_ <= End()) {
            const float p = along - static_cast<float>(grabOffset_);
            if (V) {
                if (p < Start()) {
                    thumbPos_ = Start();
                    value_ = 0;
                } else if (p <= End()) {
                    if (thumbPos_ != p) {
                        thumbPos_ = p;
                        value_ = ValueFromThumb();
                    }
                } else {
                    thumbPos_ = End();
                    value_ = max_;
                }
            } else {
                thumbPos_ = p;
                // The value is computed before the thumb is clamped and may fall outside the
                // range; the clamp at the end of MouseIn corrects it. Clamping the thumb keeps it
                // within the range test above on the next step.
                value_ = ValueFromThumb();
                ClampThumb();
            }
        }
        if (grabOffset_ != 0 || !V) Render();  // the moved thumb shows in this frame
    } else {
        // Clearing the flag makes the next drag take a new grab offset.
        repeatWait_ = kFalse;
    }
    // Covers just the free slot on either side of the thumb, without the thumb and the end
    // buttons.
    const bool slotHit =
        V ? (left_ < x && x < left_ + U.width &&
             ((Start() < y && y < thumbPos_) || (thumbPos_ + T.height < y && y < top_ + H - D.height)))
          : (top_ < y && y < top_ + S.height &&
             ((Start() < x && x < thumbPos_) || (thumbPos_ + T.width < x && x < left_ + W - D.width)));
    if (slotHit) {
        GoTo(kSlot, down ? kPressed : kHover);
        if (click) {
            // Centres the thumb on the pointer: a thumb of length 20 clicked at 100 starts at 90.
            const int32_t half = (V ? T.height : T.width) / 2;
            thumbPos_ = static_cast<float>(ClampInt16(static_cast<int32_t>(along) - half));
            value_ = std::clamp<int16_t>(ValueFromThumb(), 0, max_);
            // A click close to an end can round to 0 or max_, and the thumb then snaps to that
            // end. Elsewhere it stays where it was clicked.
            EndClamp(false);
        }
    } else {
        GoTo(kSlot, kNormal);
    }
    // Catches overshoot from wheel steps and horizontal drags: 9 plus a wheel step of 3 gives 12,
    // cut to a maximum of 10.
    value_ = std::clamp<int16_t>(value_, 0, max_);
}

void UI_clsScrollBar::Delete() {
    for (auto& p : pieces_) {
        UncountTexture(p.Texture.get());
        // Dropping the reference keeps a second Delete, such as the destructor's after an explicit
        // call, from uncounting the same texture again.
        p.Texture = nullptr;
    }
}

}  // namespace toolkit
