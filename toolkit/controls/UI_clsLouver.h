// A notice panel: short messages in a fixed rectangle, as a centred text that fades in, stays
// and fades out (mode 1), a right-to-left marquee of queued messages with ten priority levels
// (mode 2, the mode of a new panel), or a box that slides up out of its place and fades
// (mode 3). Timing reads the millisecond clock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsLabel;

class UI_clsLouver {
public:
    // One texture of text. In the marquee x is measured from the panel's left edge, not from the
    // window, and turns negative as the piece leaves on the left.
    struct Piece {
        TextureRef texture;
        int32_t x = 0, y = 0, width = 0, height = 0;
    };

    UI_clsLouver();
    // Defined out of line because label_ needs the complete UI_clsLabel to be destroyed.
    ~UI_clsLouver();
    UI_clsLouver(const UI_clsLouver&) = delete;
    UI_clsLouver& operator=(const UI_clsLouver&) = delete;

    int16_t Visible() const { return visible_; }
    // Hiding doesn't stop a fade's clock: Render returns early, but the time since stateStart_
    // goes on counting and is applied when the panel is shown again.
    void SetVisible(int16_t v) { visible_ = v; }
    int16_t IsLoop() const { return isLoop_; }
    // While set, the marquee neither clears the slot it reads nor moves on, and priority texts
    // wait until it is switched off.
    void SetIsLoop(int16_t v) { isLoop_ = v; }
    int16_t IsFrame() const { return isFrame_; }
    void SetIsFrame(int16_t v) { isFrame_ = v; }
    int16_t IsRimFont() const { return isRimFont_; }
    void SetIsRimFont(int16_t v) { isRimFont_ = v; }
    int32_t Left() const { return left_; }
    void SetLeft(int32_t v);
    int32_t Top() const { return top_; }
    void SetTop(int32_t v);
    int32_t width() const { return width_; }
    // Stores the number only. The frame quad keeps its old size until it is next built, whereas
    // the marquee clips to the new width from the next frame.
    void Setwidth(int32_t v) { width_ = v; }
    int32_t height() const { return height_; }
    void Setheight(int32_t v) { height_ = v; }
    const std::u16string& FontName() const { return fontName_; }
    // Takes effect when a texture is next made. Marquee texts are queued as plain strings, so
    // waiting messages also appear in the new font, while the one on show keeps the old.
    void SetFontName(std::u16string_view v) { fontName_ = v; }
    int16_t fontSize() const { return fontSize_; }
    void SetfontSize(int16_t v) { fontSize_ = v; }
    uint32_t fontcolor() const { return fontColor_; }
    void Setfontcolor(uint32_t v) { fontColor_ = v; }
    uint32_t RimColor() const { return rimColor_; }
    // Used by the marquee pieces alone; the fading text passes a fixed rim colour.
    void SetRimColor(uint32_t v) { rimColor_ = v; }

    void Create(int32_t left, int32_t top, int32_t width, int32_t height, int16_t isFrame);
    void Fade(int32_t fadeInTime, int32_t fadeOutTime, int32_t delayTime);
    void Srcoll(int32_t speed);
    void Push(int32_t delayTime);
    // In mode 2 a message may start with a level from 0 to 9 and a zero character, which sends it
    // to levels_ instead of ring_.
    void OpenLouver(std::u16string_view message, uint32_t color = 0, uint32_t color1 = 0);
    void Render(int16_t bLostDevice = kFalse);
    void Delete();

    // What a test or the host's debug view reads.
    int16_t Mode() const { return mode_; }  // 1 fading, 2 scrolling
    int32_t Speed() const { return speed_; }
    int32_t FadeInTime() const { return fadeInTime_; }
    int32_t FadeOutTime() const { return fadeOutTime_; }
    int32_t DelayTime() const { return delayTime_; }
    int16_t State() const { return state_; }
    int16_t Alpha() const { return alpha_; }  // mode 1: the alpha of the last drawn frame
    int16_t BackAlpha() const { return backAlpha_; }
    int16_t BorderAlpha() const { return borderAlpha_; }
    int16_t PushOffset() const { return pushOffset_; }
    int32_t ScrollPos() const { return scrollPos_; }
    const std::vector<Piece>& Pieces() const { return pieces_; }
    std::vector<std::u16string> PieceTexts() const { return pieceTexts_; }
    int16_t PriorityCount() const { return priorityCount_; }
    // Null until Push has been called; the panel keeps ownership.
    UI_clsLabel* Label() const { return label_.get(); }

private:
    void ReleasePieces();
    void LoadNextScroll();
    void CutIntoPieces(const std::u16string& message);
    void BuildFrameQuad(int32_t top, uint32_t colour);
    void BuildPushQuads();
    void DrawFrame(int16_t bLostDevice);
    void RenderFade(int16_t bLostDevice);
    void RenderScroll(int16_t bLostDevice);
    void RenderPush(int16_t bLostDevice);

    int16_t visible_ = kFalse;
    int16_t mode_ = 2;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::u16string fontName_;
    int16_t fontSize_ = 0;
    uint32_t fontColor_ = 0;
    uint32_t frameColour_ = 0;
    int16_t isFrame_ = kFalse, isLoop_ = kFalse;
    uint32_t rimColor_ = 0;
    int32_t speed_ = 0;
    // delayTime_ is shared by modes 1 and 3, so Fade and Push overwrite each other's value.
    int32_t fadeInTime_ = 0, fadeOutTime_ = 0, delayTime_ = 0;
    // Index 0 holds the fading text in mode 1 and only the starting x in mode 2, whose pieces
    // begin at 1. pieceTexts_ runs parallel to it and must change with it.
    std::vector<Piece> pieces_ = std::vector<Piece>(1);
    std::vector<std::u16string> pieceTexts_ = std::vector<std::u16string>(1);
    int32_t textWidth_ = 0, textHeight_ = 0;
    int32_t scrollPos_ = 0, textOffsetY_ = 0;
    int16_t isRimFont_ = kFalse;
    // stepTime_ is the time of the last movement or fade step in modes 2 and 3; stateStart_ is
    // when the current phase of mode 1 began.
    uint32_t stepTime_ = 0, stateStart_ = 0;
    // 0 means finished. Mode 1 goes through 1 fading in, 2 staying, 3 fading out; mode 3 through 1
    // sliding, 2 waiting, 3 fading; mode 2 stays at 1 while it has text.
    int16_t state_ = 0;
    int16_t pushOffset_ = 0;
    std::unique_ptr<UI_clsLabel> label_;
    int16_t pushStep_ = 0, backAlpha_ = 0, borderAlpha_ = 0;
    int16_t alpha_ = 0;
    // The next write goes to the slot after writeIndex_, the next read to readIndex_ itself, hence
    // the different starting values.
    int16_t writeIndex_ = 0, readIndex_ = 1;
    std::array<std::u16string, 101> ring_;    // 1..100
    std::array<std::u16string, 101> levels_;  // 1..100, level L in 10L+1..10L+10
    // Lets LoadNextScroll skip the scan of levels_ when it is zero.
    int16_t priorityCount_ = 0;
    TLVertex frameQuad_[4] = {};
    TextureInfo borderLines_[4];
};

}  // namespace toolkit
