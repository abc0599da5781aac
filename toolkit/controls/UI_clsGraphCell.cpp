/*
 * Builds a small outlined shape in coordinates relative to its cell, shifts a copy to the cell's
 * position and draws that copy as lines or points. Build fills shapeVertices_, Move derives
 * drawVertices_ from it, and PlaceLabel then aligns the label; a change of size runs the three in
 * that order, a change of position just the last two. Colours are baked into the vertices by
 * Build, so a new colour or colour list shows after the next build. Nothing is visible until
 * CreateCell runs or visibility is set.
 */
#include "toolkit/controls/UI_clsGraphCell.h"

#include <algorithm>
#include <cmath>

#include "platform/system/Clock.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

constexpr double kPi = 3.1415926;

}  // namespace

// Setting the lowest bit keeps the seed from being zero. It also merges neighbouring ticks: 1000
// and 1001 both seed with 1001, so cells made that close together draw the same random sequence.
UI_clsGraphCell::UI_clsGraphCell() : random_(platform::sys::timeGetTime() | 1u) {}

// Defined here, where UI_clsLabel is complete, because the header just forward-declares it.
UI_clsGraphCell::~UI_clsGraphCell() = default;

// The result is at least 0 and below 1: the added 1 makes the divisor larger than the greatest
// possible difference.
double UI_clsGraphCell::Random01() {
    return static_cast<double>(random_() - random_.min()) / (static_cast<double>(random_.max() - random_.min()) + 1);
}

int32_t UI_clsGraphCell::Left() const { return RoundEven(left_); }
int32_t UI_clsGraphCell::Top() const { return RoundEven(top_); }

// Moving does not call Build, which would draw a new random turn and make the shape jump to
// another angle.
void UI_clsGraphCell::SetLeft(int32_t v) {
    if (static_cast<float>(v) == left_) return;
    left_ = static_cast<float>(v);
    Move();
    PlaceLabel();
}

void UI_clsGraphCell::SetTop(int32_t v) {
    if (static_cast<float>(v) == top_) return;
    top_ = static_cast<float>(v);
    Move();
    PlaceLabel();
}

// Rebuilding draws new random numbers, so a resized triangle, square or star also changes its
// angle, and dots scatter anew.
void UI_clsGraphCell::Setwidth(int32_t v) {
    if (v == width_) return;
    width_ = v;
    Build();
    Move();
    PlaceLabel();
}

void UI_clsGraphCell::Setheight(int32_t v) {
    if (v == height_) return;
    height_ = v;
    Build();
    Move();
    PlaceLabel();
}

// The label is right-aligned, so a text of another width needs a new position. Before CreateCell
// there is no label; the text is kept and handed over there.
void UI_clsGraphCell::Settext(std::u16string_view v) {
    if (v == text_) return;
    text_ = v;
    if (label_) label_->Setcaption(text_);
    PlaceLabel();
}

std::u16string UI_clsGraphCell::Zorder() const {
    const std::string s = std::to_string(zorder_);
    return std::u16string(s.begin(), s.end());
}

// Reads an optional minus and leading digits: "-12abc" gives -12, and text without leading digits
// gives 0. The bound stops reading once the value reaches 100000, so it stays below 1000000 and
// cannot overflow before the clamp.
void UI_clsGraphCell::SetZorder(std::u16string_view v) {
    int32_t value = 0;
    bool negative = false;
    size_t i = 0;
    if (i < v.size() && v[i] == u'-') negative = true, ++i;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9' && value < 100000; ++i) value = value * 10 + (v[i] - u'0');
    zorder_ = ClampInt16(negative ? -value : value);
}

void UI_clsGraphCell::CreateCell(int32_t Left, int32_t Top, int32_t width, int32_t height, uint32_t CellColor,
                                 int32_t CellType) {
    visible_ = kTrue;
    left_ = static_cast<float>(Left);
    top_ = static_cast<float>(Top);
    width_ = width;
    height_ = height;
    color_ = CellColor;
    cellType_ = CellType;
    Build();
    Move();
    // A repeated CreateCell keeps the same label object and sets it up again. The font and caption
    // go in before PlaceLabel, which reads the label's size.
    if (!label_) label_ = std::make_unique<UI_clsLabel>();
    label_->Create();
    label_->SetIsRimFont(kTrue);
    label_->SetFontName(u"\u5b8b\u4f53");
    label_->SetfontSize(11);
    label_->Setcaption(text_);
    PlaceLabel();
}

void UI_clsGraphCell::Build() {
    shapeVertices_.clear();
    // The radius follows the width alone; the height just moves the centre.
    const double r = RoundEven(width_ / 2.0);
    const double cx = width_ / 2.0, cy = height_ / 2.0;
    int corners = 0;
    // (fx, fy) is the first corner relative to the centre. Since y grows downwards, (0, -r) is the
    // topmost point before the turn.
    double fx = 0, fy = -r, turn = 0;
    switch (cellType_) {
        case 1: corners = 3; turn = Random01() * 2 * kPi; break;
        case 2: corners = 4; fx = -0.707 * r; fy = -0.707 * r; turn = Random01() * 2 * kPi; break;
        case 3: corners = 24; fy = -0.95 * r; break;
        case 4: corners = 5; turn = Random01() * 2 * kPi; break;
        // The random offsets span 0 to the width on both axes, which puts one dot in each quarter
        // of a square twice as wide as the cell. The vertex list repeats some dots, which draws
        // them again on the same spot.
        case 0: {
            auto R = [&] { return static_cast<float>(ClampInt16(RoundEven(Random01() * width_))); };
            const float w = static_cast<float>(width_);
            ColourVertex v;
            v.colour = color_;
            auto at = [&](float x, float y) {
                v.x = x;
                v.y = y;
                return v;
            };
            // Separate declarators fix the order of the eight draws. As arguments of at() the
            // draws could run in either order, and a seeded cell might differ between compilers.
            const float r1 = R(), r2 = R(), r3 = R(), r4 = R(), r5 = R(), r6 = R(), r7 = R(), r8 = R();
            const ColourVertex A = at(r1, r2), B = at(w + r3, r4), C = at(w + r5, w + r6), D = at(r7, w + r8);
            shapeVertices_ = {A, B, B, C, C, D, D, B};
            return;
        }
        // An unknown type leaves the shape empty, so Render shows just the label.
        default: return;
    }
    std::vector<std::pair<double, double>> p(static_cast<size_t>(corners));
    const double step = 2 * kPi / corners;
    for (int i = 0; i < corners; ++i) {
        const double a = turn + step * i;
        // Rotates the first corner by a and moves it to the centre. For a triangle in a 100 by 100
        // cell with no turn, (0, -50) gives (50, 0), then about (93.3, 75) and (6.7, 75).
        p[static_cast<size_t>(i)] = {fx * std::cos(a) - fy * std::sin(a) + cx, fx * std::sin(a) + fy * std::cos(a) + cy};
    }
    std::vector<int> order;
    if (cellType_ == 4) {
        // Joining every second corner gives the five crossing strokes of the star.
        order = {0, 2, 2, 4, 4, 1, 1, 3, 3, 0};
    } else {
        for (int i = 0; i < corners; ++i) {
            order.push_back(i);
            order.push_back((i + 1) % corners);
        }
    }
    // One colour per vertex when the list has one for every vertex; otherwise the cell colour.
    const bool perVertex = lineColors_.size() > 1 && lineColors_.size() >= order.size();
    for (size_t k = 0; k < order.size(); ++k) {
        ColourVertex v;
        v.x = static_cast<float>(p[static_cast<size_t>(order[k])].first);
        v.y = static_cast<float>(p[static_cast<size_t>(order[k])].second);
        // Colours go by position in the line list, not by corner: a triangle needs 6, a square 8,
        // a star 10 and a circle 48. The two ends that meet at a corner can differ in colour.
        v.colour = perVertex ? lineColors_[k] : color_;
        shapeVertices_.push_back(v);
    }
}

void UI_clsGraphCell::Move() {
    // Starting from the unshifted shape each time keeps repeated moves from adding up.
    drawVertices_ = shapeVertices_;
    for (auto& v : drawVertices_) {
        v.x += left_;
        v.y += top_;
    }
}

void UI_clsGraphCell::PlaceLabel() {
    if (!label_) return;
    label_->SetLeft(left_ + static_cast<float>(width_) - label_->width());
    label_->SetTop(top_ + static_cast<float>(height_) - label_->height());
}

void UI_clsGraphCell::Render() {
    if (!visible_) return;
    gfx::IDevice* d = UI().Device;
    const auto count = static_cast<uint32_t>(drawVertices_.size());
    if (d && count > 2) {
        uint32_t previous = 0;
        // The device is shared with other drawing code, so its vertex shader is saved here and put
        // back after the shape.
        d->GetVertexShader(&previous);
        d->SetVertexShader(kColourVertexFVF);
        d->SetTexture(0, nullptr);
        if (cellType_ == 0) {
            for (const auto& v : drawVertices_) d->DrawPrimitiveUP(gfx::PrimitiveType::PointList, 1, &v, sizeof v);
        } else {
            d->DrawPrimitiveUP(gfx::PrimitiveType::LineList, count / 2, drawVertices_.data(), sizeof(ColourVertex));
            std::vector<ColourVertex> copy = drawVertices_;
            // Thickness grows downwards, one pixel per pass. Width 0 adds one copy, width 3 adds
            // four, -1 or less adds none, and 63 or more adds 64.
            for (int32_t n = 0; n < std::min(lineWidth_, 63) + 1; ++n) {  // bounded thickness
                for (auto& v : copy) v.y += 1;
                d->DrawPrimitiveUP(gfx::PrimitiveType::LineList, count / 2, copy.data(), sizeof(ColourVertex));
            }
        }
        d->SetVertexShader(previous);
    }
    if (label_) label_->Render();
}

}  // namespace toolkit
