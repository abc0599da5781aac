/*
 * Builds, combines and blends rotations held as four floats. Conversions, Rotate and Log expect
 * unit quaternions, and the product does not rescale its result, so a long chain of products needs
 * Normalise now and then. Slerp and Nlerp interpolate between two rotations, and Squad stacks
 * three Slerps into a smooth curve. Exp and Log move between a rotation and its half-angle vector,
 * which is the form in which rotations can be averaged.
 */
#include "engine/core/scene/Quaternion.h"

#include <cmath>

#include "engine/core/scene/Matrix3.h"
#include "engine/core/scene/MathUtil.h"

namespace quillon {

const Quaternion Quaternion::IDENTITY{1, 0, 0, 0};
const Quaternion Quaternion::ZERO{0, 0, 0, 0};

// The angle is in radians and the axis must have unit length. Half the angle goes in because
// Rotate applies the quaternion twice: a half turn about z gives (0, 0, 0, 1).
Quaternion Quaternion::FromAngleAxis(float angle, const Vector3& axis) {
    float half = 0.5f * angle;
    float s = std::sin(half);
    return {std::cos(half), s * axis.x, s * axis.y, s * axis.z};
}

// With a positive trace w is large enough to divide by; the identity has trace 3, so r is 2 and w
// is 1. Otherwise the largest diagonal entry picks the component to start from, which keeps the
// divisor away from zero.
Quaternion Quaternion::FromRotationMatrix(const Matrix3& m) {
    Quaternion q;
    float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        float r = std::sqrt(trace + 1.0f);
        q.w = 0.5f * r;
        r = 0.5f / r;
        q.x = (m[2][1] - m[1][2]) * r;
        q.y = (m[0][2] - m[2][0]) * r;
        q.z = (m[1][0] - m[0][1]) * r;
        return q;
    }
    static const int next[3] = {1, 2, 0};
    int i = 0;
    if (m[1][1] > m[0][0]) i = 1;
    if (m[2][2] > m[i][i]) i = 2;
    int j = next[i];
    int k = next[j];
    // A half turn about x has the diagonal 1, -1, -1: i is 0, the root is 2 and x becomes 1, while
    // w comes out as 0.
    float r = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    float* v[3] = {&q.x, &q.y, &q.z};
    *v[i] = 0.5f * r;
    r = 0.5f / r;
    q.w = (m[k][j] - m[j][k]) * r;
    *v[j] = (m[j][i] + m[i][j]) * r;
    *v[k] = (m[k][i] + m[i][k]) * r;
    return q;
}

Matrix3 Quaternion::ToRotationMatrix() const {
    Matrix3 r;
    r[0][0] = 1 - 2 * (y * y + z * z);
    r[0][1] = 2 * (x * y - w * z);
    r[0][2] = 2 * (x * z + w * y);
    r[1][0] = 2 * (x * y + w * z);
    r[1][1] = 1 - 2 * (x * x + z * z);
    r[1][2] = 2 * (y * z - w * x);
    r[2][0] = 2 * (x * z - w * y);
    r[2][1] = 2 * (y * z + w * x);
    r[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

// The order matters: rotating by a * b turns a vector by b first and then by a.
Quaternion Quaternion::operator*(const Quaternion& q) const {
    return {w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
            w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x};
}

Quaternion Quaternion::Inverse() const {
    float n = Norm();
    if (n > 0.0f) {
        float inv = 1.0f / n;
        return {w * inv, -x * inv, -y * inv, -z * inv};
    }
    return ZERO;
}

// Reads only x, y and z, as an axis scaled by the half angle; w is ignored. Near angle 0 the
// factor sin(angle) / angle is about 1, so the vector is kept as it is and 0 / 0 is avoided.
Quaternion Quaternion::Exp() const {
    float angle = std::sqrt(x * x + y * y + z * z);
    float s = std::sin(angle);
    Quaternion r;
    r.w = std::cos(angle);
    if (std::fabs(s) >= 0.001f) {
        float c = s / angle;
        r.x = c * x;
        r.y = c * y;
        r.z = c * z;
    } else {
        r.x = x;
        r.y = y;
        r.z = z;
    }
    return r;
}

// Undoes Exp for a unit quaternion and leaves w at 0. When w is 1 or more through rounding, the
// vector part is returned unscaled.
Quaternion Quaternion::Log() const {
    Quaternion r(0, x, y, z);
    if (std::fabs(w) < 1.0f) {
        float angle = MathUtil::SafeAcos(w);
        float s = std::sin(angle);
        if (std::fabs(s) >= 0.001f) {
            float c = angle / s;
            r.x = c * x;
            r.y = c * y;
            r.z = c * z;
        }
    }
    return r;
}

// Two cross products replace the matrix. A quarter turn about z on (1, 0, 0) adds (0, 1, 0) and
// then (-1, 0, 0), which leaves (0, 1, 0).
Vector3 Quaternion::Rotate(const Vector3& v) const {
    Vector3 u(x, y, z);
    Vector3 uv = u.CrossProduct(v);
    Vector3 uuv = u.CrossProduct(uv);
    return v + uv * (2.0f * w) + uuv * 2.0f;
}

// Returns the squared length from before the scaling: (2, 0, 0, 0) returns 4 and is multiplied by
// 0.5. The quaternion must not be zero.
float Quaternion::Normalise() {
    float len = Norm();
    float factor = 1.0f / std::sqrt(len);
    *this = *this * factor;
    return len;
}

Quaternion Quaternion::Slerp(float t, const Quaternion& p, const Quaternion& q, bool shortestPath) {
    float c = p.Dot(q);
    Quaternion t2;
    // q and -q are the same rotation, so flipping the sign when the dot product is negative takes
    // the shorter arc without changing the end rotation.
    if (c < 0.0f && shortestPath) {
        c = -c;
        t2 = -q;
    } else {
        t2 = q;
    }
    // Above 0.999, about 2.6 degrees between the quaternions, s gets too small to divide by; the
    // linear blend below is then close enough but needs normalising.
    if (std::fabs(c) < 0.999f) {
        float s = std::sqrt(1 - c * c);
        float angle = std::atan2(s, c);
        float invs = 1.0f / s;
        float c0 = std::sin((1.0f - t) * angle) * invs;
        float c1 = std::sin(t * angle) * invs;
        return p * c0 + t2 * c1;
    }
    Quaternion r = p * (1.0f - t) + t2 * t;
    r.Normalise();
    return r;
}

// Blends in a straight line and rescales, which is cheaper than Slerp but does not turn at an even
// speed.
Quaternion Quaternion::Nlerp(float t, const Quaternion& p, const Quaternion& q, bool shortestPath) {
    Quaternion r;
    if (p.Dot(q) < 0.0f && shortestPath)
        r = p + ((-q) - p) * t;
    else
        r = p + (q - p) * t;
    r.Normalise();
    return r;
}

Quaternion Quaternion::Squad(float t, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                             const Quaternion& q, bool shortestPath) {
    // The weight is 0 at both ends and 0.5 in the middle, so the curve passes through p and q and
    // only leans towards a and b between them.
    float slerpT = 2.0f * t * (1.0f - t);
    Quaternion slerpP = Slerp(t, p, q, shortestPath);
    Quaternion slerpQ = Slerp(t, a, b, false);
    return Slerp(slerpT, slerpP, slerpQ, false);
}

}  // namespace quillon
