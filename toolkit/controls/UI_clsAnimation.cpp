/*
 * Draws frames, an end picture or an engine particle effect each time ShowAnimation is called, and
 * that same call moves the animation on; no timer runs here. A Create method fills in size, frame
 * count and texture source, then StartAnimation or a nonzero SetVisible sets playing_, without
 * which no frame is drawn. ShowAnimation picks what to draw, DrawFrame cuts out the current frame,
 * and the ticks since frameStart_ decide the next one. Textures the object holds are entered with
 * CountTexture and taken out with UncountTexture, so every replacement has to do both. The caption
 * is measured in Settext, placed in LayoutCaption and rendered only with the end picture.
 */
#include "toolkit/controls/UI_clsAnimation.h"

#include <algorithm>

#include "platform/gfx/TextureLoader.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_EngineLink.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

// Used both to measure and to draw the caption; if the two differed, the text would no longer sit
// against the corner LayoutCaption computes.
const std::u16string kCaptionFace = u"\u5b8b\u4f53";

// Returns a loaded texture or throws, so callers need not test for null. A missing device is
// reported with the same error as a failed load.
TextureRef LoadSheet(const std::string& path, int32_t width, int32_t height, uint32_t colourKey) {
    auto& ui = UI();
    TextureRef texture;
    // A width or height of zero or less is replaced by kDefaultValue, which leaves the choice of
    // size to the loader.
    const auto size = [](int32_t v) { return v > 0 ? static_cast<uint32_t>(v) : gfx::kDefaultValue; };
    if (!ui.Device ||
        gfx::Failed(gfx::CreateTextureFromFileEx(ui.Device, platform::sys::ResolvePath(path), size(width), size(height),
                                                 0, 0, gfx::Format::Unknown, gfx::Pool::Managed, gfx::ImageFilter::None,
                                                 gfx::ImageFilter::None, colourKey, nullptr, texture.put())))
        throw platform::sys::VbError(platform::sys::err::kFileNotFound, "cannot load the picture " + path);
    return texture;
}

}  // namespace

UI_clsAnimation::UI_clsAnimation() = default;

UI_clsAnimation::~UI_clsAnimation() { Delete(); }

// The size is kept as a float because frame sizes may be fractional; callers get it rounded to
// whole pixels.
int32_t UI_clsAnimation::width() const { return RoundEven(width_); }
int32_t UI_clsAnimation::height() const { return RoundEven(height_); }

// The particle effect and the laid-out caption hold positions of their own, so both must be moved
// along with left_. Sprites need nothing more, since DrawFrame reads left_ on each draw.
void UI_clsAnimation::SetLeft(float v) {
    if (v == left_) return;
    left_ = v;
    const auto& f = EngineFunctions();
    if (hParticleId_ != 0 && f.SetScreenParticleEffectPos)
        f.SetScreenParticleEffectPos(hParticleId_, ClampInt16(RoundEven(left_)), ClampInt16(RoundEven(top_)));
    if (!text_.empty()) LayoutCaption();
}

void UI_clsAnimation::SetTop(float v) {
    if (v == top_) return;
    top_ = v;
    const auto& f = EngineFunctions();
    if (hParticleId_ != 0 && f.SetScreenParticleEffectPos)
        f.SetScreenParticleEffectPos(hParticleId_, ClampInt16(RoundEven(left_)), ClampInt16(RoundEven(top_)));
    if (!text_.empty()) LayoutCaption();
}

// Pixels cut from the right of the frame, held between 0 and width_: with width_ 100, a value of
// 130 becomes 100 and -5 becomes 0. The limit is the width at the time of the call, so set the
// size first; on a new object width_ is 0 and everything clamps to 0.
void UI_clsAnimation::SetDrawWidth(float v) { drawWidth_ = std::max(std::min(v, width_), 0.0f); }
void UI_clsAnimation::SetDrawX(float v) { drawX_ = std::max(std::min(v, width_), 0.0f); }

// Rewinds to frame 0 both when showing and when hiding. It leaves isOver_ and pause_ alone, so a
// finished animation shows its end picture again; StartAnimation is the call that clears both.
void UI_clsAnimation::SetVisible(int16_t v) {
    visible_ = v;
    if (v) {
        frameStart_ = platform::sys::timeGetTime();
        playing_ = kTrue;
    } else {
        playing_ = kFalse;
    }
    currentFrame_ = 0;
}

void UI_clsAnimation::SetPause(int16_t v) {
    pause_ = v;
    // The interval starts afresh on pausing and on resuming, so the time spent paused is not
    // counted as late frames.
    frameStart_ = platform::sys::timeGetTime();
}

// While a one-shot animation is still running the tip is withheld and an empty string comes back.
std::u16string UI_clsAnimation::tooltiptext() const { return (isOver_ || isLoop_) ? tooltip_ : std::u16string(); }

void UI_clsAnimation::Settext(std::u16string_view v) {
    if (v == text_) return;
    text_ = v;
    if (!captionFont_) captionFont_ = std::make_unique<UI_clsFont>();
    // The measured size must be stored before LayoutCaption runs, because the position is worked
    // out back from the right and bottom edges. Face and size 10 have to match the key built
    // there.
    captionWidth_ = captionFont_->Compute_X(text_, kCaptionFace, 10);
    captionHeight_ = captionFont_->Compute_Y(text_, kCaptionFace, 10);
    LayoutCaption();
}

// Puts the caption in the bottom right corner of the end picture, 2 pixels in from both edges.
// With left_ 100, picture offset 10, picture width 64 and caption width 30, the text starts at 100
// + 10 + 64 - 30 - 2 = 142. LoadTexture and LoadTextureEx do not call this, so give the picture
// before the text.
void UI_clsAnimation::LayoutCaption() {
    if (!captionFont_) captionFont_ = std::make_unique<UI_clsFont>();
    const float l = static_cast<float>(RoundEven(left_ + pictureRect_[0] + pictureRect_[2] - captionWidth_ - 2));
    const float t = static_cast<float>(RoundEven(top_ + pictureRect_[1] + pictureRect_[3] - captionHeight_ - 2));
    std::vector<std::u16string> runs(1);
    runs[0] = MakeTextKey(text_, kCaptionFace, 10, 0xFFFFFFFFu, 0, MakeRect(l, t, l, t));
    captionFont_->DrawText(runs, kTrue, kFalse, kFalse);
}

// Sets up a sheet loaded from a file. playing_ is not touched, so a new object stays blank until
// StartAnimation or SetVisible is called.
void UI_clsAnimation::CreateSprite(const std::string& path, float left, float top, int32_t frameWidth,
                                   int32_t frameHeight, int32_t sheetWidth, float sheetHeight, float frameCount,
                                   int16_t speed, uint32_t colourKey, int32_t offsetX, int32_t offsetY) {
    visible_ = kTrue;
    isOver_ = kFalse;
    rotation_ = 0;
    left_ = left;
    top_ = top;
    width_ = static_cast<float>(frameWidth);
    height_ = static_cast<float>(frameHeight);
    picWidth_ = sheetWidth;
    picHeight_ = RoundEven(sheetHeight);
    frameCount_ = RoundEven(frameCount);
    speed_ = speed;
    sheetOffsetX_ = offsetX;
    sheetOffsetY_ = offsetY;
    picture_ = path;
    pause_ = kFalse;
    useFrameTextures_ = kFalse;
    currentFrame_ = 1;
    UncountTexture(sheet_.get());
    // LoadSheet can throw. With sheet_ already empty, the object is then left without a texture
    // instead of with one that has been uncounted and would be uncounted again by Delete.
    sheet_ = nullptr;
    sheet_ = LoadSheet(path, picWidth_, picHeight_, colourKey);
    CountTexture(sheet_.get());
}

// Sets up a sheet that lives in ResTable. Only the key is stored and the texture is looked up at
// each draw, so nothing is counted here. The position is kept, and the colour key argument is not
// used.
void UI_clsAnimation::CreateSpriteUI(int32_t resKey, int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth,
                                     float sheetHeight, float frameCount, int16_t speed, uint32_t) {
    visible_ = kTrue;
    isOver_ = kFalse;
    rotation_ = 0;
    width_ = static_cast<float>(frameWidth);
    height_ = static_cast<float>(frameHeight);
    picWidth_ = sheetWidth;
    picHeight_ = RoundEven(sheetHeight);
    frameCount_ = RoundEven(frameCount);
    speed_ = speed;
    resId_ = resKey;
    pause_ = kFalse;
    useResTable_ = kTrue;
    useFrameTextures_ = kFalse;
    currentFrame_ = 1;
    ReloadResTexture(resKey);
}

// Takes over a ready texture and keeps the current position. It ends paused, so SetVisible alone
// does not start it; StartAnimation clears the pause as well.
void UI_clsAnimation::CreateSpriteEx(TextureRef texture, int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth,
                                     int32_t sheetHeight, int16_t frameCount, int16_t speed, int32_t offsetX,
                                     int32_t offsetY) {
    visible_ = kTrue;
    isOver_ = kFalse;
    rotation_ = 0;
    width_ = static_cast<float>(frameWidth);
    height_ = static_cast<float>(frameHeight);
    picWidth_ = sheetWidth;
    picHeight_ = sheetHeight;
    frameCount_ = frameCount;
    speed_ = speed;
    sheetOffsetX_ = offsetX;
    sheetOffsetY_ = offsetY;
    pause_ = kTrue;
    UncountTexture(sheet_.get());
    sheet_ = std::move(texture);
    CountTexture(sheet_.get());
    useFrameTextures_ = kFalse;
    currentFrame_ = 1;
}

// Sets up one texture per frame, each with its own offset and size. Like CreateSpriteEx it ends
// paused and waits for StartAnimation.
void UI_clsAnimation::CreateSpriteQL(int16_t frameCount, int16_t speed, const std::vector<TextureRef>& textures,
                                     const std::vector<float>& offsetsX, const std::vector<float>& offsetsY,
                                     const std::vector<float>& widths, const std::vector<float>& heights) {
    visible_ = kTrue;
    isOver_ = kFalse;
    for (auto& t : frameTextures_) UncountTexture(t.get());
    pause_ = kTrue;
    frameCount_ = frameCount;
    speed_ = speed;
    // At least one slot is kept even for an empty list, because DrawFrame and the width_
    // assignment below read element 0 without a check.
    const size_t n = std::max<size_t>(textures.size(), 1);
    // Brings each list to exactly n entries, so one frame index is valid in all of them. With 5
    // textures and 3 widths, widths 3 and 4 become 0; surplus entries are dropped.
    auto copy = [n](const std::vector<float>& from) {
        std::vector<float> to(n, 0.0f);
        std::copy_n(from.begin(), std::min(from.size(), n), to.begin());
        return to;
    };
    frameTextures_.assign(n, nullptr);
    std::copy(textures.begin(), textures.end(), frameTextures_.begin());
    for (auto& t : frameTextures_) CountTexture(t.get());
    frameOffsetX_ = copy(offsetsX);
    frameOffsetY_ = copy(offsetsY);
    frameWidths_ = copy(widths);
    frameHeights_ = copy(heights);
    useFrameTextures_ = kTrue;
    width_ = frameWidths_[0];
    height_ = frameHeights_[0];
    picWidth_ = RoundEven(width_);
    picHeight_ = RoundEven(height_);
}

void UI_clsAnimation::CreateParticleEffect(int32_t templateId, int32_t x, int32_t y) {
    const auto& f = EngineFunctions();
    if (((particleId_ > 0 && hParticleId_ != 0) || (particleId_ == templateId && hParticleId_ > 0)) &&
        f.DeleteScreenParticleEffect)
        f.DeleteScreenParticleEffect(hParticleId_);
    // Without the engine function the handle stays 0, and ShowAnimation then treats the object as
    // an ordinary frame animation.
    hParticleId_ = f.AddScreenParticleEffect ? f.AddScreenParticleEffect(templateId) : 0;
    left_ = static_cast<float>(x);
    top_ = static_cast<float>(y);
    // The engine call gives no size back, so a fixed 64 by 64 box serves for hit testing and for
    // the centre point used in ShowAnimation.
    width_ = height_ = 64.0f;
    visible_ = kTrue;
    particleId_ = templateId;
    if (hParticleId_ != 0 && f.SetScreenParticleEffectPos) f.SetScreenParticleEffectPos(hParticleId_, ClampInt16(x), ClampInt16(y));
}

// Stores the picture's place relative to the sprite, so it follows later moves: left 120 with
// left_ 100 is kept as 20. The sprite's own position must therefore be set beforehand.
void UI_clsAnimation::LoadTexture(const std::string& path, int32_t left, int32_t top, int32_t width, int32_t height) {
    pictureRect_ = {RoundEven(left - left_), RoundEven(top - top_), width, height};
    UncountTexture(pictureTexture_.get());
    pictureTexture_ = nullptr;
    pictureTexture_ = LoadSheet(path, width, height, 0xFFFFFFFFu);
    CountTexture(pictureTexture_.get());
}

void UI_clsAnimation::LoadTextureEx(TextureRef texture, int32_t left, int32_t top, int32_t width, int32_t height,
                                    int32_t sourceX, int32_t sourceY) {
    pictureRect_ = {RoundEven(left - left_), RoundEven(top - top_), width, height};
    UncountTexture(pictureTexture_.get());
    pictureTexture_ = std::move(texture);
    CountTexture(pictureTexture_.get());
    pictureSourceX_ = sourceX;
    pictureSourceY_ = sourceY;
}

// Clears everything that could hold back drawing: the end state, the pause and the hidden state.
// startFrame counts from 0 and is not checked here; with frame textures an index out of range
// simply draws nothing.
void UI_clsAnimation::StartAnimation(int16_t startFrame) {
    isOver_ = kFalse;
    visible_ = kTrue;
    playing_ = kTrue;
    currentFrame_ = startFrame;
    pause_ = kFalse;
    frameStart_ = platform::sys::timeGetTime();
}

// Number of frames that can be played: a count of 8 with 5 textures gives 5. For a sheet the count
// is taken as given, so it must fit the image. A result of 1 or less makes ShowAnimation draw a
// still.
int32_t UI_clsAnimation::UsableFrames() const {
    // Frame textures: never more frames than textures.
    if (useFrameTextures_) return std::min<int32_t>(frameCount_, static_cast<int32_t>(frameTextures_.size()));
    return frameCount_;
}

// Run after the engine has rendered a particle effect, which may leave the device set up its own
// way. It puts back the vertex format, normal alpha blending and texture times vertex colour for
// the drawing that follows.
void UI_clsAnimation::RestoreDrawingState() {
    gfx::IDevice* d = UI().Device;
    if (!d) return;
    using RS = gfx::RenderState;
    using TS = gfx::TextureStageState;
    d->SetVertexShader(kTLVertexFVF);
    d->SetRenderState(RS::AlphaBlendEnable, 1);
    d->SetRenderState(RS::SrcBlend, gfx::Blend::SrcAlpha);
    d->SetRenderState(RS::DestBlend, gfx::Blend::InvSrcAlpha);
    d->SetTextureStageState(0, TS::ColorArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TS::ColorArg2, gfx::TextureArg::Diffuse);
    d->SetTextureStageState(0, TS::ColorOp, gfx::TextureOp::Modulate);
    d->SetTextureStageState(0, TS::AlphaArg1, gfx::TextureArg::Texture);
    d->SetTextureStageState(0, TS::AlphaArg2, gfx::TextureArg::Diffuse);
    d->SetTextureStageState(0, TS::AlphaOp, gfx::TextureOp::Modulate);
    d->SetRenderState(RS::ShadeMode, gfx::ShadeMode::Gouraud);
}

// Draws currentFrame_ and changes no playback state. A single frame is drawn whatever
// currentFrame_ holds, so a still image shows even when the index is 1.
void UI_clsAnimation::DrawFrame() {
    const int32_t count = UsableFrames();
    const int32_t i = currentFrame_;
    if (useFrameTextures_) {
        if (count <= 1) {
            DrawSprite(frameTextures_[0].get(), drawWidth_, 0, frameWidths_[0], frameHeights_[0],
                       left_ + frameOffsetX_[0], top_ + frameOffsetY_[0], scX_, scY_);
        } else if (i >= 0 && i < count) {
            const auto k = static_cast<size_t>(i);
            // The source start and the screen position both move by drawX_, so the remaining part
            // stays where it was. A width of 100 with drawX_ 20 and drawWidth_ 30 draws 50 pixels,
            // starting 20 pixels in.
            DrawSprite(frameTextures_[k].get(), drawX_, 0, frameWidths_[k] - drawWidth_ - drawX_, frameHeights_[k],
                       left_ + frameOffsetX_[k] + drawX_, top_ + frameOffsetY_[k], scX_, scY_);
        }
        return;
    }
    gfx::ITexture* texture = sheet_.get();
    const auto& table = UI().ResTable;
    // CreateSpriteUI stores the key unchecked, so the range is tested here on every draw. Key 0
    // counts as no image.
    if (useResTable_) texture = (resId_ > 0 && resId_ < static_cast<int32_t>(table.size())) ? table[resId_].Texture.get() : nullptr;
    if (count <= 1) {
        const float sx = useResTable_ ? 0.0f : static_cast<float>(sheetOffsetX_);
        const float sy = useResTable_ ? 0.0f : static_cast<float>(sheetOffsetY_);
        DrawSprite(texture, sx, sy, width_ - drawWidth_, height_, left_, top_, scX_, scY_, rotation_);
        return;
    }
    if (width_ <= 0) return;
    // The lower limit of 1 prevents division by zero when a width such as 0.4 rounds to 0.
    const int32_t perRow = picWidth_ / std::max(RoundEven(width_), 1);
    if (perRow <= 0 || i < 0) return;  // a sheet narrower than one frame has no frame to show
    // Frames run left to right, then down. With a 256 pixel sheet and frames of 64 by 64, perRow
    // is 4, so frame 5 is column 1, row 1 and is cut from (64, 64).
    DrawSprite(texture, width_ * static_cast<float>(i % perRow) + drawX_, height_ * static_cast<float>(i / perRow),
               width_ - drawWidth_ - drawX_, height_, left_, top_, scX_, scY_, rotation_);
}

// Draws once and then advances the frame. The order of the tests sets the priority: particle
// effect, end picture, then frames. Pausing therefore stops neither an effect nor the end picture,
// but it does blank the frames.
void UI_clsAnimation::ShowAnimation() {
    if (!visible_) return;
    const auto& f = EngineFunctions();
    if (RenderFlagOn() && hParticleId_ != 0) {
        if (f.RenderScreenParticleEffect) {
            // The effect is placed by its centre: with left_ 100 and width_ 64 it is rendered at
            // 132.
            f.RenderScreenParticleEffect(hParticleId_, ClampInt16(RoundEven(left_) + RoundEven(width_) / 2),
                                         ClampInt16(RoundEven(top_) + RoundEven(height_) / 2));
            RestoreDrawingState();
        }
        return;
    }
    if (isOver_) {
        DrawSprite(pictureTexture_.get(), static_cast<float>(pictureSourceX_), static_cast<float>(pictureSourceY_),
                   static_cast<float>(pictureRect_[2]), static_cast<float>(pictureRect_[3]),
                   left_ + static_cast<float>(pictureRect_[0]), top_ + static_cast<float>(pictureRect_[1]));
        if (!text_.empty() && captionFont_) captionFont_->Render(255);
        return;
    }
    if (pause_ || !playing_) return;
    const int32_t count = UsableFrames();
    if (count <= 1) {
        DrawFrame();
        return;
    }
    // Read before drawing, so the time DrawFrame takes is not charged to this frame.
    const uint32_t now = platform::sys::timeGetTime();
    DrawFrame();
    if (speed_ <= 0) return;  // no interval: the frame stands
    // Unsigned subtraction still gives the right interval when the 32-bit tick counter wraps round
    // to 0.
    const uint32_t elapsed = now - frameStart_;
    if (elapsed < static_cast<uint32_t>(speed_)) return;
    const double rounded = platform::text::RoundHalfEven(static_cast<double>(elapsed) / speed_);
    // With speed_ 100, 260 elapsed ticks give 3 steps and 120 give 1. The test above guarantees at
    // least one full interval, so steps is never 0.
    const int64_t steps = rounded > 1000 ? 1 : static_cast<int64_t>(rounded);  // a long stall counts one
    // With 8 frames, at frame 6 and 3 steps, the sum is 9: a loop goes on at 9 % 8 = 1, a one-shot
    // ends. The clock restarts from the present, so a leftover part of an interval is dropped.
    if (currentFrame_ + steps < count || isLoop_) {
        currentFrame_ = static_cast<int32_t>((currentFrame_ + steps) % count);
        frameStart_ = platform::sys::timeGetTime();
    } else {
        isOver_ = kTrue;
        // With an end picture the object stays visible and the next call draws it; without one
        // there is nothing left to show, so it hides and rewinds.
        if (!pictureTexture_) {
            visible_ = kFalse;
            currentFrame_ = 0;
        }
    }
}

// Reports the strongest event for a point in the frame rectangle: click before press, press before
// double click, then hover. The rectangle uses width_ and height_ without the scale factors.
int32_t UI_clsAnimation::MouseIn(int32_t x, int32_t y, int16_t click, int16_t down, int16_t dclick) {
    if (!visible_ || !RenderFlagOn()) return kHitOutside;
    if (!InsideRect(static_cast<float>(x), static_cast<float>(y), left_, top_, width_, height_)) return kHitOutside;
    if (click) {
        // A click cuts the animation short and goes straight to the end picture, if there is one.
        if (pictureTexture_) isOver_ = kTrue;
        return kHitClick;
    }
    if (down) return kHitDown;
    if (dclick) return kHitDoubleClick;
    return kHitHover;
}

// Can be called early and again by the destructor, because every reference and handle is cleared
// once released. frameTextures_ keeps its length, so element 0 still exists for DrawFrame.
// ResTable images are left alone, as they were never counted here.
void UI_clsAnimation::Delete() {
    UncountTexture(sheet_.get());
    UncountTexture(pictureTexture_.get());
    sheet_ = nullptr;
    pictureTexture_ = nullptr;
    for (auto& t : frameTextures_) {
        UncountTexture(t.get());
        t = nullptr;
    }
    if (hParticleId_ != 0) {
        if (const auto& f = EngineFunctions(); f.DeleteScreenParticleEffect) f.DeleteScreenParticleEffect(hParticleId_);
        hParticleId_ = 0;
    }
    if (captionFont_) captionFont_->Delete();
}

}  // namespace toolkit
