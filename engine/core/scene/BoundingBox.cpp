/*
 * Keeps an axis-aligned box whose extent state decides whether its corner values mean anything.
 * The tests and Merge settle the null and infinite cases first and compare coordinates only for
 * finite boxes. Changes to the corners go through SetExtents, which also makes the box finite, or
 * through Assign.
 */
#include "engine/core/scene/BoundingBox.h"

#include <cmath>

#include "engine/core/scene/MathUtil.h"

namespace quillon {

void BoundingBox::SetExtents(const Vector3& min, const Vector3& max) {
    min_ = min;
    max_ = max;
    extent_ = EXTENT_FINITE;
}

// The corner cache is not copied, so each box keeps its own buffer.
void BoundingBox::Assign(const BoundingBox& o) {
    if (o.extent_ == EXTENT_FINITE) {
        min_ = o.min_;
        max_ = o.max_;
    }
    extent_ = o.extent_;
}

void BoundingBox::Merge(const BoundingBox& o) {
    if (o.extent_ == EXTENT_NULL || extent_ == EXTENT_INFINITE) return;
    if (o.extent_ == EXTENT_INFINITE) {
        extent_ = EXTENT_INFINITE;
        return;
    }
    // A null box still holds old or default corner values, so it takes over the other box instead
    // of being merged with it.
    if (extent_ == EXTENT_NULL) {
        SetExtents(o.min_, o.max_);
        return;
    }
    Vector3 mn = min_, mx = max_;
    mn.MakeFloor(o.min_);
    mx.MakeCeil(o.max_);
    SetExtents(mn, mx);
}

bool BoundingBox::Contains(const Vector3& p) const {
    if (extent_ == EXTENT_NULL) return false;
    if (extent_ == EXTENT_INFINITE) return true;
    return min_.x <= p.x && p.x <= max_.x && min_.y <= p.y && p.y <= max_.y && min_.z <= p.z && p.z <= max_.z;
}

bool BoundingBox::ContainsXY(const Vector3& p) const {
    if (extent_ == EXTENT_NULL) return false;
    if (extent_ == EXTENT_INFINITE) return true;
    return min_.x <= p.x && p.x <= max_.x && min_.y <= p.y && p.y <= max_.y;
}

bool BoundingBox::ContainsBox(const BoundingBox& o) const {
    // A null box counts as contained in any box, even another null one. The order matters: this
    // test must precede the null test below.
    if (o.extent_ == EXTENT_NULL || extent_ == EXTENT_INFINITE) return true;
    if (extent_ == EXTENT_NULL || o.extent_ == EXTENT_INFINITE) return false;
    return min_.x <= o.min_.x && min_.y <= o.min_.y && min_.z <= o.min_.z && o.max_.x <= max_.x &&
           o.max_.y <= max_.y && o.max_.z <= max_.z;
}

bool BoundingBox::Intersects(const BoundingBox& o) const {
    if (extent_ == EXTENT_NULL || o.extent_ == EXTENT_NULL) return false;
    if (extent_ == EXTENT_INFINITE || o.extent_ == EXTENT_INFINITE) return true;
    for (int i = 0; i < 3; ++i) {
        // The comparisons are strict, so boxes that merely touch do intersect.
        if (o.max_[i] < min_[i] || o.min_[i] > max_[i]) return false;
    }
    return true;
}

Vector3 BoundingBox::GetHalfSize() const {
    switch (extent_) {
        case EXTENT_FINITE: return (max_ - min_) * 0.5f;
        case EXTENT_INFINITE: return {MathUtil::POS_INFINITY, MathUtil::POS_INFINITY, MathUtil::POS_INFINITY};
        default: return Vector3::ZERO;
    }
}

void BoundingBox::Transform(const Matrix4& m) {
    if (extent_ != EXTENT_FINITE) return;
    Vector3 centre = m * GetCenter();
    Vector3 half = GetHalfSize();
    Vector3 newHalf;
    // Absolute matrix entries give the half size of the axis-aligned box around the turned one. A
    // quarter turn about z changes half sizes (2, 1, 1) into (1, 2, 1).
    for (int i = 0; i < 3; ++i)
        newHalf[i] = std::fabs(m[i][0]) * half.x + std::fabs(m[i][1]) * half.y + std::fabs(m[i][2]) * half.z;
    SetExtents(centre - newHalf, centre + newHalf);
}

const Vector3* BoundingBox::GetAllCorners() const {
    // The buffer is reused: a later call refills it in place, so earlier pointers see the new
    // corners. Corners 0 to 3 lie at minimum z, 4 to 7 at maximum z. The extent is not checked.
    if (!corners_) corners_.reset(new Vector3[8]);
    const Vector3& a = min_;
    const Vector3& b = max_;
    corners_[0] = a;
    corners_[1] = {a.x, b.y, a.z};
    corners_[2] = {b.x, b.y, a.z};
    corners_[3] = {b.x, a.y, a.z};
    corners_[4] = b;
    corners_[5] = {a.x, b.y, b.z};
    corners_[6] = {a.x, a.y, b.z};
    corners_[7] = {b.x, a.y, b.z};
    return corners_.get();
}

}  // namespace quillon
