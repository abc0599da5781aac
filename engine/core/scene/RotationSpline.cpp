/*
 * Runs a smooth curve through a list of rotations. RecalcTangents derives one control rotation per
 * point from its neighbours, and Interpolate hands two neighbouring points with their controls to
 * Squad. The controls must therefore be recalculated after the points change.
 */
#include "engine/core/scene/RotationSpline.h"

namespace quillon {

void RotationSpline::RecalcTangents() {
    std::size_t n = points_.size();
    if (n < 2) return;
    // In a closed spline the last point repeats the first, so the ends wrap past the duplicate:
    // for A, B, C, A the point before the first is C.
    bool closed = points_[0] == points_[n - 1];
    tangents_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Quaternion& p = points_[i];
        Quaternion prev, next;
        if (i == 0) {
            prev = closed ? points_[n - 2] : points_[0];
            next = points_[1];
        } else if (i == n - 1) {
            prev = points_[i - 1];
            next = closed ? points_[1] : points_[i];
        } else {
            prev = points_[i - 1];
            next = points_[i + 1];
        }
        // Neighbours are taken relative to p, so that their logs can be averaged around it.
        Quaternion invp = p.Inverse();
        Quaternion part1 = (invp * next).Log();
        Quaternion part2 = (invp * prev).Log();
        Quaternion preExp = (part1 + part2) * -0.25f;
        tangents_[i] = p * preExp.Exp();
    }
}

Quaternion RotationSpline::Interpolate(std::size_t i, float t) const {
    if (points_.empty()) return Quaternion::IDENTITY;
    if (i >= points_.size() - 1 || t == 0.0f) return points_[i < points_.size() ? i : points_.size() - 1];
    if (t == 1.0f) return points_[i + 1];
    // Without a control for each point the curve cannot be evaluated, so the rotation holds at
    // point i.
    if (tangents_.size() != points_.size()) return points_[i];
    return Quaternion::Squad(t, points_[i], tangents_[i], tangents_[i + 1], points_[i + 1], false);
}

}  // namespace quillon
