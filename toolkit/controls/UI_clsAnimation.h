// A frame animation on a toolkit window: frames cut from one sprite sheet (a file, a ready
// texture or a ResTable image) or one texture per frame, played at a fixed interval once or in
// a loop; late frames skip ahead by the rounded number of intervals (one after a long stall).
// It can end on a still picture with a small caption, or host one of the engine's screen
// particle effects instead of frames.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

// A forward declaration is enough for the unique_ptr member only because the constructor and
// destructor are defined in the .cpp, where the full type is known.
class UI_clsFont;

class UI_clsAnimation {
public:
    UI_clsAnimation();
    ~UI_clsAnimation();
    // A copy would uncount the same textures and delete the same particle handle a second time, so
    // copying is ruled out.
    UI_clsAnimation(const UI_clsAnimation&) = delete;
    UI_clsAnimation& operator=(const UI_clsAnimation&) = delete;

    const std::u16string& Tag() const { return tag_; }
    void SetTag(std::u16string_view v) { tag_ = v; }
    int16_t speed() const { return speed_; }
    void Setspeed(int16_t v) { speed_ = v; }
    // The count is held in 32 bits but handed out in 16, so a count above 32767 does not survive
    // this getter.
    int16_t FrameCount() const { return static_cast<int16_t>(frameCount_); }
    void SetFrameCount(int16_t v) { frameCount_ = v; }
    float Left() const { return left_; }
    void SetLeft(float v);
    float Top() const { return top_; }
    void SetTop(float v);
    float ScX() const { return scX_; }
    void SetScX(float v) { scX_ = v; }
    float ScY() const { return scY_; }
    void SetScY(float v) { scY_ = v; }
    int32_t width() const;
    // Does not clamp drawWidth_ and drawX_ again; after shrinking the frame, set them anew.
    void Setwidth(int32_t v) { width_ = static_cast<float>(v); }
    int32_t height() const;
    void Setheight(int32_t v) { height_ = static_cast<float>(v); }
    int32_t PicWidth() const { return picWidth_; }
    int32_t PicHeight() const { return picHeight_; }
    float DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(float v);
    float DrawX() const { return drawX_; }
    void SetDrawX(float v);
    float Rotation() const { return rotation_; }
    void SetRotation(float v) { rotation_ = v; }
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v);
    int16_t IsLoop() const { return isLoop_; }
    void SetIsLoop(int16_t v) { isLoop_ = v; }
    int16_t isOver() const { return isOver_; }
    void SetisOver(int16_t v) { isOver_ = v; }
    int16_t Pause() const { return pause_; }
    void SetPause(int16_t v);
    std::u16string tooltiptext() const;
    void Settooltiptext(std::u16string_view v) { tooltip_ = v; }
    const std::u16string& text() const { return text_; }
    void Settext(std::u16string_view v);
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& v) { picture_ = v; }
    int32_t ParticleID() const { return particleId_; }
    int32_t hParticleID() const { return hParticleId_; }

    void CreateSprite(const std::string& path, float left, float top, int32_t frameWidth, int32_t frameHeight,
                      int32_t sheetWidth, float sheetHeight, float frameCount, int16_t speed, uint32_t colourKey,
                      int32_t offsetX, int32_t offsetY);
    void CreateSpriteUI(int32_t resKey, int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth, float sheetHeight,
                        float frameCount, int16_t speed, uint32_t colourKey);
    void CreateSpriteEx(TextureRef texture, int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth,
                        int32_t sheetHeight, int16_t frameCount, int16_t speed, int32_t offsetX, int32_t offsetY);
    void CreateSpriteQL(int16_t frameCount, int16_t speed, const std::vector<TextureRef>& textures,
                        const std::vector<float>& offsetsX, const std::vector<float>& offsetsY,
                        const std::vector<float>& widths, const std::vector<float>& heights);
    void CreateParticleEffect(int32_t templateId, int32_t x, int32_t y);
    void LoadTexture(const std::string& path, int32_t left, int32_t top, int32_t width, int32_t height);
    void LoadTextureEx(TextureRef texture, int32_t left, int32_t top, int32_t width, int32_t height, int32_t sourceX,
                       int32_t sourceY);
    void StartAnimation(int16_t startFrame);
    // Skips to the end picture without touching visible_, so a hidden object stays hidden.
    void showpicture() { isOver_ = kTrue; }
    void ShowAnimation();
    void Render() { ShowAnimation(); }
    int32_t MouseIn(int32_t x, int32_t y, int16_t click, int16_t down, int16_t dclick);
    // Releases textures, the particle effect and the caption font's resources; the destructor
    // calls it too.
    void Delete();

    int32_t CurrentFrame() const { return currentFrame_; }
    int16_t Playing() const { return playing_; }

private:
    void LayoutCaption();
    void DrawFrame();
    int32_t UsableFrames() const;
    void RestoreDrawingState();

    std::u16string tag_, tooltip_, text_;
    std::string picture_;
    // This and the other int16_t flags are tested only for zero or nonzero.
    int16_t visible_ = kFalse;
    // Screen position, and the size of one frame, not of the sheet.
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    // Size of the whole sheet; its width decides how many frames DrawFrame finds in a row.
    int32_t picWidth_ = 0, picHeight_ = 0;
    int32_t frameCount_ = 0;
    // Interval per frame in timeGetTime ticks, that is milliseconds. Zero or less holds the
    // current frame.
    int16_t speed_ = 0;
    float scX_ = 1, scY_ = 1, rotation_ = 0;
    // drawWidth_ trims the frame from the right, drawX_ from the left.
    float drawWidth_ = 0, drawX_ = 0;
    int16_t isLoop_ = kFalse, isOver_ = kFalse, pause_ = kFalse, playing_ = kFalse;
    // Counts from 0; on a sheet it is turned into a column and a row.
    int32_t currentFrame_ = 0;
    // Tick at which the current frame's interval began.
    uint32_t frameStart_ = 0;
    TextureRef sheet_;
    // Where a single-frame image starts in its sheet. Sheets with several frames are always cut
    // from the top left corner.
    int32_t sheetOffsetX_ = 0, sheetOffsetY_ = 0;
    int16_t useResTable_ = kFalse;
    // Index into ResTable, used only while useResTable_ is set; 0 means no image.
    int32_t resId_ = 0;
    int16_t useFrameTextures_ = kFalse;
    // Starts with one empty slot so that element 0 can be read before any textures are given.
    std::vector<TextureRef> frameTextures_ = std::vector<TextureRef>(1);
    std::vector<float> frameOffsetX_, frameOffsetY_, frameWidths_, frameHeights_ = std::vector<float>(1);
    TextureRef pictureTexture_;
    // Left and top relative to the sprite, then width and height.
    std::array<int32_t, 4> pictureRect_{};
    int32_t pictureSourceX_ = 0, pictureSourceY_ = 0;
    // Created on the first use of a caption, so animations without text carry no font.
    std::unique_ptr<UI_clsFont> captionFont_;
    int32_t captionWidth_ = 0, captionHeight_ = 0;
    // The template asked for, and the engine's handle for the running effect; a handle of 0 means
    // there is none.
    int32_t particleId_ = 0, hParticleId_ = 0;
};

}  // namespace toolkit
