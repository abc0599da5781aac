/*
 * Drives a tip box: setters store a value and usually rerun what depends on it, so that Render
 * mostly draws prepared state. Font setters remeasure the reference line, moves redo the box and
 * text positions, and new text goes through LayoutText. The background bitmap given to Create
 * decides between a tiled texture and coloured quads. Text comes either from the font object or,
 * in texture mode, from one composed texture. Delete releases the helpers and textures, which the
 * destructor relies on.
 */
#include "toolkit/controls/UI_clsToolTip.h"

#include <algorithm>

#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_clsGetImg.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {

constexpr char16_t kTipRefChar[] = u"鹰";

// Uncounts while the reference still holds the texture, then empties it, so a second call does
// nothing. RebuildBackgroundTexture does the matching CountTexture for the background.
void ReleaseTipTexture(TextureRef& t) {
    if (t) UncountTexture(t.get());
    t = TextureRef();
}

}  // namespace

UI_clsToolTip::UI_clsToolTip() = default;

UI_clsToolTip::~UI_clsToolTip() {
    Delete();
    // Delete leaves the run bitmaps alone, so they are unloaded separately here.
    FreeRunBitmaps();
}

// Made on first use, so setters work before Create and again after Delete has dropped the font.
UI_clsFont& UI_clsToolTip::TextFont() {
    if (!textFont_) textFont_ = std::make_unique<UI_clsFont>();
    return *textFont_;
}

UI_clsLabel& UI_clsToolTip::Label() {
    if (!tipLabel_) tipLabel_ = std::make_unique<UI_clsLabel>();
    return *tipLabel_;
}

void UI_clsToolTip::FreeRunBitmaps() {
    for (auto& r : runs_)
        if (r.Bitmap) {
            FreeImage_Unload(r.Bitmap);
            // Cleared because the runs stay in the vector; a second pass must not unload the same
            // bitmap again.
            r.Bitmap = nullptr;
        }
}

// ---- plain members ---------------------------------------------------------------------------

void UI_clsToolTip::SetTransparency(int32_t trans) {
    transparency_ = Remainder256(trans);
    // Only the stored colour changes here; the quads carry their own vertex colours and pick it up
    // at the next BuildBackground.
    fillColor_ = static_cast<uint32_t>(SetAlpha(transparency_, fillColor_));
}

void UI_clsToolTip::SetLeft(float v) {
    if (v == left_) return;
    left_ = v;
    // A move leaves the size alone, so false skips retiling the background bitmap and only
    // repositions the quads and the close button.
    BuildBackground(false);
    BuildTextTextures(false);
}

void UI_clsToolTip::SetTop(float v) {
    if (v == top_) return;
    top_ = v;
    BuildBackground(false);
    BuildTextTextures(false);
}

void UI_clsToolTip::Setwidth(float v) {
    if (static_cast<double>(v) == static_cast<double>(width_)) return;
    width_ = RoundEven(v);
    // After Settext lays out a text, lastText_ equals text_, so a width change keeps that layout.
    // It is redone only when lastText_ was cleared or replaced, as the texture mode methods do.
    if (!text_.empty() && text_ != lastText_) {
        lastText_ = text_;
        // LayoutText takes a mutable reference, so it works on a copy instead of the member.
        std::u16string t = text_;
        LayoutText(t);
    }
    BuildBackground(true);
    BuildTextTextures(false);
}

void UI_clsToolTip::Setheight(float v) {
    if (static_cast<double>(v) == static_cast<double>(height_)) return;
    height_ = RoundEven(v);
    BuildBackground(true);
    BuildTextTextures(false);
}

void UI_clsToolTip::SetFontName(std::u16string_view v) {
    fontName_ = v;
    // The reference height depends on both font name and size, so both setters measure it again.
    refLineHeight_ = TextFont().Compute_Y(kTipRefChar, fontName_, fontSize_);
}

void UI_clsToolTip::SetfontSize(int16_t v) {
    fontSize_ = v;
    refLineHeight_ = TextFont().Compute_Y(kTipRefChar, fontName_, fontSize_);
}

void UI_clsToolTip::SetFrameColor(uint32_t v) {
    frameColor_ = v;
    BuildBackground(false);
}

void UI_clsToolTip::SetFillColor(uint32_t v) {
    fillColor_ = static_cast<uint32_t>(SetAlpha(transparency_, v));
    BuildBackground(false);
}

std::u16string UI_clsToolTip::ActiveText() { return Label().caption(); }
void UI_clsToolTip::SetActiveText(std::u16string_view v) { Label().Setcaption(v); }

void UI_clsToolTip::Settext(std::u16string_view v) {
    if (v != text_) {
        text_ = v;
        if (v.empty()) lastText_.clear();
        // New text gets a full layout, and the resulting size and caption are saved. Empty text,
        // or text that already equals lastText_, takes the other branch and gets the saved size
        // and caption back without a layout.
        if (!v.empty() && v != lastText_) {
            textureMode_ = kFalse;
            lastText_ = v;
            std::u16string t(v);
            LayoutText(t);
            savedWidth_ = width_;
            savedHeight_ = height_;
            savedCaption_ = Label().caption();
        } else {
            width_ = savedWidth_;
            height_ = savedHeight_;
            Label().Setcaption(savedCaption_);
            BuildBackground(true);
        }
    }
    // Also runs when the text is unchanged, so setting the same text again leaves texture mode.
    // Empty text does not reach this reset.
    if (!v.empty()) textureMode_ = kFalse;
}

// ---- creation --------------------------------------------------------------------------------

void UI_clsToolTip::Create(TextureRef CloseButton, int32_t BtnWidth, int32_t BtnHeight, FIBITMAP* gbdib) {
    visible_ = kTrue;
    useFrame_ = kTrue;
    left_ = top_ = 1;
    height_ = 20;
    width_ = 40;
    fontName_ = u"宋体";
    fontColor_ = 0xFFFFFFFFu;
    fontSize_ = 9;
    frameColor_ = 0xFF9B9B00u;
    fillColor_ = 0xB4000000u;
    rowSpace_ = 2;
    isRimFont_ = kTrue;
    isPointFont_ = kTrue;
    rimColor_ = 1;
    // Kept as a plain pointer and read at each retiling, so the bitmap must outlive its use by the
    // tip. CreateFromSkin covers this by handing its bitmap to ownedDib_.
    bgDib_ = gbdib;
    // The default fill keeps its own alpha of 0xB4 until SetTransparency or SetFillColor passes it
    // through SetAlpha with this value.
    transparency_ = 255;
    refLineHeight_ = TextFont().Compute_Y(kTipRefChar, fontName_, fontSize_);
    curLineHeight_ = refLineHeight_;
    BuildBackground(false);
    Label().Create();
    Label().Setcaption(u"");
    Label().Setwidth(200);
    if (!CloseButton) return;
    hasCloseButton_ = kTrue;
    if (!closeBtn_) closeBtn_ = std::make_unique<UI_clsButton>();
    closeBtn_->CreateEx(CloseButton, BtnWidth, BtnHeight, u"宋体", 10, 0xFF000000u, 0xFFFFFFFFu, 0, 0);
    closeBtn_->Setcaption(u"");
}

void UI_clsToolTip::CreateFromSkin(std::u16string_view SkinName, std::u16string_view TooltipsName) {
    // Stays null when the skin has no such element, and the tip then falls back to the coloured
    // quads.
    FIBITMAP* dib = nullptr;
    if (const SkinElement* e = FindSkinElement(SkinName, SkinSection::ToolTips, TooltipsName))
        dib = ComposeFrameBitmap(*e, 48, 48);
    // The composed background is the tip's own and goes with it.
    Create(TextureRef(), 0, 0, dib);
    // Done after Create, which has already pointed bgDib_ at the new bitmap, so releasing an
    // earlier owned one leaves no stale pointer there.
    ownedDib_.reset(dib);
}

// ---- box -------------------------------------------------------------------------------------

void UI_clsToolTip::BuildBackground(bool rebuild) {
    if (hasCloseButton_ && closeBtn_) {
        // Keeps the button 3 pixels from the right and top edges: left 100, width 200 and a 16
        // pixel button give 281. The pointer is tested as well because Delete drops the button but
        // leaves the flag set.
        closeBtn_->SetLeft(left_ + static_cast<float>(width_) - closeBtn_->width() - 3);
        closeBtn_->SetTop(top_ + 3);
    }
    if (!bgDib_) {
        const float l = left_, t = top_, w = static_cast<float>(width_), h = static_cast<float>(height_);
        const uint32_t f = fillColor_, c = frameColor_;
        SetQuad(l, t, w, h, f, f, f, f, boxQuads_[0].Quad);
        if (useFrame_) {
            // Each strip straddles its edge, one pixel outside and one inside. With top 50 and
            // height 20 the horizontal strips cover 49 to 51 and 69 to 71.
            SetQuad(l, t - 1, w, 2, c, c, c, c, boxQuads_[1].Quad);
            SetQuad(l, t + h - 1, w, 2, c, c, c, c, boxQuads_[2].Quad);
            SetQuad(l - 1, t, 2, h, c, c, c, c, boxQuads_[3].Quad);
            SetQuad(l + w - 1, t, 2, h, c, c, c, c, boxQuads_[4].Quad);
        }
    }
    // Retiling is costly, so it needs a size that differs from the current texture. In texture
    // mode ShowTipTexture calls the rebuild itself.
    if (rebuild && bgDib_ && !textureMode_ && (width_ != bgTextureWidth_ || height_ != bgTextureHeight_))
        RebuildBackgroundTexture(width_, height_);
}

void UI_clsToolTip::RebuildBackgroundTexture(int32_t w, int32_t h) {
    ReleaseTipTexture(bgTexture_);
    // The size goes in by pointer and may come back changed. The box then takes the size of the
    // finished texture, and recording the same values in bgTextureWidth_ and bgTextureHeight_
    // keeps BuildBackground from tiling again. A null result leaves both at 0.
    FIBITMAP* tiled = TileNineGrid(bgDib_, &w, &h);
    int32_t tw = 0, th = 0;
    if (tiled) {
        bgTexture_ = BitmapToTexture(tiled, &tw, &th);
        FreeImage_Unload(tiled);
    }
    if (bgTexture_) CountTexture(bgTexture_.get());
    width_ = tw;
    height_ = th;
    bgTextureWidth_ = tw;
    bgTextureHeight_ = th;
}

// ---- drawing and input -----------------------------------------------------------------------

void UI_clsToolTip::Render() {
    if (!visible_) return;
    if (bgDib_) {
        DrawSprite(bgTexture_.get(), 0, 0, static_cast<float>(width_), static_cast<float>(height_), left_, top_);
    } else {
        UnbindTexture();
        // The fill is quad 0 of the same array, so useFrame_ switches it together with the four
        // strips.
        if (useFrame_ && RenderFlagOn())
            for (const auto& q : boxQuads_) DrawUntexturedQuad(q.Quad);
    }
    if (hasCloseButton_ && closeBtn_) closeBtn_->Render();
    if (textureMode_)
        DrawSprite(tipTexture_.get(), 0, 0, static_cast<float>(tipTextureWidth_),
                   static_cast<float>(tipTextureHeight_), left_, top_);
    else
        TextFont().Render(255);
    // Animations: each steps one frame per interval.
    const uint32_t now = platform::sys::timeGetTime();
    auto& table = UI().TipResTable;
    // Slot 0 is filler; triples of table index, x and y follow, with offsets relative to the tip.
    // A size of 7 gives k = 1 and 4.
    for (size_t k = 1; k + 2 < tipAnims_.size(); k += 3) {
        const int32_t index = tipAnims_[k];
        if (index <= 0 || static_cast<size_t>(index) >= table.size()) continue;
        UI_TipRes& r = table[static_cast<size_t>(index)];
        const float x = left_ + static_cast<float>(tipAnims_[k + 1]), y = top_ + static_cast<float>(tipAnims_[k + 2]);
        // A frame count of 0 marks a still picture; leaving here also keeps the modulo below from
        // dividing by zero.
        if (r.FrameCount == 0) {
            DrawSprite(r.Texture.get(), 0, 0, static_cast<float>(r.TexWidth), static_cast<float>(r.TexHeight), x, y);
            continue;
        }
        // Frames run row by row: a 256 wide texture with 64 wide sprites has 4 columns, so frame 5
        // is column 1 of row 1.
        const int32_t columns = r.SpriteWidth > 0 ? std::max(1, r.TexWidth / r.SpriteWidth) : 1;
        DrawSprite(r.Texture.get(), static_cast<float>(r.Frame % columns * r.SpriteWidth),
                   static_cast<float>(r.Frame / columns * r.SpriteHeight), static_cast<float>(r.SpriteWidth),
                   static_cast<float>(r.SpriteHeight), x, y);
        // The unsigned difference stays right when the millisecond timer wraps. Frame and time
        // live in the shared table, so tips showing the same resource advance it together. A speed
        // of 0 or less steps on every draw.
        if (now - r.LastFrameTime >= static_cast<uint32_t>(std::max<int16_t>(r.Speed, 0))) {
            r.Frame = static_cast<int16_t>((r.Frame + 1) % r.FrameCount);
            r.LastFrameTime = now;
        }
    }
    Label().Render();
}

int16_t UI_clsToolTip::MouseIn(int32_t x, int32_t y, int16_t& IsClick, int16_t& MouseDown, int16_t& Dclick) {
    if (!visible_ || !RenderFlagOn()) return kHitOutside;
    if (!InsideRect(static_cast<float>(x), static_cast<float>(y), left_, top_, static_cast<float>(width_),
                    static_cast<float>(height_)))
        return kHitOutside;
    // A click on the button hides the tip but still falls through to the checks below, so this
    // call reports a hit.
    if (hasCloseButton_ && closeBtn_ &&
        closeBtn_->MouseIn(static_cast<float>(x), static_cast<float>(y), IsClick, MouseDown, Dclick) == kHitClick)
        visible_ = kFalse;
    if (IsClick) return kHitClick;
    if (MouseDown) return kHitDown;
    if (Dclick) return kHitDoubleClick;
    return kHitHover;
}

// ---- resources and texture mode --------------------------------------------------------------

void UI_clsToolTip::LoadActFile(const std::string& filePath) {
    if (!imagePack_) imagePack_ = std::make_unique<UI_clsGetImg>();
    imagePack_->Init(filePath);
}

void UI_clsToolTip::LoadTipRes(TextureRef Texture, int32_t ResId, int32_t ResType, int32_t width, int32_t height,
                               int32_t SpriteWidth, int32_t SpriteHeight, int32_t FrameNum, int32_t speed) {
    auto& table = UI().TipResTable;
    // The first load of an id and type pair wins; later ones are ignored. Slot 0 is skipped
    // because Render treats index 0 as no resource.
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i].ResId == ResId && table[i].ResType == ResType) return;
    UI_TipRes r;
    r.Texture = std::move(Texture);
    r.ResId = ResId;
    r.ResType = ResType;
    r.TexWidth = width;
    r.TexHeight = height;
    r.SpriteWidth = FrameNum == 0 ? width : SpriteWidth;
    r.SpriteHeight = SpriteHeight;
    r.FrameCount = FrameNum;
    // Clamped to fit the 16-bit field: 40000 becomes 32767 instead of wrapping to a negative
    // speed.
    r.Speed = static_cast<int16_t>(std::clamp(speed, -32768, 32767));
    table.push_back(std::move(r));
}

TextureRef UI_clsToolTip::Text2Texture(std::u16string& TipText, int32_t* width, int32_t* height,
                                       std::vector<int32_t>& ResData) {
    // Set before the layout, because LayoutText works in the mode it finds.
    textureMode_ = kTrue;
    // For unchanged text the existing texture is returned and ResData is left untouched, so the
    // caller must keep the list from the earlier call.
    if (TipText != text_) {
        text_ = TipText;
        LayoutText(TipText);
        ResData = tipAnims_;
    }
    *width = width_;
    *height = height_;
    tipTextureWidth_ = width_;
    tipTextureHeight_ = height_;
    // Forgetting the last text makes the next different, non-empty Settext do a full layout
    // instead of restoring a saved size.
    lastText_.clear();
    return tipTexture_;
}

void UI_clsToolTip::ShowTipTexture(TextureRef tipTexture, int32_t width, int32_t height,
                                   const std::vector<int32_t>& ResData) {
    if (width_ == 255) width_ = 269;
    if (width_ != width || height_ != height) {
        width_ = width;
        height_ = height;
        BuildBackground(false);
        // BuildBackground(false) never touches the bitmap texture, so it is retiled explicitly.
        // This can replace width_ and height_ with the tiled size, while the tip texture keeps the
        // size passed in.
        if (bgDib_) RebuildBackgroundTexture(width, height);
    }
    tipTexture_ = std::move(tipTexture);
    tipTextureWidth_ = width;
    tipTextureHeight_ = height;
    textureMode_ = kTrue;
    // An empty list still needs the filler slot, matching the layout Render reads.
    tipAnims_ = ResData.empty() ? std::vector<int32_t>(1) : ResData;
    lastText_.clear();
}

void UI_clsToolTip::SetLabelCaption(std::u16string_view caption, uint32_t color) {
    UI_clsLabel& label = Label();
    label.Setcolor(color);
    label.SetLeft(left_ + static_cast<float>(labelLeft_));
    label.SetTop(top_ + static_cast<float>(labelTop_));
    // Colour and position are refreshed before this test, so the label follows a moving tip even
    // when its caption stays the same.
    if (label.caption() == caption) return;
    label.Setwidth(256);
    label.Setcaption(u"");
    label.Setcaption(caption);
}

void UI_clsToolTip::Delete() {
    if (textFont_) {
        textFont_->Delete();
        textFont_.reset();
    }
    if (imagePack_) {
        imagePack_->Delete();
        imagePack_.reset();
    }
    if (tipLabel_) {
        tipLabel_->Delete();
        tipLabel_.reset();
    }
    ReleaseTipTexture(bgTexture_);
    // A zero size differs from any real one, so the next BuildBackground(true) outside texture
    // mode tiles the bitmap afresh.
    bgTextureWidth_ = bgTextureHeight_ = 0;
    ReleaseTipTexture(tipTexture_);
    if (closeBtn_) {
        closeBtn_->Delete();
        closeBtn_.reset();
    }
    tipAnims_.assign(1, 0);
    text_.clear();
}

}  // namespace toolkit
