// Cubic Hermite position spline with automatic Catmull-Rom tangents.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

// Passes a smooth curve through points in the order they were added, with points_ and tangents_ as
// parallel lists. After adding points with automatic calculation off, call RecalcTangents before
// interpolating.
class Spline {
public:
    Spline();

    void AddPoint(const Vector3& p);
    const Vector3& GetPoint(std::size_t i) const { return points_[i]; }
    // Has no entries until RecalcTangents has run with at least two points.
    const Vector3& GetTangent(std::size_t i) const { return tangents_[i]; }
    std::size_t GetNumPoints() const { return points_.size(); }
    void Clear() { points_.clear(); tangents_.clear(); }
    void SetAutoCalculate(bool on) { autoCalc_ = on; }

    void RecalcTangents();
    Vector3 Interpolate(float t) const;
    Vector3 InterpolateSegment(std::size_t index, float t) const;
    Vector3 InterpolateAtX(float x) const;

private:
    std::vector<Vector3> points_;
    std::vector<Vector3> tangents_;
    Matrix4 coeffs_;
    bool autoCalc_ = true;
};

}  // namespace quillon
