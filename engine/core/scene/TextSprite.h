// A sprite showing one line of text: the font manager renders it into a texture of its own
// (no resource group is asked), placed by its alignment around a position relative to the node.
// A deferred text sprite only measures its text and renders it when first asked to load.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/scene/SimpleSprite.h"

namespace platform::gfx {
class ITexture;
}

namespace quillon {

class TextSprite : public SimpleSprite {
public:
    enum HorizontalAlign : int32_t { H_CENTRE = 0, H_LEFT = 1, H_RIGHT = 2 };
    enum VerticalAlign : int32_t { V_CENTRE = 0, V_TOP = 1, V_BOTTOM = 2 };

    // `ansiText` is GBK.
    TextSprite(const std::string& fontKey, const std::string& ansiText, uint32_t colour, int32_t hAlign,
               int32_t vAlign, float x, float y, bool box, bool outline, uint32_t outlineColour, bool deferred,
               int32_t minBoxWidth, int32_t minBoxHeight, uint8_t boxStyle);
    ~TextSprite() override;

    // A text sprite keeps its picture.
    void Unload() override {}
    bool AcquireA() override { return RenderText(); }
    bool AcquireB() override { return true; }
    // The text picture is the sprite's own: nothing goes back to a group.
    void Release(const ResourceKey&, uint64_t) override {}
    bool BuildQuads(const GroupEntry* picture, std::vector<SpriteQuad>& quads) override;

    bool RenderText();
    void SetPosition(float x, float y);

    const std::u16string& GetText() const { return text_; }
    float GetWidth() const { return width_; }
    float GetHeight() const { return height_; }
    bool IsRendered() const { return rendered_ != 0; }
    float GetAlignOffsetX() const { return alignX_; }
    float GetAlignOffsetY() const { return alignY_; }

private:
    void ComputeBox(float left, float top, float width, float height);

    std::u16string text_;
    std::string fontKey_;
    uint32_t colour_ = 0;
    uint8_t outline_ = 0;
    uint32_t outlineColour_ = 0;
    uint8_t box_ = 0;
    uint8_t boxStyle_ = 0;
    int32_t hAlign_ = H_CENTRE;
    int32_t vAlign_ = V_CENTRE;
    float alignX_ = 0.0f, alignY_ = 0.0f;
    float x_ = 0.0f, y_ = 0.0f;
    float width_ = 30.0f, height_ = 30.0f;
    int32_t minBoxWidth_ = 0, minBoxHeight_ = 0;
    uint8_t rendered_ = 0;
    platform::gfx::ITexture* texture_ = nullptr;
    float uMax_ = 1.0f, vMax_ = 1.0f;
};

}  // namespace quillon
