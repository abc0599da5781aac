/*
 * Draws a progress bar as a two-colour gradient, a picture filled in one of four styles, or either
 * of these with a centred text on top. SetValue and SetMax turn the value into fillRatio_, which
 * the gradient, the picture fill and the percent text share. Setters that affect text or size
 * mostly just raise textDirty_, and the next Render then calls BuildText once, which makes the
 * text texture and also works out the picture's scale. Create or CreateFromSkin supplies the
 * maximum, colours and font, so one of them belongs before the first SetValue. Textures loaded or
 * made here are counted when taken and uncounted before being let go.
 */
#include "toolkit/controls/UI_clsProgressBar.h"

#include <algorithm>
#include <cmath>

#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

constexpr double kProgressPi = 3.14159265358979;
// The default font: Create always sets it, CreateFromSkin only when no font name has been given.
const std::u16string kFace = u"\u5b8b\u4f53";

// A text property: the text is made again only when the value changes.
template <class Field, class Value>
void ChangeText(Field& field, const Value& v, int16_t& dirty) {
    // Returning on an equal value keeps a host that sets the same text on every frame from having
    // the texture made anew each time. Field and Value are separate types because a stored string
    // is compared with, and assigned from, a string view.
    if (field == v) return;
    field = v;
    dirty = kTrue;
}

}  // namespace

UI_clsProgressBar::UI_clsProgressBar() = default;

UI_clsProgressBar::~UI_clsProgressBar() { Delete(); }

// Gives at most two decimals and drops trailing zeros: 0.5 gives "50%", 0.125 gives "12.5%", and a
// third gives "33.33%". The ratio must not be negative, because the digits are built by adding the
// remainder to '0'.
std::u16string UI_clsProgressBar::PercentText(float ratio) {
    if (ratio == 0) return u"0%";
    const float p = ratio * 100.0f;
    const int64_t hundredths = RoundEven(static_cast<double>(p) * 100.0);
    std::string s = std::to_string(hundredths / 100);
    const int64_t frac = hundredths % 100;
    if (frac != 0) {
        // The tens digit is written even when it is 0, or 5.05 would read as 5.5: 505 hundredths
        // leave a remainder of 5, which becomes "05".
        s += '.';
        s += static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) s += static_cast<char>('0' + frac % 10);
    }
    s += '%';
    // Copying char by char into UTF-16 is correct here because the string holds only ASCII digits,
    // a point and a percent sign.
    return std::u16string(s.begin(), s.end());
}

void UI_clsProgressBar::SetTransparency(int32_t t) {
    transparency_ = Remainder256(t);
    textColor_ = WithAlpha(textColor_, transparency_);
    startColor_ = WithAlpha(startColor_, transparency_);
    endColor_ = WithAlpha(endColor_, transparency_);
    // Render draws the text with an opaque white tint, so the new alpha can reach the screen only
    // through the texture, which is made again here with the changed textColor_.
    BuildText();
}

void UI_clsProgressBar::SetLeft(float v) {
    if (v == left_) return;
    left_ = v;
    textDirty_ = kTrue;
}

void UI_clsProgressBar::SetTop(float v) {
    if (v == top_) return;
    top_ = v;
    textDirty_ = kTrue;
}

void UI_clsProgressBar::Setwidth(float v) {
    if (v == width_) return;
    width_ = v < 1 ? 1 : v;
    // The flag matters for the picture too, not just the text: BuildText is where the scale is
    // derived from the new width.
    textDirty_ = kTrue;
}

void UI_clsProgressBar::Setheight(float v) {
    if (v == height_) return;
    height_ = v < 1 ? 1 : v;
    textDirty_ = kTrue;
}

void UI_clsProgressBar::SetValue(double v) {
    if (v == value_) return;
    // The clamp uses the maximum in force now, so set the maximum first. With a maximum of 100,
    // SetValue(150) stores 100, and a later SetMax(200) shows 50%, not 75%.
    value_ = std::min(std::max(v, 0.0), max_);
    fillRatio_ = max_ > 0 ? static_cast<float>(value_ / max_) : 0.0f;  // no maximum before creation
    textDirty_ = kTrue;
}

void UI_clsProgressBar::SetMax(double v) {
    // A maximum that is not positive becomes 1, so the division below cannot be by zero. Lowering
    // the maximum cuts the value for good: 80 under SetMax(50) becomes 50 and stays 50 when the
    // maximum is raised again.
    max_ = (v > 0) ? v : 1.0;  // also for NaN
    if (value_ > max_) value_ = max_;
    fillRatio_ = static_cast<float>(value_ / max_);
    textDirty_ = kTrue;
}

void UI_clsProgressBar::SetStartColor(uint32_t v) { startColor_ = WithAlpha(v, transparency_); }
void UI_clsProgressBar::SetEndColor(uint32_t v) { endColor_ = WithAlpha(v, transparency_); }
void UI_clsProgressBar::SetpicColor(uint32_t v) { picColor_ = WithAlpha(v, transparency_); }

// Reading has a side effect: the call returns the colour as it was, then stores it with the
// current transparency. With 0xFF102030 stored and a transparency of 128, the first call returns
// that value and the second 0x80102030.
uint32_t UI_clsProgressBar::AlphaColor() {
    const uint32_t stored = alphaColor_;
    alphaColor_ = WithAlpha(alphaColor_, transparency_);
    return stored;
}

void UI_clsProgressBar::SetTextColor(uint32_t v) { ChangeText(textColor_, v, textDirty_); }
void UI_clsProgressBar::SetTextType(int16_t v) { ChangeText(textType_, v, textDirty_); }
void UI_clsProgressBar::SetFontName(std::u16string_view v) { ChangeText(fontName_, v, textDirty_); }
void UI_clsProgressBar::SetTextSize(int16_t v) { ChangeText(textSize_, v, textDirty_); }
void UI_clsProgressBar::Settext(std::u16string_view v) { ChangeText(text_, v, textDirty_); }

// Resets value, place, size, font and colours, but leaves the text type, fill style, border and
// picture flags as they were.
void UI_clsProgressBar::Create() {
    value_ = max_ = 100;
    fillRatio_ = 1;
    left_ = top_ = 0;
    width_ = 62;
    height_ = 5;
    fontName_ = kFace;
    textSize_ = 9;
    textColor_ = 0xFFFFFFFFu;
    visible_ = kTrue;
    startColor_ = ARGB(255, 227, 1, 1);
    endColor_ = ARGB(255, 239, 167, 167);
    pictureScaleX_ = pictureScaleY_ = 1;
    transparency_ = 255;
    BuildText();
}

void UI_clsProgressBar::CreateFromSkin(std::u16string_view skinName, std::u16string_view elementName) {
    if (!skinName.empty())
        for (const SkinEntry& entry : UI().SkinTable) {
            if (entry.name != skinName) continue;
            const auto& elements = entry.sections[static_cast<int>(SkinSection::ProgressBars)];
            // The search starts at index 1, so element 0 is never matched. Without a match the
            // fill texture and size stay as they were, and Render draws no fill if there is no
            // texture.
            for (size_t i = 1; i < elements.size() && !elementName.empty(); ++i)
                if (elements[i].name == elementName) {
                    fill_.Texture = elements[i].textures[0];
                    fill_.width = elements[i].widths[0];
                    fill_.height = elements[i].heights[0];
                    width_ = static_cast<float>(fill_.width);
                    height_ = static_cast<float>(fill_.height);
                    break;
                }
            break;
        }
    skinName_ = skinName;
    progressBarName_ = elementName;
    isUsePicture_ = kTrue;
    // The size at this moment becomes the reference for scaling, so the scale starts at 1. A bar
    // 62 wide that is later set to 124 gets a scale of 2.
    pictureWidth_ = width_;
    pictureHeight_ = height_;
    picColor_ = 0xFFFFFFFFu;
    value_ = max_ = 100;
    fillRatio_ = 1;
    // Unlike Create, this keeps a text size, font or colour that was set beforehand and fills in
    // only what is still empty or zero.
    if (textSize_ == 0) textSize_ = 9;
    if (fontName_.empty()) fontName_ = kFace;
    if (textColor_ == 0) textColor_ = 0xFFFFFFFFu;
    visible_ = kTrue;
    startColor_ = ARGB(255, 227, 1, 1);
    endColor_ = ARGB(255, 239, 167, 167);
    pictureScaleX_ = pictureScaleY_ = 1;
    transparency_ = 255;
    BuildText();
}

void UI_clsProgressBar::LoadPicture(const std::string& path, int32_t width, int32_t height, uint32_t colourKey) {
    UncountTexture(fill_.Texture.get());
    fill_.Texture = nullptr;
    LoadTextureFile(fill_, path, colourKey);
    CountTexture(fill_.Texture.get());
    isUsePicture_ = kTrue;
    width_ = pictureWidth_ = static_cast<float>(width);
    height_ = pictureHeight_ = static_cast<float>(height);
    picColor_ = 0xFFFFFFFFu;
    BuildText();
}

void UI_clsProgressBar::LoadPictureEx(TextureRef texture, int32_t width, int32_t height, uint32_t, int32_t sourceX,
                                      int32_t sourceY) {
    // The old texture is uncounted while it is still held, since the assignment below may release
    // it.
    UncountTexture(fill_.Texture.get());
    fill_.Texture = std::move(texture);
    CountTexture(fill_.Texture.get());
    fill_.width = width;
    fill_.height = height;
    isUsePicture_ = kTrue;
    width_ = pictureWidth_ = static_cast<float>(width);
    height_ = pictureHeight_ = static_cast<float>(height);
    picColor_ = 0xFFFFFFFFu;
    BuildText();
    fill_.tranX = sourceX;
    fill_.tranY = sourceY;
}

void UI_clsProgressBar::LoadBackGroundPicture(const std::string& path, int32_t, int32_t, uint32_t colourKey) {
    UncountTexture(back_.Texture.get());
    back_.Texture = nullptr;
    LoadTextureFile(back_, path, colourKey);
    CountTexture(back_.Texture.get());
    // The background shows only when border_ is set as well; Render does not look at this flag
    // alone.
    isUseBackground_ = kTrue;
    BuildText();
}

void UI_clsProgressBar::LoadBackGroundPictureEx(TextureRef texture, int32_t width, int32_t height, uint32_t,
                                                int32_t sourceX, int32_t sourceY) {
    UncountTexture(back_.Texture.get());
    back_.Texture = std::move(texture);
    CountTexture(back_.Texture.get());
    back_.width = width;
    back_.height = height;
    isUseBackground_ = kTrue;
    BuildText();
    back_.tranX = sourceX;
    back_.tranY = sourceY;
}

void UI_clsProgressBar::BuildText() {
    // Type 0 makes no text, 1 the percentage, and other values the host's own text, of which
    // Render draws only type 2.
    if (textType_ != 0) {
        shownText_ = textType_ == 1 ? PercentText(fillRatio_) : text_;
        UncountTexture(textTexture_.get());
        textTexture_ = TextToTexture(shownText_, fontName_, textSize_, textColor_, &textWidth_, &textHeight_, false,
                                     false, false, true, true, 1);
        CountTexture(textTexture_.get());
    }
    // The test keeps the division from running on a zero size; the scales then keep their former
    // values.
    if (isUsePicture_ && pictureWidth_ > 0 && pictureHeight_ > 0) {
        pictureScaleX_ = width_ / pictureWidth_;
        pictureScaleY_ = height_ / pictureHeight_;
    }
}

void UI_clsProgressBar::Render() {
    if (!visible_) return;
    if (textDirty_) {
        // Cleared once per frame, so several setter calls between two frames cost a single
        // rebuild.
        textDirty_ = kFalse;
        BuildText();
    }
    UnbindTexture();
    const float L = left_, T = top_, W = width_, H = height_;
    if (border_ && isUseBackground_) {
        // Scaled like the fill picture; without one the background keeps its own size.
        const float sx = pictureWidth_ > 0 ? W / pictureWidth_ : 1, sy = pictureHeight_ > 0 ? H / pictureHeight_ : 1;
        DrawSprite(back_.Texture.get(), static_cast<float>(back_.tranX), static_cast<float>(back_.tranY),
                   static_cast<float>(back_.width), static_cast<float>(back_.height), L, T, sx, sy, 0,
                   ARGB(static_cast<uint32_t>(transparency_), 255, 255, 255));
    } else if (border_) {
        const uint32_t white = ARGB(static_cast<uint32_t>(transparency_), 255, 255, 255);
        const uint32_t grey = ARGB(static_cast<uint32_t>(transparency_), 200, 200, 200);
        FillRect(L - 1, T + 1, 1, H - 1, white, grey);
        FillRect(L, T, W, H / 2, white, grey);
        FillRect(L + W, T + 1, 1, H - 1, white, grey);
        FillRect(L, T + H / 2, W, H / 2 + 1, grey, white);
    } else if (!isUsePicture_) {
        FillRect(L, T, 1, H, startColor_, startColor_);
        FillRect(L, T, W, 1, startColor_, startColor_);
        FillRect(L + W - 1, T, 1, H, startColor_, startColor_);
        FillRect(L, T + H, W, 1, startColor_, startColor_);
    }
    if (value_ > max_) value_ = max_;
    if (!isUsePicture_) {
        const float fw = W * fillRatio_;
        FillRect(L, T, fw, H / 2, startColor_, endColor_);
        FillRect(L, T + H / 2, fw, H / 2, endColor_, startColor_);
    } else if (fill_.Texture) {
        DrawPictureFill();
    }
    // The offset is halved as an integer so the text lands on whole pixels relative to the bar: 62
    // wide with a text of 25 gives 37 / 2 = 18. A text wider than the bar gets a negative offset
    // and sticks out on both sides.
    if (textType_ == 1 || textType_ == 2)
        DrawSprite(textTexture_.get(), 0, 0, static_cast<float>(textWidth_), static_cast<float>(textHeight_),
                   L + static_cast<float>(RoundEven(W - textWidth_) / 2),
                   T + static_cast<float>(RoundEven(H - textHeight_) / 2), 1, 1, 0, 0xFFFFFFFFu);
}

void UI_clsProgressBar::DrawPictureFill() {
    const float w = pictureWidth_, h = pictureHeight_, r = fillRatio_;
    const float sx = pictureScaleX_, sy = pictureScaleY_;
    const float ox = static_cast<float>(fill_.tranX), oy = static_cast<float>(fill_.tranY);
    gfx::ITexture* t = fill_.Texture.get();
    // Some of the cases below divide by the scales.
    if (sx == 0 || sy == 0) return;
    switch (style_) {
        case 0:
            // At natural width the picture is cropped to the filled share; when stretched, the
            // whole picture is squeezed instead. A picture of 100 on a bar of 200 at a quarter is
            // drawn 100 * 2 * 0.25 = 50 wide.
            if (sx == 1) DrawSprite(t, ox, oy, w * r, h, left_, top_, 1 / sx, 1 / sy, 0, picColor_);
            else DrawSprite(t, ox, oy, w, h, left_, top_, sx * r, sy, 0, picColor_);
            break;
        case 1:
            if (sy == 1) {
                const float k = ClampInt16(RoundEven(h * r));
                // The lowest k rows are drawn at the bottom, so the fill rises: height 40 at a
                // quarter takes 10 rows, starting 30 down in both the source and the bar.
                DrawSprite(t, ox, oy + h - k, w, k, left_, top_ + h - k, 1, 1, 0, picColor_);
            } else {
                DrawSprite(t, ox, oy, w, h, left_, top_, sx, sy * r, 0, picColor_);
            }
            break;
        case 2:
            if (sx == 1) {
                const float k = ClampInt16(RoundEven(w * r));
                DrawSprite(t, ox + w - k, oy, k, h, left_ + w - k, top_, 1 / sx, 1 / sy, 0, picColor_);
            } else {
                // A stretched picture fills from the right: its right share, squeezed likewise.
                const float k = w * r;
                // With w 100, scale 2 and a quarter filled, k is 25: the piece starts at 75 * 2 =
                // 150 and is 50 wide, so it ends exactly at the bar's right edge of 200.
                DrawSprite(t, ox + w - k, oy, k, h, left_ + (w - k) * sx, top_, sx, sy, 0, picColor_);
            }
            break;
        case 3:
            DrawCircle();
            break;
        default:
            break;
    }
}

// The circular style: a fan from the centre of the bar's square, sweeping clockwise from the
// top through the filled share of 360 one-degree steps, textured by position in the square.
void UI_clsProgressBar::DrawCircle() {
    circle_.clear();
    // Only the width sets the radius; the height plays no part in this style.
    const int32_t R = RoundEven(width_ / 2);
    const int32_t steps = std::clamp(RoundEven(360.0 * fillRatio_), 0, 360);
    if (R <= 0 || steps == 0) return;
    const double cx = left_ + R, cy = top_ + R, side = 2.0 * R;
    auto vertex = [&](double x, double y) {
        TLVertex v;
        SetVertex(static_cast<float>(x), static_cast<float>(y), 0, 1, picColor_, 0,
                  static_cast<float>((x - left_) / side), static_cast<float>((y - top_) / side), v);
        return v;
    };
    circle_.push_back(vertex(cx, cy));
    // The end is included because n triangles need n + 1 rim points: a quarter gives 90 steps, 91
    // rim points and the centre.
    for (int32_t k = 0; k <= steps; ++k) {
        const double a = 2 * kProgressPi * k / 360;
        // As y grows downwards, step 0 lies straight above the centre and step 90 to its right,
        // which makes the sweep clockwise.
        circle_.push_back(vertex(cx + R * std::sin(a), cy - R * std::cos(a)));
    }
    gfx::IDevice* d = UI().Device;
    if (!d || !RenderFlagOn()) return;
    d->SetTexture(0, fill_.Texture.get());
    d->SetVertexShader(kTLVertexFVF);
    d->DrawPrimitiveUP(gfx::PrimitiveType::TriangleFan, static_cast<uint32_t>(steps), circle_.data(), sizeof(TLVertex));
    // Unbound again so that later drawing without a texture does not pick this one up.
    d->SetTexture(0, nullptr);
}

int32_t UI_clsProgressBar::MouseIn(int32_t x, int32_t y, int16_t click, int16_t down, int16_t dclick) const {
    if (!visible_ || !RenderFlagOn()) return kHitOutside;
    if (!InsideRect(static_cast<float>(x), static_cast<float>(y), left_, top_, width_, height_)) return kHitOutside;
    // Click wins over down, and down over double click, so a double click is reported only when
    // the other two flags are clear. The whole rectangle counts, not just the filled part.
    return click ? kHitClick : down ? kHitDown : dclick ? kHitDoubleClick : kHitHover;
}

void UI_clsProgressBar::Delete() {
    UncountTexture(fill_.Texture.get());
    UncountTexture(back_.Texture.get());
    UncountTexture(textTexture_.get());
    // Clearing the references keeps a second Delete, such as the one from the destructor, from
    // uncounting the same textures twice.
    fill_.Texture = nullptr;
    back_.Texture = nullptr;
    textTexture_ = nullptr;
}

}  // namespace toolkit
