// The speech bubble. This part holds its face loaders, which fill the toolkit-wide
// SpeakFaceTable (shared by every bubble); the bubble's drawing is built on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsSpeak {
public:
    static constexpr char16_t kFaceLead = u'/';

    void LoadKeyWord(const std::string& strIniPath, const std::string& strGamePath);
    // Reads the faces once for the whole toolkit: nothing when the table already holds one.
    void LoadKeyWordRes(const std::string& strIniPath);
    void LoadSprite(std::u16string_view strKeyFace, const std::string& strPath, int16_t iSpriteWidth,
                    int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount, int16_t iSpeed,
                    uint32_t lngColorKey);
    // The two keyless loaders: their records are never named by text.
    void LoadSpriteFromMemory(const std::vector<uint8_t>& TexArr, int16_t SpriteWidth, int16_t SpriteHeight,
                              int16_t texWidth, int16_t texHeight, int16_t FrameCount, int16_t speed,
                              uint32_t colorKey);
    void LoadSpriteTexture(TextureRef Texture, int16_t SpriteWidth, int16_t SpriteHeight, int16_t texWidth,
                           int16_t texHeight, int16_t FrameCount, int16_t speed, uint32_t colorKey);
};

}  // namespace toolkit
