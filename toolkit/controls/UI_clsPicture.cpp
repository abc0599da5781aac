// The picture control: loaders, look, fades and flash, caption, number text, tip texture, the
// frame's drawing order, the hit test and the drag.
#include "toolkit/controls/UI_clsPicture.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/TextureLoader.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

const std::u16string kPictureFace = u"\u5b8b\u4f53";
// Milliseconds, each compared with the difference of two timeGetTime readings; the last one is two
// minutes.
constexpr uint32_t kFadeInterval = 2;
constexpr uint32_t kFlashInterval = 25;
constexpr uint32_t kNumberInterval = 100;
constexpr uint32_t kTipReleaseAfter = 120000;

// A position as the picture keeps it: a whole 16-bit number, halves to even.
float WholePosition(float v) { return static_cast<float>(ClampInt16(RoundEven(v))); }

}  // namespace

UI_clsPicture::UI_clsPicture() = default;

UI_clsPicture::~UI_clsPicture() { Delete(); }

// The three overlay animations are made on first use. SetLeft, SetTop and TakeGrab go through
// these accessors, so a first move creates all three even if no effect is shown.
UI_clsAnimation& UI_clsPicture::EffectAnim() {
    if (!effectAnim_) effectAnim_ = std::make_unique<UI_clsAnimation>();
    return *effectAnim_;
}

UI_clsAnimation& UI_clsPicture::EffectAnim1() {
    if (!effectAnim1_) effectAnim1_ = std::make_unique<UI_clsAnimation>();
    return *effectAnim1_;
}

UI_clsAnimation& UI_clsPicture::ParticleAnim() {
    if (!particleAnim_) particleAnim_ = std::make_unique<UI_clsAnimation>();
    return *particleAnim_;
}

// ---- properties ----

void UI_clsPicture::SetLeft(float v) {
    // Rounded before the comparison, so a change that rounds to the same pixel moves nothing.
    v = WholePosition(v);
    if (v != left_) {
        // Overlays keep their offset from the picture: with left_ 10 and an overlay at 15, a move
        // to 20 puts the overlay at 25. This needs the old left_, so it runs before the assignment
        // below.
        for (UI_clsAnimation* a : {&EffectAnim(), &EffectAnim1(), &ParticleAnim()}) a->SetLeft(v + a->Left() - left_);
    }
    left_ = v;
}

void UI_clsPicture::SetTop(float v) {
    v = WholePosition(v);
    if (v != top_) {
        for (UI_clsAnimation* a : {&EffectAnim(), &EffectAnim1(), &ParticleAnim()}) a->SetTop(v + a->Top() - top_);
    }
    top_ = v;
}

// The colour parts are kept separately because StepFade builds the colour anew with each alpha.
void UI_clsPicture::SetAlphaColor(uint32_t v) {
    alphaColor_ = v;
    keptRed_ = GetRed(v);
    keptGreen_ = GetGreen(v);
    keptBlue_ = GetBlue(v);
}

void UI_clsPicture::SetIsFlash(int16_t v) {
    // Setting the same value again does not restart a running flash. A real change, on or off,
    // goes back to opaque white.
    if (v == isFlash_) return;
    isFlash_ = v;
    flashGreen_ = flashBlue_ = 255;
    flashDir_ = 1;
    flashTick_ = platform::sys::timeGetTime();
    SetAlphaColor(0xFFFFFFFFu);
}

// Tints the picture light grey, and MouseIn does not drag a picture with this flag.
void UI_clsPicture::SetisDropGoods(int16_t v) {
    isDropGoods_ = v;
    if (v) SetAlphaColor(ARGB(255, 220, 220, 220));
}

void UI_clsPicture::Settext(std::u16string_view v) {
    // An unchanged text keeps its texture, so setting the caption every frame costs only a
    // comparison.
    if (v == text_) return;
    text_ = v;
    RenderCaption(0x00000001u);
}

void UI_clsPicture::SetFontName(std::u16string_view v) {
    if (v == fontName_) return;
    fontName_ = v;
    RenderCaption(0xFF373737u);
}

void UI_clsPicture::SetfontSize(int16_t v) {
    if (v == fontSize_) return;
    fontSize_ = v;
    RenderCaption(0xFF373737u);
}

// Changes the source width as well as the base of the scale; 0 stops the picture from being drawn.
void UI_clsPicture::SetOriginalWidth(int32_t v) {
    originalWidth_ = static_cast<float>(v);
    drawWidth_ = originalWidth_;
}

void UI_clsPicture::SetOriginalHeight(int32_t v) {
    originalHeight_ = static_cast<float>(v);
    drawHeight_ = originalHeight_;
}

// ---- transparency ----

void UI_clsPicture::SetTransparency(int16_t Trans, int16_t bFadeEffect) {
    const auto t = WrapAlpha(Trans);
    // FadeEffect compares the new value with the old targetAlpha_, so it has to run before the
    // target is overwritten below; otherwise no fade would start.
    if (bFadeEffect) FadeEffect(t);
    else currentAlpha_ = t;
    targetAlpha_ = t;
    alphaColor_ = static_cast<uint32_t>(SetAlpha(currentAlpha_, alphaColor_));
    fontColor_ = static_cast<uint32_t>(SetAlpha(currentAlpha_, fontColor_));
}

// Only sets the direction and starts the clock; StepFade does the work from Render. Asking for the
// current target again leaves a running fade alone.
void UI_clsPicture::FadeEffect(int16_t Trans) {
    if (Trans == targetAlpha_) return;
    fadeStep_ = Trans > currentAlpha_ ? 5 : -5;
    fading_ = kTrue;
    fadeTick_ = platform::sys::timeGetTime();
}

void UI_clsPicture::StepFade() {
    if (!fading_) return;
    const uint32_t now = platform::sys::timeGetTime();
    // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps to
    // 0 between the two readings.
    if (now - fadeTick_ < kFadeInterval) return;
    fadeTick_ = now;
    if (currentAlpha_ == targetAlpha_) {
        fading_ = kFalse;
        return;
    }
    // A step that would pass the target stops on it.
    int32_t next = currentAlpha_ + fadeStep_;
    // From 100 to 108 the values are 105 and then 108, not 110. Without this stop the fade could
    // step over its target and never meet the equality test that ends it.
    if ((fadeStep_ > 0 && next > targetAlpha_) || (fadeStep_ < 0 && next < targetAlpha_)) next = targetAlpha_;
    currentAlpha_ = static_cast<int16_t>(next);
    alphaColor_ = ARGB(static_cast<uint32_t>(currentAlpha_), keptRed_, keptGreen_, keptBlue_);
}

// Swings green and blue between 255 and 0 with red fixed, so the picture goes from white to red
// and back. Steps of 10 at 25 ms or more take 26 steps, at least 650 ms, each way.
void UI_clsPicture::StepFlash() {
    if (!isFlash_) return;
    const uint32_t now = platform::sys::timeGetTime();
    if (now - flashTick_ < kFlashInterval) return;
    flashTick_ = now;
    flashGreen_ = static_cast<int16_t>(flashGreen_ + 10 * flashDir_);
    flashBlue_ = static_cast<int16_t>(flashBlue_ + 10 * flashDir_);
    // The first step after SetIsFlash goes from 255 to 265, is cut back to 255 and turns the
    // direction downward.
    if (flashGreen_ > 255) {
        flashGreen_ = flashBlue_ = 255;
        flashDir_ = -1;
    } else if (flashGreen_ < 0) {
        flashGreen_ = flashBlue_ = 0;
        flashDir_ = 1;
    }
    alphaColor_ = ARGB(255, 255, static_cast<uint32_t>(flashGreen_), static_cast<uint32_t>(flashBlue_));
}

// ---- loaders ----

void UI_clsPicture::StandardLook() {
    // Common defaults for all three loaders. Earlier font and tint settings are lost on a load, so
    // they have to be set again afterwards.
    visible_ = kTrue;
    showTips_ = kTrue;
    fontName_ = kPictureFace;
    fontColor_ = 0xFFFFFFFFu;
    fontSize_ = 10;
    alphaColor_ = 0xFFFFFFFFu;
    angle_ = 0;
    goodsTextHeight_ = 12;
    keptRed_ = keptGreen_ = keptBlue_ = 255;
    alphaCache_ = {};
}

void UI_clsPicture::LoadPicture(const std::string& picPath, int32_t width, int32_t height, uint32_t colorKey) {
    // A named file that does not exist leaves the picture exactly as it was. An empty path goes
    // on: it sets look and size but keeps the current texture.
    if (!picPath.empty() && !platform::sys::FileExists(platform::sys::ResolvePath(picPath))) return;
    StandardLook();
    width_ = originalWidth_ = static_cast<float>(width);
    height_ = originalHeight_ = static_cast<float>(height);
    picturePath_ = picPath;
    currentAlpha_ = targetAlpha_ = 255;
    if (!picPath.empty()) {
        // The old texture is taken off the count while its pointer is still held, and the new one
        // is counted after loading, which keeps the count in balance.
        UncountTexture(picture_.Texture.get());
        picture_ = TextureInfo{};
        try {
            LoadTextureFile(picture_, picPath, colorKey);
        } catch (const platform::sys::VbError&) {
            // A failed load leaves an empty picture with size 0, which DrawPicture skips.
            picture_ = TextureInfo{};
        }
        CountTexture(picture_.Texture.get());
    }
    // A width or height of 0 means the size of the loaded picture. The draw size below copies the
    // result, so it has to come after this.
    if (width == 0) width_ = originalWidth_ = static_cast<float>(picture_.width);
    if (height == 0) height_ = originalHeight_ = static_cast<float>(picture_.height);
    drawWidth_ = originalWidth_;
    drawHeight_ = originalHeight_;
    alphaCache_ = {};
}

void UI_clsPicture::LoadPicInMemory(const std::vector<uint8_t>& srcArr, int32_t width, int32_t height,
                                   uint32_t colorKey) {
    auto& ui = UI();
    // The texture is created in a local reference first, so a lost device, empty input or
    // undecodable bytes leave the old picture in place.
    TextureRef texture;
    if (!ui.Device || srcArr.empty() ||
        gfx::Failed(gfx::CreateTextureFromFileInMemoryEx(
            ui.Device, srcArr.data(), srcArr.size(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0,
            0, gfx::Format::Unknown, gfx::Pool::Managed, gfx::ImageFilter::None, gfx::ImageFilter::None, colorKey,
            nullptr, texture.put()))) {
        ReportIgnored("LoadPicInMemory", "UI_clsPicture", 5, "the bytes make no picture");
        return;
    }
    UncountTexture(picture_.Texture.get());
    picture_ = TextureInfo{};
    picture_.Texture = texture;
    // The texture's own size, which the pixel test reads the alpha cache by.
    gfx::SurfaceDesc desc;
    if (!gfx::Failed(texture->GetLevelDesc(0, &desc))) {
        picture_.width = static_cast<int32_t>(desc.width);
        picture_.height = static_cast<int32_t>(desc.height);
    }
    picture_.ColorKey = colorKey;
    CountTexture(picture_.Texture.get());
    StandardLook();
    canmove_ = kTrue;
    left_ = top_ = 0;
    // The requested size serves as both source and display size, so the picture starts unscaled.
    width_ = originalWidth_ = drawWidth_ = static_cast<float>(width);
    height_ = originalHeight_ = drawHeight_ = static_cast<float>(height);
    picturePath_.clear();
    alphaCache_ = {};
}

// Shows a rectangle of an existing texture: tranX and tranY become the source corner, width and
// height its size, so several pictures can be cut from one sheet.
void UI_clsPicture::LoadFromTexture(TextureRef Texture, int32_t width, int32_t height, int32_t tranX,
                                    int32_t tranY) {
    UncountTexture(picture_.Texture.get());
    picture_.Texture = std::move(Texture);
    // The parameter has been moved from, so the count has to use the member.
    CountTexture(picture_.Texture.get());
    picture_.tranX = tranX;
    picture_.tranY = tranY;
    drawLeft_ = static_cast<float>(tranX);
    drawTop_ = static_cast<float>(tranY);
    StandardLook();
    canmove_ = kTrue;
    width_ = originalWidth_ = static_cast<float>(width);
    height_ = originalHeight_ = static_cast<float>(height);
    picture_.width = width;
    picture_.height = height;
    currentAlpha_ = targetAlpha_ = 255;
    drawWidth_ = originalWidth_;
    drawHeight_ = originalHeight_;
    alphaCache_ = {};
}

// ---- caption, number text and tip ----

void UI_clsPicture::RenderCaption(uint32_t rimColour) {
    // The old caption goes first, so clearing the text leaves no texture and sizes of 0. The font
    // colour is part of the new texture, which Render then draws with a plain white tint.
    UncountTexture(captionTexture_.get());
    captionTexture_.reset();
    captionWidth_ = captionHeight_ = 0;
    if (text_.empty()) return;
    captionTexture_ = TextToTexture(text_, fontName_, fontSize_, fontColor_, &captionWidth_, &captionHeight_, false,
                                    false, false, true, false, rimColour);
    CountTexture(captionTexture_.get());
}

gfx::Vector2 UI_clsPicture::CaptionPosition() const {
    // An offset that rounds to 0 both ways means no set place, and the caption goes to the bottom
    // right corner: at left 10, width 32 and caption width 12 it starts at 30. An offset of 0.4
    // counts as 0 too.
    if (RoundEven(textLeft_) == 0 && RoundEven(textTop_) == 0)
        return {left_ + width_ - static_cast<float>(captionWidth_), top_ + height_ - static_cast<float>(captionHeight_)};
    return {left_ + textLeft_, top_ + textTop_};
}

// Starts the number with its first character showing; DrawNumber reveals the rest. showtime is how
// long, in milliseconds, the full text stays after its last character appeared.
void UI_clsPicture::ShowTextEx(std::u16string_view text, int32_t showtime) {
    numberText_ = text;
    numberHoldTime_ = showtime;
    numberTick_ = platform::sys::timeGetTime();
    numberDone_ = false;
    numberShown_ = 1;
    numberXs_.clear();
}

void UI_clsPicture::DrawNumber() {
    numberXs_.clear();
    auto& table = UI().ResTable;
    // The highest key used below is 130, so a smaller table draws nothing, though the timing still
    // runs and the text still expires.
    if (table.size() > 130) {
        int32_t x = RoundEven(left_ + textLeft_);
        const float y = top_ + textTop_;
        const size_t shown = std::min(static_cast<size_t>(std::max<int16_t>(numberShown_, 0)), numberText_.size());
        for (size_t i = 0; i < shown; ++i) {
            const char16_t c = numberText_[i];
            int32_t key = 0, advanceLess = 3;
            if (c == u'+') {
                key = 130;
                advanceLess = 0;
            } else if (c == u'0') {
                key = 129;
            } else {
                // Digits 1 to 9 are keys 120 to 128, and other characters fall to 119. The text
                // +50 thus uses 130, 124 and 129. Images overlap by 3 px except after a plus sign.
                key = 119 + ((c >= u'1' && c <= u'9') ? c - u'0' : 0);
            }
            ReloadResTexture(key);
            const TextureInfo& image = table[static_cast<size_t>(key)];
            numberXs_.push_back(x);
            DrawSprite(image.Texture.get(), 0, 0, static_cast<float>(image.width), static_cast<float>(image.height),
                       static_cast<float>(x), y, 1, 1, 0, 0xFFFFFFFFu);
            x += image.width - advanceLess;
        }
    }
    const uint32_t now = platform::sys::timeGetTime();
    if (!numberDone_) {
        // Reveals at most one character per call, more than 100 ms apart, so a slow frame rate
        // stretches the reveal instead of skipping characters.
        if (now - numberTick_ > kNumberInterval && static_cast<size_t>(numberShown_) < numberText_.size()) {
            ++numberShown_;
            numberTick_ = now;
        }
        if (static_cast<size_t>(numberShown_) >= numberText_.size()) numberDone_ = true;
    } else if (now - numberTick_ > static_cast<uint32_t>(std::max(numberHoldTime_, 0))) {
        // An empty text is what makes Render stop calling this method.
        numberText_.clear();
        numberShown_ = 0;
    }
}

void UI_clsPicture::SetTooltip(std::u16string_view TipText, UI_clsToolTip& ToolTip) {
    // Lays the tip out only for a new text or after CheckAutoRelease has dropped the texture.
    // Otherwise the kept texture, sizes and label offsets are handed back to ToolTip, which may
    // have shown another tip in between.
    if (TipText != lastTipText_ || !tipTexture_) {
        lastTipText_ = TipText;
        tipPicIds_.clear();
        tooltiptext_ = TipText;
        std::u16string text(TipText);
        UncountTexture(tipTexture_.get());
        tipTexture_ = ToolTip.Text2Texture(text, &tooltipWidth_, &tooltipHeight_, tipPicIds_);
        tipLabelLeft_ = ToolTip.LabelLeft();
        tipLabelTop_ = ToolTip.LabelTop();
        tipReleased_ = false;
        ++tipLayouts_;
        return;
    }
    ToolTip.ShowTipTexture(tipTexture_, tooltipWidth_, tooltipHeight_, tipPicIds_);
    ToolTip.SetLabelLeft(tipLabelLeft_);
    ToolTip.SetLabelTop(tipLabelTop_);
}

// Takes over the finished tip of another picture with its size and text, without a layout of its
// own.
void UI_clsPicture::SetTipTexture(UI_clsPicture& ThePic) {
    tipTexture_ = ThePic.tipTexture_;
    tooltipWidth_ = ThePic.tooltipWidth_;
    tooltipHeight_ = ThePic.tooltipHeight_;
    tooltiptext_ = ThePic.tooltiptext_;
    ThePic.SetResID(tipPicIds_);
}

// Frees the tip texture once the picture has gone unrendered for two minutes. A hiddenSince_ of 0
// means the wait has not begun, and a call with bRender set starts it over.
void UI_clsPicture::CheckAutoRelease(int16_t bRender) {
    if (bRender) {
        tipReleased_ = false;
        hiddenSince_ = 0;
        return;
    }
    if (tipReleased_) return;
    const uint32_t now = platform::sys::timeGetTime();
    if (hiddenSince_ == 0) hiddenSince_ = now;
    if (now - hiddenSince_ >= kTipReleaseAfter) {
        tipReleased_ = true;
        UncountTexture(tipTexture_.get());
        tipTexture_.reset();
    }
}

// ---- frame ----

void UI_clsPicture::DrawPicture() {
    // No source size to scale from: nothing to draw.
    if (!picture_.Texture || originalWidth_ == 0 || originalHeight_ == 0) return;
    // The scale is display size over source size, so a width_ of 64 with an originalWidth_ of 32
    // draws at double width. The guard above keeps these divisions from having a zero divisor.
    DrawSpriteEx(picture_.Texture.get(), drawLeft_, drawTop_, drawWidth_, drawHeight_, left_, top_, rotationCenter_,
                 width_ / originalWidth_, height_ / originalHeight_, angle_, alphaColor_);
}

void UI_clsPicture::Render(int16_t bLostDevice) {
    if (!bLostDevice && visible_) {
        UnbindTexture();
        // The fade steps before drawing and shows in this frame; the flash steps after it and
        // shows in the next.
        StepFade();
        if (showEffect_ || showEffect1_ || showParticleEffect_) {
            // Level 0 puts the overlays above the picture, other levels beneath it.
            if (effectLevel_ == 0) {
                DrawPicture();
                DrawOverlays();
            } else {
                DrawOverlays();
                DrawPicture();
            }
        } else {
            DrawPicture();
        }
        DrawPath();
        StepFlash();
    }
    if (!text_.empty() && visible_ && !bLostDevice && captionTexture_) {
        const gfx::Vector2 at = CaptionPosition();
        DrawSprite(captionTexture_.get(), 0, 0, static_cast<float>(captionWidth_), static_cast<float>(captionHeight_),
                   at.x, at.y, 1, 1, 0, 0xFFFFFFFFu);
    }
    if (!numberText_.empty() && visible_ && !bLostDevice) DrawNumber();
    // Outside the visibility tests, so a cooldown goes on while the picture is hidden or the
    // device is lost.
    if (skillActive_) UpdateSkillCooldown();
    else if (skillState_ == 2) skillState_ = 0;
}

// ---- mouse ----

void UI_clsPicture::TakeGrab(int32_t x, int32_t y) {
    // The distance from the corner to the pointer stays fixed during a drag: grabbed at 120 with
    // left_ 100 it is 20, so a pointer at 150 puts left_ at 130.
    grab_ = {RoundEven(x - left_), RoundEven(y - top_)};
    UI_clsAnimation* anims[3] = {&EffectAnim(), &EffectAnim1(), &ParticleAnim()};
    for (size_t i = 0; i < 3; ++i)
        overlayGrab_[i] = {RoundEven(x - anims[i]->Left()), RoundEven(y - anims[i]->Top())};
}

int32_t UI_clsPicture::MouseIn(int32_t x, int32_t y, int16_t IsClick, int16_t MouseDown, int16_t Dclick,
                               int16_t itype) {
    // A hidden picture still reacts if it is a pick picture and the render flag is on.
    if (!visible_ && !(isPick_ && RenderFlagOn())) return 0;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    int32_t result = 0;
    // Outside the rectangle only a click on the first effect overlay counts. pressInside_ stays as
    // it is, so a drag continues when the pointer outruns the picture.
    if (!InsideRect(fx, fy, left_, top_, width_, height_)) {
        if (IsClick && showEffect_) {
            UI_clsAnimation& e = EffectAnim();
            if (InsideRect(fx, fy, e.Left(), e.Top(), static_cast<float>(e.width()), static_cast<float>(e.height())))
                result = kHitPictureOverlay;
        }
    } else if (itype == 1) {
        // Returns before any press state changes, so this kind of query cannot start or end a
        // drag.
        return kHitHover;
    } else if (!picture_.Texture || !isPick_) {
        result = IsClick ? kHitClick : MouseDown ? kHitDown : Dclick ? kHitDoubleClick : kHitHover;
        // Taken only while no press is recorded. Measuring the offset again on each call would
        // cancel the pointer's movement, and the picture would stay where it is.
        if (MouseDown && !pressInside_) TakeGrab(x, y);
        pressInside_ = kTrue;
    } else {
        // The pixels are read once and kept; the loaders empty the cache, so the next test reads
        // the new picture.
        if (alphaCache_.bytes.empty()) ReadTexturePixels(picture_.Texture.get(), picture_.height, alphaCache_);
        const int32_t row = RoundEven(fy - top_ - 1.0f), column = RoundEven(fx - left_);
        // Pixels take 4 bytes with alpha last. With pitch 128, row 2 and column 5 the pixel starts
        // at 276 and its alpha is at 279. The sum is 64-bit so that large sizes cannot overflow.
        const int64_t index = static_cast<int64_t>(row) * alphaCache_.pitch + static_cast<int64_t>(column) * 4;
        const int64_t limit = static_cast<int64_t>(alphaCache_.pitch) * picture_.height;
        // Row -1 is possible at the top edge, and a scaled picture can be larger than its texture;
        // positions outside the buffer count as transparent.
        const uint8_t alpha = index >= 0 && index + 3 < limit && index + 3 < static_cast<int64_t>(alphaCache_.bytes.size())
                                  ? alphaCache_.bytes[static_cast<size_t>(index + 3)]
                                  : uint8_t{0};
        pressInside_ = alpha != 0 ? kTrue : kFalse;
        if (alpha != 0) {
            if (IsClick) {
                result = kHitClick;
            } else if (MouseDown) {
                result = kHitDown;
                grab_ = {RoundEven(fx - left_), RoundEven(fy - top_)};
            } else {
                result = Dclick ? kHitDoubleClick : kHitHover;
            }
        }
    }
    if (pressInside_ && canmove_ && !isDropGoods_) {
        // Releasing the button or completing a click ends the drag.
        if (!MouseDown || IsClick) {
            pressInside_ = kFalse;
        } else {
            // Written directly instead of through SetLeft, which would shift the overlays as well;
            // they follow their own grab offsets below.
            left_ = static_cast<float>(x - grab_[0]);
            top_ = static_cast<float>(y - grab_[1]);
            UI_clsAnimation* anims[3] = {&EffectAnim(), &EffectAnim1(), &ParticleAnim()};
            for (size_t i = 0; i < 3; ++i) {
                anims[i]->SetLeft(static_cast<float>(x - overlayGrab_[i][0]));
                anims[i]->SetTop(static_cast<float>(y - overlayGrab_[i][1]));
            }
        }
    }
    return result;
}

void UI_clsPicture::Delete() {
    alphaCache_ = {};
    // One blank point remains, so the list is not empty after Delete.
    pathPoints_.assign(1, TLVertex{});
    pathDots_.clear();
    // Each texture is uncounted before its reference is reset, because get() would give null
    // afterwards and the count would keep the old texture.
    UncountTexture(picture_.Texture.get());
    picture_.Texture.reset();
    UncountTexture(captionTexture_.get());
    captionTexture_.reset();
    UncountTexture(tipTexture_.get());
    tipTexture_.reset();
    for (auto* anim : {&effectAnim_, &effectAnim1_, &particleAnim_}) {
        if (*anim) (*anim)->Delete();
        anim->reset();
    }
}

}  // namespace toolkit
