// Quaternion spline interpolated with squad.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/scene/Quaternion.h"

namespace quillon {

class RotationSpline {
public:
    // Each automatic call recalculates every tangent. For many points, turn that off, add them all
    // and call RecalcTangents once.
    void AddPoint(const Quaternion& q) {
        points_.push_back(q);
        if (autoCalc_) RecalcTangents();
    }
    void Clear() { points_.clear(); tangents_.clear(); }
    std::size_t GetNumPoints() const { return points_.size(); }
    const Quaternion& GetPoint(std::size_t i) const { return points_[i]; }
    // Valid only after a recalculation with at least two points; the index is not checked.
    const Quaternion& GetTangent(std::size_t i) const { return tangents_[i]; }
    // Switching it on does not recalculate until the next point is added.
    void SetAutoCalculate(bool on) { autoCalc_ = on; }

    void RecalcTangents();
    Quaternion Interpolate(std::size_t index, float t) const;

private:
    std::vector<Quaternion> points_;
    std::vector<Quaternion> tangents_;
    bool autoCalc_ = true;
};

}  // namespace quillon
