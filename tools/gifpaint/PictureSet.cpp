/*
 * Paints the pictures of three windows (login, tip box, registration) and returns them in a map by
 * number. Each window's background is painted whole first; buttons, ticks and marks are then
 * cropped from it at their own places and painted over, so that what stays unpainted matches its
 * surroundings. The background goes into the map last, as a copy. Places are fixed pixel numbers,
 * so moving something in a background means moving the crops taken there too.
 */
#include "tools/gifpaint/PictureSet.h"

#include <cmath>
#include <string>

namespace qx::gifpaint {
namespace {

using skinpaint::Canvas;
using skinpaint::Colour;
using skinpaint::Hex;
using Pictures = std::map<int, std::unique_ptr<Canvas>>;

void Rect(Canvas& c, int x, int y, int w, int h, const Colour& colour) {
    c.Fill(x, y, x + w, y + h, [](double, double) { return true; }, skinpaint::Solid(colour));
}

void Frame(Canvas& c, int x, int y, int w, int h, const Colour& colour) {
    Rect(c, x, y, w, 1, colour);
    Rect(c, x, y + h - 1, w, 1, colour);
    Rect(c, x, y, 1, h, colour);
    Rect(c, x + w - 1, y, 1, h, colour);
}

void Gradient(Canvas& c, int x, int y, int w, int h, const Colour& top, const Colour& bottom) {
    c.Fill(x, y, x + w, y + h, [](double, double) { return true; }, skinpaint::VerticalGradient(y, y + h, top, bottom));
}

// The piece is a copy, so painting on it leaves the background unchanged for the next crop.
std::unique_ptr<Canvas> Crop(const Canvas& from, int x, int y, int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    c->Copy(from, x, y, w, h, 0, 0);
    return c;
}

// A rounded button with a caption, over what the canvas holds.
void Button(Canvas& c, const Colour& top, const Colour& bottom, const Colour& edge, GlyphPainter& text,
            const std::string& caption, int size, const Colour& ink, const Colour& shadow) {
    // Layers go from back to front: the edge shape, the body inset by one pixel so that a rim
    // stays, the gloss, the caption. The corners outside the round shape are not painted, which is
    // why callers hand in a crop of the background.
    const double w = c.Width(), h = c.Height();
    c.Fill(0, 0, c.Width(), c.Height(), skinpaint::RoundRect(0.5, 0.5, w - 1, h - 1, 5), skinpaint::Solid(edge));
    c.Fill(0, 0, c.Width(), c.Height(), skinpaint::RoundRect(1.5, 1.5, w - 3, h - 3, 4),
           skinpaint::VerticalGradient(1, h - 1, top, bottom));
    // The gloss on the upper half.
    c.Fill(0, 0, c.Width(), c.Height(), skinpaint::RoundRect(2.5, 2.5, w - 5, h / 2 - 2, 3),
           skinpaint::Solid(Hex(0xFFFFFF, 0.18)));
    text.DrawCentred(c, 0, 0, c.Width(), c.Height(), caption, size, ink, shadow);
}

// A close cross in a rounded square.
void CloseBox(Canvas& c, const Colour& fill, const Colour& edge, const Colour& ink) {
    // The width serves for both sides, so the canvas has to be square.
    const double s = c.Width();
    c.Fill(0, 0, c.Width(), c.Height(), skinpaint::RoundRect(1.5, 1.5, s - 3, s - 3, 4), skinpaint::Solid(edge));
    c.Fill(0, 0, c.Width(), c.Height(), skinpaint::RoundRect(2.5, 2.5, s - 5, s - 5, 3), skinpaint::Solid(fill));
    // The cross runs from 30 to 70 percent of the side, and t sets the strokes' thickness: 25
    // pixels give a = 7.5, b = 17.5 and t = 1.75, so the first stroke begins between (5.75, 9.25)
    // and (9.25, 5.75).
    const double a = s * 0.3, b = s * 0.7, t = s * 0.07;
    c.Fill(0, 0, c.Width(), c.Height(), skinpaint::Polygon({{a - t, a + t}, {a + t, a - t}, {b + t, b - t}, {b - t, b + t}}),
           skinpaint::Solid(ink));
    c.Fill(0, 0, c.Width(), c.Height(), skinpaint::Polygon({{a - t, b - t}, {a + t, b + t}, {b + t, a + t}, {b - t, a - t}}),
           skinpaint::Solid(ink));
}

// A check mark inside the box (x, y, s, s).
void Check(Canvas& c, double x, double y, double s, const Colour& ink) {
    c.Fill(0, 0, c.Width(), c.Height(),
           skinpaint::Polygon({{x + s * 0.12, y + s * 0.52}, {x + s * 0.26, y + s * 0.38}, {x + s * 0.42, y + s * 0.56},
                               {x + s * 0.80, y + s * 0.14}, {x + s * 0.94, y + s * 0.28}, {x + s * 0.42, y + s * 0.86}}),
           skinpaint::Solid(ink));
}

// An empty tick box of the panel (the remember tick's place and the sex choice).
void TickBox(Canvas& c, int x, int y, int s) {
    // The edge colour fills the whole square, and the gradient leaves one pixel of it showing all
    // round.
    Rect(c, x, y, s, s, Hex(0x8fb3df));
    Gradient(c, x + 1, y + 1, s - 2, s - 2, Hex(0xffffff), Hex(0xd8e4f2));
}

// ---- the login window

constexpr int kLoginW = 457, kLoginH = 294;

Canvas LoginBackground(GlyphPainter& text) {
    Canvas c(kLoginW, kLoginH);
    // This dark fill shows wherever no later area reaches. The areas stack without a gap: the
    // header ends at row 84, the notice area at 84 + 73 = 157, the panel at 157 + 134 = 291.
    Rect(c, 0, 0, kLoginW, kLoginH, Hex(0x0b1f3f));
    // Header: light sky with the title.
    Gradient(c, 1, 1, kLoginW - 2, 83, Hex(0xf2f7fd), Hex(0x9cc4ec));
    // The disc's centre lies 60 pixels above the canvas, so only its lower cap shows, down to row
    // 60.
    c.Fill(0, 0, kLoginW, 84, skinpaint::Disc(390, -60, 120), skinpaint::Solid(Hex(0xffffff, 0.35)));
    text.Draw(c, 40, 54, "Wendrel", 30, Hex(0x163a74));
    text.Draw(c, 168, 54, "游戏大厅", 26, Hex(0xd9601a));
    text.Draw(c, 42, 75, "休闲棋牌 · 斗地主 · 好友同乐", 12, Hex(0x3e5f8e));
    // The version label's badge: the program writes "V 1.0" in near-black at (4, 4), 40 x 16.
    c.Fill(0, 0, 52, 24, skinpaint::RoundRect(1.5, 1.5, 44, 20, 4), skinpaint::Solid(Hex(0x9fbfe6)));
    c.Fill(0, 0, 52, 24, skinpaint::RoundRect(2.5, 2.5, 42, 18, 3), skinpaint::Solid(Hex(0xffffff, 0.85)));
    // Notice area under the header (the notice page lies over it).
    Rect(c, 3, 84, 451, 73, Hex(0xf7fbff));
    Frame(c, 3, 84, 451, 73, Hex(0x6f98cc));
    text.DrawCentred(c, 3, 84, 451, 73, "欢迎来到 Wendrel 游戏大厅", 14, Hex(0x35598a));
    // The panel of the login boxes.
    Gradient(c, 3, 157, 451, 134, Hex(0x1f4a86), Hex(0x0f2a55));
    Rect(c, 3, 157, 451, 1, Hex(0x7aa6dd));
    const Colour label = Hex(0xe3eefb), linkInk = Hex(0xffd35c);
    text.Draw(c, 100, 192, "帐  号", 13, label);
    text.Draw(c, 100, 231, "密  码", 13, label);
    Rect(c, 156, 177, 116, 20, Hex(0x5d86bd));
    Rect(c, 157, 178, 114, 18, Hex(0x000000));
    Rect(c, 156, 216, 116, 19, Hex(0x5d86bd));
    Rect(c, 157, 217, 114, 17, Hex(0x000000));
    // Links: register and forgotten password.
    text.Draw(c, 277, 190, "注册帐号", 12, linkInk);
    Rect(c, 277, 192, 48, 1, linkInk);
    text.Draw(c, 277, 230, "忘记密码", 12, Hex(0xb9cde6));
    Rect(c, 277, 232, 48, 1, Hex(0xb9cde6));
    // The remember tick's empty box and its caption.
    TickBox(c, 164, 247, 15);
    text.Draw(c, 188, 260, "记住密码", 12, label);
    text.Draw(c, 318, 282, "健康游戏 · 适度娱乐", 11, Hex(0x8fb0da));
    // Drawn last, because the header's disc also tints the outermost pixels at the top and right.
    Frame(c, 0, 0, kLoginW, kLoginH, Hex(0x3d6fb0));
    return c;
}

void PaintLogin(Pictures& out, GlyphPainter& text) {
    Canvas bg = LoginBackground(text);
    // 289: the loading picture over the panel.
    auto loading = Crop(bg, 3, 157, 451, 111);
    // This covers the whole crop, labels and boxes included. At 111 rows the picture ends at 157 +
    // 111 = 268, above the small line of text whose baseline is at 282.
    Gradient(*loading, 0, 0, 451, 111, Hex(0x1f4a86), Hex(0x133466));
    text.DrawCentred(*loading, 0, 22, 451, 30, "正在启动游戏大厅，请稍候…", 15, Hex(0xffffff), Hex(0x0a1a33));
    Rect(*loading, 95, 66, 261, 14, Hex(0x5d86bd));
    Rect(*loading, 96, 67, 259, 12, Hex(0x0a1f40));
    loading->Fill(96, 67, 96 + 170, 79, [](double, double) { return true; },
                  skinpaint::VerticalGradient(67, 79, Hex(0x9fe27a), Hex(0x3f9b2c)));
    // Slanted stripes, 12 pixels apart. The last starts at 256 and reaches 266, just where the
    // green fill ends (96 + 170), so none runs onto the empty part of the bar.
    for (int x = 100; x < 266; x += 12)
        loading->Fill(x, 67, x + 12, 79,
                      skinpaint::Polygon({{x + 0.0, 79.0}, {x + 5.0, 67.0}, {x + 10.0, 67.0}, {x + 5.0, 79.0}}),
                      skinpaint::Solid(Hex(0xffffff, 0.22)));
    out[289] = std::move(loading);

    // 301-303: the login button.
    const struct {
        int id;
        uint32_t top, bottom, edge, ink;
    } login[] = {{301, 0xf9b23f, 0xd6650f, 0x8a3b05, 0xffffff},
                 {302, 0xffd36e, 0xf08a2a, 0xa04a08, 0xffffff},
                 {303, 0xa9a9a9, 0x747474, 0x4a4a4a, 0xdcdcdc}};
    for (const auto& b : login) {
        // A fresh crop for each look: the three differ in colours alone and share place and size,
        // so one can replace another without a jump.
        auto c = Crop(bg, 363, 186, 73, 32);
        Button(*c, Hex(b.top), Hex(b.bottom), Hex(b.edge), text, "登 录", 16, Hex(b.ink), Hex(0x000000, 0.35));
        out[b.id] = std::move(c);
    }
    // 304-305: the close button on the header.
    auto close = Crop(bg, 426, 8, 25, 25);
    CloseBox(*close, Hex(0x4a78b4), Hex(0x23497e), Hex(0xffffff));
    out[304] = std::move(close);
    close = Crop(bg, 426, 8, 25, 25);
    CloseBox(*close, Hex(0xe2463a), Hex(0x8e1d14), Hex(0xffffff));
    out[305] = std::move(close);
    // 311: the remember tick, ticked.
    auto tick = Crop(bg, 158, 243, 27, 23);
    // The empty box, at (164, 247) in the window, sits at (6, 4) in this crop. The mark runs from
    // about x = 8 to 23 and passes the box's right edge at 21, so the crop has to be wider than
    // the box.
    Check(*tick, 6, 2, 18, Hex(0x23a528));
    out[311] = std::move(tick);
    out[288] = std::make_unique<Canvas>(bg);
}

// ---- the tip box

Canvas TipBackground(GlyphPainter& text) {
    Canvas c(221, 126);
    Rect(c, 0, 0, 221, 126, Hex(0x0b1f3f));
    Gradient(c, 1, 1, 219, 26, Hex(0x6d9ad4), Hex(0x2c5a98));
    text.Draw(c, 10, 19, "系统提示", 13, Hex(0xffffff));
    Gradient(c, 1, 27, 219, 98, Hex(0x244e87), Hex(0x122e5a));
    // Drawn after the gradient, whose first row it covers, to part the title bar from the body.
    Rect(c, 1, 27, 219, 1, Hex(0x89b2e6));
    Frame(c, 0, 0, 221, 126, Hex(0x3d6fb0));
    return c;
}

void PaintTip(Pictures& out, GlyphPainter& text) {
    Canvas bg = TipBackground(text);
    const struct {
        int id;
        uint32_t top, bottom;
    } ok[] = {{412, 0x4f8fe0, 0x1f58a8}, {413, 0x7fb6f5, 0x3a7ad0}};
    for (const auto& b : ok) {
        // Both looks share the place and the edge colour; only the fill differs.
        auto c = Crop(bg, 59, 78, 106, 26);
        Button(*c, Hex(b.top), Hex(b.bottom), Hex(0x0d2c5c), text, "确 定", 14, Hex(0xffffff), Hex(0x000000, 0.35));
        out[b.id] = std::move(c);
    }
    out[411] = std::make_unique<Canvas>(bg);
}

// ---- the registration window

constexpr int kRegistTops[] = {64, 102, 169, 207, 247};

Canvas RegistBackground(GlyphPainter& text) {
    Canvas c(333, 346);
    Rect(c, 0, 0, 333, 346, Hex(0x0b1f3f));
    Gradient(c, 1, 1, 331, 36, Hex(0x6d9ad4), Hex(0x2c5a98));
    text.Draw(c, 14, 26, "注册", 17, Hex(0xffffff));
    text.Draw(c, 60, 25, "新用户注册帐号", 12, Hex(0xdce9f8));
    Gradient(c, 1, 37, 331, 308, Hex(0x244e87), Hex(0x112b55));
    Rect(c, 1, 37, 331, 1, Hex(0x89b2e6));
    const Colour label = Hex(0xe3eefb), required = Hex(0xffb03a);
    const char* captions[] = {"帐  号", "昵  称", "身份证", "密  码", "确认密码"};
    // Every box but the identity card's must be filled in: a "*" before its caption.
    const bool mandatory[] = {true, true, false, true, true};
    // Row tops, captions and mandatory flags go together by index, so a new row needs an entry in
    // all three and a higher count here.
    for (int i = 0; i < 5; ++i) {
        const int top = kRegistTops[i];
        const int width = text.Measure(captions[i], 13);
        // Captions end at x = 96 whatever their length, 8 pixels before the box. One 40 wide
        // starts at 56, and a star 6 wide goes 3 pixels before it, at 47.
        text.Draw(c, 96 - width, top + 13, captions[i], 13, label);
        if (mandatory[i]) text.Draw(c, 96 - width - text.Measure("*", 13) - 3, top + 14, "*", 13, required);
        Rect(c, 104, top - 2, 169, 20, Hex(0x5d86bd));
        Rect(c, 105, top - 1, 167, 18, Hex(0x000000));
        // The hint's well under the box (the label at top + 20, 165 x 15): dark, so that a refusal
        // in red reads as clearly as a rule in cream, and set apart from the row below.
        Rect(c, 105, top + 18, 167, 18, Hex(0x08142b));
    }
    // The sex row uses the wider gap between the tops 102 and 169. It has to follow the loop: the
    // second row's hint well reaches down to 102 + 36 = 138 and would cover the top two rows of
    // the tick boxes at 136.
    const int sexWidth = text.Measure("性  别", 13);
    text.Draw(c, 96 - sexWidth, 136 + 14, "性  别", 13, label);
    TickBox(c, 142, 136, 19);
    text.Draw(c, 166, 136 + 15, "男", 13, label);
    TickBox(c, 216, 136, 19);
    text.Draw(c, 240, 136 + 15, "女", 13, label);
    text.Draw(c, 40, 336, "带", 11, Hex(0x8fb0da));
    // The line is drawn in three pieces because the star has its own colour and baseline. Each
    // piece starts after the measured width of the one before, whose trailing space makes the gap.
    const int star = 40 + text.Measure("带 ", 11);
    text.Draw(c, star, 337, "*", 11, required);
    text.Draw(c, star + text.Measure("* ", 11), 336, "的项目请如实填写，密码请牢记", 11, Hex(0x8fb0da));
    Frame(c, 0, 0, 333, 346, Hex(0x3d6fb0));
    return c;
}

void PaintRegist(Pictures& out, GlyphPainter& text) {
    Canvas bg = RegistBackground(text);
    const struct {
        int id, x;
        const char* caption;
        uint32_t top, bottom, edge, ink;
    } buttons[] = {{401, 40, "提交注册", 0xf9b23f, 0xd6650f, 0x8a3b05, 0xffffff},
                   {402, 40, "提交注册", 0xffd36e, 0xf08a2a, 0xa04a08, 0xffffff},
                   {403, 40, "提交注册", 0xa9a9a9, 0x747474, 0x4a4a4a, 0xdcdcdc},
                   {414, 189, "重  填", 0x4f8fe0, 0x1f58a8, 0x0d2c5c, 0xffffff},
                   {415, 189, "重  填", 0x7fb6f5, 0x3a7ad0, 0x0d2c5c, 0xffffff}};
    for (const auto& b : buttons) {
        // Row 288 lies below the last hint well, which ends at 247 + 36 = 283, so these crops hold
        // only the panel's gradient.
        auto c = Crop(bg, b.x, 288, 106, 26);
        Button(*c, Hex(b.top), Hex(b.bottom), Hex(b.edge), text, b.caption, 14, Hex(b.ink), Hex(0x000000, 0.35));
        out[b.id] = std::move(c);
    }
    // 404-405: the sex choice, empty and chosen (a blue ball).
    out[404] = Crop(bg, 142, 136, 19, 19);
    // The tick box fills the whole 19 by 19 crop, so no panel shows and the pair fits the second
    // box at x = 216 as well.
    auto chosen = Crop(bg, 142, 136, 19, 19);
    chosen->Fill(0, 0, 19, 19, skinpaint::Disc(9.5, 9.5, 5.6), skinpaint::Solid(Hex(0x0f3d8c)));
    chosen->Fill(0, 0, 19, 19, skinpaint::Disc(9.5, 9.5, 4.8), skinpaint::VerticalGradient(5, 14, Hex(0x6fb1ff), Hex(0x1d5fcf)));
    chosen->Fill(0, 0, 19, 19, skinpaint::Disc(8.2, 8.0, 1.6), skinpaint::Solid(Hex(0xffffff, 0.8)));
    out[405] = std::move(chosen);
    // 408-409: the marks beside the boxes.
    auto ok = Crop(bg, 292, 61, 21, 21);
    ok->Fill(0, 0, 21, 21, skinpaint::Disc(10.5, 10.5, 9.5), skinpaint::Solid(Hex(0x1f8f2a)));
    ok->Fill(0, 0, 21, 21, skinpaint::Disc(10.5, 10.5, 8.5), skinpaint::VerticalGradient(2, 19, Hex(0x7ddc62), Hex(0x2fa53a)));
    Check(*ok, 3.5, 3.5, 14, Hex(0xffffff));
    out[408] = std::move(ok);
    auto bad = Crop(bg, 292, 61, 21, 21);
    bad->Fill(0, 0, 21, 21, skinpaint::Disc(10.5, 10.5, 9.5), skinpaint::Solid(Hex(0x9a1810)));
    bad->Fill(0, 0, 21, 21, skinpaint::Disc(10.5, 10.5, 8.5), skinpaint::VerticalGradient(2, 19, Hex(0xff7a66), Hex(0xd2281a)));
    // The strokes are built as in CloseBox, which would also paint its square here. They cross at
    // 10.5, the middle of the 21 pixels.
    const double a = 6.5, b = 14.5, t = 1.5;
    bad->Fill(0, 0, 21, 21, skinpaint::Polygon({{a - t, a + t}, {a + t, a - t}, {b + t, b - t}, {b - t, b + t}}),
              skinpaint::Solid(Hex(0xffffff)));
    bad->Fill(0, 0, 21, 21, skinpaint::Polygon({{a - t, b - t}, {a + t, b + t}, {b + t, a + t}, {b - t, a - t}}),
              skinpaint::Solid(Hex(0xffffff)));
    out[409] = std::move(bad);
    // 416-417: the close button on the title bar.
    auto close = Crop(bg, 302, 7, 25, 25);
    CloseBox(*close, Hex(0x4a78b4), Hex(0x23497e), Hex(0xffffff));
    out[416] = std::move(close);
    close = Crop(bg, 302, 7, 25, 25);
    CloseBox(*close, Hex(0xe2463a), Hex(0x8e1d14), Hex(0xffffff));
    out[417] = std::move(close);
    out[kRegistBackground] = std::make_unique<Canvas>(bg);
}

}  // namespace

// The three groups write into one map, where a number used twice would keep just the later
// picture. Without an open font the painter draws nothing and measures 0, so the pictures still
// come out, but without captions.
Pictures PaintPictures(GlyphPainter& text) {
    Pictures out;
    PaintLogin(out, text);
    PaintTip(out, text);
    PaintRegist(out, text);
    return out;
}

}  // namespace qx::gifpaint
