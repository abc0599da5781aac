// The speech bubble: one text with links and animated faces wrapped to a width, on a panel
// picture stretched to fit with a tail picture below it; it hides itself DisappearTime seconds
// of rendering after Talk. The faces come from the toolkit-wide SpeakFaceTable (shared by every
// bubble), filled by the face loaders.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit {

// One run of text, one link text or one face of a bubble.
struct UI_SpeakPiece {
    std::u16string Text;
    int16_t FaceIndex = 0;
    int16_t LineNo = 0;
    int16_t LineHeight = 0;
    int16_t Frame = 0;
    int32_t X = 0, Y = 0;
    int32_t Width = 0, Height = 0;
    uint32_t Color = 0;
    TextureRef Texture;
    std::vector<CharMetric> Chars = std::vector<CharMetric>(1);  // advances of a text piece
};

class UI_clsSpeak {
public:
    static constexpr char16_t kFaceLead = u'/';

    UI_clsSpeak() = default;
    ~UI_clsSpeak();
    UI_clsSpeak(const UI_clsSpeak&) = delete;
    UI_clsSpeak& operator=(const UI_clsSpeak&) = delete;

    int16_t Left() const { return left_; }
    void SetLeft(int16_t iLeft);
    int16_t Top() const { return top_; }
    void SetTop(int16_t iTop);
    int32_t height() const { return height_; }
    void Setheight(int16_t iHeight) { height_ = iHeight; }
    int16_t OriginalWidth() const;
    void SetOriginalWidth(int16_t iWidth);
    int32_t width() const { return width_; }
    int16_t OriginalHeight() const { return static_cast<int16_t>(originalHeight_); }
    void SetOriginalHeight(int16_t iHeight) { originalHeight_ = iHeight; }
    uint32_t color() const { return color_; }
    void Setcolor(uint32_t lngColor) { color_ = lngColor; }
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t bvisible) { visible_ = bvisible; }
    int32_t id() const { return id_; }
    void Setid(int32_t lngId) { id_ = lngId; }
    int16_t Remaining() const { return remaining_; }

    void Create(const std::string& strPath, int16_t iDisappearTime);
    // The bitmaps stay the caller's.
    void CreateEx(FIBITMAP* panDib, FIBITMAP* vDib, int16_t iDisappearTime);
    void Talk(std::u16string_view strText);
    void Render(int16_t bLostDevice);
    void Delete();

    const std::vector<UI_SpeakPiece>& Pieces() const { return pieces_; }
    static uint32_t SpeakQualityColor(int32_t quality);
    // The colour and shown text of a link body (between characters 30 and 31).
    static uint32_t ParseLink(std::u16string_view body, std::u16string* shown);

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

private:
    static int16_t FindFace(std::u16string_view text);
    void AddTextPiece(std::u16string text, uint32_t colour);
    void SplitPieces(std::u16string_view text);
    void LayoutPieces();
    void MakePieceTextures();
    void ReleasePieces();

    int16_t visible_ = kFalse;
    int16_t left_ = 0, top_ = 0;
    int32_t width_ = 0, height_ = 0;
    float originalWidth_ = 0, originalHeight_ = 0;
    uint32_t color_ = 0;
    int32_t id_ = 0;
    std::u16string fontName_ = u"宋体";
    int16_t fontSize_ = 9;
    int16_t disappearTime_ = 0;
    int16_t remaining_ = 0;
    uint32_t secondTick_ = 0;
    TextureRef bubbleTexture_;
    FIBITMAP* panelBitmap_ = nullptr;
    FIBITMAP* tailBitmap_ = nullptr;
    std::vector<UI_SpeakPiece> pieces_ = std::vector<UI_SpeakPiece>(1);
};

}  // namespace toolkit
