/*
 * Renders a string into a texture and shows it as a single quad, reusing the load states of
 * SimpleSprite. The constructor either renders at once or, when deferred, only measures the text
 * for a box. RenderText fixes size, alignment and texture extent, then goes through TakeDelivery,
 * which calls BuildQuads here. Positions and sizes are kept in pixels and turned into scene units
 * by ComputeBox and BuildQuads.
 */
#include "engine/core/scene/TextSprite.h"

#include <cmath>

#include "engine/core/resources/FontManager.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SpritePictureSource.h"
#include "platform/gfx/Device.h"
#include "platform/text/TextCodec.h"

namespace quillon {

TextSprite::TextSprite(const std::string& fontKey, const std::string& ansiText, uint32_t colour, int32_t hAlign,
                       int32_t vAlign, float x, float y, bool box, bool outline, uint32_t outlineColour,
                       bool deferred, int32_t minBoxWidth, int32_t minBoxHeight, uint8_t boxStyle)
    : text_(platform::text::FromGbk(ansiText)),
      fontKey_(fontKey),
      colour_(colour),
      outline_(outline ? 1 : 0),
      outlineColour_(outlineColour),
      box_(box ? 1 : 0),
      boxStyle_(boxStyle),
      hAlign_(hAlign),
      vAlign_(vAlign),
      x_(x),
      y_(y),
      minBoxWidth_(minBoxWidth),
      minBoxHeight_(minBoxHeight) {
    groupName_ = "Default";
    acquisitionMode_ = 1;  // loading renders the text
    loadState_ = NOT_REQUESTED;
    if (!deferred) {
        if (!RenderText()) loadState_ = FAILED;
        return;
    }
    int32_t w = 0, h = 0;
    FontManager* fonts = FontManager::Instance();
    if (fonts && fonts->MeasureString(text_, fontKey_, 1, &w, &h) != 0) {
        width_ = static_cast<float>(w);
        height_ = static_cast<float>(h);
        if (box_) {
            width_ += 8;
            height_ += 8;
            // The minimum applies when both its sides reach the padded size: text 50 by 12 pads to
            // 58 by 20, which a minimum of 60 by 24 replaces and 60 by 16 does not.
            if (minBoxWidth_ >= width_ && minBoxHeight_ >= height_) {
                width_ = static_cast<float>(minBoxWidth_);
                height_ = static_cast<float>(minBoxHeight_);
            }
        }
    }
    const float left = std::trunc(x_), top = std::trunc(y_);
    ComputeBox(left, top, width_, height_);
}

TextSprite::~TextSprite() {
    if (texture_) texture_->Release();
    texture_ = nullptr;
}

void TextSprite::ComputeBox(float left, float top, float width, float height) {
    const float ux = SceneManager::UnitsPerPixelX();
    const float uy = SceneManager::UnitsPerPixelY();
    localBox_.SetExtents(Vector3(left * ux, (top - height) * uy, -0.5f), Vector3((left + width) * ux, top * uy, 0.5f));
    localBox2_ = localBox_;
}

bool TextSprite::RenderText() {
    FontManager* fonts = FontManager::Instance();
    int32_t w = 0, h = 0, tw = 0, th = 0;
    platform::gfx::ITexture* texture =
        fonts ? fonts->MakeTextTexture(fontKey_, text_, colour_, box_ != 0, outline_ != 0, outlineColour_,
                                       minBoxWidth_, minBoxHeight_, boxStyle_, &w, &h, &tw, &th)
              : nullptr;
    // Texture sizes of zero are refused because they divide w and h below.
    if (!texture || tw <= 0 || th <= 0) {
        if (texture) texture->Release();
        loadState_ = FAILED;
        return false;
    }
    // The old texture goes only once the new one exists, so a failed render leaves the old one in
    // place.
    if (texture_) texture_->Release();
    texture_ = texture;
    rendered_ = 1;
    // TakeDelivery builds quads only in the DELIVERED state.
    loadState_ = DELIVERED;
    width_ = static_cast<float>(w);
    height_ = static_cast<float>(h);
    // The text may fill part of its texture: 100 of 128 pixels gives uMax_ 0.78125.
    uMax_ = static_cast<float>(w) / static_cast<float>(tw);
    vMax_ = static_cast<float>(h) / static_cast<float>(th);
    // y points up, so bottom alignment raises the top edge by the full height; integer halves keep
    // centred text at whole pixel offsets, a width of 51 giving -25.
    alignX_ = hAlign_ == H_LEFT ? 0.0f : hAlign_ == H_RIGHT ? static_cast<float>(-w) : static_cast<float>(-(w / 2));
    alignY_ = vAlign_ == V_TOP ? 0.0f : vAlign_ == V_BOTTOM ? static_cast<float>(h) : static_cast<float>(h / 2);
    ComputeBox(x_ + alignX_, y_ + alignY_, width_, height_);
    startTime_ = SpriteNowMs();
    if (loadState_ == DELIVERED) TakeDelivery();
    return true;
}

bool TextSprite::BuildQuads(const GroupEntry*, std::vector<SpriteQuad>& quads) {
    quads.clear();
    if (!rendered_ || !texture_) return false;
    const float ux = SceneManager::UnitsPerPixelX();
    const float uy = SceneManager::UnitsPerPixelY();
    // Edges are rounded one by one and the size is taken from them, so both sides of the quad land
    // on whole units.
    const float left = MathUtil::RoundNearest((x_ + alignX_) * ux);
    const float top = MathUtil::RoundNearest((y_ + alignY_) * uy);
    const float right = MathUtil::RoundNearest((x_ + alignX_ + width_) * ux);
    const float bottom = MathUtil::RoundNearest((y_ + alignY_ - height_) * uy);
    quads.resize(1);
    quads[0].Set(left, top, right - left, top - bottom, uMax_, vMax_);
    // Set wrote the size in scene units; the source rectangle is put back to pixels.
    quads[0].source[2] = static_cast<int32_t>(width_);
    quads[0].source[3] = static_cast<int32_t>(height_);
    quads[0].texture = texture_;
    frameCount_ = 1;
    return true;
}

void TextSprite::SetPosition(float x, float y) {
    x_ = x;
    y_ = y;
    // Before rendering the alignment is unknown, so the position is only stored for RenderText to
    // use.
    if (!rendered_) return;
    ComputeBox(x_ + alignX_, y_ + alignY_, width_, height_);
    if (quadsState_ == QUADS_BUILT) BuildQuads(nullptr, quads_);
}

}  // namespace quillon
