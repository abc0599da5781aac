/*
 * Turns text into bitmaps and textures through the engine's function table, and holds the
 * measuring, bitmap blending, picture loading and vertex helpers that go with it. Text loses its
 * control characters, is converted to GBK and goes to the engine with a font key; the bitmap that
 * comes back is either handed to the caller or copied into a texture by BitmapToTexture. Measuring
 * takes the same road but yields only sizes. The key must equal the one under which the font was
 * registered, so both sides build it with FontKey. The state kept here is a count of renderings
 * and a font generation number.
 */
#include "toolkit/core/UI_modFreeType.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/TextureLoader.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageBox.h"
#include "toolkit/core/UI_EngineLink.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;
namespace txt = platform::text;

namespace {

// Counts the calls into the engine's renderer, including those that return no bitmap; text that is
// empty after stripping is not counted.
uint64_t g_renderCount = 0;
// Raised by InitDX and CreateFont, so a value that differs from a remembered one tells that the
// fonts were set up anew in between.
uint32_t g_fontGeneration = 0;

constexpr char16_t kWo[] = u"\u6211";     // 我: advance of double-byte characters, line height
constexpr char16_t kYing[] = u"\u9e70";   // 鹰: ascent of a full line

// Only drawing and GetTextHeight pass the underline on through this; the width measurements use
// style 1 throughout.
int32_t Style(bool underline) { return underline ? 8 : 1; }

// Ascent; width and height written (0 for an unknown key or empty text).
int32_t CharSize(std::u16string_view text, std::u16string_view fontName, int16_t size, int32_t* w, int32_t* h,
                 int32_t style, bool rim) {
    *w = 0;
    *h = 0;
    const auto& engine = EngineFunctions();
    // Both sizes are already zeroed, so a missing engine function or empty text reads as 0 x 0
    // with an ascent of 0.
    if (!engine.GetCharSize || text.empty()) return 0;
    const std::string key = FontKey(fontName, size);
    const std::string gbk = txt::ToGbk(text);
    return engine.GetCharSize(key.c_str(), gbk.c_str(), w, h, style, rim ? 1 : 0, 0);
}

// The common path of all text drawing. The caller owns the bitmap and must unload it; null comes
// back when nothing is left after stripping, when the engine lacks the function or when it yields
// none.
FIBITMAP* RenderText(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                     bool underline, bool rim, uint32_t rimColour) {
    const std::u16string clean = StripControlChars(text);
    const auto& engine = EngineFunctions();
    if (clean.empty() || !engine.GetCharFiImg) return nullptr;
    // The point flag is derived from face and size here; the pointFont arguments of the public
    // functions have no influence on it.
    const bool point = IsPointFontFace(fontName, size);
    const std::string key = FontKey(fontName, size);
    const std::string gbk = txt::ToGbk(clean);
    ++g_renderCount;
    return static_cast<FIBITMAP*>(
        engine.GetCharFiImg(key.c_str(), gbk.c_str(), colour, Style(underline), rim ? 1 : 0, point ? 1 : 0, rimColour));
}

// Rounded half to even and kept within the 32-bit range (a far-off place keeps the range's end;
// a value that is not a number is 0), so that no conversion leaves the range.
int32_t RoundToInt(double v) {
    const double r = txt::RoundHalfEven(v);
    // Must be tested apart: clamp compares, every comparison with NaN is false, and so NaN would
    // pass through to a conversion that is undefined.
    if (std::isnan(r)) return 0;
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// An exact match on four Chinese face names; another spelling or a Latin alias of the same font
// does not count. The answer decides both the point flag and how MeasureChars forms its total.
bool IsNamedFace(std::u16string_view f) {
    return f == u"\u5b8b\u4f53" || f == u"\u65b0\u5b8b\u4f53" || f == u"\u6977\u4f53" || f == u"\u96b6\u4e66";
}

// For 1000 the quotient is 3 and the remainder 235; twice 235 exceeds 255, so the result is 4. The
// largest input from BlendScanLine is 255 * 255, which gives 255 and still fits the byte.
uint8_t DivRound255(uint32_t num) {  // num / 255 to the nearest (255 is odd: no exact halves)
    uint32_t q = num / 255, r = num % 255;
    return static_cast<uint8_t>(2 * r > 255 ? q + 1 : q);
}

}  // namespace

bool IsPointFontFace(std::u16string_view fontName, int16_t size) {
    return IsNamedFace(fontName) && size >= 9 && size <= 12;
}

// Removes tab, carriage return and codes 28 to 31. Line feed (10) stays in the text. Drawing and
// measuring both go through this, so that sizes match what is drawn.
std::u16string StripControlChars(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != 28 && c != 29 && c != 9 && c != 30 && c != 31 && c != 13) out.push_back(c);
    return out;
}

// The GBK name followed directly by the size, so "Arial" at 12 becomes "Arial12". A change of this
// format reaches registration in CreateFont and all lookups together.
std::string FontKey(std::u16string_view fontName, int16_t size) {
    return txt::ToGbk(fontName) + std::to_string(size);
}

uint64_t TextRenderCount() { return g_renderCount; }

uint32_t FontGeneration() { return g_fontGeneration; }

void NewFontGeneration() { ++g_fontGeneration; }

// Copies a bitmap into a new managed texture. The bitmap stays with the caller. On every failure
// the result is empty and both sizes are 0, and on success they give the size actually held, which
// may be less than the bitmap's.
TextureRef BitmapToTexture(FIBITMAP* bitmap, int32_t* width, int32_t* height, uint32_t levels) {
    *width = 0;
    *height = 0;
    auto& ui = UI();
    if (!bitmap || !ui.Device) return {};
    const auto& engine = EngineFunctions();
    uint32_t w = FreeImage_GetWidth(bitmap), h = FreeImage_GetHeight(bitmap);
    if (w == 0 || h == 0 || !engine.GenerateTexture) return {};
    // A picture past the device's texture size (a long line of text laid out as one) keeps its
    // top-left part that the device can hold: a texture of the full size would be fitted to the
    // limit by the device, and the whole picture copied into the smaller one.
    FIBITMAP* clipped = nullptr;
    gfx::Caps caps;
    // If the device cannot report its limits, the bitmap is used uncut; a reported limit of 0 also
    // counts as no limit. With a limit of 4096 each way, 5000 x 20 becomes 4096 x 20.
    if (!gfx::Failed(ui.Device->GetDeviceCaps(&caps))) {
        const uint32_t fw = caps.maxTextureWidth > 0 ? std::min(w, caps.maxTextureWidth) : w;
        const uint32_t fh = caps.maxTextureHeight > 0 ? std::min(h, caps.maxTextureHeight) : h;
        if (fw != w || fh != h) {
            ReportIgnored("BitmapToTexture", "UI_modFreeType", platform::sys::err::kOverflow,
                          "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                              " pixels passes the device's texture limit; its top-left " + std::to_string(fw) +
                              " x " + std::to_string(fh) + " are shown");
            // From here on `bitmap` points at the cut copy, which is unloaded below; the caller's
            // original is left whole.
            clipped = FreeImage_Copy(bitmap, 0, 0, static_cast<int>(fw), static_cast<int>(fh));
            if (!clipped) return {};
            bitmap = clipped;
            w = fw;
            h = fh;
        }
    }
    TextureRef texture;
    int32_t copied = 0;
    if (!gfx::Failed(gfx::CreateTexture(ui.Device, w, h, levels, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed,
                                        texture.put()))) {
        gfx::LockedRect locked;
        if (!gfx::Failed(texture->LockRect(0, &locked, nullptr, 0))) {
            // Only level 0 is filled. The engine needs the pitch because the texture's rows may be
            // wider than the picture's.
            copied = engine.GenerateTexture(bitmap, locked.pitch, locked.bits);
            texture->UnlockRect(0);
        }
    }
    if (clipped) FreeImage_Unload(clipped);
    // `copied` starts at 0, so a failed creation, a failed lock and a failed copy all end here,
    // and the half-made texture is released with its reference.
    if (copied != 1) return {};
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    if (ui.UILogOn) AddTextureBytes(texture.get());
    return texture;
}

// Renders, uploads and frees the intermediate bitmap. On failure the caller's width and height are
// left as they were, so test the returned texture first. The unnamed flags have no effect.
TextureRef TextToTexture(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                         int32_t* width, int32_t* height, bool, bool, bool underline, bool rim, bool,
                         uint32_t rimColour) {
    FIBITMAP* bitmap = RenderText(text, fontName, size, colour, underline, rim, rimColour);
    if (!bitmap) return {};
    int32_t w = 0, h = 0;
    TextureRef texture = BitmapToTexture(bitmap, &w, &h);
    FreeImage_Unload(bitmap);
    if (texture) {
        *width = w;
        *height = h;
    }
    return texture;
}

TextureRef TextToTextureEx(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                           int32_t* width, int32_t* height, int32_t* baseline, bool, bool underline, bool rim,
                           bool pointFont) {
    (void)pointFont;
    int32_t w = 0, h = 0;
    // The baseline is the ascent of a full-height reference character minus that of the text: 14
    // against 11 gives 3, the distance to move the text down so that it sits on the common line.
    // It is written even when no texture results.
    const int32_t full = CharSize(kYing, fontName, size, &w, &h, 1, rim);
    const int32_t own = CharSize(StripControlChars(text), fontName, size, &w, &h, 1, false);
    *baseline = full - own;
    return TextToTexture(text, fontName, size, colour, width, height, false, false, underline, rim, false,
                         kDefaultRimColour);
}

FIBITMAP* TextToBitmap(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour, bool,
                       bool, bool underline, bool rim, bool) {
    return RenderText(text, fontName, size, colour, underline, rim, kDefaultRimColour);
}

// Like TextToBitmap, but with a chosen rim colour, the size of the bitmap and the baseline offset.
// Without a bitmap both sizes are 0 while the baseline is still set. The caller unloads the
// bitmap.
FIBITMAP* TextToBitmapEx(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                         int32_t* width, int32_t* height, int32_t* baseline, bool underline, bool rim, bool,
                         uint32_t rimColour) {
    int32_t w = 0, h = 0;
    const int32_t full = CharSize(kYing, fontName, size, &w, &h, 1, rim);
    const int32_t own = CharSize(StripControlChars(text), fontName, size, &w, &h, 1, rim);
    *baseline = full - own;
    FIBITMAP* bitmap = RenderText(text, fontName, size, colour, underline, rim, rimColour);
    *width = bitmap ? static_cast<int32_t>(FreeImage_GetWidth(bitmap)) : 0;
    *height = bitmap ? static_cast<int32_t>(FreeImage_GetHeight(bitmap)) : 0;
    return bitmap;
}

// The width the engine reports for the whole string, not a sum over characters; of the flags only
// the rim counts.
int32_t GetTextWidth(std::u16string_view text, std::u16string_view fontName, int16_t size, bool, bool, bool,
                     bool rim) {
    int32_t w = 0, h = 0;
    CharSize(StripControlChars(text), fontName, size, &w, &h, 1, rim);
    return w;
}

int32_t GetTextHeight(std::u16string_view text, std::u16string_view fontName, int16_t size, bool, bool,
                      bool underline, bool rim) {
    int32_t w = 0, h = 0;
    CharSize(StripControlChars(text), fontName, size, &w, &h, Style(underline), rim);
    return h;
}

void GetTextSize(std::u16string_view text, std::u16string_view fontName, int16_t size, int32_t* width,
                 int32_t* height, bool rim) {
    CharSize(StripControlChars(text), fontName, size, width, height, 1, rim);
}

// The 16-bit variant: sizes above 32767 are capped so that they cannot turn negative in the cast.
void GetTextExtent(std::u16string_view text, std::u16string_view fontName, int16_t size, int16_t* width,
                   int16_t* height) {
    int32_t w = 0, h = 0;
    CharSize(StripControlChars(text), fontName, size, &w, &h, 1, false);
    *width = static_cast<int16_t>(std::min<int32_t>(w, 32767));
    *height = static_cast<int16_t>(std::min<int32_t>(h, 32767));
}

// Adds to *runningWidth instead of setting it, so the caller must give it a start value and can
// chain several strings.
void SumCharWidths(std::u16string_view text, std::u16string_view fontName, int16_t size, int32_t* runningWidth,
                   int16_t limit) {
    const std::u16string clean = StripControlChars(text);
    for (size_t i = 0; i < clean.size(); ++i) {
        int32_t w = 0, h = 0;
        CharSize(std::u16string_view(clean).substr(i, 1), fontName, size, &w, &h, 1, false);
        *runningWidth += w;
        // The character that passes the limit is already counted: widths of 16 against a limit of
        // 40 stop at 48. A limit of 0 or less means none.
        if (limit > 0 && *runningWidth > limit) break;
    }
}

// Strips the caller's text in place, then records one advance per character. Metrics are shifted
// by one: text[0] belongs to metrics[1], and entry 0 is not filled here.
void MeasureChars(std::u16string& text, std::u16string_view fontName, int16_t size, uint32_t, std::vector<CharMetric>& metrics,
                  int32_t* totalWidth, int32_t* lineHeight, bool, bool, bool underline, bool rim, bool) {
    text = StripControlChars(text);
    if (text.empty()) {
        // For empty text the total width and line height are not written, so the caller has to
        // initialise them.
        metrics.resize(1);
        return;
    }
    metrics.resize(text.size() + 1);
    int32_t refW = 0, refH = 0;
    // One reference character gives the advance of all double-byte characters and the line height,
    // which saves an engine call for each of them.
    CharSize(kWo, fontName, size, &refW, &refH, 1, rim);
    // An underlined line is made 4 taller than the reference character.
    const int32_t height = refH + (underline ? 4 : 0);
    float sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::u16string_view ch = std::u16string_view(text).substr(i, 1);
        int32_t advance;
        if (txt::AnsiByteLength(ch) > 1) {
            advance = refW;
        } else if (ch[0] == u' ') {
            // A space takes half a double-byte advance, rounded down: 16 gives 8, 15 gives 7.
            advance = refW / 2;
        } else {
            int32_t w = 0, h = 0;
            CharSize(ch, fontName, size, &w, &h, 1, rim);
            advance = w;
        }
        metrics[i + 1].width = advance;
        metrics[i + 1].lineHeight = height;
        sum += static_cast<float>(advance);
    }
    // For the named faces the total is the sum of the advances, so it agrees with the metrics. For
    // other fonts the engine measures the whole string, and the total can differ from that sum.
    if (IsNamedFace(fontName)) {
        *totalWidth = RoundToInt(sum);
    } else {
        int32_t w = 0, h = 0;
        CharSize(text, fontName, size, &w, &h, 1, false);
        *totalWidth = w;
    }
    *lineHeight = height;
}

// Lays `count` pixels of 4 bytes over the target, with alpha in byte 3 and colours not
// premultiplied. Opaque source pixels are copied, fully transparent ones skipped. Both rows must
// hold at least `count` pixels.
void BlendScanLine(uint8_t* target, const uint8_t* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i, target += 4, source += 4) {
        const uint32_t a = source[3];
        if (a == 255) {
            std::memcpy(target, source, 4);
        } else if (a != 0) {
            // A fully transparent target has no visible colour, so the source pixel is taken
            // whole; mixing would let the hidden colour tint it.
            if (target[3] == 0) {
                std::memcpy(target, source, 4);
                continue;
            }
            // With a = 128, a target of 100 and a source of 200 give (127 * 100 + 128 * 200) /
            // 255, rounded to 150.
            for (int c = 0; c < 3; ++c) target[c] = DivRound255((255 - a) * target[c] + a * source[c]);
            // Multiplies what both layers let through: alphas of 128 and 128 keep 127 * 127, which
            // becomes 63 after the division, so the new alpha is 192.
            const uint32_t keep = (255u - target[3]) * (255u - a);  // (1 - ta)(1 - a), scaled by 255 * 255
            target[3] = static_cast<uint8_t>(255 - DivRound255(keep));
        }
    }
}

// Blends one 32-bit bitmap onto another at a position counted from the top left. A start outside
// the target, negative ones included, is refused with false; what runs over the right or bottom
// edge is cut off.
bool PasteBitmap(FIBITMAP* target, FIBITMAP* source, int32_t x, int32_t y) {
    if (!target || !source || FreeImage_GetBPP(source) != 32 || FreeImage_GetBPP(target) != 32) return false;
    const int32_t tw = static_cast<int32_t>(FreeImage_GetWidth(target));
    const int32_t th = static_cast<int32_t>(FreeImage_GetHeight(target));
    if (x < 0 || x >= tw || y < 0 || y >= th) return false;
    const int32_t sw = static_cast<int32_t>(FreeImage_GetWidth(source));
    const int32_t sh = static_cast<int32_t>(FreeImage_GetHeight(source));
    // A source 32 wide placed at x = 90 in a target 100 wide contributes 10 columns.
    const int32_t w = std::min(sw, tw - x);
    const int32_t h = std::min(sh, th - y);
    // Row r from the top of the source lands on row y + r from the top of the target; a source
    // taller than the room is cut at the target's bottom edge.
    for (int32_t r = 0; r < h; ++r) {
        BYTE* to = FreeImage_GetScanLine(target, th - 1 - (y + r)) + 4 * x;
        const BYTE* from = FreeImage_GetScanLine(source, sh - 1 - r);
        BlendScanLine(to, from, w);
    }
    return true;
}

// A missing file first brings up a message and then still reaches the load, whose failure throws.
// `info` is written only after success, so it keeps its old content when the exception leaves.
void LoadTextureFile(TextureInfo& info, const std::string& path, uint32_t colourKey) {
    auto& ui = UI();
    const std::string resolved = platform::sys::ResolvePath(path);
    if (!platform::sys::FileExists(resolved)) {
        platform::window::MessageBox(0, u"\u56fe\u7247\u6587\u4ef6\u672a\u627e\u5230\uff01\u8def\u5f84-" + txt::FromUtf8(path),
                                     u"", platform::window::MB_OK);
    }
    ui.D3DX = true;
    TextureRef texture;
    if (!ui.Device ||
        gfx::Failed(gfx::CreateTextureFromFileEx(ui.Device, resolved, gfx::kDefaultValue, gfx::kDefaultValue, 0, 0,
                                                 gfx::Format::Unknown, gfx::Pool::Managed, gfx::ImageFilter::None,
                                                 gfx::ImageFilter::None, colourKey, nullptr, texture.put())))
        throw platform::sys::VbError(platform::sys::err::kFileNotFound, "cannot load the picture " + path);
    // The size is read back from the texture because the load was given default dimensions.
    gfx::SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    info.Texture = texture;
    info.width = static_cast<int32_t>(desc.width);
    info.height = static_cast<int32_t>(desc.height);
    info.ColorKey = colourKey;
    info.Format = static_cast<uint32_t>(desc.format);
}

// Specular arrives as a float, is rounded and keeps its bit pattern as a signed number, so -1
// becomes 0xFFFFFFFF. It must lie within the signed 32-bit range.
void SetVertex(float x, float y, float z, float rhw, uint32_t colour, float specular, float u, float v,
               TLVertex& vertex) {
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.rhw = rhw;
    vertex.diffuse = colour;
    vertex.specular = static_cast<uint32_t>(static_cast<int32_t>(txt::RoundHalfEven(specular)));
    vertex.u = u;
    vertex.v = v;
}

// Fills the corners in the order top left, top right, bottom left, bottom right and maps the whole
// texture onto them. Only the size is scaled, not the position: x = 10 with width 100 and scale
// 1.5 ends at 160.
void SetQuad(float x, float y, float width, float height, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
             TLVertex quad[4], float scaleX, float scaleY) {
    const float x1 = x + width * scaleX, y1 = y + height * scaleY;
    SetVertex(x, y, 0, 1, c1, 0, 0, 0, quad[0]);
    SetVertex(x1, y, 0, 1, c2, 0, 1, 0, quad[1]);
    SetVertex(x, y1, 0, 1, c3, 0, 0, 1, quad[2]);
    SetVertex(x1, y1, 0, 1, c4, 0, 1, 1, quad[3]);
}

// Fills info.Quad in the order bottom left, top left, bottom right, top right, unlike SetQuad. A
// width or height of 0 leaves the old quad in place. The scales must not be 0, as the texture
// coordinates are divided by them.
void SetRotatedQuad(float x, float y, float width, float height, TextureInfo& info, int16_t angle, uint32_t c1,
                    uint32_t c2, uint32_t c3, uint32_t c4, float widthOverride, float heightOverride, float scaleX,
                    float scaleY) {
    if (width == 0 || height == 0) return;
    // An override other than 0 replaces the scaled size. Size and position are rounded to whole
    // pixels first, and the corners, centre and texture coordinates follow from the rounded
    // values.
    const float W = static_cast<float>(RoundToInt(widthOverride != 0 ? widthOverride : width * scaleX));
    const float H = static_cast<float>(RoundToInt(heightOverride != 0 ? heightOverride : height * scaleY));
    const float x0 = static_cast<float>(RoundToInt(x)), y0 = static_cast<float>(RoundToInt(y));
    const float x1 = x0 + W, y1 = y0 + H;
    const float cx = x0 + W / 2, cy = y0 + H / 2;
    // Coordinates run one pixel past the drawn size: a 64-wide picture at scale 1 gets 65 / 64.
    // With a width override of 128 they reach 129 / 64, so the picture repeats where the device
    // wraps textures.
    const float u = (W + 1) / (width * scaleX), v = (H + 1) / (height * scaleY);
    SetVertex(x0, y1, 0, 1, c1, 0, 0, v, info.Quad[0]);
    SetVertex(x0, y0, 0, 1, c2, 0, 0, 0, info.Quad[1]);
    SetVertex(x1, y1, 0, 1, c3, 0, u, v, info.Quad[2]);
    SetVertex(x1, y0, 0, 1, c4, 0, u, 0, info.Quad[3]);
    if (angle != 0) {
        // Shifting by 270 degrees makes s the cosine and c the negative sine of the angle. With y
        // pointing down this turns clockwise about the centre: at 90 degrees the right-hand side
        // moves to the bottom.
        const double t = (angle - 270) * 3.1415926 / 180;
        const double s = std::sin(t), c = std::cos(t);
        for (auto& q : info.Quad) {
            const double px = q.x - cx, py = q.y - cy;
            q.x = static_cast<float>(cx + px * s + py * c);
            q.y = static_cast<float>(cy + py * s - px * c);
        }
    }
}

// Halves go to the even neighbour, so an edge at 0.5 becomes 0 and one at 1.5 becomes 2.
IntRect MakeRect(float left, float top, float right, float bottom) {
    return {RoundToInt(left), RoundToInt(top), RoundToInt(right), RoundToInt(bottom)};
}

// Joins text, font, size, colour, style and rectangle into one key. The zero character between the
// fields keeps the end of one from running into the start of the next. The same text in another
// rectangle yields a different key.
std::u16string MakeTextKey(std::u16string_view text, std::u16string_view fontName, int16_t size, uint32_t colour,
                           int16_t style, const IntRect& rect) {
    const char16_t sep = u'\0';
    std::u16string key(text);
    key += sep;
    key += fontName;
    key += sep;
    // A size of 0 or less is keyed as 10 and so shares its key with an explicit size of 10.
    key += txt::CStr(static_cast<int32_t>(size <= 0 ? 10 : size));
    key += sep;
    key += txt::CStr(static_cast<int32_t>(colour));
    key += sep;
    key += txt::CStr(static_cast<int32_t>(style));
    for (int32_t v : {rect.left, rect.top, rect.right, rect.bottom}) {
        key += sep;
        key += txt::CStr(v);
    }
    return key;
}

// Replaces the top byte of the colour with the low 8 bits of alpha: 128 on 0x00FF8000 gives
// 0x80FF8000, which is negative in the signed result. Values outside 0 to 255 wrap, so 300 acts as
// 44.
int32_t SetAlpha(int16_t alpha, uint32_t colour) {
    return static_cast<int32_t>((colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha & 0xFF) << 24));
}

}  // namespace toolkit
