/*
 * Builds 4x4 float matrices for moving, turning, scaling, viewing and projecting, and applies them
 * to vectors. Vectors are rows multiplied from the left, so translation sits in row 3 and each
 * output component is the dot product of the vector with a column. The builders start from a zero
 * or identity matrix and fill in the elements that differ, and MatrixMultiply chains the results
 * in the order they are to act. Nothing is shared between calls: results depend on the arguments
 * alone.
 */
#include "platform/gfx/D3dxMath.h"

#include <cmath>

namespace platform::gfx {
namespace {

// Row comes first, then column; mixing them up silently transposes a matrix, which turns rotations
// backwards.
inline float& E(Matrix& m, int r, int c) { return m.m[r][c]; }
inline float E(const Matrix& m, int r, int c) { return m.m[r][c]; }

Matrix Zero() {
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) E(m, r, c) = 0.0f;
    return m;
}

}  // namespace

Matrix MatrixIdentity() {
    Matrix m = Zero();
    for (int i = 0; i < 4; ++i) E(m, i, i) = 1.0f;
    return m;
}

// The comparison is exact, so a product that rounds to 0.9999999 on the diagonal does not count as
// identity, and neither does a NaN.
bool MatrixIsIdentity(const Matrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (E(m, r, c) != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// The result acts as a first, then b. Scaling by 2 followed by a translation of 5 takes x = 1 to
// 7, while the swapped order gives 12.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            E(out, r, c) = E(a, r, 0) * E(b, 0, c) + E(a, r, 1) * E(b, 1, c) + E(a, r, 2) * E(b, 2, c) +
                           E(a, r, 3) * E(b, 3, c);
    return out;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) E(out, r, c) = E(m, c, r);
    return out;
}

namespace {

// Cofactor expansion in double precision; `adj` receives the adjugate (transposed cofactors).
double Adjugate(const Matrix& m, double adj[4][4]) {
    // Flattened row by row, so a[5] is row 1, column 1. Double keeps more of the small differences
    // between the large triple products below.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = E(m, i / 4, i % 4);
    double inv[16];
    // Each entry is a signed 3x3 determinant stored at the transposed place: inv[4] is the
    // cofactor of a[1], which is why it uses nothing from row 0 or column 1.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    for (int i = 0; i < 16; ++i) adj[i / 4][i % 4] = inv[i];
    // The determinant is row 0 expanded along its own cofactors, which the transposition has put
    // in column 0 of the adjugate.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

}  // namespace

float MatrixDeterminant(const Matrix& m) {
    double adj[4][4];
    return float(Adjugate(m, adj));
}

// Divides the adjugate by the determinant. On failure out is left untouched, but the determinant
// is still reported if a pointer was given. The adjugate is complete before out is written, so out
// may be the same matrix as m.
bool MatrixInverse(const Matrix& m, Matrix& out, float* determinant) {
    double adj[4][4];
    const double det = Adjugate(m, adj);
    if (determinant) *determinant = float(det);
    // Tested in double, before narrowing: a determinant of 1e-60 is reported as 0 in float, yet
    // the inverse is still attempted.
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double inv = 1.0 / det;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) E(out, r, c) = float(adj[r][c] * inv);
    return true;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix m = MatrixIdentity();
    E(m, 3, 0) = x;
    E(m, 3, 1) = y;
    E(m, 3, 2) = z;
    return m;
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix m = Zero();
    E(m, 0, 0) = x;
    E(m, 1, 1) = y;
    E(m, 2, 2) = z;
    // Starting from zero, this element must be set by hand, or w would become 0 and translations
    // applied later would be lost.
    E(m, 3, 3) = 1.0f;
    return m;
}

// Angles are in radians. A quarter turn takes +y to +z, as row 1 becomes (0, 0, 1).
Matrix MatrixRotationX(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix m = MatrixIdentity();
    E(m, 1, 1) = c;
    E(m, 1, 2) = s;
    E(m, 2, 1) = -s;
    E(m, 2, 2) = c;
    return m;
}

// The minus sign sits in the upper row here, unlike for X and Z, because the positive turn runs
// from z to x: a quarter turn takes +z to +x.
Matrix MatrixRotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix m = MatrixIdentity();
    E(m, 0, 0) = c;
    E(m, 0, 2) = -s;
    E(m, 2, 0) = s;
    E(m, 2, 2) = c;
    return m;
}

Matrix MatrixRotationZ(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix m = MatrixIdentity();
    E(m, 0, 0) = c;
    E(m, 0, 1) = s;
    E(m, 1, 0) = -s;
    E(m, 1, 1) = c;
    return m;
}

// The axis needs a non-zero length but not unit length, since it is normalized first. With axis
// (0, 0, 1) the terms reduce to MatrixRotationZ.
Matrix MatrixRotationAxis(const Vector3& axis, float angle) {
    const Vector3 n = Vec3Normalize(axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix m = MatrixIdentity();
    E(m, 0, 0) = t * n.x * n.x + c;
    E(m, 0, 1) = t * n.x * n.y + s * n.z;
    E(m, 0, 2) = t * n.x * n.z - s * n.y;
    E(m, 1, 0) = t * n.x * n.y - s * n.z;
    E(m, 1, 1) = t * n.y * n.y + c;
    E(m, 1, 2) = t * n.y * n.z + s * n.x;
    E(m, 2, 0) = t * n.x * n.z + s * n.y;
    E(m, 2, 1) = t * n.y * n.z - s * n.x;
    E(m, 2, 2) = t * n.z * n.z + c;
    return m;
}

// Needs eye and at to differ and up not to be parallel to the view direction; otherwise a cross
// product or difference is zero and the axes collapse.
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
    const Vector3 zAxis = Vec3Normalize(Vector3{at.x - eye.x, at.y - eye.y, at.z - eye.z});
    const Vector3 xAxis = Vec3Normalize(Vec3Cross(up, zAxis));
    // Both inputs are perpendicular unit vectors, so the product already has length 1.
    const Vector3 yAxis = Vec3Cross(zAxis, xAxis);
    Matrix m = MatrixIdentity();
    // The axes go into columns, the inverse of the camera's own rotation, because the matrix goes
    // from world to view space.
    E(m, 0, 0) = xAxis.x; E(m, 0, 1) = yAxis.x; E(m, 0, 2) = zAxis.x;
    E(m, 1, 0) = xAxis.y; E(m, 1, 1) = yAxis.y; E(m, 1, 2) = zAxis.y;
    E(m, 2, 0) = xAxis.z; E(m, 2, 1) = yAxis.z; E(m, 2, 2) = zAxis.z;
    // Moves the eye to the origin. With eye (0, 0, -5) looking at the origin, the last value is 5,
    // so the origin lands 5 units ahead.
    E(m, 3, 0) = -Vec3Dot(xAxis, eye);
    E(m, 3, 1) = -Vec3Dot(yAxis, eye);
    E(m, 3, 2) = -Vec3Dot(zAxis, eye);
    return m;
}

// Takes the full vertical angle in radians, and width over height as aspect. After the divide by
// w, depth runs from 0 at zNear to 1 at zFar: with 1 and 101, z = 101 gives (102.01 - 1.01) / 101
// = 1.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    Matrix m = Zero();
    E(m, 0, 0) = yScale / aspect;
    E(m, 1, 1) = yScale;
    E(m, 2, 2) = zFar / (zFar - zNear);
    // Copies view-space z into w, so the later divide shrinks distant points.
    E(m, 2, 3) = 1.0f;
    E(m, 3, 2) = -zNear * zFar / (zFar - zNear);
    return m;
}

// Here w stays 1, so size does not change with distance; depth maps linearly to 0..1, and x =
// width / 2 lands on 1.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    Matrix m = Zero();
    E(m, 0, 0) = 2.0f / width;
    E(m, 1, 1) = 2.0f / height;
    E(m, 2, 2) = 1.0f / (zFar - zNear);
    E(m, 3, 2) = zNear / (zNear - zFar);
    E(m, 3, 3) = 1.0f;
    return m;
}

// Maps left to -1 and right to 1, likewise bottom and top. With left 0 and right 640 the offset is
// -1, so x = 640 gives 2 - 1 = 1. Passing bottom 480 and top 0 makes y grow downwards.
Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix m = Zero();
    E(m, 0, 0) = 2.0f / (right - left);
    E(m, 1, 1) = 2.0f / (top - bottom);
    E(m, 2, 2) = 1.0f / (zFar - zNear);
    E(m, 3, 0) = (left + right) / (left - right);
    E(m, 3, 1) = (top + bottom) / (bottom - top);
    E(m, 3, 2) = zNear / (zNear - zFar);
    E(m, 3, 3) = 1.0f;
    return m;
}

// Scaling is about the origin, so the rotation center is in already scaled coordinates: with scale
// 2 and center (10, 0), the point (5, 0) is the one that stays put under rotation.
Matrix MatrixTransformation2D(const Vector2& scaling, const Vector2& rotationCenter, float rotation,
                              const Vector2& translation) {
    // p' = ((p * s) - c) * R + c + t, written out as one matrix.
    const float co = std::cos(rotation), si = std::sin(rotation);
    Matrix m = MatrixIdentity();
    E(m, 0, 0) = scaling.x * co;
    E(m, 0, 1) = scaling.x * si;
    E(m, 1, 0) = -scaling.y * si;
    E(m, 1, 1) = scaling.y * co;
    const float cx = rotationCenter.x, cy = rotationCenter.y;
    E(m, 3, 0) = -cx * co + cy * si + cx + translation.x;
    E(m, 3, 1) = -cx * si - cy * co + cy + translation.y;
    return m;
}

float Vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Order matters: x cross y gives z, and swapping the arguments negates the result.
Vector3 Vec3Cross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3Length(const Vector3& v) { return std::sqrt(Vec3Dot(v, v)); }

// A zero vector comes back as zero instead of dividing into NaNs, so callers can't rely on unit
// length for such input.
Vector3 Vec3Normalize(const Vector3& v) {
    const float len = Vec3Length(v);
    if (len == 0.0f) return Vector3{0.0f, 0.0f, 0.0f};
    return Vector3{v.x / len, v.y / len, v.z / len};
}

Vector4 Vec4Transform(const Vector4& v, const Matrix& m) {
    Vector4 out;
    out.x = v.x * E(m, 0, 0) + v.y * E(m, 1, 0) + v.z * E(m, 2, 0) + v.w * E(m, 3, 0);
    out.y = v.x * E(m, 0, 1) + v.y * E(m, 1, 1) + v.z * E(m, 2, 1) + v.w * E(m, 3, 1);
    out.z = v.x * E(m, 0, 2) + v.y * E(m, 1, 2) + v.z * E(m, 2, 2) + v.w * E(m, 3, 2);
    out.w = v.x * E(m, 0, 3) + v.y * E(m, 1, 3) + v.z * E(m, 2, 3) + v.w * E(m, 3, 3);
    return out;
}

// Uses w = 1 so that translation applies, and returns w undivided.
Vector4 Vec3Transform(const Vector3& v, const Matrix& m) {
    return Vec4Transform(Vector4{v.x, v.y, v.z, 1.0f}, m);
}

// Divides by w, as projected points need; when w is 0 the undivided coordinates are returned.
Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m) {
    const Vector4 h = Vec3Transform(v, m);
    if (h.w == 0.0f) return Vector3{h.x, h.y, h.z};
    return Vector3{h.x / h.w, h.y / h.w, h.z / h.w};
}

// With w = 0 row 3 drops out, so directions ignore translation. The length is not restored, and
// under uneven scaling a surface normal needs the inverse transpose passed as m.
Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m) {
    const Vector4 h = Vec4Transform(Vector4{v.x, v.y, v.z, 0.0f}, m);
    return Vector3{h.x, h.y, h.z};
}

// Treats the point as lying at z = 0, so row 2 of the matrix has no effect.
Vector2 Vec2TransformCoord(const Vector2& v, const Matrix& m) {
    const Vector4 h = Vec4Transform(Vector4{v.x, v.y, 0.0f, 1.0f}, m);
    if (h.w == 0.0f) return Vector2{h.x, h.y};
    return Vector2{h.x / h.w, h.y / h.w};
}

}  // namespace platform::gfx
