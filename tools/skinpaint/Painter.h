// A small software painter for skin pictures: 32-bit ARGB canvases, shapes with 4 x 4
// supersampled edges (rounded rectangles, polygons, discs), vertical and horizontal gradients,
// and source-over blending.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qx::skinpaint {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;  // 0..1, not premultiplied
};
Colour Hex(uint32_t rgb, double alpha = 1.0);
Colour Mix(const Colour& a, const Colour& b, double t);

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Source-over of `c` with extra coverage `cover` (0..1) at (x, y).
    void Blend(int x, int y, const Colour& c, double cover = 1.0);
    Colour At(int x, int y) const;
    void Put(int x, int y, const Colour& c);
    // Fills the shape (`inside` tests a point in pixel units, 16 samples per pixel) over the
    // box with the colour `paint` gives for a pixel.
    void Fill(int x0, int y0, int x1, int y1, const std::function<bool(double, double)>& inside,
              const std::function<Colour(int, int)>& paint);
    // 0xAARRGGBB rows from the top.
    std::vector<uint32_t> Pixels() const;
    // Copies a rectangle of `source` to (x, y), replacing.
    void Copy(const Canvas& source, int sx, int sy, int w, int h, int x, int y);

private:
    int w_, h_;
    std::vector<Colour> px_;
};

// Inside tests.
std::function<bool(double, double)> RoundRect(double x, double y, double w, double h, double r);
std::function<bool(double, double)> Polygon(std::vector<std::pair<double, double>> points);
std::function<bool(double, double)> Disc(double cx, double cy, double r);

// Paints.
std::function<Colour(int, int)> Solid(const Colour& c);
std::function<Colour(int, int)> VerticalGradient(double y0, double y1, const Colour& top, const Colour& bottom);
std::function<Colour(int, int)> HorizontalGradient(double x0, double x1, const Colour& left, const Colour& right);

}  // namespace qx::skinpaint
