// Matrix and vector helpers in the device's convention: row vectors multiplied on the left
// (v' = v * M), so a transform made of A then B is A * B, and translations sit in row 3.
// Projections are left-handed with depth mapped to [0, 1]. Angles are radians.
#pragma once

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

Matrix MatrixIdentity();
bool MatrixIsIdentity(const Matrix& m);
// a * b: first a, then b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix MatrixTranspose(const Matrix& m);
float MatrixDeterminant(const Matrix& m);
// False (and `out` untouched) when m has no inverse.
bool MatrixInverse(const Matrix& m, Matrix& out, float* determinant = nullptr);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// Rotation about an axis through the origin (the axis need not be of unit length).
Matrix MatrixRotationAxis(const Vector3& axis, float angle);

// View matrix of a camera at `eye` looking at `at`.
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);
// Perspective projection from a vertical field of view and width / height aspect.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
// Orthographic projection of a width x height view volume centred on the axis.
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);
Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);

// The 2D transform of a sprite in the x-y plane: scale, then rotate by `rotation` about
// `rotationCenter` (a point of the scaled picture), then translate.
Matrix MatrixTransformation2D(const Vector2& scaling, const Vector2& rotationCenter, float rotation,
                              const Vector2& translation);

float Vec3Dot(const Vector3& a, const Vector3& b);
Vector3 Vec3Cross(const Vector3& a, const Vector3& b);
float Vec3Length(const Vector3& v);
// v / |v|; the zero vector stays zero.
Vector3 Vec3Normalize(const Vector3& v);

// (x, y, z, 1) * m.
Vector4 Vec3Transform(const Vector3& v, const Matrix& m);
// (x, y, z, 1) * m divided by its w (w = 0 leaves the undivided x, y, z).
Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m);
// (x, y, z, 0) * m: a direction, untouched by translation.
Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m);
// (x, y, 0, 1) * m divided by its w.
Vector2 Vec2TransformCoord(const Vector2& v, const Matrix& m);
Vector4 Vec4Transform(const Vector4& v, const Matrix& m);

}  // namespace platform::gfx
