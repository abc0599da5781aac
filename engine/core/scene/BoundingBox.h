// Axis-aligned box with a null, finite or infinite extent.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class BoundingBox {
public:
    enum Extent : int32_t { EXTENT_NULL = 0, EXTENT_FINITE = 1, EXTENT_INFINITE = 2 };

    BoundingBox() = default;
    BoundingBox(const Vector3& min, const Vector3& max) { SetExtents(min, max); }
    BoundingBox(const BoundingBox& o) { Assign(o); }
    BoundingBox& operator=(const BoundingBox& o) {
        Assign(o);
        return *this;
    }

    const Vector3& GetMinimum() const { return min_; }
    const Vector3& GetMaximum() const { return max_; }
    int32_t GetExtent() const { return extent_; }
    bool IsNull() const { return extent_ == EXTENT_NULL; }
    bool IsFinite() const { return extent_ == EXTENT_FINITE; }
    bool IsInfinite() const { return extent_ == EXTENT_INFINITE; }
    void SetNull() { extent_ = EXTENT_NULL; }
    void SetInfinite() { extent_ = EXTENT_INFINITE; }

    void SetExtents(const Vector3& min, const Vector3& max);
    // Copies min/max only from a finite box; otherwise only the extent.
    void Assign(const BoundingBox& o);
    void Merge(const BoundingBox& o);
    bool Contains(const Vector3& p) const;
    bool ContainsXY(const Vector3& p) const;
    bool ContainsBox(const BoundingBox& o) const;
    bool Intersects(const BoundingBox& o) const;
    Vector3 GetHalfSize() const;
    Vector3 GetCenter() const { return (min_ + max_) * 0.5f; }
    void Transform(const Matrix4& m);
    // The eight corners (created on first use, owned by the box).
    const Vector3* GetAllCorners() const;

private:
    Vector3 min_{-0.5f, -0.5f, -0.5f};
    Vector3 max_{0.5f, 0.5f, 0.5f};
    int32_t extent_ = EXTENT_NULL;
    mutable std::unique_ptr<Vector3[]> corners_;
};

}  // namespace quillon
