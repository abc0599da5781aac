// The toolkit's image button: a picture (skin element with one piece per state, a file, a ready
// texture or an image-pack resource) with a centred caption. Its State bits (1 disabled,
// 2 pressed, 4 hover, 8 checked) follow the host's per-frame poll; it brightens while hovered,
// can shift one pixel while pressed and can ignore presses on transparent pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit {

// The forward declaration is enough because the header holds the label only through a unique_ptr.
// Destroying that pointer needs the complete type, so the destructor is declared here and must be
// defined where UI_clsLabel is complete.
class UI_clsLabel;

// Setters with a body here only store the value, while those declared without one run further
// code. The member initialisers give an invisible, disabled button of size 0 before the
// constructor body runs.
class UI_clsButton {
public:
    UI_clsButton();
    ~UI_clsButton();
    UI_clsButton(const UI_clsButton&) = delete;
    UI_clsButton& operator=(const UI_clsButton&) = delete;

    void SetTransparency(int16_t Trans);
    float angle() const { return angle_; }
    void Setangle(float v) { angle_ = v; }
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int16_t Enabled() const { return enabled_; }
    void SetEnabled(int16_t v);
    const std::u16string& Tag() const { return tag_; }
    void SetTag(std::u16string_view v) { tag_ = v; }
    int16_t ClickEffect() const { return clickEffect_; }
    void SetClickEffect(int16_t v) { clickEffect_ = v; }
    const std::u16string& caption() const { return caption_; }
    void Setcaption(std::u16string_view v);
    float Left() const { return left_; }
    void SetLeft(float v);
    float Top() const { return top_; }
    void SetTop(float v);
    float width() const { return width_; }
    void Setwidth(float v);
    float height() const { return height_; }
    void Setheight(float v);
    uint32_t FocusColor() const { return focusColor_; }
    // The stored colour is v passed through WithAlpha with the alpha_ of this moment, so
    // FocusColor can return something other than the v that was set.
    void SetFocusColor(uint32_t v) { focusColor_ = WithAlpha(v, alpha_); }
    uint32_t AlphaColor() const { return alphaColor_; }
    void SetAlphaColor(uint32_t v) { alphaColor_ = v; }
    int16_t IsPick() const { return isPick_; }
    void SetIsPick(int16_t v) { isPick_ = v; }
    int16_t IsRimFont() const { return isRimFont_; }
    void SetIsRimFont(int16_t v);
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& path);
    const std::u16string& FontName() const { return fontName_; }
    void SetFontName(std::u16string_view v);
    uint32_t fontcolor() const { return fontColor_; }
    void Setfontcolor(uint32_t v);
    int16_t fontSize() const { return fontSize_; }
    void SetfontSize(int16_t v);
    // The value is a sum of state bits, so states combine: 12 is 8 + 4, a checked button under the
    // pointer. Test single bits rather than comparing the whole value.
    int32_t State() const { return state_; }
    void SetState(int32_t v);
    const std::u16string& SkinName() const { return skinName_; }
    const std::u16string& ButtonSkinName() const { return buttonSkinName_; }
    const std::u16string& tooltiptext() const { return tooltip_; }
    void Settooltiptext(std::u16string_view v) { tooltip_ = v; }
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }
    int16_t IsAlphaBlend() const { return isAlphaBlend_; }
    void SetIsAlphaBlend(int16_t v) { isAlphaBlend_ = v; }

    void Create(const std::string& TexturePath, int32_t width, int32_t height, std::u16string_view FontName,
                int32_t fontSize, uint32_t FntColor, uint32_t colorKey);
    // The reference is taken by value, so a caller may move its own in, as
    // UI_clsComboBox::CreateEx does.
    void CreateEx(TextureRef Texture, int32_t width, int32_t height, std::u16string_view FontName, int32_t fontSize,
                  uint32_t FntColor, uint32_t colorKey, int32_t tranX, int32_t tranY);
    void CreateFromSkin(std::u16string_view SkinName, std::u16string_view buttonName);
    void LoadPicFromTexture(TextureRef Texture, int32_t width, int32_t height, int32_t tranX, int32_t tranY);
    void LoadMoveTexture(const std::string& path, int32_t width, int32_t height);
    void LoadMoveTextureEx(TextureRef Texture, int32_t width, int32_t height, int32_t tranX, int32_t tranY);
    void LoadTextureFromRes(int32_t key);
    void Render();
    // All three mouse flags are int16_t, so swapped arguments compile without complaint. IsClick
    // comes before MouseDown here, the reverse of UI_clsComboBox::MouseIn, which compares this
    // result with kHitClick.
    int16_t MouseIn(float x, float y, int16_t IsClick, int16_t MouseDown, int16_t Dclick);
    void ForceRender(int16_t flag) { forceRender_ = flag; }
    // The combo box calls this and then destroys the button, so the destructor also runs on a
    // button that has already been deleted.
    void Delete();

    int16_t Hover() const { return hover_; }
    // The colour and skin slot the next Render draws with.
    uint32_t DrawColour() const;
    int SkinSlot() const;
    // The button keeps ownership. The pointer is null while no label exists and dangles once
    // label_ is replaced or the button is destroyed, so callers test it and don't store it.
    UI_clsLabel* CaptionLabel() const { return label_.get(); }
    bool AlphaCached() const { return !cache_.bytes.empty(); }

private:
    void BuildCaption();
    void PlaceLabel();
    void MakeLabel();
    uint32_t CaptionColour() const;
    const struct SkinElement* Element() const;
    // Replaces the whole record instead of just emptying the bytes, so no size or other detail of
    // the former picture stays behind with the pixels.
    void ForgetPickCache() { cache_ = {}; }
    // Being const, this can't fill cache_, which is not mutable. A non-const method has to load
    // the pixels before they can be looked up here.
    uint8_t PickedAlpha(float x, float y) const;

    float angle_ = 0;
    int16_t visible_ = kFalse, enabled_ = kFalse;
    std::u16string tag_, tooltip_;
    int16_t clickEffect_ = kFalse;
    std::u16string caption_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    uint32_t focusColor_ = 0, alphaColor_ = 0;
    int16_t isPick_ = kFalse, isRimFont_ = kFalse;
    std::string picture_;
    std::u16string fontName_;
    uint32_t fontColor_ = 0;
    int16_t fontSize_ = 0;
    int32_t originalWidth_ = 0, originalHeight_ = 0;
    int32_t state_ = 0;
    std::u16string skinName_, buttonSkinName_;
    int16_t zorder_ = 0, isAlphaBlend_ = kFalse;
    TextureInfo picture0_, moveTexture_;
    int32_t resId_ = 0;
    int16_t skinMode_ = kFalse;
    size_t skinIndex_ = 0, elementIndex_ = 0;
    int16_t alpha_ = 0;
    // Sole owner of the caption label. This member also makes the class impossible to copy, in
    // line with the deleted copy operations above.
    std::unique_ptr<UI_clsLabel> label_;
    int16_t hover_ = kFalse, effectShifted_ = kFalse, pressOutside_ = kFalse;
    TexturePixels cache_;
    int16_t forceRender_ = kFalse;
    int32_t builtState_ = 0;
};

}  // namespace toolkit
