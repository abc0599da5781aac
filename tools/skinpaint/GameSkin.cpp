#include "tools/skinpaint/GameSkin.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qx::skinpaint {

namespace {

using qx::uiwriter::SkinElementSpec;
using qx::uiwriter::SkinPiece;

constexpr double kPi = 3.14159265358979;

// A 96 x 96 window: dark outline, a gold bevel, a blue title band and a patterned body; cut
// into 32 x 32 tiles for the nine-grid.
void PaintWindow(Canvas& c) {
    Canvas w(96, 96);
    const auto all = [](double, double) { return true; };
    w.Fill(0, 0, 96, 96, RoundRect(0, 0, 96, 96, 10), Solid(Hex(0x120c06)));
    // The gold bevel shades across its width only, so the edge tiles repeat without bands.
    w.Fill(0, 0, 96, 96, RoundRect(1, 1, 94, 94, 9), [](int x, int y) {
        const int d = std::min(std::min(x, y), std::min(95 - x, 95 - y));
        return Mix(Hex(0xf4dc94), Hex(0x9a7028), (d - 1) / 2.5);
    });
    w.Fill(0, 0, 96, 96, RoundRect(4, 4, 88, 88, 6), Solid(Hex(0x24160a)));
    // Body with a faint diagonal weave (period 8, so the 32-pixel tiles repeat seamlessly).
    w.Fill(0, 0, 96, 96, RoundRect(5, 5, 86, 86, 5), [](int x, int y) {
        const double shade = ((x + y) % 8 == 0 || (x - y + 96) % 8 == 0) ? 0.035 : 0.0;
        return Colour{0.07 + shade, 0.11 + shade, 0.17 + shade, 1};
    });
    // Title band.
    w.Fill(5, 5, 91, 29, [](double px, double py) { return px >= 5 && px <= 91 && py >= 5 && py <= 29; },
           VerticalGradient(5, 29, Hex(0x4a72b8), Hex(0x1c2e62)));
    w.Fill(5, 5, 91, 6, all, Solid(Hex(0xffffff, 0.35)));
    w.Fill(5, 29, 91, 30, all, Solid(Hex(0xd8b868)));
    // The band's rounded top follows the inner border.
    w.Fill(0, 0, 96, 12, [](double px, double py) { return !RoundRect(5, 5, 86, 86, 5)(px, py) && py >= 5 && px >= 4 && px <= 92; },
           Solid(Hex(0x24160a)));
    c.Copy(w, 0, 0, 96, 96, 0, 0);
}

void PaintButton(Canvas& c, int x, int y, Colour top, Colour bottom, Colour outline, double highlight) {
    c.Fill(x, y, x + 100, y + 30, RoundRect(x, y, 100, 30, 7), Solid(outline));
    c.Fill(x, y, x + 100, y + 30, RoundRect(x + 1, y + 1, 98, 28, 6), VerticalGradient(y + 1, y + 29, top, bottom));
    c.Fill(x, y, x + 100, y + 15, RoundRect(x + 2, y + 2, 96, 12, 5), Solid(Hex(0xffffff, highlight)));
}

void PaintArrowBox(Canvas& c, int x, int y, bool up, Colour top, Colour bottom, Colour arrow) {
    c.Fill(x, y, x + 16, y + 16, RoundRect(x, y, 16, 16, 3), Solid(Hex(0x0a1020)));
    c.Fill(x, y, x + 16, y + 16, RoundRect(x + 1, y + 1, 14, 14, 2), VerticalGradient(y + 1, y + 15, top, bottom));
    const double ay0 = up ? y + 5 : y + 11, ay1 = up ? y + 11 : y + 5;
    c.Fill(x, y, x + 16, y + 16, Polygon({{x + 8.0, ay0}, {x + 12.5, ay1}, {x + 3.5, ay1}}), Solid(arrow));
}

void PaintThumb(Canvas& c, int x, int y, Colour left, Colour right) {
    c.Fill(x, y, x + 16, y + 40, RoundRect(x + 1, y, 14, 40, 4), Solid(Hex(0x0a1020)));
    c.Fill(x, y, x + 16, y + 40, RoundRect(x + 2, y + 1, 12, 38, 3), HorizontalGradient(x + 2, x + 14, left, right));
    for (int k = 0; k < 3; ++k) {
        c.Fill(x + 5, y + 15 + 4 * k, x + 11, y + 16 + 4 * k, [](double, double) { return true; }, Solid(Hex(0x0a1020, 0.7)));
        c.Fill(x + 5, y + 16 + 4 * k, x + 11, y + 17 + 4 * k, [](double, double) { return true; }, Solid(Hex(0xffffff, 0.4)));
    }
}

// A 14 x 14 check box: a dark rim, a light face and, when checked, a green tick.
void PaintCheckBox(Canvas& c, int x, int y, Colour face, bool checked) {
    c.Fill(x, y, x + 14, y + 14, RoundRect(x, y, 14, 14, 3), Solid(Hex(0x1a2a44)));
    c.Fill(x, y, x + 14, y + 14, RoundRect(x + 1, y + 1, 12, 12, 2), VerticalGradient(y + 1, y + 13, face, Mix(face, Hex(0x8098c0), 0.5)));
    if (checked)
        c.Fill(x, y, x + 14, y + 14, Polygon({{x + 3.0, y + 7.0}, {x + 6.0, y + 10.5}, {x + 11.5, y + 3.5}, {x + 10.0, y + 2.5}, {x + 6.0, y + 8.0}, {x + 4.5, y + 6.0}}),
               Solid(Hex(0x14902c)));
}

// The combo box frame, 24 x 22 in three 8-pixel pieces: a rounded left end, a tiling middle and
// a right end with room for the down button.
void PaintComboFrame(Canvas& c, int x, int y, Colour top, Colour bottom) {
    c.Fill(x, y, x + 24, y + 22, RoundRect(x, y, 24, 22, 5), Solid(Hex(0x0a1630)));
    c.Fill(x, y, x + 24, y + 22, RoundRect(x + 1, y + 1, 22, 20, 4), VerticalGradient(y + 1, y + 21, top, bottom));
    c.Fill(x, y, x + 24, y + 8, RoundRect(x + 2, y + 2, 20, 6, 3), Solid(Hex(0xffffff, 0.18)));
}

SkinElementSpec Element(const std::string& name, std::vector<SkinPiece> pieces, std::vector<std::string> colours = {}) {
    return SkinElementSpec{name, std::move(pieces), std::move(colours), ""};
}

}  // namespace

GameSkin PaintGameSkin() {
    GameSkin s;
    Canvas& c = s.bitmap;
    const auto all = [](double, double) { return true; };
    PaintWindow(c);
    // Buttons at (96, 30 * state): normal, disabled, pressed, hover.
    PaintButton(c, 100, 0, Hex(0x5a8ed6), Hex(0x20468a), Hex(0x0a1630), 0.28);
    PaintButton(c, 100, 30, Hex(0x8c8c8c), Hex(0x565656), Hex(0x2c2c2c), 0.15);
    PaintButton(c, 100, 60, Hex(0x183a74), Hex(0x3c68ae), Hex(0x0a1630), 0.08);
    PaintButton(c, 100, 90, Hex(0x7cb0f4), Hex(0x3660a8), Hex(0x10204a), 0.38);
    // Scroll-bar pieces: up and down in four states (normal, dimmed, pressed, hover), the thumb
    // in three (normal, pressed, hover), the slot.
    const Colour tops[4] = {Hex(0x5a7cb4), Hex(0x3a4454), Hex(0x22365c), Hex(0x7aa0dc)};
    const Colour bottoms[4] = {Hex(0x2a3e6a), Hex(0x262c36), Hex(0x3c5488), Hex(0x3e5a94)};
    const Colour arrows[4] = {Hex(0xf0f0f0), Hex(0x7a7f88), Hex(0xffe49a), Hex(0xffffff)};
    for (int st = 0; st < 4; ++st) {
        PaintArrowBox(c, 204 + 16 * st, 0, true, tops[st], bottoms[st], arrows[st]);
        PaintArrowBox(c, 204 + 16 * st, 16, false, tops[st], bottoms[st], arrows[st]);
    }
    PaintThumb(c, 204, 32, Hex(0x6a8cc8), Hex(0x2c4476));
    PaintThumb(c, 220, 32, Hex(0x34508a), Hex(0x1c2c52));
    PaintThumb(c, 236, 32, Hex(0x8cb0ec), Hex(0x3a5c9c));
    c.Fill(252, 32, 268, 48, all, HorizontalGradient(252, 268, Hex(0x060a12), Hex(0x101a2a)));
    c.Fill(252, 32, 253, 48, all, Solid(Hex(0x000000, 0.6)));
    c.Fill(267, 32, 268, 48, all, Solid(Hex(0x3a4a66, 0.8)));
    // Progress bar: a glossy green fill and a recessed back with a gold rim.
    c.Fill(0, 124, 200, 138, RoundRect(0, 124, 200, 14, 4), VerticalGradient(124, 138, Hex(0xa8f47a), Hex(0x2c8a18)));
    c.Fill(0, 124, 200, 131, RoundRect(1, 125, 198, 6, 3), Solid(Hex(0xffffff, 0.35)));
    c.Fill(0, 140, 200, 154, RoundRect(0, 140, 200, 14, 4), Solid(Hex(0xc8a050)));
    c.Fill(0, 140, 200, 154, RoundRect(1, 141, 198, 12, 3), VerticalGradient(141, 153, Hex(0x05080c), Hex(0x1a2230)));
    // An inset panel, 24 x 24 in nine 8 x 8 pieces.
    c.Fill(272, 32, 296, 56, RoundRect(272, 32, 24, 24, 4), Solid(Hex(0x5a4a2a)));
    c.Fill(272, 32, 296, 56, RoundRect(273, 33, 22, 22, 3), VerticalGradient(33, 55, Hex(0x04070c), Hex(0x0c1420)));

    // Check boxes at (204, 74) and (204, 90): normal, pressed, hover.
    const Colour faces[3] = {Hex(0xe8eef8), Hex(0xb8c8e0), Hex(0xffffff)};
    for (int st = 0; st < 3; ++st) {
        PaintCheckBox(c, 204 + 16 * st, 74, faces[st], false);
        PaintCheckBox(c, 204 + 16 * st, 90, faces[st], true);
    }
    // The combo box's down button in four states at (252, 74), and its frame, normal at
    // (252, 92) and hover at (276, 92).
    for (int st = 0; st < 4; ++st) PaintArrowBox(c, 252 + 16 * st, 74, false, tops[st], bottoms[st], arrows[st]);
    PaintComboFrame(c, 252, 92, Hex(0x1c2c4c), Hex(0x0c1424));
    PaintComboFrame(c, 276, 92, Hex(0x2c4470), Hex(0x14203a));
    // The list background: a dark inset with a blue rim, 24 x 24 in nine 8 x 8 pieces.
    c.Fill(296, 32, 320, 56, RoundRect(296, 32, 24, 24, 4), Solid(Hex(0x3a5a8c)));
    c.Fill(296, 32, 320, 56, RoundRect(297, 33, 22, 22, 3), VerticalGradient(33, 55, Hex(0x101c30), Hex(0x0a1220)));

    auto nine = [](const std::string& name, int x, int y, int t) {
        std::vector<SkinPiece> p;
        for (int j = 0; j < 9; ++j) p.push_back({std::to_string(j + 1), x + (j % 3) * t, y + (j / 3) * t, t, t});
        return Element(name, p);
    };
    std::vector<SkinPiece> button;
    for (int st = 0; st < 4; ++st) button.push_back({std::to_string(st), 100, 30 * st, 100, 30});
    auto states = [](int x, int y, int w, int h, std::vector<int> slots) {
        std::vector<SkinPiece> p;
        for (size_t k = 0; k < slots.size(); ++k) p.push_back({std::to_string(slots[k]), x + 16 * static_cast<int>(k), y, w, h});
        return p;
    };
    s.spec.sections = {
        {"Forms", {nine("Window", 0, 0, 32)}, ""},
        {"Buttons",
         {Element("Button", button, {"255,255,255", "190,190,190", "255,230,150", "255,255,215"}),
          Element("ScrollUp", states(204, 0, 16, 16, {0, 1, 2, 3})), Element("ScrollDown", states(204, 16, 16, 16, {0, 1, 2, 3})),
          Element("ScrollThumb", states(204, 32, 16, 40, {0, 2, 3})), Element("ScrollSlot", {{"0", 252, 32, 16, 16}}),
          Element("CheckBox", states(204, 74, 14, 14, {0, 2, 3})), Element("CheckBoxOn", states(204, 90, 14, 14, {0, 2, 3})),
          Element("ComboDown", states(252, 74, 16, 16, {0, 1, 2, 3}))},
         ""},
        {"ScrollBars", {}, ""},
        {"ToolTips", {}, ""},
        {"ProgressBars", {Element("ProgressFill", {{"1", 0, 124, 200, 14}}), Element("ProgressBack", {{"1", 0, 140, 200, 14}})}, ""},
        {"ComBoxs",
         {Element("Combo", {{"1", 252, 92, 8, 22}, {"2", 260, 92, 8, 22}, {"3", 268, 92, 8, 22},
                            {"4", 276, 92, 8, 22}, {"5", 284, 92, 8, 22}, {"6", 292, 92, 8, 22}})},
         ""},
        {"Others", {nine("Inset", 272, 32, 8), nine("ListBack", 296, 32, 8)}, ""},
    };
    return s;
}

Canvas PaintStarSheet(int frames) {
    Canvas sheet(48 * frames, 48);
    for (int f = 0; f < frames; ++f) {
        const double cx = 48 * f + 24, cy = 24;
        sheet.Fill(48 * f, 0, 48 * f + 48, 48, Disc(cx, cy, 22), [&](int x, int y) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / 22;
            return Colour{1.0, 0.85, 0.4, 0.45 * (1 - d) * (1 - d) * (0.8 + 0.2 * std::cos(2 * kPi * f / frames))};
        });
        std::vector<std::pair<double, double>> star;
        const double turn = 2 * kPi / 5 * f / frames;
        for (int k = 0; k < 10; ++k) {
            const double a = turn + kPi * k / 5 - kPi / 2, r = k % 2 ? 7.5 : 18;
            star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        sheet.Fill(48 * f, 0, 48 * f + 48, 48, Polygon(star), VerticalGradient(6, 42, Hex(0xfff2b0), Hex(0xd08a10)));
        sheet.Fill(48 * f, 0, 48 * f + 48, 48, Disc(cx - 3, cy - 4, 3.5), Solid(Hex(0xffffff, 0.6)));
    }
    return sheet;
}

}  // namespace qx::skinpaint
