/*
 * Evaluates each segment as a cubic between two neighbouring points, shaped by their tangents.
 * Interpolate and InterpolateAtX turn a parameter or an x into a segment and a local t, and
 * InterpolateSegment does the blending.
 */
#include "engine/core/scene/Spline.h"

namespace quillon {

Spline::Spline() {
    // Rows go with t^3, t^2, t and 1; columns with start point, end point, start tangent and end
    // tangent.
    static const float basis[4][4] = {{2, -2, 1, 1}, {-3, 3, -2, -1}, {0, 0, 1, 0}, {1, 0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) coeffs_.m[i][j] = basis[i][j];
}

void Spline::AddPoint(const Vector3& p) {
    points_.push_back(p);
    if (autoCalc_) RecalcTangents();
}

void Spline::RecalcTangents() {
    std::size_t n = points_.size();
    if (n < 2) return;
    // Equal first and last points close the curve: for A, B, C, A both ends get (B - C) / 2, so it
    // joins smoothly.
    bool closed = points_[0] == points_[n - 1];
    tangents_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0) {
            tangents_[i] = closed ? (points_[1] - points_[n - 2]) * 0.5f : (points_[1] - points_[0]) * 0.5f;
        } else if (i == n - 1) {
            tangents_[i] = closed ? tangents_[0] : (points_[i] - points_[i - 1]) * 0.5f;
        } else {
            tangents_[i] = (points_[i + 1] - points_[i - 1]) * 0.5f;
        }
    }
}

Vector3 Spline::Interpolate(float t) const {
    if (points_.empty()) return Vector3::ZERO;
    float f = t * static_cast<float>(points_.size() - 1);
    // With 5 points, t 0.6 gives f 2.4, so segment 2 at 0.4; t 1 gives index 4 and returns the
    // last point.
    std::size_t i = static_cast<std::size_t>(f);
    return InterpolateSegment(i, f - static_cast<float>(i));
}

Vector3 Spline::InterpolateSegment(std::size_t i, float t) const {
    if (points_.empty()) return Vector3::ZERO;
    if (i >= points_.size() - 1) return points_[points_.size() - 1];
    if (t == 0.0f) return points_[i];
    if (t == 1.0f) return points_[i + 1];
    // Points added with automatic calculation off may lack tangents; the segment then holds its
    // start point.
    if (tangents_.size() != points_.size()) return points_[i];
    float t2 = t * t, t3 = t2 * t;
    Vector4 powers(t3, t2, t, 1);
    Matrix4 pt;
    const Vector3* rows[4] = {&points_[i], &points_[i + 1], &tangents_[i], &tangents_[i + 1]};
    for (int r = 0; r < 4; ++r) {
        pt.m[r][0] = rows[r]->x;
        pt.m[r][1] = rows[r]->y;
        pt.m[r][2] = rows[r]->z;
        pt.m[r][3] = 1.0f;
    }
    Vector4 ret = (powers * coeffs_) * pt;
    return {ret.x, ret.y, ret.z};
}

Vector3 Spline::InterpolateAtX(float x) const {
    std::size_t n = points_.size();
    if (n == 0) return Vector3::ZERO;
    if (n < 2) return points_[0];
    if (x <= points_[0].x) return points_[0];
    if (x >= points_[n - 1].x) return points_[n - 1];
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Needs x rising from point to point; the strict comparison keeps the divisor above zero.
        // Between x 10 and 30, x 15 gives t 0.25.
        if (points_[i].x < x && x <= points_[i + 1].x)
            return InterpolateSegment(i, (x - points_[i].x) / (points_[i + 1].x - points_[i].x));
    }
    return Vector3::ZERO;
}

}  // namespace quillon
