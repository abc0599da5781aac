// A chart cell: one outlined shape (triangle, square, circle, five-pointed star, or four
// scattered dots) drawn as coloured lines inside a rectangle, with a short label in the
// rectangle's bottom-right corner. Triangles, squares and stars take a random turn at every
// build from the cell's own generator.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsLabel;

// Pre-transformed position with a diffuse colour: 20 bytes.
struct ColourVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t colour = 0;
};
static_assert(sizeof(ColourVertex) == 20);
constexpr uint32_t kColourVertexFVF = 0x044;

class UI_clsGraphCell {
public:
    UI_clsGraphCell();
    ~UI_clsGraphCell();
    UI_clsGraphCell(const UI_clsGraphCell&) = delete;
    UI_clsGraphCell& operator=(const UI_clsGraphCell&) = delete;

    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int32_t Left() const;
    void SetLeft(int32_t v);
    int32_t Top() const;
    void SetTop(int32_t v);
    int32_t width() const { return width_; }
    void Setwidth(int32_t v);
    int32_t height() const { return height_; }
    void Setheight(int32_t v);
    uint32_t color() const { return color_; }
    void Setcolor(uint32_t v) { color_ = v; }
    const std::u16string& text() const { return text_; }
    void Settext(std::u16string_view v);
    const std::u16string& Tag() const { return tag_; }
    void SetTag(std::u16string_view v) { tag_ = v; }
    std::u16string Zorder() const;
    void SetZorder(std::u16string_view v);

    void CreateCell(int32_t Left, int32_t Top, int32_t width, int32_t height, uint32_t CellColor, int32_t CellType);
    void SetColor(const std::vector<uint32_t>& colours) { lineColors_ = colours; }
    void SetLineWidth(int32_t lWidth) { lineWidth_ = lWidth; }
    void Render();

    // The cell's own random sequence (seeded from the clock when the cell is made).
    void SeedRandom(uint32_t seed) { random_.seed(seed); }
    const std::vector<ColourVertex>& DrawVertices() const { return drawVertices_; }
    int32_t VertexCount() const { return static_cast<int32_t>(drawVertices_.size()); }
    UI_clsLabel* Label() const { return label_.get(); }

private:
    void Build();
    void Move();
    void PlaceLabel();
    double Random01();

    int16_t visible_ = kFalse;
    float left_ = 0, top_ = 0;
    int32_t width_ = 0, height_ = 0;
    uint32_t color_ = 0;
    std::u16string text_, tag_;
    int16_t zorder_ = 0;
    int32_t cellType_ = 0;
    std::vector<uint32_t> lineColors_;
    int32_t lineWidth_ = 0;
    std::vector<ColourVertex> shapeVertices_, drawVertices_;
    std::unique_ptr<UI_clsLabel> label_;
    std::minstd_rand random_;
};

}  // namespace toolkit
