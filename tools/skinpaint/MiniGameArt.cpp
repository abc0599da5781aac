/*
 * Paints the pictures of a small game on canvases and gathers them into one image pack. Each
 * picture goes the same way: shapes are filled on a Canvas, GamePng encodes it as a PNG in memory,
 * and GameImage splits that into colour and alpha parts and wraps them as a one-frame image under
 * a key. Helpers draw the repeated motifs (badges, arrows, digits), the rest is drawn in place.
 * Pictures may be added in any key order, because the end of PaintMiniGamePack fills the gaps with
 * blanks and sorts by key.
 */
#include "tools/skinpaint/MiniGameArt.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/skinpaint/Painter.h"

namespace qx::skinpaint {

namespace {

constexpr double kGamePi = 3.14159265358979323846;

// Each canvas pixel is stored as one 32-bit ARGB word, so alpha survives into the PNG. The bitmap
// and the memory stream are both released here; the caller gets its own copy of the bytes.
std::vector<uint8_t> GamePng(const Canvas& c) {
    FIBITMAP* b = FreeImage_Allocate(c.Width(), c.Height(), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    const auto px = c.Pixels();
    for (int y = 0; y < c.Height(); ++y) {
        // FreeImage keeps the bottom row first while the canvas starts at the top, so rows are
        // written in reverse; otherwise the picture would stand on its head.
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, c.Height() - 1 - y));
        for (int x = 0; x < c.Width(); ++x) row[x] = px[static_cast<size_t>(y) * c.Width() + x];
    }
    FIMEMORY* mem = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_PNG, b, mem, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(mem, &data, &size);
    // The acquired pointer refers to the stream's own buffer, so the bytes must be copied before
    // the stream is closed.
    std::vector<uint8_t> out(data, data + size);
    FreeImage_CloseMemory(mem);
    FreeImage_Unload(b);
    return out;
}

// Makes a single frame whatever the canvas holds: strips with several animation steps are stored
// as one wide or tall picture. The size is the one SplitAlpha reports, narrowed to 16 bits, so a
// side must stay below 65536.
qx::uiwriter::ActImageSpec GameImage(uint32_t key, const Canvas& c, uint8_t a = 1, uint8_t b = 1) {
    qx::uiwriter::ActImageSpec image;
    image.key = key;
    image.a = a;
    image.b = b;
    qx::uiwriter::ActFrameSpec frame;
    int w = 0, h = 0;
    qx::uiwriter::SplitAlpha(GamePng(c), &frame.colour, &frame.alpha, &w, &h);
    frame.width = static_cast<uint16_t>(w);
    frame.height = static_cast<uint16_t>(h);
    image.frames.push_back(std::move(frame));
    return image;
}

// Corner radii and the pale highlight scale with the height. At 80 x 24 the corner radius is 8 and
// the highlight is 74 x 9.6 with radius 4.8, which rounds its ends fully.
Canvas Badge(int w, int h, uint32_t top, uint32_t bottom) {
    Canvas c(w, h);
    c.Fill(0, 0, w, h, RoundRect(0.5, 0.5, w - 1, h - 1, h / 3.0), VerticalGradient(0, h, Hex(top), Hex(bottom)));
    c.Fill(0, 0, w, h, RoundRect(3, 2, w - 6, h / 2.5, h / 5.0), Solid(Hex(0xffffff, 0.25)));
    return c;
}

// An arrow pointing `dir` (0 up, 1 left, 2 down, 3 right) in a 32 x 32 box.
Canvas Arrow(int dir, uint32_t colour) {
    Canvas c(32, 32);
    c.Fill(0, 0, 32, 32, RoundRect(1, 1, 30, 30, 7), Solid(Hex(0x202838, 0.85)));
    std::vector<std::pair<double, double>> up = {{16, 4}, {28, 16}, {20, 16}, {20, 28}, {12, 28}, {12, 16}, {4, 16}};
    const double turn = -kGamePi / 2 * dir;
    for (auto& p : up) {
        const double x = p.first - 16, y = p.second - 16;
        p = {16 + x * std::cos(turn) + y * std::sin(turn), 16 - x * std::sin(turn) + y * std::cos(turn)};
    }
    // The gradient runs down the box and not along the arrow, so the bright side stays on top
    // whichever way the arrow is turned.
    c.Fill(0, 0, 32, 32, Polygon(up), VerticalGradient(4, 28, Hex(colour), Mix(Hex(colour), Hex(0x000000), 0.4)));
    return c;
}

// Seven-segment digit d in 14 x 20.
Canvas Digit(int d) {
    // Bit s of an entry lights bar seg[s], in the order top, upper right, lower right, bottom,
    // lower left, upper left, middle. Digit 1 is 0x06, bits 1 and 2, so just the two right-hand
    // bars are drawn. The index d must be 0 to 9.
    static const int segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const struct {
        double x, y, w, h;
    } seg[7] = {{3, 1, 8, 2.5}, {10.5, 2, 2.5, 7.5}, {10.5, 10.5, 2.5, 7.5}, {3, 17, 8, 2.5},
                {1, 10.5, 2.5, 7.5}, {1, 2, 2.5, 7.5}, {3, 9, 8, 2.5}};
    Canvas c(14, 20);
    for (int s = 0; s < 7; ++s)
        if (segments[d] >> s & 1)
            c.Fill(0, 0, 14, 20, RoundRect(seg[s].x, seg[s].y, seg[s].w, seg[s].h, 1),
                   VerticalGradient(0, 20, Hex(0xfff080), Hex(0xe09020)));
    return c;
}

}  // namespace

qx::uiwriter::ActPackSpec PaintMiniGamePack() {
    qx::uiwriter::ActPackSpec pack;
    pack.name = "小游戏图片";
    auto& images = pack.images;
    {
        Canvas c(48, 48);
        c.Fill(0, 0, 48, 48, Disc(24, 24, 22), Solid(Hex(0x60c0ff, 0.5)));
        images.push_back(GameImage(1, c));
    }
    images.push_back(GameImage(6, Badge(80, 24, 0x8090a0, 0x405060)));
    images.push_back(GameImage(7, Badge(80, 24, 0xff7070, 0xa02020)));   // wrong key
    images.push_back(GameImage(8, Badge(80, 24, 0xc070ff, 0x6020a0)));   // slid past
    images.push_back(GameImage(9, Badge(80, 24, 0xfff070, 0xc09000)));   // perfect
    images.push_back(GameImage(10, Badge(80, 24, 0x80ff80, 0x209020)));  // good
    images.push_back(GameImage(11, Badge(80, 24, 0x80c0ff, 0x2060c0)));  // fair
    {
        Canvas c(400, 40);
        c.Fill(0, 0, 400, 40, RoundRect(0.5, 0.5, 399, 39, 10), VerticalGradient(0, 40, Hex(0x304060), Hex(0x101828)));
        c.Fill(0, 0, 400, 40, RoundRect(6, 18, 388, 4, 2), Solid(Hex(0x6080b0, 0.6)));
        images.push_back(GameImage(12, c));
    }
    {
        Canvas c(40, 40);
        c.Fill(0, 0, 40, 40, RoundRect(1, 1, 38, 38, 8), Solid(Hex(0xffe060, 0.35)));
        // The outline is a band two pixels wide, from 1 to 3 and from 37 to 39 on both axes, laid
        // over the translucent plate.
        c.Fill(0, 0, 40, 40, [](double x, double y) {
            return (x < 3 || x > 37 || y < 3 || y > 37) && x > 1 && x < 39 && y > 1 && y < 39;
        }, Solid(Hex(0xffe060)));
        images.push_back(GameImage(13, c));
    }
    const uint32_t arrowColours[4] = {0x60ff60, 0x60c0ff, 0xff8060, 0xffe040};
    for (int d = 0; d < 4; ++d) images.push_back(GameImage(14 + d, Arrow(d, arrowColours[d])));
    {
        Canvas c(630, 90);
        for (int f = 0; f < 7; ++f) {
            // The ring grows from radius 10 to 40 over the seven frames while its opacity falls
            // from 1 to 0.25. Radius 40 around the centre of a 90-pixel cell keeps it clear of the
            // neighbouring frames.
            const double r = 10 + 5 * f, cx = 90 * f + 45;
            c.Fill(90 * f, 0, 90 * f + 90, 90, [=](double x, double y) {
                const double d = std::hypot(x - cx, y - 45);
                return d < r && d > r - 6;
            }, Solid(Hex(0xfff0a0, 1.0 - f / 8.0)));
        }
        images.push_back(GameImage(33, c));
    }
    {
        Canvas c(400, 700);
        for (int f = 0; f < 10; ++f) {
            const int y0 = 70 * f;
            c.Fill(0, y0, 400, y0 + 70, RoundRect(0.5, y0 + 0.5, 399, 69, 12), [=](int x, int) {
                // Each frame shifts the colour wave by 40 of its 400 pixels, so ten frames make
                // one full turn and the last leads back into the first without a jump.
                const double h = std::fmod((x + 40.0 * f) / 400.0, 1.0);
                return Mix(Hex(0x802060), Hex(0x2060a0), 0.5 + 0.5 * std::sin(2 * kGamePi * h));
            });
        }
        images.push_back(GameImage(49, c, 1, 1));
    }
    {
        Canvas c(40, 70);
        c.Fill(0, 0, 40, 70, RoundRect(1, 1, 38, 68, 8), Solid(Hex(0xffffff, 0.3)));
        images.push_back(GameImage(50, c));
    }
    const uint32_t itemColours[5] = {0xff5050, 0xffa040, 0xffff50, 0x50ff50, 0x5080ff};
    for (int v = 1; v <= 5; ++v) {
        Canvas c(36, 36);
        c.Fill(0, 0, 36, 36, Disc(18, 18, 16), VerticalGradient(2, 34, Hex(itemColours[v - 1]), Hex(0x202020)));
        // The number of dots equals v. Five dots end at x = 28 with radius 2, still inside the
        // disc, which reaches to 34.
        for (int k = 0; k < v; ++k) c.Fill(0, 0, 36, 36, Disc(8 + 5 * k, 18, 2), Solid(Hex(0xffffff)));
        images.push_back(GameImage(50 + v, c));
    }
    images.push_back(GameImage(56, Badge(80, 24, 0xffd0ff, 0xc050c0)));
    images.push_back(GameImage(57, Badge(80, 24, 0xfff0d0, 0xe0a050)));
    images.push_back(GameImage(59, Badge(80, 24, 0xa0a0a0, 0x505050)));
    {
        Canvas c(60, 20);
        c.Fill(0, 0, 60, 20, RoundRect(0.5, 0.5, 59, 19, 6), VerticalGradient(0, 20, Hex(0xffb040), Hex(0xc05010)));
        for (int k = 0; k < 3; ++k) c.Fill(0, 0, 60, 20, Disc(15 + 15 * k, 10, 3.5), Solid(Hex(0xffffff)));
        images.push_back(GameImage(60, c));
    }
    for (int d = 1; d <= 9; ++d) images.push_back(GameImage(60 + d, Digit(d)));
    // Digit 0 comes after 9 because 60 + 0 is already the key of the three-dot picture above.
    images.push_back(GameImage(70, Digit(0)));
    // The table is read by key from 1 to the image count: the unused keys hold a blank picture.
    std::vector<bool> used(71, false);
    // The flags are indexed by the key itself, hence 71 entries for keys up to 70. A picture with
    // a higher key needs both this size and the bound of the loop below raised, or the write
    // leaves the vector.
    for (const auto& image : images) used[image.key] = true;
    for (uint32_t key = 1; key <= 70; ++key)
        if (!used[key]) images.push_back(GameImage(key, Canvas(2, 2)));
    // The blanks were appended last, so the sort is what puts them in place. With each key from 1
    // to 70 present once, the image with key k ends up at index k - 1.
    std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return pack;
}

}  // namespace qx::skinpaint
