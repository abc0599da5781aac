/*
 * Draws a push button from a skin element, a shared ResTable image or its own textures, with a
 * label on top, and turns mouse input into hit codes. A Create method chooses the source and makes
 * the label; until then the caption methods do nothing. MouseIn works out state_, hover_ and the
 * tint, and Render only reads them, so MouseIn has to run for the look to follow the mouse.
 * Whatever changes the caption's look goes through BuildCaption, while plain moves need only
 * PlaceLabel. The low bits of state_ mean 1 disabled, 2 pressed, 4 hover and 8 checked.
 */
#include "toolkit/controls/UI_clsButton.h"

#include <algorithm>

#include "platform/system/Files.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {

// Handed to the loader as the colour key wherever the caller has no say in it.
constexpr uint32_t kMagenta = 0xFFFF00FFu;
constexpr int kButtons = static_cast<int>(SkinSection::Buttons);

}  // namespace

UI_clsButton::UI_clsButton() = default;

UI_clsButton::~UI_clsButton() { Delete(); }

// Looks the element up afresh from two indices, so no pointer into the skin table is kept between
// calls. It gives null when either index is out of range, and callers must allow for that.
const SkinElement* UI_clsButton::Element() const {
    const auto& table = UI().SkinTable;
    if (skinIndex_ >= table.size()) return nullptr;
    const auto& elements = table[skinIndex_].sections[kButtons];
    return elementIndex_ < elements.size() ? &elements[elementIndex_] : nullptr;
}

void UI_clsButton::MakeLabel() {
    if (!label_) label_ = std::make_unique<UI_clsLabel>();
    label_->Create();
    label_->SetStyle(8);
}

// The label gets the new alpha at once; the picture tint takes it up when MouseIn next rebuilds
// focusColor_.
void UI_clsButton::SetTransparency(int16_t Trans) {
    alpha_ = WrapAlpha(Trans);
    BuildCaption();
}

void UI_clsButton::SetEnabled(int16_t v) {
    enabled_ = v;
    BuildCaption();
}

// Empty text is ignored, so this cannot clear a caption; Create and CreateEx do that.
void UI_clsButton::Setcaption(std::u16string_view v) {
    if (v.empty() || v == caption_) return;
    caption_ = v;
    BuildCaption();
}

void UI_clsButton::SetLeft(float v) {
    if (v == left_) return;
    left_ = v;
    PlaceLabel();
}

void UI_clsButton::SetTop(float v) {
    if (v == top_) return;
    top_ = v;
    PlaceLabel();
}

void UI_clsButton::Setwidth(float v) {
    if (v == width_) return;
    // Sizes below 1 are raised to 1, so a width of 0 is stored as 1.
    width_ = v < 1 ? 1 : v;
    PlaceLabel();
}

void UI_clsButton::Setheight(float v) {
    if (v == height_) return;
    height_ = v < 1 ? 1 : v;
    PlaceLabel();
}

void UI_clsButton::SetIsRimFont(int16_t v) {
    isRimFont_ = v;
    if (label_) label_->SetIsRimFont(v);
}

void UI_clsButton::SetPicture(const std::string& path) {
    if (path.empty()) return;
    // The path is remembered even when the file does not exist; in that case the old texture stays
    // in use.
    picture_ = path;
    if (!platform::sys::FileExists(platform::sys::ResolvePath(path))) return;
    UncountTexture(picture0_.Texture.get());
    LoadTextureFile(picture0_, path, kMagenta);
    CountTexture(picture0_.Texture.get());
}

void UI_clsButton::SetFontName(std::u16string_view v) {
    fontName_ = v;
    if (!caption_.empty()) BuildCaption();
}

void UI_clsButton::Setfontcolor(uint32_t v) {
    // The alpha given in v is replaced by the button's own, so text and button fade together.
    fontColor_ = WithAlpha(v, alpha_);
    if (!caption_.empty()) BuildCaption();
}

void UI_clsButton::SetfontSize(int16_t v) {
    fontSize_ = v;
    if (!caption_.empty()) BuildCaption();
}

void UI_clsButton::SetState(int32_t v) {
    if (v == state_) return;
    state_ = v;
    BuildCaption();
}

// Builds a button from a picture file and resets its text settings. The caption is emptied, so
// call Setcaption afterwards.
void UI_clsButton::Create(const std::string& TexturePath, int32_t width, int32_t height, std::u16string_view FontName,
                          int32_t fontSize, uint32_t FntColor, uint32_t colorKey) {
    visible_ = enabled_ = kTrue;
    focusColor_ = ARGB(255, 230, 230, 230);
    caption_.clear();
    picture_ = TexturePath;
    fontName_ = FontName;
    fontSize_ = ClampInt16(fontSize);
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    clickEffect_ = isRimFont_ = kTrue;
    alpha_ = 255;
    fontColor_ = WithAlpha(FntColor, 255);
    UncountTexture(picture0_.Texture.get());
    LoadTextureFile(picture0_, TexturePath, colorKey);
    CountTexture(picture0_.Texture.get());
    // A size of 0 means the picture's own size, which is known only after the load above. For an
    // 80 by 24 picture, width 0 and height 30 give a button of 80 by 30.
    if (width == 0) width_ = static_cast<float>(originalWidth_ = picture0_.width);
    if (height == 0) height_ = static_cast<float>(originalHeight_ = picture0_.height);
    MakeLabel();
    BuildCaption();
    resId_ = 0;
    forceRender_ = kFalse;
    skinMode_ = kFalse;
}

// Same as Create, but with a ready texture whose part to draw starts at (tranX, tranY). The colour
// key argument is not used, and the size is taken as given, without the 0 rule of Create.
void UI_clsButton::CreateEx(TextureRef Texture, int32_t width, int32_t height, std::u16string_view FontName,
                            int32_t fontSize, uint32_t FntColor, uint32_t, int32_t tranX, int32_t tranY) {
    visible_ = enabled_ = kTrue;
    focusColor_ = ARGB(255, 230, 230, 230);
    caption_.clear();
    picture_.clear();
    fontName_ = FontName;
    fontSize_ = ClampInt16(fontSize);
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    clickEffect_ = isRimFont_ = kTrue;
    alpha_ = 255;
    fontColor_ = WithAlpha(FntColor, 255);
    originalWidth_ = width;
    originalHeight_ = height;
    UncountTexture(picture0_.Texture.get());
    picture0_.Texture = std::move(Texture);
    CountTexture(picture0_.Texture.get());
    picture0_.width = width;
    picture0_.height = height;
    picture0_.tranX = tranX;
    picture0_.tranY = tranY;
    skinMode_ = kFalse;
    resId_ = 0;
    forceRender_ = kFalse;
    MakeLabel();
}

void UI_clsButton::CreateFromSkin(std::u16string_view SkinName, std::u16string_view buttonName) {
    // Asking again for the same pair of names does nothing, so it does not reset colours or size
    // either.
    if (SkinName == skinName_ && buttonName == buttonSkinName_) return;
    const auto& table = UI().SkinTable;
    if (!SkinName.empty() && !buttonName.empty()) {
        for (size_t s = 0; s < table.size(); ++s) {
            if (table[s].name != SkinName) continue;
            const auto& elements = table[s].sections[kButtons];
            // Element 0 is never matched by name. If a name occurs twice, the first skin and the
            // first element win.
            for (size_t e = 1; e < elements.size(); ++e)
                if (elements[e].name == buttonName) {
                    skinIndex_ = s;
                    elementIndex_ = e;
                    break;
                }
            break;
        }
    }
    skinName_ = SkinName;
    buttonSkinName_ = buttonName;
    enabled_ = kTrue;
    focusColor_ = 0xFFFFFFFFu;
    if (fontName_.empty()) fontName_ = u"\u5b8b\u4f53";
    if (fontSize_ == 0) fontSize_ = 10;
    const SkinElement* e = Element();
    // The first slot's size counts for all states; without an element the button has no area.
    width_ = e ? e->widths[0] : 0;
    height_ = e ? e->heights[0] : 0;
    originalWidth_ = static_cast<int32_t>(width_);
    originalHeight_ = static_cast<int32_t>(height_);
    clickEffect_ = kFalse;
    if (picture_.empty()) picture_ = "UseSkin";
    alpha_ = 255;
    // A skin colour of 0 means none is given, so the earlier font colour stays.
    if (e && e->NormalColor != 0) fontColor_ = WithAlpha(e->NormalColor, 255);
    resId_ = 0;
    forceRender_ = kFalse;
    skinMode_ = kTrue;
    builtState_ = 0;
    MakeLabel();
}

void UI_clsButton::LoadPicFromTexture(TextureRef Texture, int32_t width, int32_t height, int32_t tranX, int32_t tranY) {
    UncountTexture(picture0_.Texture.get());
    picture0_.Texture = std::move(Texture);
    CountTexture(picture0_.Texture.get());
    picture0_.width = width;
    picture0_.height = height;
    width_ = static_cast<float>(width);
    height_ = static_cast<float>(height);
    picture0_.tranX = tranX;
    picture0_.tranY = tranY;
    picture_.clear();
    skinMode_ = kFalse;
}

// A hover picture takes over the feedback: the press shift is switched off here, and MouseIn no
// longer changes the tint while the mouse is over the button.
void UI_clsButton::LoadMoveTexture(const std::string& path, int32_t width, int32_t height) {
    UncountTexture(moveTexture_.Texture.get());
    LoadTextureFile(moveTexture_, path, kMagenta);
    CountTexture(moveTexture_.Texture.get());
    // Set after the load so that the caller's size replaces whatever the loader stored.
    moveTexture_.width = width;
    moveTexture_.height = height;
    clickEffect_ = kFalse;
    skinMode_ = kFalse;
}

void UI_clsButton::LoadMoveTextureEx(TextureRef Texture, int32_t width, int32_t height, int32_t tranX, int32_t tranY) {
    moveTexture_.Texture = std::move(Texture);
    moveTexture_.width = width;
    moveTexture_.height = height;
    moveTexture_.tranX = tranX;
    moveTexture_.tranY = tranY;
    skinMode_ = kFalse;
}

void UI_clsButton::LoadTextureFromRes(int32_t key) {
    const auto& table = UI().ResTable;
    // A key outside the table becomes 0, which means no shared image, and Render falls back to the
    // button's own picture. In a table of 5 entries, 4 is accepted and 5 becomes 0.
    resId_ = (key < 0 || key > static_cast<int32_t>(table.size()) - 1) ? 0 : key;
    if (resId_) ReloadResTexture(resId_);
    skinMode_ = kFalse;
}

// Picks the skin's text colour by state, with pressed or checked ahead of the rest: state 12,
// checked and hovered, gives DownColor. A colour of 0 counts as not set and falls back to
// fontColor_.
uint32_t UI_clsButton::CaptionColour() const {
    uint32_t c = 0;
    if (!buttonSkinName_.empty())
        if (const SkinElement* e = Element()) {
            if (state_ & (2 | 8)) c = e->DownColor;
            else if (state_ & 1) c = e->DisabledColor;
            else if (state_ & 4) c = e->HoverColor;
            else c = e->NormalColor;
        }
    return c != 0 ? c : fontColor_;
}

void UI_clsButton::PlaceLabel() {
    if (!label_) return;
    label_->SetLeft(left_);
    label_->Setwidth(width_);
    // Centres the label vertically in whole pixels: a height of 30 with a label of 14 gives 16 / 2
    // = 8 below top_. The label's height must be final before this runs.
    label_->SetTop(top_ + static_cast<float>(RoundEven(height_ - label_->height()) / 2));
}

// Passes every text setting to the label again, then places it. A missing font name or a size of 0
// or less gets the default.
void UI_clsButton::BuildCaption() {
    if (!label_) return;
    label_->SetIsRimFont(isRimFont_);
    label_->SetFontName(fontName_.empty() ? u"\u5b8b\u4f53" : fontName_);
    label_->SetfontSize(fontSize_ > 0 ? fontSize_ : 10);
    label_->Setcolor(CaptionColour());
    label_->SetTransparency(alpha_);
    label_->Setheight(0);
    // Emptying the text first makes the caption arrive as a change even when its characters are
    // the same as before.
    label_->Setcaption(u"");
    label_->Setcaption(caption_);
    PlaceLabel();
    // Remembers which state the colours belong to, so MouseIn can tell when a skinned caption is
    // out of date.
    builtState_ = state_;
}

// Picks the skin texture: 2 pressed or checked, 3 hover, 1 disabled, 0 normal. A skin without a
// disabled texture shows the normal one.
int UI_clsButton::SkinSlot() const {
    const SkinElement* e = Element();
    if (state_ & (2 | 8)) return 2;
    if (state_ & 4) return 3;
    if ((state_ & 1) && e && e->textures[1]) return 1;
    return 0;
}

uint32_t UI_clsButton::DrawColour() const {
    if (skinMode_) return 0xFFFFFFFFu;
    if (resId_ != 0 || moveTexture_.Texture) return focusColor_;
    return alphaColor_ != 0 ? alphaColor_ : focusColor_;
}

// The sources have a fixed priority: skin, shared image, own picture. The label comes last so that
// it lies on top.
void UI_clsButton::Render() {
    if (!visible_) return;
    if (skinMode_) {
        if (const SkinElement* e = Element()) {
            const int slot = SkinSlot();
            DrawSprite(e->textures[slot].get(), 0, 0, width_, height_, left_, top_, 1, 1, angle_, 0xFFFFFFFFu,
                       forceRender_);
        }
    } else if (resId_ != 0) {
        const auto& table = UI().ResTable;
        // Checked again at draw time, since the shared table may have changed size since the key
        // was stored.
        if (resId_ < static_cast<int32_t>(table.size()))
            DrawSprite(table[resId_].Texture.get(), 0, 0, width_, height_, left_, top_, 1, 1, angle_, focusColor_,
                       forceRender_);
    } else {
        const TextureInfo& p = (moveTexture_.Texture && hover_) ? moveTexture_ : picture0_;
        DrawSprite(p.Texture.get(), static_cast<float>(p.tranX), static_cast<float>(p.tranY), width_, height_, left_,
                   top_, 1, 1, angle_, DrawColour(), forceRender_);
    }
    if (label_) label_->Render();
}

// The cached alpha under (x, y); a point whose byte lies outside the cached rows is looked up
// in the first row.
uint8_t UI_clsButton::PickedAlpha(float x, float y) const {
    // Each pixel takes 4 bytes with alpha in the last. At 10 pixels across and 6 down with a pitch
    // of 256, the row is 6 - 1 = 5, the index 5 * 256 + 40 = 1320, and alpha is read at 1323.
    const int64_t column = RoundEven(x - left_);
    int64_t index = static_cast<int64_t>(RoundEven(y - top_ - 1)) * cache_.pitch + column * 4;
    const int64_t size = static_cast<int64_t>(cache_.pitch) * cache_.rows;
    if (index < 0 || index + 3 >= size) index = column * 4;
    if (index < 0 || index + 3 >= static_cast<int64_t>(cache_.bytes.size())) return 0;
    return cache_.bytes[static_cast<size_t>(index + 3)];
}

// Needs a call on every mouse update, including those outside the button, because leaving and
// releasing are noticed here too. A disabled button still reports hover, but never click, press or
// double click.
int16_t UI_clsButton::MouseIn(float x, float y, int16_t IsClick, int16_t MouseDown, int16_t Dclick) {
    if (!visible_ || (!RenderFlagOn() && forceRender_ != kTrue)) return kHitOutside;
    // Only the checked bit survives from one call to the next: 12 becomes 8 and 6 becomes 0. Hover
    // and press are worked out anew below.
    state_ = state_ >= 8 ? 8 : 0;
    int16_t code = kHitOutside;
    const bool noHoverPicture = !moveTexture_.Texture;
    if (InsideRect(x, y, left_, top_, width_, height_)) {
        const bool pick = isPick_ && enabled_;
        // The pixels are read once, on the first hit that needs them. If nothing could be read,
        // the whole rectangle counts as the button.
        if (pick && cache_.bytes.empty()) {
            const auto& table = UI().ResTable;
            if (resId_ != 0 && resId_ < static_cast<int32_t>(table.size()))
                ReadTexturePixels(table[resId_].Texture.get(), table[resId_].height, cache_);
            else
                ReadTexturePixels(picture0_.Texture.get(), picture0_.height, cache_);
        }
        hover_ = kTrue;
        // A fully transparent pixel counts as outside, which lets shaped buttons ignore their
        // corners.
        if (pick && !cache_.bytes.empty() && PickedAlpha(x, y) == 0) hover_ = kFalse;
        if (hover_) {
            state_ |= 4;
            if (noHoverPicture && enabled_) focusColor_ = ARGB(static_cast<uint32_t>(alpha_), 255, 255, 255);
            if (IsClick && enabled_) {
                code = kHitClick;
            } else {
                code = kHitHover;
                // A press that began outside and was dragged in does not push the button;
                // pressOutside_ holds until the mouse button is up.
                if (MouseDown && !pressOutside_ && enabled_) {
                    if (state_ == 4) state_ = 2;  // a checked button keeps its bits
                    // The button moves by one pixel once per press. Without effectShifted_ it
                    // would creep further on every call while the mouse is held.
                    if (clickEffect_ && !effectShifted_) {
                        left_ += 1;
                        top_ += 1;
                        effectShifted_ = kTrue;
                        BuildCaption();
                    }
                    code = kHitDown;
                }
            }
            if (Dclick && enabled_) code = kHitDoubleClick;
        } else {
            if (noHoverPicture && enabled_) focusColor_ = ARGB(static_cast<uint32_t>(alpha_), 220, 220, 220);
            code = kHitOutside;
        }
    } else {
        if (enabled_) focusColor_ = ARGB(static_cast<uint32_t>(alpha_), 220, 220, 220);
        hover_ = kFalse;
        if (MouseDown) pressOutside_ = kTrue;
    }
    // On release the shift is taken back, wherever the mouse is by then. left_ and top_ are
    // changed directly here, so BuildCaption must run to bring the label along.
    if (!MouseDown && effectShifted_) {
        state_ = state_ >= 8 ? 8 : 0;
        if (clickEffect_) {
            left_ -= 1;
            top_ -= 1;
        }
        effectShifted_ = kFalse;
        BuildCaption();
    } else if (!MouseDown) {
        pressOutside_ = kFalse;
    }
    // Comes after all other state changes, so a disabled button has exactly state 1 and loses its
    // checked bit.
    if (!enabled_) state_ = 1;
    // Only skins have a text colour per state, so other buttons skip this rebuild.
    if (!buttonSkinName_.empty() && state_ != builtState_) BuildCaption();
    return code;
}

void UI_clsButton::Delete() {
    ForgetPickCache();
    UncountTexture(picture0_.Texture.get());
    UncountTexture(moveTexture_.Texture.get());
    picture0_.Texture = nullptr;
    moveTexture_.Texture = nullptr;
    if (label_) label_->Delete();
    // With the label gone, BuildCaption and PlaceLabel return at once until a Create method makes
    // a new one.
    label_.reset();
}

}  // namespace toolkit
