#include "platform/gfx/RectRoad.h"

#include <algorithm>

#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/RectDiagonal.h"

namespace platform::gfx {

void RectRoad::DrawAffine(const AffineRectangle& m) {
    const Rect& sc = px_.config().scissor;
    const int32_t left = std::max(m.left, sc.left), right = std::min(m.right, sc.right);
    const int32_t top = std::max(m.top, sc.top), bottom = std::min(m.bottom, sc.bottom);
    if (left >= right || top >= bottom || span_.FillOpaque(left, top, right, bottom, m.setup, m.setup)) return;
    Rasterizer(px_, sc).Rectangle(left, top, right, bottom, m.setup);
}

void RectRoad::Draw(const RectangleMatch& m, const RasterVertex* const t1[3], const RasterVertex* const t2[3],
                    uint32_t attrs, uint32_t cullMode) {
    const Rect& sc = px_.config().scissor;
    const int32_t left = std::max(m.left, sc.left), right = std::min(m.right, sc.right);
    const int32_t top = std::max(m.top, sc.top), bottom = std::min(m.bottom, sc.bottom);
    // Small rectangles of the compact loop's states build only the planes it reads.
    const bool compact = span_.eligible() && bottom - top <= RectSpan::kMaxHeight &&
                         right - left <= RectSpan::kMaxWidth;
    const uint64_t planes = compact ? span_.planes() : ~uint64_t(0);
    PreparedTriangle* tri = tri_;
    // The corners as the match snapped them.
    const auto prepare = [&](int k, uint64_t wanted) {
        return PrepareSnappedTriangle(k == 0 ? t1 : t2, m.x + 3 * k, m.y + 3 * k, m.area[k], attrs, cullMode, &tri[k],
                                      wanted);
    };
    bool ok1 = prepare(0, planes);
    bool ok2 = prepare(1, planes);
    RectDiagonal diagonal;
    const bool tiled = ok1 && ok2 && diagonal.Start(tri[0], top);
    if (!tiled || left >= right || top >= bottom) {
        if (tiled || (!ok1 && !ok2)) return;  // nothing inside the scissor, or both culled
        // Not a match after all: the triangle road (with every plane).
        ok1 = prepare(0, ~uint64_t(0));
        ok2 = prepare(1, ~uint64_t(0));
        Rasterizer r(px_, sc);
        if (ok1) r.Scan(tri[0]);
        if (ok2) r.Scan(tri[1]);
        return;
    }
    // One opaque colour: every pixel stores the same value, whichever triangle covers it.
    if (span_.FillOpaque(left, top, right, bottom, tri[0].setup, tri[1].setup)) return;
    const int first = diagonal.firstIsLeft ? 0 : 1;
    if (compact) {
        if (span_.Fill(left, top, right, bottom, diagonal, tri[first].setup, tri[1 - first].setup)) return;
        // Planes the loop does not take: the span routines, with every plane.
        prepare(0, ~uint64_t(0));
        prepare(1, ~uint64_t(0));
        diagonal.Start(tri[0], top);
    }
    // A triangle at a time through the span routines (their set-up is per primitive).
    for (int k = 0; k < 2; ++k) {
        const PrimitiveSetup& setup = tri[k == 0 ? first : 1 - first].setup;
        px_.BeginPrimitive(&setup);
        RectDiagonal walk = diagonal;
        for (int32_t y = top; y < bottom; ++y, walk.Next()) {
            const int32_t cut = int32_t(std::clamp<int64_t>(walk.Split(), left, right));
            if (k == 0 && left < cut) px_.ShadeSpan(y, left, cut, setup);
            if (k == 1 && cut < right) px_.ShadeSpan(y, cut, right, setup);
        }
    }
}

}  // namespace platform::gfx
