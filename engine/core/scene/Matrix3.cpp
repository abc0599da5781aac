/*
 * Row-by-column arithmetic for 3x3 matrices, with the two shared constants. The operators build
 * their result in a fresh matrix or vector and leave the operands untouched, so a = a * b is well
 * defined.
 */
#include "engine/core/scene/Matrix3.h"

namespace quillon {

const Matrix3 Matrix3::ZERO{};
const Matrix3 Matrix3::IDENTITY = [] {
    Matrix3 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1.0f;
    return r;
}();

Matrix3 Matrix3::operator*(const Matrix3& o) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
}

// The columns are the images of the unit axes: (1, 0, 0) comes out as (m[0][0], m[1][0], m[2][0]).
Vector3 Matrix3::operator*(const Vector3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Matrix3 Matrix3::operator-() const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = -m[i][j];
    return r;
}

Matrix3 Matrix3::Transpose() const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
    return r;
}

}  // namespace quillon
