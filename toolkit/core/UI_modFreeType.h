// The toolkit's only road from a string to pixels: measuring and rendering through the engine's
// glyph functions (font key = face name + size in decimal, texts as GBK), copying bitmaps into
// managed A8R8G8B8 textures, alpha compositing of 32-bit bitmaps, quads, and the small colour
// and key helpers the controls share.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

// One measured character (index 0 of an array stays unused).
struct CharMetric {
    int32_t width = 0;       // advance in pixels
    int32_t lineHeight = 0;  // line height in pixels
    // Layout fields of the callers.
    int32_t x = 0, y = 0;
};

constexpr uint32_t kDefaultRimColour = 0xFF514831u;

// "宋体", "新宋体", "楷体", "隶书" at 9 to 12: monochrome glyphs.
bool IsPointFontFace(std::u16string_view fontName, int16_t size);
// The text without the characters 28, 29, 9, 30, 31 and 13.
std::u16string StripControlChars(std::u16string_view text);
// Face name followed by the size in decimal, as GBK bytes.
std::string FontKey(std::u16string_view fontName, int16_t size);

// Number of texts rendered into bitmaps through the engine since the program started.
uint64_t TextRenderCount();
// Changes whenever fonts may have been registered or the engine's functions bound again: measures
// kept by a control are good only while it stays the same.
uint32_t FontGeneration();
void NewFontGeneration();

TextureRef TextToTexture(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                         int32_t* width, int32_t* height, bool bold, bool italic, bool underline, bool rim,
                         bool pointFont, uint32_t rimColour);
TextureRef TextToTextureEx(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                           int32_t* width, int32_t* height, int32_t* baseline, bool unused, bool underline, bool rim,
                           bool pointFont);
FIBITMAP* TextToBitmap(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                       bool bold, bool italic, bool underline, bool rim, bool pointFont);
FIBITMAP* TextToBitmapEx(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                         int32_t* width, int32_t* height, int32_t* baseline, bool underline, bool rim, bool pointFont,
                         uint32_t rimColour);

int32_t GetTextWidth(std::u16string_view text, std::u16string_view fontName, int16_t size, bool bold = false,
                     bool italic = false, bool underline = false, bool rim = false);
int32_t GetTextHeight(std::u16string_view text, std::u16string_view fontName, int16_t size, bool bold = false,
                      bool italic = false, bool underline = false, bool rim = false);
void GetTextSize(std::u16string_view text, std::u16string_view fontName, int16_t size, int32_t* width,
                 int32_t* height, bool rim);
void GetTextExtent(std::u16string_view text, std::u16string_view fontName, int16_t size, int16_t* width,
                   int16_t* height);
void SumCharWidths(std::u16string_view text, std::u16string_view fontName, int16_t size, int32_t* runningWidth,
                   int16_t limit);
// Measures every character of `text` (changed in place: control characters removed) into
// `metrics` (indexes 1..length). An empty text leaves only index 0 and the outputs untouched.
void MeasureChars(std::u16string& text, std::u16string_view fontName, int16_t size, uint32_t colour,
                  std::vector<CharMetric>& metrics, int32_t* totalWidth, int32_t* lineHeight, bool bold, bool italic,
                  bool underline, bool rim, bool pointFont);

// A managed A8R8G8B8 texture holding a 32-bit bitmap (the bitmap stays the caller's); nothing
// when any step fails. `levels`: its mip levels, 0 for the whole chain (only the first holds the
// bitmap); 1 for an image that is only ever drawn at its size. A bitmap past the device's
// texture size gives a texture of its top-left part that fits (reported through the error
// trap); `width` and `height` are the texture's.
TextureRef BitmapToTexture(FIBITMAP* bitmap, int32_t* width, int32_t* height, uint32_t levels = 0);
// Blends `source` onto `target` at (x, y) from the top-left; false when refused.
bool PasteBitmap(FIBITMAP* target, FIBITMAP* source, int32_t x, int32_t y);
// Per pixel, bytes blue, green, red, alpha.
void BlendScanLine(uint8_t* target, const uint8_t* source, int32_t count);
// Loads a texture file into `info` with a colour key. A missing file shows the message box and
// then fails (platform::sys::VbError 53).
void LoadTextureFile(TextureInfo& info, const std::string& path, uint32_t colourKey);

void SetVertex(float x, float y, float z, float rhw, uint32_t colour, float specular, float u, float v,
               TLVertex& vertex);
void SetQuad(float x, float y, float width, float height, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
             TLVertex quad[4], float scaleX = 1, float scaleY = 1);
void SetRotatedQuad(float x, float y, float width, float height, TextureInfo& info, int16_t angle, uint32_t c1,
                    uint32_t c2, uint32_t c3, uint32_t c4, float widthOverride = 0, float heightOverride = 0,
                    float scaleX = 1, float scaleY = 1);

struct IntRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
IntRect MakeRect(float left, float top, float right, float bottom);
// Text, font name, size (10 when <= 0), colour (signed decimal), style, left, top, right, bottom,
// joined by the character 0.
std::u16string MakeTextKey(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                           int16_t style, const IntRect& rect);
int32_t SetAlpha(int16_t alpha, uint32_t colour);
inline uint8_t GetRed(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint8_t GetGreen(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint8_t GetBlue(uint32_t c) { return c & 0xFF; }

}  // namespace toolkit
