/*
 * Multiplies, transposes and inverts 4x4 matrices and builds them from position, scale and
 * orientation. MakeTransform puts the translation in the last column, where the Vector3 product
 * expects it. Results are returned as new values; MakeTransform alone overwrites the matrix it is
 * called on.
 */
#include "engine/core/scene/Matrix4.h"

namespace quillon {

const Matrix4 Matrix4::ZERO{};
const Matrix4 Matrix4::IDENTITY = [] {
    Matrix4 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}();

// With column vectors the right-hand matrix acts first, so a parent's transform belongs on the
// left of its child's.
Matrix4 Matrix4::Concatenate(const Matrix4& o) const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
    return r;
}

// Treats v as having w = 1 and neither reads the bottom row nor divides by w, so a projection
// matrix needs the Vector4 product instead.
Vector3 Matrix4::operator*(const Vector3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3],
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3],
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3]};
}

Matrix4 Matrix4::Transpose() const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
    return r;
}

Matrix3 Matrix4::Extract3x3() const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][j];
    return r;
}

// Inverts by cofactors: the adjugate divided by the determinant. It works for a general matrix,
// not just an affine one.
Matrix4 Matrix4::Inverse() const {
    float m00 = m[0][0], m01 = m[0][1], m02 = m[0][2], m03 = m[0][3];
    float m10 = m[1][0], m11 = m[1][1], m12 = m[1][2], m13 = m[1][3];
    float m20 = m[2][0], m21 = m[2][1], m22 = m[2][2], m23 = m[2][3];
    float m30 = m[3][0], m31 = m[3][1], m32 = m[3][2], m33 = m[3][3];

    // The 2x2 minors of rows 2 and 3, shared by the first two columns of the result.
    float v0 = m20 * m31 - m21 * m30;
    float v1 = m20 * m32 - m22 * m30;
    float v2 = m20 * m33 - m23 * m30;
    float v3 = m21 * m32 - m22 * m31;
    float v4 = m21 * m33 - m23 * m31;
    float v5 = m22 * m33 - m23 * m32;

    float t00 = +(v5 * m11 - v4 * m12 + v3 * m13);
    float t10 = -(v5 * m10 - v2 * m12 + v1 * m13);
    float t20 = +(v4 * m10 - v2 * m11 + v0 * m13);
    float t30 = -(v3 * m10 - v1 * m11 + v0 * m12);

    // Expands the determinant along row 0. It must not be 0: a transform with a zero scale on one
    // axis has no inverse, and the entries would come out non-finite.
    float invDet = 1 / (t00 * m00 + t10 * m01 + t20 * m02 + t30 * m03);

    Matrix4 r;
    r.m[0][0] = t00 * invDet;
    r.m[1][0] = t10 * invDet;
    r.m[2][0] = t20 * invDet;
    r.m[3][0] = t30 * invDet;
    r.m[0][1] = -(v5 * m01 - v4 * m02 + v3 * m03) * invDet;
    r.m[1][1] = +(v5 * m00 - v2 * m02 + v1 * m03) * invDet;
    r.m[2][1] = -(v4 * m00 - v2 * m01 + v0 * m03) * invDet;
    r.m[3][1] = +(v3 * m00 - v1 * m01 + v0 * m02) * invDet;

    // The same six variables now hold the minors of rows 1 and 3, for column 2; the earlier values
    // must be used up by here.
    v0 = m10 * m31 - m11 * m30;
    v1 = m10 * m32 - m12 * m30;
    v2 = m10 * m33 - m13 * m30;
    v3 = m11 * m32 - m12 * m31;
    v4 = m11 * m33 - m13 * m31;
    v5 = m12 * m33 - m13 * m32;
    r.m[0][2] = +(v5 * m01 - v4 * m02 + v3 * m03) * invDet;
    r.m[1][2] = -(v5 * m00 - v2 * m02 + v1 * m03) * invDet;
    r.m[2][2] = +(v4 * m00 - v2 * m01 + v0 * m03) * invDet;
    r.m[3][2] = -(v3 * m00 - v1 * m01 + v0 * m02) * invDet;

    // Minors of rows 1 and 2, for the last column.
    v0 = m21 * m10 - m20 * m11;
    v1 = m22 * m10 - m20 * m12;
    v2 = m23 * m10 - m20 * m13;
    v3 = m22 * m11 - m21 * m12;
    v4 = m23 * m11 - m21 * m13;
    v5 = m23 * m12 - m22 * m13;
    r.m[0][3] = -(v5 * m01 - v4 * m02 + v3 * m03) * invDet;
    r.m[1][3] = +(v5 * m00 - v2 * m02 + v1 * m03) * invDet;
    r.m[2][3] = -(v4 * m00 - v2 * m01 + v0 * m03) * invDet;
    r.m[3][3] = +(v3 * m00 - v1 * m01 + v0 * m02) * invDet;
    return r;
}

// Scales first, then rotates, then translates: with no rotation, scale 2 and position 5, x = 3
// maps to 11. All sixteen entries are written, so the previous contents do not matter.
void Matrix4::MakeTransform(const Vector3& position, const Vector3& scale, const Quaternion& orientation) {
    Matrix3 rot = orientation.ToRotationMatrix();
    for (int i = 0; i < 3; ++i) {
        m[i][0] = rot[i][0] * scale.x;
        m[i][1] = rot[i][1] * scale.y;
        m[i][2] = rot[i][2] * scale.z;
        m[i][3] = position[i];
    }
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

// Equals the transposed matrix applied to v as a column. A translation therefore lands in w: (1,
// 0, 0, 1) times a translation by (5, 0, 0) gives (1, 0, 0, 6).
Vector4 operator*(const Vector4& v, const Matrix4& mat) {
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = v.x * mat.m[0][j] + v.y * mat.m[1][j] + v.z * mat.m[2][j] + v.w * mat.m[3][j];
    return {r[0], r[1], r[2], r[3]};
}

}  // namespace quillon
