// The background panel of every toolkit window: a skin frame composed to the window's size (or
// a picture file, a ready texture, an image-pack resource, or nine frame files), paintings
// composed onto its bitmap once, a list of text runs, alpha fades, and the per-frame mouse poll
// that drags the panel while a press that began on it lasts.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit {

// The declaration alone is enough because the form holds its font through a unique_ptr. Destroying
// that pointer needs the complete class, so the form's destructor must stay out of this header
// unless the font's header is included here.
class UI_clsFont;

class UI_clsForm {
public:
    // A painting is identified either by skin and element names or by resource id and type, and is
    // kept so that it can be replayed. Positions and sizes are 16-bit here although the painting
    // calls take 32-bit values, so a record can hold coordinates from -32768 to 32767.
    struct PaintRecord {
        std::u16string skinName, elementName;
        int16_t resId = 0, resType = 0;
        int16_t left = 0, top = 0, width = 0, height = 0;
        int16_t blend = 0;
    };
    struct TextRecord {
        std::u16string text, fontName;
        uint32_t colour = 0;
        int16_t size = 0, style = 0;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    UI_clsForm();
    ~UI_clsForm();
    // Copying is off because pending_ is a raw bitmap pointer and textFont_ has a single owner. A
    // member-wise copy would leave two forms pointing at one bitmap with no way to tell which may
    // release it.
    UI_clsForm(const UI_clsForm&) = delete;
    UI_clsForm& operator=(const UI_clsForm&) = delete;

    int32_t Alignment() const { return alignment_; }
    // Setters with a body in this header store their value and do nothing more, so calling one
    // neither lays out nor redraws the form.
    void SetAlignment(int32_t v) { alignment_ = v; }
    void SetTransparency(int16_t trans, int16_t bFadeEffect = kFalse);
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v);
    // The position is held as a float and rounded on each read. Code inside the class that needs
    // the exact position must use left_ and top_, since a value read here has lost its fraction.
    int32_t Left() const { return RoundEven(left_); }
    void SetLeft(int32_t v);
    int32_t Top() const { return RoundEven(top_); }
    void SetTop(int32_t v);
    int32_t width() const { return width_; }
    void Setwidth(int32_t v);
    int32_t height() const { return height_; }
    void Setheight(int32_t v);
    // The size the window was designed at; kept for the program's layout code.
    int32_t OriginalWidth() const { return originalWidth_; }
    void SetOriginalWidth(int32_t v) { originalWidth_ = v; }
    int32_t OriginalHeight() const { return originalHeight_; }
    void SetOriginalHeight(int32_t v) { originalHeight_ = v; }
    uint32_t ColorFocus() const { return colorFocus_; }
    void SetColorFocus(uint32_t v) { colorFocus_ = v; }
    const std::u16string& caption() const { return caption_; }
    // The view's characters are copied into the form's own string, so the caller's buffer may go
    // away after the call. The same holds for SetTag.
    void Setcaption(std::u16string_view v) { caption_ = v; }
    const std::u16string& Tag() const { return tag_; }
    void SetTag(std::u16string_view v) { tag_ = v; }
    int16_t canmove() const { return canmove_; }
    void Setcanmove(int16_t v) { canmove_ = v; }
    int16_t Active() const { return active_; }
    void SetActive(int16_t v) { active_ = v; }
    const std::u16string& SkinName() const { return skinName_; }
    const std::u16string& FormSkinName() const { return formSkinName_; }
    int16_t bMouseDownInForm() const { return mouseDownInForm_; }
    // Writes two flags at once: the one the getter reports and the private pressOnForm_. Passing
    // kFalse therefore clears both records of a press, and the getter alone does not show the
    // state of the second.
    void SetbMouseDownInForm(int16_t v) { mouseDownInForm_ = pressOnForm_ = v; }
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& path);
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }
    int16_t IsAlphaBlend() const { return isAlphaBlend_; }
    void SetIsAlphaBlend(int16_t v) { isAlphaBlend_ = v; }

    // The array type fixes the number of files at nine when compiling, the same count as
    // framePieces_; the two must change together.
    void Create(const std::array<std::string, 9>& frameFiles, uint32_t CKey);
    void CreateFromSkin(std::u16string_view SkinName, std::u16string_view FormName, int32_t width, int32_t height);
    void RenderToForm(std::u16string_view SkinName, std::u16string_view PanelName, int32_t Left, int32_t Top,
                      int32_t width, int32_t height, int16_t IsBlend);
    // Paints the first frame image of engine picture (ResType, ResId), fetched through the
    // host's engine binding (UI_HostEngine.h), and records the painting for replays.
    void RenderToFormQL(int16_t ResType, int16_t ResId, int32_t Left, int32_t Top, int16_t IsBlend);
    // The bitmap pointer is taken by reference, so the call is able to change the caller's own
    // variable. Read that variable again afterwards instead of relying on an earlier copy of the
    // pointer.
    void RenderToFormEx(FIBITMAP*& resDIB, int32_t Left, int32_t Top, int16_t IsBlend);
    void LoadPicFormTexture(TextureRef Texture, int32_t width, int32_t height, int32_t tranX, int32_t tranY);
    void LoadTextureFormRes(int32_t ResId);
    void Render();
    int16_t MouseIn(float x, float y, int16_t IsClick, int16_t MouseDown, int16_t Dclick, int16_t itype = 0);
    int16_t CheckRect(float x, float y, int16_t IsClick, int16_t MouseDown);
    void CheckAutoRelease();
    void PrintText(const std::vector<std::u16string>& TextArr);
    void UpdateText(std::u16string_view text, int16_t Index, uint32_t color);
    void Clear();
    void RenderText();
    void FadeEffect(int16_t Trans);
    // Draws nothing itself; it stores the flag for later code to read.
    void ForceRender(int16_t flag) { forceRender_ = flag; }
    void Delete();

    int16_t CurrentAlpha() const { return currentAlpha_; }
    int16_t TargetAlpha() const { return targetAlpha_; }
    int16_t Fading() const { return fading_; }
    // Hands out the form's own pointer, which is null on a new form. The caller borrows it and
    // must not unload it.
    FIBITMAP* PendingBitmap() const { return pending_; }
    // The reference is to the live list. Adding a record can move the elements, so do not keep a
    // reference to a single record across a painting call.
    const std::vector<PaintRecord>& PaintList() const { return paintList_; }
    const TextureInfo& FormPicture() const { return formPicture_; }
    // A borrowed pointer, null while no font has been made; the form keeps ownership.
    UI_clsFont* TextFont() const { return textFont_.get(); }
    int16_t Released() const { return released_; }

private:
    bool RenderFlag() const;
    void SetPending(FIBITMAP* bitmap);
    void ComposeSkin();
    void LayoutFrame();
    void LayoutTexts();
    bool OpaqueAt(float x, float y);
    void Paint(FIBITMAP* source, int32_t left, int32_t top, int16_t blend);

    int32_t alignment_ = 0;
    // A new form is hidden, and has zero size, until something sets these fields.
    int16_t visible_ = kFalse;
    float left_ = 0, top_ = 0;
    int32_t width_ = 0, height_ = 0;
    int32_t originalWidth_ = 0, originalHeight_ = 0;
    uint32_t colorFocus_ = 0;
    std::u16string caption_, tag_;
    int16_t canmove_ = kFalse, active_ = kFalse;
    std::u16string skinName_, formSkinName_;
    int16_t mouseDownInForm_ = kFalse;
    std::string picture_;
    int16_t zorder_ = 0, isAlphaBlend_ = kFalse;
    std::array<TextureInfo, 9> framePieces_;
    TextureInfo formPicture_;
    int32_t resId_ = 0;
    FIBITMAP* pending_ = nullptr;
    // This list and the two after it start with one default element instead of none. On a new form
    // size() is 1 although nothing has been painted or printed, so the size must not be taken as a
    // count of real entries.
    std::vector<PaintRecord> paintList_ = std::vector<PaintRecord>(1);
    std::vector<TextRecord> textRecords_ = std::vector<TextRecord>(1);
    std::vector<std::u16string> textRuns_ = std::vector<std::u16string>(1);
    std::unique_ptr<UI_clsFont> textFont_;
    int16_t textSeparate_ = kFalse;
    // Both alphas start at 0 with fading_ off, so a new form has no fade under way.
    int16_t targetAlpha_ = 0, currentAlpha_ = 0;
    int16_t fading_ = kFalse;
    int32_t fadeStep_ = 0;
    uint32_t lastFadeTime_ = 0;
    uint32_t colorKey_ = 0;
    int16_t pressOnForm_ = kFalse;
    int32_t grabX_ = 0, grabY_ = 0;
    int16_t rectPressed_ = kFalse, rectHit_ = kFalse;
    int16_t forceRender_ = kFalse;
    uint32_t hiddenSince_ = 0;
    int16_t released_ = kFalse;
};

}  // namespace toolkit
