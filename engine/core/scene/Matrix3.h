// 3x3 row-major matrix.
#pragma once

#include "engine/core/scene/Vector3.h"

namespace quillon {

// Indexed as [row][column]; (a * b) * v applies b to the vector first, then a.
class Matrix3 {
public:
    // Zero-filled, so a default-constructed matrix equals ZERO, not IDENTITY.
    float m[3][3] = {};

    constexpr Matrix3() = default;
    static const Matrix3 ZERO;
    static const Matrix3 IDENTITY;

    const float* operator[](int row) const { return m[row]; }
    float* operator[](int row) { return m[row]; }

    Matrix3 operator*(const Matrix3& o) const;
    Vector3 operator*(const Vector3& v) const;
    Matrix3 operator-() const;
    Matrix3 Transpose() const;
};

}  // namespace quillon
