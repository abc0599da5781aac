// The picture control's overlay animations, point path and skill display with its cooldown wipe.
#include <algorithm>
#include <cmath>

#include "platform/system/Clock.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/controls/UI_clsPicture.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

const std::u16string kEffectFace = u"\u5b8b\u4f53";
// Both numbers index ResTable. The marker is the higher one, so a single size check against it
// covers the dot as well.
constexpr size_t kPathDot = 71;
constexpr size_t kPathMarker = 72;
constexpr uint32_t kWipeColour = 0x96000000u;  // black at alpha 150

}  // namespace

// ---- overlay flags ----

void UI_clsPicture::SetShowEffect(int16_t v) {
    // The flag only tells DrawOverlays whether to paint. Switching it on also restarts the
    // animation, while switching it off leaves the animation's own state untouched.
    showEffect_ = v;
    if (v) EffectAnim().StartAnimation(1);
}

void UI_clsPicture::SetShowEffect1(int16_t v) {
    showEffect1_ = v;
    if (v) EffectAnim1().StartAnimation(1);
}

void UI_clsPicture::SetShowParticleEffect(int16_t v) {
    showParticleEffect_ = v;
    if (v) ParticleAnim().StartAnimation(1);
}

void UI_clsPicture::SetLoopEffect(int16_t v) {
    // Reaches the two picture overlays only. The particle animation's looping is not changed here.
    loopEffect_ = v;
    EffectAnim().SetIsLoop(v);
    EffectAnim1().SetIsLoop(v);
}

// ---- loaders ----

void UI_clsPicture::BlankLook(int32_t spriteWidth, int32_t spriteHeight, bool original) {
    // Runs even when a picture is loaded. Everything after the texture check is only for a control
    // that has no picture of its own and so needs a size and style to carry an overlay.
    keptRed_ = keptGreen_ = keptBlue_ = 255;
    if (picture_.Texture) return;
    visible_ = canmove_ = showTips_ = kTrue;
    fontName_ = kEffectFace;
    fontColor_ = 0xFFFFFFFFu;
    fontSize_ = 10;
    alphaColor_ = 0xFFFFFFFFu;
    angle_ = 0;
    goodsTextHeight_ = 12;
    picturePath_.clear();
    // Raised to at least 1, so a sprite size of 0 or less cannot give the control an empty area.
    width_ = static_cast<float>(std::max(spriteWidth, 1));
    height_ = static_cast<float>(std::max(spriteHeight, 1));
    if (original) {
        // Keeps the size as passed, without the minimum of 1. LoadEffectTexture asks for this
        // because it centres on the original size instead of width_ and height_.
        originalWidth_ = static_cast<float>(spriteWidth);
        originalHeight_ = static_cast<float>(spriteHeight);
    }
}

// Puts the middle of the animation on the middle of a w by h area at the control's corner. With
// left_ 10, w 100 and an animation 40 wide, the left edge is 10 + 30 = 40. An animation larger
// than the area sticks out equally on both sides.
void UI_clsPicture::Centre(UI_clsAnimation& anim, float w, float h) {
    anim.SetLeft(left_ + (w - static_cast<float>(anim.width())) / 2);
    anim.SetTop(top_ + (h - static_cast<float>(anim.height())) / 2);
}

void UI_clsPicture::LoadEffectTexture(const std::string& TexPath, int32_t SpriteWidth, int32_t SpripteHeight,
                                      int32_t texWidth, float texHeight, float FrameCount, int16_t speed,
                                      uint32_t colorKey, int32_t, int32_t) {
    if (effectAnim_) effectAnim_->Delete();
    effectAnim_ = std::make_unique<UI_clsAnimation>();
    showEffect_ = kTrue;
    // Must come before Centre below: without a loaded picture this call supplies the original
    // size. With one, the picture's existing original size is used.
    BlankLook(SpriteWidth, SpripteHeight, true);
    effectAnim_->CreateSprite(TexPath, 0, 0, SpriteWidth, SpripteHeight, texWidth, texHeight, FrameCount, speed,
                              colorKey, 0, 0);
    effectAnim_->StartAnimation(1);
    loopEffect_ = kTrue;
    effectAnim_->SetIsLoop(kTrue);
    Centre(*effectAnim_, originalWidth_, originalHeight_);
}

void UI_clsPicture::LoadEffectTextureEx(TextureRef Texture, int32_t SpriteWidth, int32_t SpripteHeight,
                                        int32_t texWidth, int32_t texHeight, int16_t FrameCount, int16_t speed,
                                        uint32_t, int32_t tranX, int32_t tranY) {
    StartOverlay(effectAnim_, showEffect_, std::move(Texture), SpriteWidth, SpripteHeight, texWidth, texHeight,
                 FrameCount, speed, tranX, tranY);
}

void UI_clsPicture::LoadEffectTexture1(TextureRef Texture, int32_t SpriteWidth, int32_t SpripteHeight,
                                       int32_t texWidth, int32_t texHeight, int16_t FrameCount, int16_t speed,
                                       uint32_t, int32_t tranX, int32_t tranY) {
    StartOverlay(effectAnim1_, showEffect1_, std::move(Texture), SpriteWidth, SpripteHeight, texWidth, texHeight,
                 FrameCount, speed, tranX, tranY);
}

// Shared by both picture overlays. The slot and its show flag come in by reference, so the caller
// decides which overlay is replaced. The old animation is deleted first, and the control gets its
// fallback size before the new one is centred on it.
void UI_clsPicture::StartOverlay(std::unique_ptr<UI_clsAnimation>& anim, int16_t& shown, TextureRef texture,
                                 int32_t spriteWidth, int32_t spriteHeight, int32_t texWidth, int32_t texHeight,
                                 int16_t frameCount, int16_t speed, int32_t tranX, int32_t tranY) {
    if (anim) anim->Delete();
    anim = std::make_unique<UI_clsAnimation>();
    shown = kTrue;
    BlankLook(spriteWidth, spriteHeight, false);
    anim->CreateSpriteEx(std::move(texture), spriteWidth, spriteHeight, texWidth, texHeight, frameCount, speed, tranX,
                         tranY);
    anim->StartAnimation(1);
    loopEffect_ = kTrue;
    anim->SetIsLoop(kTrue);
    Centre(*anim, width_, height_);
}

void UI_clsPicture::LoadEffectTextureQL(int16_t totalFrame, int16_t frameSpeed, const std::vector<TextureRef>& Texture,
                                        const std::vector<float>& tranX, const std::vector<float>& tranY,
                                        const std::vector<float>& tWidth, const std::vector<float>& tHeight) {
    if (effectAnim_) effectAnim_->Delete();
    effectAnim_ = std::make_unique<UI_clsAnimation>();
    // The first frame stands for the whole sequence. An empty list gives 0, which BlankLook then
    // raises to 1.
    const auto first = [](const std::vector<float>& v) { return v.empty() ? 0 : RoundEven(v.front()); };
    BlankLook(first(tWidth), first(tHeight), false);
    effectAnim_->CreateSpriteQL(totalFrame, frameSpeed, Texture, tranX, tranY, tWidth, tHeight);
    showEffect_ = kTrue;
    loopEffect_ = kTrue;
    Centre(*effectAnim_, width_, height_);
}

void UI_clsPicture::LoadEffectTextureFromRes(int32_t key, int32_t SpriteWidth, int32_t SpriteHeight,
                                             int16_t FrameCount, int16_t speed, uint32_t) {
    auto& table = UI().ResTable;
    // A key outside ResTable leaves the current overlay and its flag as they are.
    if (key < 0 || static_cast<size_t>(key) >= table.size()) return;
    // Comes before the table entry is read, so the texture check and the image size below see the
    // entry as it is after the reload.
    ReloadResTexture(key);
    EffectAnim1().Delete();
    showEffect1_ = kTrue;
    const TextureInfo& image = table[static_cast<size_t>(key)];
    // Here the fallback look depends on the resource's texture. When the entry has one, the
    // control keeps its size and style and only the kept colours are reset.
    if (!image.Texture) BlankLook(SpriteWidth, SpriteHeight, false);
    else keptRed_ = keptGreen_ = keptBlue_ = 255;
    EffectAnim1().CreateSpriteUI(key, SpriteWidth, SpriteHeight, image.width, static_cast<float>(image.height),
                                 FrameCount, speed, 0);
    EffectAnim1().StartAnimation(1);
    loopEffect_ = kTrue;
    EffectAnim1().SetIsLoop(kTrue);
    Centre(EffectAnim1(), width_, height_);
}

void UI_clsPicture::LoadParticleEffect(int32_t id, int32_t x, int32_t y) {
    showParticleEffect_ = kTrue;
    ParticleAnim().Delete();
    ParticleAnim().CreateParticleEffect(id, x, y);
    ParticleAnim().StartAnimation(1);
    // Centred with the second overlay's frame size.
    const auto w = static_cast<float>(EffectAnim1().width()), h = static_cast<float>(EffectAnim1().height());
    ParticleAnim().SetLeft(left_ + (width_ - w) / 2);
    ParticleAnim().SetTop(top_ + (height_ - h) / 2);
}

// The offset counts from the control's corner, not from the overlay's present place. Repeating a
// call with the same values moves nothing, and the centring done by the loader is replaced.
void UI_clsPicture::MoveEffect(float dx, float dy) {
    EffectAnim().SetLeft(left_ + dx);
    EffectAnim().SetTop(top_ + dy);
}

void UI_clsPicture::MoveEffect1(float dx, float dy) {
    EffectAnim1().SetLeft(left_ + dx);
    EffectAnim1().SetTop(top_ + dy);
}

void UI_clsPicture::MoveParticleEffect(float dx, float dy) {
    ParticleAnim().SetLeft(left_ + dx);
    ParticleAnim().SetTop(top_ + dy);
}

void UI_clsPicture::DrawOverlays() {
    // The order sets the stacking: the second overlay lies lowest, the first above it and the
    // particles on top.
    if (showEffect1_) EffectAnim1().ShowAnimation();
    if (showEffect_) EffectAnim().ShowAnimation();
    if (showParticleEffect_) ParticleAnim().ShowAnimation();
}

// ---- point path ----

void UI_clsPicture::DrawPointList(const std::vector<int32_t>& posX, const std::vector<int32_t>& posY) {
    // No x offsets means the path is to be removed, not that the call is wrong.
    if (posX.empty()) {
        ClearPointPath();
        return;
    }
    size_t count = posX.size();
    if (posY.size() < count) {
        ReportIgnored("DrawPointList", "UI_clsPicture", 9, "fewer y than x offsets");
        // Only complete pairs are used. With 5 x and 3 y offsets the path has 3 points.
        count = posY.size();
        if (count == 0) {
            ClearPointPath();
            return;
        }
    }
    pathPoints_.assign(count, TLVertex{});
    for (size_t i = 0; i < count; ++i) {
        // Offsets become absolute positions here, using the control's place at the time of the
        // call.
        pathPoints_[i].x = left_ + static_cast<float>(posX[i]);
        pathPoints_[i].y = top_ + static_cast<float>(posY[i]);
    }
    ReloadResTexture(static_cast<int32_t>(kPathDot));
    ReloadResTexture(static_cast<int32_t>(kPathMarker));
    UI_clsAnimation& marker = EffectAnim();
    // A speed of 0 is taken to mean that the first overlay has not been set up. An overlay that
    // already has a speed keeps its sprite and serves as the end marker. The marker sheet holds 3
    // frames of 21 by 24 side by side, hence the width of 63.
    if (marker.speed() == 0) {
        marker.Setspeed(200);
        auto& table = UI().ResTable;
        if (table.size() > kPathMarker) {
            marker.CreateSpriteEx(table[kPathMarker].Texture, 21, 24, 63, 24, 3, 200, 0, 0);
            marker.SetIsLoop(kTrue);
            marker.StartAnimation(1);
        }
    }
    const TLVertex& last = pathPoints_.back();
    marker.SetLeft(last.x);
    marker.SetTop(last.y - 16);
    const size_t lastIndex = count - 1;
    // Longer paths get sparser dots. 25 points give a last index of 24 and so a step of 3, which
    // makes DrawPath put dots at 1, 4, 7 and so on up to 22. The step is at least 1, which the
    // loop there needs in order to end.
    pathStep_ = lastIndex < 10 ? 1 : lastIndex < 20 ? 2 : lastIndex < 30 ? 3 : lastIndex < 40 ? 4 : 5;
}

void UI_clsPicture::ClearPointPath() {
    // One zeroed point remains instead of an empty list. DrawPath treats a list of one point or
    // none as no path.
    pathPoints_.assign(1, TLVertex{});
    pathDots_.clear();
}

void UI_clsPicture::DrawPath() {
    pathDots_.clear();
    auto& table = UI().ResTable;
    if (pathPoints_.size() <= 1 || table.size() <= kPathMarker) return;
    const TextureInfo& dot = table[kPathDot];
    const size_t lastIndex = pathPoints_.size() - 1;
    // Point 0 and the last point get no dot; the marker overlay stands at the last one. pathDots_
    // records the indices drawn in this pass.
    for (size_t i = 1; i + 1 <= lastIndex; i += static_cast<size_t>(pathStep_)) {
        pathDots_.push_back(static_cast<int32_t>(i));
        DrawSpriteEx(dot.Texture.get(), 0, 0, static_cast<float>(dot.width), static_cast<float>(dot.height),
                     pathPoints_[i].x, pathPoints_[i].y, rotationCenter_, 1, 1, 0, 0xFFFFFFFFu);
    }
    EffectAnim().ShowAnimation();
}

// ---- skill ----

void UI_clsPicture::SetSkillState(int16_t v) {
    // States without a case, such as 1, keep the present tint. UpdateSkillCooldown writes
    // skillState_ directly, so its changes do not touch the tint either.
    skillState_ = v;
    switch (v) {
        case 0:
            SetAlphaColor(0xFFFFFFFFu);
            skillActive_ = kFalse;
            skElapseTime_ = 0;
            break;
        case 2: SetAlphaColor(0xFFFFFFFFu); break;
        case 3:
        case 5: SetAlphaColor(ARGB(255, 153, 204, 255)); break;
        case 4: SetAlphaColor(ARGB(255, 100, 100, 100)); break;
        default: break;
    }
}

void UI_clsPicture::SetSkillElapseTime(double v) {
    skElapseTime_ = v;
    // Turns elapsed time into degrees of the wipe. With a cooling time of 7200, one degree is 20,
    // so 1800 gives 90. The check prevents a division by zero.
    if (skCoolingTime_ > 0) startAngle_ = v / (skCoolingTime_ / 360);
}

void UI_clsPicture::UseSkill(int32_t FireTime, int32_t coolingTime, int16_t Own, int32_t ElapseTime) {
    if (coolingTime < 1 || ElapseTime < 0) return;
    if (skCoolingTime_ > 0 && skillState_ > 0) {
        // A running cooldown is replaced only by one at least as long as what remains. With 8000
        // in total and 3000 elapsed, 5000 remain: a new time of 4000 is ignored, 6000 is taken.
        if (skCoolingTime_ - skElapseTime_ > coolingTime) return;
        // Zero is the signal for UpdateSkillCooldown to take a new phase start.
        skElapseTime_ = 0;
    } else {
        skillState_ = 2;
    }
    skillActive_ = kTrue;
    skillOwn_ = Own;
    skFireTime_ = FireTime;
    skCoolingTime_ = coolingTime;
    // The cast keeps the fraction. A cooling time of 100 would otherwise give 0 per degree in
    // integer division.
    startAngle_ = ElapseTime / (static_cast<double>(coolingTime) / 360);
    sectorColors_ = {kWipeColour, kWipeColour, kWipeColour};
}

// Advances and draws the wipe in two phases, fire time first and cooling time after it. Each phase
// ends at 360 degrees by zeroing its time. Since the phases are tested one after the other,
// cooling can begin in the same call that ends the fire phase.
void UI_clsPicture::UpdateSkillCooldown() {
    const double now = platform::sys::timeGetTime();
    if (skFireTime_ > 0) {
        const double rate = static_cast<float>(skFireTime_ / 360);
        // Sets the start one degree's time back, so elapsed time is not 0 and the next call does
        // not start the phase again. For a fire time of 3600 the rate is 10, and the first call
        // shows 1 degree.
        if (skElapseTime_ == 0) phaseStart_ = now - rate;
        skElapseTime_ = now - phaseStart_;
        sweepAngle_ = skElapseTime_ / rate;
        skillState_ = 1;
        BuildCooldownSectors(static_cast<float>(sweepAngle_));
        DrawSectors();
        if (sweepAngle_ >= 360) skFireTime_ = skElapseTime_ = phaseStart_ = 0;
    }
    if (skFireTime_ == 0 && skCoolingTime_ > 0) {
        if (skillOwn_) {
            const double rate = static_cast<float>(skCoolingTime_ / 360);
            if (skElapseTime_ == 0) phaseStart_ = now - rate;
            skElapseTime_ = now - phaseStart_;
            // startAngle_ lets the cooling wipe begin part of the way round, for a cooldown that
            // had already run for a while when UseSkill was called.
            sweepAngle_ = skElapseTime_ / rate + startAngle_;
            skillState_ = 2;
            BuildCooldownSectors(static_cast<float>(sweepAngle_));
            DrawSectors();
            if (sweepAngle_ >= 360) skCoolingTime_ = skElapseTime_ = phaseStart_ = 0;
        } else {
            // Without skillOwn_ no cooling wipe is drawn. skCoolingTime_ stays set, but state 0
            // makes the next UseSkill start afresh instead of comparing remaining times.
            skillState_ = 0;
            skillActive_ = kFalse;
        }
    }
    if (skFireTime_ == 0 && skCoolingTime_ == 0) {
        skillState_ = 0;
        skillActive_ = kFalse;
    }
}

// Covers the part of the control not yet swept, with the sweep running clockwise from the top
// middle. The rectangle is cut into eight triangles of 45 degrees around the centre, and each
// shrinks as its leading edge moves along the border.
void UI_clsPicture::BuildCooldownSectors(float a) {
    const float L = left_, T = top_, W = width_, H = height_;
    const gfx::Vector2 C{L + W / 2, T + H / 2};
    const gfx::Vector2 TR{L + W, T}, BR{L + W, T + H}, BL{L, T + H}, TL{L, T};
    const gfx::Vector2 Tm{L + W / 2, T}, Rm{L + W, T + H / 2}, Bm{L + W / 2, T + H}, Lm{L, T + H / 2};
    for (int k = 0; k < 8; ++k) {
        TLVertex* v = sectors_[static_cast<size_t>(k)].Quad;
        // Degrees swept within sector k. For a = 100, sectors 0 and 1 are finished, sector 2 has d
        // = 10 and sectors 3 to 7 have 0 and stay whole.
        const float d = std::max(a - 45.0f * static_cast<float>(k), 0.0f);
        for (int i = 0; i < 4; ++i) {
            v[i].z = 0;
            v[i].rhw = 1;
        }
        if (d >= 45) {  // swept away: a triangle that draws nothing
            for (int i = 0; i < 3; ++i) v[i].x = v[i].y = 0;
            continue;
        }
        gfx::Vector2 p[3];
        // d * W / 90 runs from 0 to half the width as d goes from 0 to 45, and likewise for the
        // height, so the edge moves evenly along the border rather than at an exact angle. The
        // points of each triangle run clockwise on the screen; keep that order, or culling by
        // winding could drop some sectors.
        switch (k) {
            case 0: p[0] = {L + W / 2 + d * W / 90, T}, p[1] = TR, p[2] = C; break;
            case 1: p[0] = {L + W, T + d * H / 90}, p[1] = Rm, p[2] = C; break;
            case 2: p[0] = C, p[1] = {L + W, T + H / 2 + d * H / 90}, p[2] = BR; break;
            case 3: p[0] = C, p[1] = {L + W - d * W / 90, T + H}, p[2] = Bm; break;
            case 4: p[0] = C, p[1] = {L + W / 2 - d * W / 90, T + H}, p[2] = BL; break;
            case 5: p[0] = Lm, p[1] = C, p[2] = {L, T + H - d * H / 90}; break;
            case 6: p[0] = TL, p[1] = C, p[2] = {L, T + H / 2 - d * H / 90}; break;
            default: p[0] = {L + d * W / 90, T}, p[1] = Tm, p[2] = C; break;
        }
        for (int i = 0; i < 3; ++i) {
            v[i].x = p[i].x;
            v[i].y = p[i].y;
            v[i].diffuse = sectorColors_[static_cast<size_t>(i)];
        }
    }
}

void UI_clsPicture::DrawSectors() {
    if (!visible_) return;
    // The sectors carry only a diffuse colour, so a texture left bound by earlier drawing must not
    // be mixed in.
    UnbindTexture();
    gfx::IDevice* device = UI().Device;
    if (!device) return;
    for (int n = 7; n >= 0; --n) {
        if (!RenderFlagOn()) continue;
        device->SetVertexShader(kTLVertexFVF);
        // One strip primitive reads three vertices, so the fourth vertex of Quad is never drawn
        // and BuildCooldownSectors gives it no position.
        device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 1, sectors_[static_cast<size_t>(n)].Quad,
                                sizeof(TLVertex));
    }
}

}  // namespace toolkit
