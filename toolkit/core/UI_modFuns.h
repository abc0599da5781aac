// Drawing and composition routines all controls share: sprite drawing through the shared sprite
// with scale, rotation and colour; control-sized bitmaps composed from skin pieces; nine-grid
// tiling; re-making a ResTable texture from the image pack; texture-memory accounting.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "platform/gfx/Device.h"
#include "toolkit/core/UI_Skin.h"

namespace toolkit {

// Rotation in degrees about the middle of the source rectangle's bottom edge. Draws nothing for
// an empty source, a missing texture or sprite, or while the UI render flag is off and
// `alwaysDraw` is not set.
void DrawSprite(platform::gfx::ITexture* texture, float srcX, float srcY, float srcWidth, float srcHeight, float x,
                float y, float scaleX = 1, float scaleY = 1, float rotation = 0, uint32_t colour = 0xFFFFFFFFu,
                int16_t alwaysDraw = 0);
// The same about a given centre; never draws while the UI render flag is off.
void DrawSpriteEx(platform::gfx::ITexture* texture, float srcX, float srcY, float srcWidth, float srcHeight, float x,
                  float y, platform::gfx::Vector2 centre, float scaleX, float scaleY, float rotation, uint32_t colour);

// A new 32-bit bitmap of the element's nine-grid pieces (or piece 0 alone) at W x H.
FIBITMAP* ComposeFrameBitmap(const SkinElement& element, int32_t width, int32_t height);
// A new 32-bit bitmap of the element's three bar pieces (or piece 0 alone) W wide.
FIBITMAP* ComposeBarBitmap(const SkinElement& element, int32_t width);
// `bitmap` stretched to width x height by tiling its thirds; width and height come back as
// adjusted. Null for a null bitmap or a zero size.
FIBITMAP* TileNineGrid(FIBITMAP* bitmap, int32_t* width, int32_t* height);

void ReloadResTexture(int32_t key);

void AddTextureBytes(platform::gfx::ITexture* texture);
void SubTextureBytes(platform::gfx::ITexture* texture);

}  // namespace toolkit
