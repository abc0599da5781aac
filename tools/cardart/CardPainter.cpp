/*
 * Paints playing-card faces and a back into plain pixel arrays and writes such arrays as PNG
 * files. PaintFace and PaintBack both start from Blank, draw on a Canvas and return its pixels,
 * top row first. Suit marks are inside tests that Canvas::Shape samples for smooth edges, while
 * ranks come from a small built-in dot font. SavePng takes the arrays in the same layout and turns
 * the rows over for FreeImage.
 */
#include "tools/cardart/CardPainter.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace qx::cardart {

namespace {

// Colours hold alpha, red, green and blue from the high byte down, which matches the masks in
// SavePng.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kEdge = 0xFF303030u;
constexpr uint32_t kRed = 0xFFD01818u;
constexpr uint32_t kBlack = 0xFF101010u;

// 5 x 7 glyphs, one string of 7 rows each.
const std::map<char, const char*>& Glyphs() {
    // Row r, column k of a glyph is character r * 5 + k, so a string must have 35 characters. Only
    // the characters of the ranks and of JOKER are here.
    static const std::map<char, const char*> g = {
        {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
        {'2', ".###.#...#....#...#...#...#...#####"}, {'3', "####.....#....#..##.....#....#####."},
        {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "######....####.....#....##...#.###."},
        {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#...#....#....#..."},
        {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
        {'A', "..#...#.#.#...##...#######...##...#"}, {'J', "..###...#....#....#....#.#..#..##.."},
        {'Q', ".###.#...##...##...##.#.##..#..##.#"}, {'K', "#...##..#.#.#..##...#.#..#..#.#...#"},
        {'O', ".###.#...##...##...##...##...#.###."}, {'E', "######....####.#....#....#....#####"},
        {'R', "####.#...##...#####.#.#..#..#.#...#"},
    };
    return g;
}

// Pixels lie row by row from the top. Set and Blend ignore positions outside, so shapes and text
// may hang over an edge.
struct Canvas {
    int w, h;
    std::vector<uint32_t> px;
    Canvas(int width, int height, uint32_t fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    void Set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    // Blends `c` over the pixel by `cover` (0..1).
    void Blend(int x, int y, uint32_t c, float cover) {
        if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0) return;
        uint32_t& d = px[static_cast<size_t>(y) * w + x];
        auto mix = [&](int shift) {
            const float a = static_cast<float>((c >> shift) & 0xFF), b = static_cast<float>((d >> shift) & 0xFF);
            return static_cast<uint32_t>(std::lround(b + (a - b) * std::min(cover, 1.0f))) << shift;
        };
        // The alpha of the pixel below is kept, so blending onto a transparent corner stays
        // invisible. Half cover of 16 over 255 gives 135.5, rounded to 136.
        d = (d & 0xFF000000u) | mix(16) | mix(8) | mix(0);
    }
    // A shape given by an inside test on unit coordinates (-1..1 across the box), 4 x 4 samples.
    void Shape(float cx, float cy, float half, uint32_t c, const std::function<bool(float, float)>& inside) {
        // The box is rounded outwards, so samples can fall beyond -1..1 and the inside test has to
        // reject them itself.
        const int x0 = static_cast<int>(std::floor(cx - half)), x1 = static_cast<int>(std::ceil(cx + half));
        const int y0 = static_cast<int>(std::floor(cy - half)), y1 = static_cast<int>(std::ceil(cy + half));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in each
                        // direction; 8 hits of 16 give a cover of 0.5.
                        const float u = (x + (sx + 0.5f) / 4 - cx) / half, v = (y + (sy + 0.5f) / 4 - cy) / half;
                        if (inside(u, v)) ++hits;
                    }
                Blend(x, y, c, hits / 16.0f);
            }
    }
    void Text(int x, int y, const std::string& s, uint32_t c, int scale) {
        for (char ch : s) {
            auto it = Glyphs().find(ch);
            if (it != Glyphs().end())
                for (int r = 0; r < 7; ++r)
                    for (int k = 0; k < 5; ++k)
                        if (it->second[r * 5 + k] == '#')
                            for (int a = 0; a < scale; ++a)
                                for (int b = 0; b < scale; ++b) Set(x + k * scale + b, y + r * scale + a, c);
            // Five columns and one blank, so 12 pixels at scale 2. A character without a glyph
            // leaves a gap of the same width.
            x += 6 * scale;
        }
    }
};

// Suit shapes on (u, v) in -1..1, v downward.
bool Heart(float u, float v) {
    // Tests the curve (x² + y² - 1)³ = x²y³. The sign of v is turned because the curve has y
    // upwards, and the 0.25 moves the heart down in its box.
    const float x = u * 1.15f, y = -(v * 1.15f) + 0.25f;
    const float a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}
// Reaches 0.75 to each side but the full 1 up and down.
bool Diamond(float u, float v) { return std::fabs(u) / 0.75f + std::fabs(v) <= 1.0f; }
bool Spade(float u, float v) {
    // The stem widens downwards, from a half width of 0.12 at v = 0.35 to 0.51 at the bottom.
    if (v > 0.35f && std::fabs(u) < 0.12f + (v - 0.35f) * 0.6f && v < 1.0f) return true;  // stem
    // Negating v stands the heart on its head to form the blade.
    return Heart(u, -v * 1.1f + 0.15f);
}
bool Club(float u, float v) {
    auto disc = [&](float cx, float cy, float r) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; };
    if (v > 0.2f && std::fabs(u) < 0.1f + (v - 0.2f) * 0.5f && v < 1.0f) return true;
    // The small fourth disc closes the gap left in the middle of the three leaves.
    return disc(0, -0.45f, 0.38f) || disc(-0.45f, 0.15f, 0.38f) || disc(0.45f, 0.15f, 0.38f) || disc(0, 0, 0.2f);
}

std::function<bool(float, float)> SuitShape(int suit) {
    switch (suit) {
        case 1: return Diamond;
        case 2: return Club;
        case 4: return Heart;
        default: return Spade;
    }
}

Canvas Blank() {
    Canvas c(kCardWidth, kCardHeight, 0x00000000u);
    // A white card with a dark edge and cut corners.
    for (int y = 0; y < kCardHeight; ++y)
        for (int x = 0; x < kCardWidth; ++x) {
            // Distances to the nearest side edges. Where they add up to less than 3 the pixel
            // stays transparent, and a sum of 3, such as (1, 2), draws the slanted edge across the
            // corner.
            const int dx = std::min(x, kCardWidth - 1 - x), dy = std::min(y, kCardHeight - 1 - y);
            if (dx + dy < 3) continue;
            c.Set(x, y, (dx == 0 || dy == 0 || dx + dy == 3) ? kEdge : kWhite);
        }
    return c;
}

}  // namespace

std::string RankText(int suit, int value) {
    // The joker suit decides before the value is looked at. For other suits 15 is the two, and
    // values outside 11 to 15 are printed as numbers.
    if (suit == 16) return "JOKER";
    switch (value) {
        case 11: return "J";
        case 12: return "Q";
        case 13: return "K";
        case 14: return "A";
        case 15: return "2";
        default: return std::to_string(value);
    }
}

std::vector<uint32_t> PaintFace(int suit, int value) {
    Canvas c = Blank();
    // Among jokers only value 18 is red; any other value is painted black.
    const bool red = suit == 1 || suit == 4 || (suit == 16 && value == 18);
    const uint32_t ink = red ? kRed : kBlack;
    if (suit == 16) {
        // JOKER down the corner, a star in the middle.
        const std::string t = "JOKER";
        // Letters are 7 pixels high and 9 apart, so the word runs from 4 to 47.
        for (size_t i = 0; i < t.size(); ++i) c.Text(4, 4 + static_cast<int>(i) * 9, std::string(1, t[i]), ink, 1);
        c.Shape(42, 54, 20, ink, [](float u, float v) {
            const float a = std::atan2(v, u), r = std::sqrt(u * u + v * v);
            // The radius limit swings between 1 at five tips and 0.1 between them. Adding a
            // quarter turn puts one tip straight up, as v grows downwards.
            const float k = 0.55f + 0.45f * std::cos(5 * (a + 1.5707963f));
            return r <= k;
        });
        return c.px;
    }
    const std::string rank = RankText(suit, value);
    // Two-digit ranks squeeze into the 24-pixel strip a fanned hand leaves visible.
    if (rank.size() == 2) {
        // Drawn singly because Text would advance 12 pixels and end the second digit at 4 + 12 +
        // 10 = 26. Here it ends at 21, and the two cells share one column.
        c.Text(2, 4, rank.substr(0, 1), ink, 2);
        c.Text(11, 4, rank.substr(1, 1), ink, 2);
    } else {
        c.Text(4, 4, rank, ink, 2);
    }
    c.Shape(9.5f, 27, 6, ink, SuitShape(suit));
    c.Shape(42, 60, 18, ink, SuitShape(suit));
    return c.px;
}

std::vector<uint32_t> PaintBack() {
    Canvas c = Blank();
    for (int y = 4; y < kCardHeight - 4; ++y)
        for (int x = 4; x < kCardWidth - 4; ++x) {
            // Two sets of diagonals, 8 pixels apart, cross into a lattice. 800 is a multiple of 8,
            // so adding it does not move the lines.
            const bool line = ((x + y) % 8 == 0) || ((x - y + 800) % 8 == 0);
            const bool rim = x < 6 || y < 6 || x >= kCardWidth - 6 || y >= kCardHeight - 6;
            // The rim is tested first, so the lattice stops at its inner side.
            c.Set(x, y, rim ? 0xFF102060u : line ? 0xFF6080D0u : 0xFF2040A0u);
        }
    return c.px;
}

// `pixels` must hold at least width * height entries; this is not checked. False when the bitmap
// cannot be allocated or the file cannot be written.
bool SavePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    FIBITMAP* b = FreeImage_Allocate(width, height, 32, 0x00FF0000, 0x0000FF00, 0x000000FF);
    if (!b) return false;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, height - 1 - y));
        for (int x = 0; x < width; ++x) row[x] = pixels[static_cast<size_t>(y) * width + x];
    }
    const bool ok = FreeImage_Save(FIF_PNG, b, path.c_str(), 0);
    FreeImage_Unload(b);
    return ok;
}

}  // namespace qx::cardart
