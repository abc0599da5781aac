// The toolkit's picture control, also the goods, prize, room and skill slot of both clients: one
// texture (or a rectangle of it) drawn scaled, rotated and tinted, with an optional caption, a
// number text revealed character by character, fades and a red flash; it hit-tests the pointer
// against its rectangle or the alpha of its texture and follows the pointer while dragged.
// On top ride three overlay animations (two sprite, one particle), a path of dots with a marker,
// and a skill's cast and cooling display: a dark square wipe that uncovers the picture clockwise.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit {

// This type is only declared here, yet the overlays are std::unique_ptr members of it, and
// destroying those needs the full class. That is why the constructor and destructor below have no
// inline body: the source that defines them must include the animation's header.
class UI_clsAnimation;
class UI_clsToolTip;

// What MouseIn answers for a click on the shown effect overlay outside the picture.
constexpr int32_t kHitPictureOverlay = kHitOther;

// Setters with a body here write one field and nothing else: they rebuild no texture and move no
// related rectangle. Flags are int16_t values compared with kTrue and kFalse rather than bool, and
// they are stored exactly as given.
class UI_clsPicture {
public:
    UI_clsPicture();
    ~UI_clsPicture();
    // The overlay animations have this picture as their single owner, so a copy could not share
    // them. Deleting the copy also leaves the class without an implicit move, so a container that
    // relocates its elements cannot hold pictures by value; keep them behind a pointer.
    UI_clsPicture(const UI_clsPicture&) = delete;
    UI_clsPicture& operator=(const UI_clsPicture&) = delete;

    void SetTransparency(int16_t Trans, int16_t bFadeEffect);
    void FadeEffect(int16_t Trans);

    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int16_t canmove() const { return canmove_; }
    void Setcanmove(int16_t v) { canmove_ = v; }
    int16_t Active() const { return active_; }
    void SetActive(int16_t v) { active_ = v; }
    int16_t ShowTips() const { return showTips_; }
    void SetShowTips(int16_t v) { showTips_ = v; }
    float Left() const { return left_; }
    void SetLeft(float v);
    float Top() const { return top_; }
    void SetTop(float v);
    float width() const { return width_; }
    // The setter keeps the width at 1 or more: 0, -5 and 0.5 all become 1. The field itself starts
    // at 0, so code that divides by the width cannot rely on this floor before a size has been
    // set.
    void Setwidth(float v) { width_ = v < 1 ? 1 : v; }
    float height() const { return height_; }
    void Setheight(float v) { height_ = v < 1 ? 1 : v; }
    float angle() const { return angle_; }
    void Setangle(float v) { angle_ = v; }
    uint32_t AlphaColor() const { return alphaColor_; }
    void SetAlphaColor(uint32_t v);
    int16_t IsAlphaBlend() const { return isAlphaBlend_; }
    void SetIsAlphaBlend(int16_t v) { isAlphaBlend_ = v; }
    int16_t IsFlash() const { return isFlash_; }
    void SetIsFlash(int16_t v);
    int16_t IsPick() const { return isPick_; }
    void SetIsPick(int16_t v) { isPick_ = v; }
    // This is a reference to the member, so it shows a later SetPicturePath as well; copy the
    // string to keep the former path.
    const std::string& PicturePath() const { return picturePath_; }
    // Changing the path loads nothing: the texture in picture_ stays the one that was there
    // before.
    void SetPicturePath(std::string_view v) { picturePath_ = v; }
    const std::u16string& tooltiptext() const { return tooltiptext_; }
    void Settooltiptext(std::u16string_view v) { tooltiptext_ = v; }
    int32_t TooltipWidth() const { return tooltipWidth_; }
    void SetTooltipWidth(int32_t v) { tooltipWidth_ = v; }
    int32_t TooltipHeight() const { return tooltipHeight_; }
    void SetTooltipHeight(int32_t v) { tooltipHeight_ = v; }
    // The position is held as a float and goes through RoundEven on the way out, while the setter
    // takes a whole number. Whole numbers up to 16777216 in size fit a float exactly; beyond that,
    // what is read back can differ from what was set.
    int32_t TextLeft() const { return RoundEven(textLeft_); }
    void SetTextLeft(int32_t v) { textLeft_ = static_cast<float>(v); }
    int32_t TextTop() const { return RoundEven(textTop_); }
    void SetTextTop(int32_t v) { textTop_ = static_cast<float>(v); }
    const std::u16string& text() const { return text_; }
    void Settext(std::u16string_view v);
    int32_t Goods_ID() const { return goodsId_; }
    void SetGoods_ID(int32_t v) { goodsId_ = v; }
    int16_t Goods_Index() const { return goodsIndex_; }
    void SetGoods_Index(int16_t v) { goodsIndex_ = v; }
    const std::u16string& Goods_Name() const { return goodsName_; }
    void SetGoods_Name(std::u16string_view v) { goodsName_ = v; }
    int16_t Goods_Style() const { return goodsStyle_; }
    void SetGoods_Style(int16_t v) { goodsStyle_ = v; }
    int16_t Goods_TextHeight() const { return goodsTextHeight_; }
    void SetGoods_TextHeight(int16_t v) { goodsTextHeight_ = v; }
    int16_t isDropGoods() const { return isDropGoods_; }
    void SetisDropGoods(int16_t v);
    int16_t SkillState() const { return skillState_; }
    void SetSkillState(int16_t v);
    // The three SK_ getters round for display. Timing code should not feed their results back in,
    // because the fraction held in the double fields is lost.
    int32_t SK_FireTime() const { return RoundEven(skFireTime_); }
    int32_t SK_CoolingTime() const { return RoundEven(skCoolingTime_); }
    int32_t SK_ElapseTime() const { return RoundEven(skElapseTime_); }
    int32_t WastingSP() const { return wastingSP_; }
    void SetWastingSP(int32_t v) { wastingSP_ = v; }
    // The original size is read back rounded, but OriginalLeft and OriginalTop return the stored
    // float, so the position keeps its fraction and the size does not.
    int32_t OriginalWidth() const { return RoundEven(originalWidth_); }
    void SetOriginalWidth(int32_t v);
    int32_t OriginalHeight() const { return RoundEven(originalHeight_); }
    void SetOriginalHeight(int32_t v);
    float OriginalLeft() const { return originalLeft_; }
    void SetOriginalLeft(float v) { originalLeft_ = v; }
    float OriginalTop() const { return originalTop_; }
    void SetOriginalTop(float v) { originalTop_ = v; }
    float DrawLeft() const { return drawLeft_; }
    void SetDrawLeft(float v) { drawLeft_ = v; }
    float DrawTop() const { return drawTop_; }
    void SetDrawTop(float v) { drawTop_ = v; }
    float DrawWidth() const { return drawWidth_; }
    // Unlike Setwidth and Setheight, the draw size has no lower limit: zero and negative values
    // are stored as they come.
    void SetDrawWidth(float v) { drawWidth_ = v; }
    float DrawHeight() const { return drawHeight_; }
    void SetDrawHeight(float v) { drawHeight_ = v; }
    // This reads the same field as SK_ElapseTime, but unrounded: with 1250.4 stored, this one
    // returns 1250.4 and the other a whole number.
    double SkillElapseTime() const { return skElapseTime_; }
    void SetSkillElapseTime(double v);
    const std::u16string& FontName() const { return fontName_; }
    void SetFontName(std::u16string_view v);
    uint32_t fontcolor() const { return fontColor_; }
    // The alpha passed in is dropped and the picture's target alpha is put in its place, so
    // fontcolor may not return the value that was set. The alpha is taken at the moment of the
    // call, so the order of this call and a change of targetAlpha_ matters.
    void Setfontcolor(uint32_t v) { fontColor_ = WithAlpha(v, targetAlpha_); }
    int16_t fontSize() const { return fontSize_; }
    void SetfontSize(int16_t v);
    int16_t ShowEffect() const { return showEffect_; }
    void SetShowEffect(int16_t v);
    int16_t ShowEffect1() const { return showEffect1_; }
    void SetShowEffect1(int16_t v);
    int16_t ShowParticleEffect() const { return showParticleEffect_; }
    void SetShowParticleEffect(int16_t v);
    int16_t LoopEffect() const { return loopEffect_; }
    void SetLoopEffect(int16_t v);
    int16_t EffectLevel() const { return effectLevel_; }
    void SetEffectLevel(int16_t v) { effectLevel_ = v; }
    const TextureRef& Texture() const { return picture_.Texture; }
    // Only the texture reference is replaced. The other fields of picture_ and the cached alpha
    // bytes are left alone, so a caller whose new texture differs in size or layout must bring
    // those up to date by other means, such as LoadFromTexture, which takes the size and offsets
    // too.
    void SetTexture(TextureRef v) { picture_.Texture = std::move(v); }
    const TextureRef& tipTexture() const { return tipTexture_; }
    // Mind the case of the letters: SettipTexture stores a texture reference in tipTexture_,
    // whereas SetTipTexture further down takes another picture. Both names compile in either
    // spelling, and only the argument type tells them apart.
    void SettipTexture(TextureRef v) { tipTexture_ = std::move(v); }
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }

    // Loaders.
    void LoadPicture(const std::string& picPath, int32_t width, int32_t height, uint32_t colorKey);
    void LoadPicInMemory(const std::vector<uint8_t>& srcArr, int32_t width, int32_t height, uint32_t colorKey);
    void LoadFromTexture(TextureRef Texture, int32_t width, int32_t height, int32_t tranX, int32_t tranY);
    // Here texHeight and FrameCount are float, while LoadEffectTextureEx and LoadEffectTexture1
    // take them as int32_t and int16_t. Moving a call from one loader to another therefore
    // converts these arguments silently and can cut off a fraction.
    void LoadEffectTexture(const std::string& TexPath, int32_t SpriteWidth, int32_t SpripteHeight, int32_t texWidth,
                           float texHeight, float FrameCount, int16_t speed, uint32_t colorKey, int32_t tranX,
                           int32_t tranY);
    void LoadEffectTextureEx(TextureRef Texture, int32_t SpriteWidth, int32_t SpripteHeight, int32_t texWidth,
                             int32_t texHeight, int16_t FrameCount, int16_t speed, uint32_t colorKey, int32_t tranX,
                             int32_t tranY);
    void LoadEffectTexture1(TextureRef Texture, int32_t SpriteWidth, int32_t SpripteHeight, int32_t texWidth,
                            int32_t texHeight, int16_t FrameCount, int16_t speed, uint32_t colorKey, int32_t tranX,
                            int32_t tranY);
    void LoadParticleEffect(int32_t id, int32_t x, int32_t y);
    void LoadEffectTextureQL(int16_t totalFrame, int16_t frameSpeed, const std::vector<TextureRef>& Texture,
                             const std::vector<float>& tranX, const std::vector<float>& tranY,
                             const std::vector<float>& tWidth, const std::vector<float>& tHeight);
    void LoadEffectTextureFromRes(int32_t key, int32_t SpriteWidth, int32_t SpriteHeight, int16_t FrameCount,
                                  int16_t speed, uint32_t colorKey);
    void MoveEffect(float dx, float dy);
    void MoveEffect1(float dx, float dy);
    void MoveParticleEffect(float dx, float dy);

    void Render(int16_t bLostDevice = kFalse);
    int32_t MouseIn(int32_t x, int32_t y, int16_t IsClick, int16_t MouseDown, int16_t Dclick, int16_t itype = 0);
    void UseSkill(int32_t FireTime, int32_t coolingTime, int16_t Own, int32_t ElapseTime);
    void SetTooltip(std::u16string_view TipText, UI_clsToolTip& ToolTip);
    void SetTipTexture(UI_clsPicture& ThePic);
    // Despite its name this changes nothing in the picture: it copies the stored tip picture ids
    // into `out`, replacing whatever the caller's vector held.
    void SetResID(std::vector<int32_t>& out) const { out = tipPicIds_; }
    void SetRotationCenter(float x, float y) { rotationCenter_ = {x, y}; }
    void ShowTextEx(std::u16string_view text, int32_t showtime);
    void CheckAutoRelease(int16_t bRender);
    void DrawPointList(const std::vector<int32_t>& posX, const std::vector<int32_t>& posY);
    void ClearPointPath();
    void Delete();

    // State read by hosts and tests.
    int16_t CurrentAlpha() const { return currentAlpha_; }
    int16_t TargetAlpha() const { return targetAlpha_; }
    int16_t Fading() const { return fading_; }
    int16_t FlashGreen() const { return flashGreen_; }
    int16_t PressInside() const { return pressInside_; }
    const std::u16string& NumberText() const { return numberText_; }
    int16_t NumberShown() const { return numberShown_; }
    // The x of each shown number character, in the order drawn by the last Render.
    const std::vector<int32_t>& NumberXs() const { return numberXs_; }
    int32_t CaptionWidth() const { return captionWidth_; }
    int32_t CaptionHeight() const { return captionHeight_; }
    // Where the last Render put the caption.
    platform::gfx::Vector2 CaptionPosition() const;
    const TextureInfo& PictureInfo() const { return picture_; }
    // An empty byte buffer stands for "no cache", so there is no separate flag to keep in step;
    // emptying the buffer is enough to make this answer false.
    bool AlphaCached() const { return !alphaCache_.bytes.empty(); }
    // Do not keep the returned reference across a new load of the same overlay: StartOverlay
    // deletes the old animation, and the reference would then point at a destroyed object.
    UI_clsAnimation& EffectAnim();
    UI_clsAnimation& EffectAnim1();
    UI_clsAnimation& ParticleAnim();
    int16_t SkillActive() const { return skillActive_; }
    double SweepAngle() const { return sweepAngle_; }
    double StartAngle() const { return startAngle_; }
    // `k` must lie between 0 and 7. The index is not checked, and a negative number turns into a
    // huge size_t in the cast.
    const TextureInfo& CooldownSector(int k) const { return sectors_[static_cast<size_t>(k)]; }
    // Builds the wipe for angle `a` (degrees swept) over the current rectangle.
    void BuildCooldownSectors(float a);
    int16_t PathStep() const { return pathStep_; }
    // The list is never empty on a new picture: it starts with one default vertex, so a size of 1,
    // not 0, is the state without a path.
    const std::vector<TLVertex>& PathPoints() const { return pathPoints_; }
    // The points that got a dot in the last Render.
    const std::vector<int32_t>& PathDots() const { return pathDots_; }
    int32_t TipLayouts() const { return tipLayouts_; }

private:
    void StandardLook();
    void BlankLook(int32_t spriteWidth, int32_t spriteHeight, bool original);
    void RenderCaption(uint32_t rimColour);
    void Centre(UI_clsAnimation& anim, float w, float h);
    // A looping overlay sheet in `anim` (the old one deleted), shown (`shown` set) and centred.
    void StartOverlay(std::unique_ptr<UI_clsAnimation>& anim, int16_t& shown, TextureRef texture, int32_t spriteWidth,
                      int32_t spriteHeight, int32_t texWidth, int32_t texHeight, int16_t frameCount, int16_t speed,
                      int32_t tranX, int32_t tranY);
    void DrawPicture();
    void DrawOverlays();
    void DrawPath();
    void DrawNumber();
    void StepFade();
    void StepFlash();
    void UpdateSkillCooldown();
    void DrawSectors();
    void TakeGrab(int32_t x, int32_t y);

    TextureInfo picture_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    // The current, original and draw geometry are kept side by side. The inline setters of one set
    // do not touch the others, so code that resizes or moves the picture has to decide for itself
    // which of them must follow.
    float originalWidth_ = 0, originalHeight_ = 0;
    float drawLeft_ = 0, drawTop_ = 0, drawWidth_ = 0, drawHeight_ = 0;
    float originalLeft_ = 0, originalTop_ = 0;
    float angle_ = 0;
    platform::gfx::Vector2 rotationCenter_;
    uint32_t alphaColor_ = 0;
    uint8_t keptRed_ = 0, keptGreen_ = 0, keptBlue_ = 0;
    int16_t currentAlpha_ = 0, targetAlpha_ = 0;
    int16_t fading_ = kFalse;
    int32_t fadeStep_ = 0;
    // Take time differences by unsigned subtraction, which stays right when the tick count wraps:
    // from 0xFFFFFFFB to 5 gives 10. Comparing two ticks with < fails at that point.
    uint32_t fadeTick_ = 0;
    // The direction starts at 1 rather than 0, since a step multiplied by or added from a zero
    // direction would never move the colour.
    int16_t isFlash_ = kFalse, flashGreen_ = 0, flashBlue_ = 0, flashDir_ = 1;
    uint32_t flashTick_ = 0;
    int16_t visible_ = kFalse, canmove_ = kFalse, active_ = kFalse, showTips_ = kFalse, isAlphaBlend_ = kFalse;
    int16_t isPick_ = kFalse, isDropGoods_ = kFalse, zorder_ = 0;
    int32_t goodsId_ = 0;
    int16_t goodsIndex_ = 0;
    std::u16string goodsName_;
    int16_t goodsStyle_ = 0, goodsTextHeight_ = 0;
    std::string picturePath_;
    std::u16string text_, fontName_;
    int16_t fontSize_ = 0;
    uint32_t fontColor_ = 0;
    float textLeft_ = 0, textTop_ = 0;
    TextureRef captionTexture_;
    int32_t captionWidth_ = 0, captionHeight_ = 0;
    std::u16string numberText_;
    int32_t numberHoldTime_ = 0;
    uint32_t numberTick_ = 0;
    int16_t numberShown_ = 0;
    bool numberDone_ = false;
    std::vector<int32_t> numberXs_;
    std::u16string tooltiptext_;
    TextureRef tipTexture_;
    int32_t tooltipWidth_ = 0, tooltipHeight_ = 0, tipLabelLeft_ = 0, tipLabelTop_ = 0;
    std::vector<int32_t> tipPicIds_;
    std::u16string lastTipText_;
    uint32_t hiddenSince_ = 0;
    bool tipReleased_ = false;
    int32_t tipLayouts_ = 0;
    int16_t pressInside_ = kFalse;
    std::array<int32_t, 2> grab_{};
    // Three pairs of numbers, as many as there are overlay animations, kept apart from the
    // picture's own pair in grab_ so that one drag can hold separate offsets for them.
    std::array<std::array<int32_t, 2>, 3> overlayGrab_{};
    TexturePixels alphaCache_;

    // Overlays, path and skill.
    std::unique_ptr<UI_clsAnimation> effectAnim_, effectAnim1_, particleAnim_;
    int16_t showEffect_ = kFalse, showEffect1_ = kFalse, showParticleEffect_ = kFalse, loopEffect_ = kFalse;
    int16_t effectLevel_ = 0;
    std::vector<TLVertex> pathPoints_ = std::vector<TLVertex>(1);
    // The step starts at 1, which is one past the only index in the initial path list. Check it
    // against the size of pathPoints_ before using it as an index.
    int16_t pathStep_ = 1;
    std::vector<int32_t> pathDots_;
    int16_t skillState_ = 0, skillActive_ = kFalse, skillOwn_ = kFalse;
    // Held as double so that fractions survive from one update to the next; the SK_ getters round
    // only the copy they return.
    double skFireTime_ = 0, skCoolingTime_ = 0, skElapseTime_ = 0;
    double sweepAngle_ = 0, startAngle_ = 0, phaseStart_ = 0;
    int32_t wastingSP_ = 0;
    // The size of 8 is also the limit for CooldownSector, which does not check its argument, so
    // the two have to change together.
    std::array<TextureInfo, 8> sectors_;
    std::array<uint32_t, 3> sectorColors_{};
};

}  // namespace toolkit
