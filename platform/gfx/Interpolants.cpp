#include "platform/gfx/Interpolants.h"

#include <bit>
#include <cstdint>

namespace platform::gfx {
namespace {

inline Plane MakePlane(float f0, float f1, float f2, double ex1, double ey1, double ex2, double ey2, double inv) {
    Plane p;
    const double d1 = double(f1) - f0, d2 = double(f2) - f0;
    p.c = f0;
    p.dx = float((d1 * ey2 - d2 * ey1) * inv);
    p.dy = float((d2 * ex1 - d1 * ex2) * inv);
    return p;
}

}  // namespace

void SetupTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, uint32_t attrs,
                   PrimitiveSetup& s, uint64_t planes) {
    s.x0 = a.x;
    s.y0 = a.y;
    s.attrCount = attrs;
    const double ex1 = double(b.x) - a.x, ey1 = double(b.y) - a.y;
    const double ex2 = double(c.x) - a.x, ey2 = double(c.y) - a.y;
    const double area = ex1 * ey2 - ex2 * ey1;
    const double inv = area != 0.0 ? 1.0 / area : 0.0;
    // Perspective correction is the identity exactly when the three rhw are the same number
    // (pre-transformed screen quads): compared bit for bit, so that -0 and +0 never pass, and
    // not a NaN.
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    s.perspective = !(bits(a.rhw) == bits(b.rhw) && bits(a.rhw) == bits(c.rhw) && a.rhw == a.rhw);
    s.z = MakePlane(a.z, b.z, c.z, ex1, ey1, ex2, ey2, inv);
    s.rhw = MakePlane(a.rhw, b.rhw, c.rhw, ex1, ey1, ex2, ey2, inv);
    // Only the planes asked for, by their bits.
    const uint64_t below = attrs >= 64 ? ~uint64_t(0) : (uint64_t(1) << attrs) - 1;
    for (uint64_t todo = planes & below; todo != 0; todo &= todo - 1) {
        const uint32_t i = uint32_t(std::countr_zero(todo));
        if (s.perspective)
            s.attr[i] = MakePlane(a.attr[i] * a.rhw, b.attr[i] * b.rhw, c.attr[i] * c.rhw, ex1, ey1, ex2, ey2, inv);
        else
            s.attr[i] = MakePlane(a.attr[i], b.attr[i], c.attr[i], ex1, ey1, ex2, ey2, inv);
    }
}

}  // namespace platform::gfx
