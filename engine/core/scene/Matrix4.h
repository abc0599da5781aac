// 4x4 row-major matrix acting on column vectors (translation in the last column).
// The device takes the transposed layout: hand matrices over through ToD3DMatrix.
#pragma once

#include "engine/core/scene/Matrix3.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"
#include "engine/core/scene/Vector4.h"

namespace quillon {

class Matrix4 {
public:
    float m[4][4] = {};

    constexpr Matrix4() = default;
    static const Matrix4 IDENTITY;
    static const Matrix4 ZERO;

    const float* operator[](int row) const { return m[row]; }
    float* operator[](int row) { return m[row]; }

    Matrix4 Concatenate(const Matrix4& o) const;
    Matrix4 operator*(const Matrix4& o) const { return Concatenate(o); }
    // Affine point transform.
    Vector3 operator*(const Vector3& v) const;
    Matrix4 Inverse() const;
    Matrix4 Transpose() const;
    Matrix4 ToD3DMatrix() const { return Transpose(); }
    Matrix3 Extract3x3() const;
    void MakeTransform(const Vector3& position, const Vector3& scale, const Quaternion& orientation);
};

// Row vector times matrix: r[j] = sum_i v[i] * m[i][j].
Vector4 operator*(const Vector4& v, const Matrix4& m);

}  // namespace quillon
