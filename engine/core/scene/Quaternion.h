// Rotation quaternion (w, x, y, z).
#pragma once

#include "engine/core/scene/Vector3.h"

namespace quillon {

class Matrix3;

// Starts as the identity rotation. The arithmetic operators work on the components and never
// normalise.
class Quaternion {
public:
    float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float aw, float ax, float ay, float az) : w(aw), x(ax), y(ay), z(az) {}

    // Both constants come from a constexpr constructor, so they are ready before any dynamic
    // initialisation runs.
    static const Quaternion IDENTITY;
    static const Quaternion ZERO;

    static Quaternion FromAngleAxis(float angle, const Vector3& axis);
    static Quaternion FromRotationMatrix(const Matrix3& m);
    Matrix3 ToRotationMatrix() const;

    Quaternion operator*(const Quaternion& q) const;
    Quaternion operator+(const Quaternion& q) const { return {w + q.w, x + q.x, y + q.y, z + q.z}; }
    Quaternion operator-(const Quaternion& q) const { return {w - q.w, x - q.x, y - q.y, z - q.z}; }
    Quaternion operator*(float s) const { return {w * s, x * s, y * s, z * s}; }
    Quaternion operator-() const { return {-w, -x, -y, -z}; }
    // Compares exactly, component by component, so q and -q differ here although they turn a
    // vector the same way.
    bool operator==(const Quaternion& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }

    float Dot(const Quaternion& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    // The sum of the squares, without a root; take the square root for the length.
    float Norm() const { return w * w + x * x + y * y + z * z; }
    // Conjugate over the norm; the zero quaternion when the norm is not positive.
    Quaternion Inverse() const;
    // Skips the division of Inverse and is therefore right only at unit length.
    Quaternion UnitInverse() const { return {w, -x, -y, -z}; }
    Quaternion Exp() const;
    Quaternion Log() const;
    Vector3 Rotate(const Vector3& v) const;
    // Scales this quaternion in place and returns the Norm it had before, not the length.
    float Normalise();

    // With shortestPath off the sign of q is kept, so the blend may go the long way round.
    static Quaternion Slerp(float t, const Quaternion& p, const Quaternion& q, bool shortestPath = false);
    static Quaternion Nlerp(float t, const Quaternion& p, const Quaternion& q, bool shortestPath = false);
    static Quaternion Squad(float t, const Quaternion& p, const Quaternion& a, const Quaternion& b,
                            const Quaternion& q, bool shortestPath = false);
};

}  // namespace quillon
