/*
 * A fixed panel is built once and can then be drawn repeatedly. The constructor turns the skin's
 * frame into a texture and lays out the labels; Render looks up the other skin pieces by name and
 * draws from back to front, with the text last. Pieces and labels have their own absolute
 * positions, not offsets from the frame, so moving the frame means moving them too.
 */
#include "tests/toolkit/support/SamplePanel.h"

#include "toolkit/core/UI_Bitmap.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit::test {

namespace {

// Takes the bitmap over: it is released on return, once the texture has been made from it.
TextureRef FromBitmap(FIBITMAP* bitmap, int32_t* w, int32_t* h) {
    BitmapPtr owned(bitmap);
    return BitmapToTexture(owned.get(), w, h);
}

std::unique_ptr<UI_clsLabel> Label(float left, float top, float width, int16_t size, int16_t style, uint32_t colour,
                                   std::u16string_view caption) {
    auto label = std::make_unique<UI_clsLabel>();
    label->Create();
    label->SetLeft(left);
    label->SetTop(top);
    label->Setwidth(width);
    label->SetfontSize(size);
    label->SetStyle(style);
    label->Setcolor(colour);
    label->Setcaption(caption);
    return label;
}

}  // namespace

SamplePanel::SamplePanel(int extraLabels) {
    // Extra labels go two to a row of 16 pixels, rounded up: three of them need two rows, so the
    // frame is 260 + 32 = 292 high.
    if (const SkinElement* frame = FindSkinElement(u"dating", SkinSection::Forms, u"Frame"))
        frame_ = FromBitmap(ComposeFrameBitmap(*frame, 420, 260 + 16 * ((extraLabels + 1) / 2)), &frameW_, &frameH_);
    labels_.push_back(Label(64, 56, 380, 16, 8, 0xFFFFE8A0u, u"欢迎来到 Quillon 牌桌"));
    labels_.push_back(Label(64, 96, 380, 12, 0, 0xFFFFFFFFu,
                            u"<c:255,255,220,120>金币</c> 1200  <c:255,140,220,255>Gold</c><n>Player 玩家：<s:14>Alice</s>"));
    labels_.push_back(Label(64, 150, 300, 12, 0, 0xFFD0D0D0u,
                            u"<c:255,200,200,200>A long line wraps where the panel ends: 这一行到边上就换行。</c>"));
    labels_.push_back(Label(72, 232, 80, 12, 8, 0xFFFFFFFFu, u"确定 OK"));
    labels_.push_back(Label(170, 232, 80, 12, 8, 0xFFFFFFD2u, u"取消 Cancel"));
    // Even indices go left, odd ones right: i = 3 lands at x 260, y 270 + 16 = 286, with the
    // letter D. The letters start again after 26.
    for (int i = 0; i < extraLabels; ++i)
        labels_.push_back(Label(i % 2 ? 260.0f : 64.0f, 270.0f + 16.0f * static_cast<float>(i / 2), 180, 12, 0,
                                0xFFE0E0FFu, u"标签 Label " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))));
}

namespace {

// Slot `slot` of a textured skin element at (x, y), scaled.
void Piece(SkinSection section, std::u16string_view name, int slot, float x, float y, float sx = 1, float sy = 1) {
    const SkinElement* e = FindSkinElement(u"dating", section, name);
    // A piece the skin lacks is left out and the rest of the panel still draws.
    if (!e || !e->textures[slot]) return;
    DrawSprite(e->textures[slot].get(), 0, 0, e->widths[slot], e->heights[slot], x, y, sx, sy);
}

}  // namespace

void SamplePanel::Render() {
    DrawSprite(frame_.get(), 0, 0, static_cast<float>(frameW_), static_cast<float>(frameH_), 40, 40);
    // A progress bar at two thirds: its frame's ends and stretched middle, the fill inside.
    Piece(SkinSection::ProgressBars, u"ProgressFrame", 0, 64, 200);
    Piece(SkinSection::ProgressBars, u"ProgressFrame", 1, 68, 200, 29, 1);
    Piece(SkinSection::ProgressBars, u"ProgressFrame", 2, 300, 200);
    Piece(SkinSection::ProgressBars, u"ProgressFill", 0, 66, 202, 19, 8.0f / 12);
    // The button in its normal and hover states, twice as wide as its picture.
    Piece(SkinSection::Buttons, u"Button", 0, 72, 230, 2, 1);
    Piece(SkinSection::Buttons, u"Button", 3, 170, 230, 2, 1);
    // A vertical scroll bar: up, slot, thumb, down.
    Piece(SkinSection::Buttons, u"ScrollUp", 0, 430, 56);
    // A picture 12 pixels high, scaled 12 times, covers the 144 pixels from 68 to the piece at
    // 212. The thumb is drawn after it so as to lie on top.
    Piece(SkinSection::Buttons, u"ScrollSlot", 0, 430, 68, 1, 12);
    Piece(SkinSection::Buttons, u"ScrollThumb", 0, 430, 90);
    Piece(SkinSection::Buttons, u"ScrollDown", 0, 430, 212);
    for (auto& label : labels_) label->Render();
}

}  // namespace toolkit::test
