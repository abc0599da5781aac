/*
 * Pins down the conventions of the matrix helpers: row vectors, products applied from left to
 * right, left-handed axes and a depth range of 0 to 1. Most checks send a known point through a
 * matrix and compare the result with a value worked out by hand; others use identities such as M
 * times its inverse. Comparisons allow a small absolute error where trigonometry or long products
 * are involved. Changing a sign, an order or a row/column layout in the helpers should show up
 * here as a wrong coordinate.
 */
#include "platform/gfx/D3dxMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform::gfx;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// An absolute tolerance and the default of both helpers below; it suits results of moderate size,
// not very large coordinates.
constexpr float kEps = 1e-5f;

void ExpectNear(const Vector3& v, float x, float y, float z, float eps = kEps) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Compares element by element, so a failure names the row and column that differ.
void ExpectMatrixNear(const Matrix& a, const Matrix& b, float eps = kEps) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << "at " << r << "," << c;
}

// A general test matrix: uneven scale, then a rotation about a slanted axis that is not of unit
// length, then a translation. With no symmetry to hide behind, a transposed or misordered element
// is noticed.
Matrix Composite() {
    Matrix m = MatrixMultiply(MatrixScaling(2.0f, 0.5f, 3.0f), MatrixRotationAxis(Vector3{1, 2, 3}, 0.7f));
    return MatrixMultiply(m, MatrixTranslation(5.0f, -6.0f, 7.0f));
}

}  // namespace

TEST(D3dxMath, RowVectorsAndMultiplicationOrder) {
    ExpectNear(Vec3TransformCoord(Vector3{1, 2, 3}, MatrixTranslation(10, 20, 30)), 11, 22, 33);
    // Scale first, then translate: 1 * 2 + 10.
    const Matrix st = MatrixMultiply(MatrixScaling(2, 2, 2), MatrixTranslation(10, 0, 0));
    // The reverse order moves first and then scales the move too: (1 + 10) * 2 = 22.
    const Matrix ts = MatrixMultiply(MatrixTranslation(10, 0, 0), MatrixScaling(2, 2, 2));
    EXPECT_FLOAT_EQ(Vec3TransformCoord(Vector3{1, 0, 0}, st).x, 12.0f);
    EXPECT_FLOAT_EQ(Vec3TransformCoord(Vector3{1, 0, 0}, ts).x, 22.0f);
    // Directions ignore the translation; coordinates are divided by w.
    ExpectNear(Vec3TransformNormal(Vector3{1, 2, 3}, st), 2, 4, 6);
    Matrix w2 = MatrixIdentity();
    // With row vectors this element alone gives w = 2 for any point, so (4, 6, 8) becomes (2, 3,
    // 4) after the division.
    w2.m[3][3] = 2.0f;
    ExpectNear(Vec3TransformCoord(Vector3{4, 6, 8}, w2), 2, 3, 4);
    const Vector4 h = Vec3Transform(Vector3{4, 6, 8}, w2);
    // Vec3Transform returns w undivided, unlike Vec3TransformCoord above.
    EXPECT_FLOAT_EQ(h.w, 2.0f);
    EXPECT_TRUE(MatrixIsIdentity(MatrixIdentity()));
    EXPECT_FALSE(MatrixIsIdentity(st));
    ExpectMatrixNear(MatrixTranspose(MatrixTranspose(Composite())), Composite());
    // The translation sits in the last row, m[3][0], and the transpose moves it to the last
    // column.
    EXPECT_FLOAT_EQ(MatrixTranspose(st).m[0][3], 10.0f);
}

TEST(D3dxMath, RotationsTurnTheBasisLeftHanded) {
    struct Case { Matrix m; Vector3 in; Vector3 out; };
    // Positive quarter turns take x to y, y to z and z to x. A third of a turn about (1, 1, 1)
    // cycles the three axes, so it also takes x to y.
    const Case cases[] = {
        {MatrixRotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {MatrixRotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
        {MatrixRotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {MatrixRotationAxis(Vector3{0, 0, 5}, kPi / 2), {1, 0, 0}, {0, 1, 0}},  // axis length ignored
        {MatrixRotationAxis(Vector3{1, 1, 1}, 2 * kPi / 3), {1, 0, 0}, {0, 1, 0}},
        {MatrixRotationAxis(Vector3{0, 2, 0}, kPi / 2), {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The trace prints the index of the failing row.
        SCOPED_TRACE(&c - cases);
        ExpectNear(Vec3TransformCoord(c.in, c.m), c.out.x, c.out.y, c.out.z);
    }
    // A rotation about any axis keeps lengths and turns the axis into itself.
    const Vector3 axis{0.3f, -1.0f, 2.0f};
    const Matrix r = MatrixRotationAxis(axis, 1.1f);
    ExpectNear(Vec3TransformNormal(axis, r), axis.x, axis.y, axis.z);
    EXPECT_NEAR(Vec3Length(Vec3TransformNormal(Vector3{1, 2, 3}, r)), Vec3Length(Vector3{1, 2, 3}), kEps);
    // A determinant of +1 rules out both scaling and mirroring.
    EXPECT_NEAR(MatrixDeterminant(r), 1.0f, kEps);
}

TEST(D3dxMath, InverseAndDeterminant) {
    const Matrix m = Composite();
    Matrix inv;
    float det = 0.0f;
    ASSERT_TRUE(MatrixInverse(m, inv, &det));
    EXPECT_NEAR(det, 3.0f, 1e-4f);  // rotation keeps volume: 2 * 0.5 * 3
    // Both orders are multiplied out, so the result is an inverse from the left and from the
    // right.
    ExpectMatrixNear(MatrixMultiply(m, inv), MatrixIdentity(), 1e-5f);
    ExpectMatrixNear(MatrixMultiply(inv, m), MatrixIdentity(), 1e-5f);
    EXPECT_FLOAT_EQ(MatrixDeterminant(MatrixScaling(2, 3, 4)), 24.0f);

    // Filled with a recognisable translation to show that a failed inversion leaves the output
    // matrix as it was.
    Matrix untouched = MatrixTranslation(1, 2, 3);
    // A zero y scale makes the matrix singular: the call returns false but still writes the
    // determinant, replacing the 3 from above with 0.
    EXPECT_FALSE(MatrixInverse(MatrixScaling(1, 0, 1), untouched, &det));
    EXPECT_EQ(det, 0.0f);
    EXPECT_FLOAT_EQ(untouched.m[3][2], 3.0f);
}

TEST(D3dxMath, ViewAndProjections) {
    // Camera 10 units in front of the origin, looking along +z: x stays right, depth is distance.
    const Matrix view = MatrixLookAtLH(Vector3{0, 0, -10}, Vector3{0, 0, 0}, Vector3{0, 1, 0});
    ExpectNear(Vec3TransformCoord(Vector3{0, 0, 0}, view), 0, 0, 10);
    ExpectNear(Vec3TransformCoord(Vector3{1, 2, 0}, view), 1, 2, 10);
    // Looking down -x from the right: world z becomes view x.
    const Matrix side = MatrixLookAtLH(Vector3{10, 0, 0}, Vector3{0, 0, 0}, Vector3{0, 1, 0});
    // The point is 10 units from the camera along -x, hence depth 10, and one unit to its right.
    ExpectNear(Vec3TransformCoord(Vector3{0, 0, 1}, side), 1, 0, 10);

    const float fov = kPi / 2, aspect = 2.0f;
    const Matrix proj = MatrixPerspectiveFovLH(fov, aspect, 1.0f, 100.0f);
    ExpectNear(Vec3TransformCoord(Vector3{0, 0, 1}, proj), 0, 0, 0);
    ExpectNear(Vec3TransformCoord(Vector3{0, 0, 100}, proj), 0, 0, 1);
    // The field of view is vertical: at 90 degrees the y scale is 1, and the x scale is 1 / aspect
    // = 0.5. So x = 10 * 0.5 / 5 = 1 and y = 5 / 5 = 1. Depth is not linear: 5 of 100 units
    // already gives about 0.808.
    ExpectNear(Vec3TransformCoord(Vector3{10, 5, 5}, proj), 1, 1, (1 - 1 / 5.0f) * 100 / 99, 1e-5f);
    // This element copies view depth into w, which is what makes the later division a perspective
    // one.
    EXPECT_FLOAT_EQ(proj.m[2][3], 1.0f);

    const Matrix ortho = MatrixOrthoLH(1024, 768, 3.0f, 1500.0f);
    // The volume is centred, so x = 512 is the right edge and y = -384 the bottom edge; z = 3 is
    // the near plane and maps to 0.
    ExpectNear(Vec3TransformCoord(Vector3{512, -384, 3}, ortho), 1, -1, 0);
    ExpectNear(Vec3TransformCoord(Vector3{0, 0, 1500}, ortho), 0, 0, 1);

    // Screen-like off-centre volume: top-left pixel corner to (-1, 1), bottom-right to (1, -1).
    const Matrix screen = MatrixOrthoOffCenterLH(0, 1024, 768, 0, 0, 1);
    // Passing bottom = 768 and top = 0 turns y over, so it grows downwards as on a screen.
    ExpectNear(Vec3TransformCoord(Vector3{0, 0, 0}, screen), -1, 1, 0);
    ExpectNear(Vec3TransformCoord(Vector3{1024, 768, 1}, screen), 1, -1, 1);
    ExpectNear(Vec3TransformCoord(Vector3{512, 384, 0.5f}, screen), 0, 0, 0.5f);
}

TEST(D3dxMath, Transformation2DScalesThenRotatesAboutCentreThenTranslates) {
    // The centre is given in coordinates after scaling; the scale itself works about the origin.
    const Vector2 scaling{2.0f, 3.0f}, centre{4.0f, 6.0f}, translation{100.0f, 50.0f};
    const float angle = kPi / 2;
    const Matrix m = MatrixTransformation2D(scaling, centre, angle, translation);

    // The same transform as an explicit product.
    Matrix ref = MatrixScaling(scaling.x, scaling.y, 1);
    ref = MatrixMultiply(ref, MatrixTranslation(-centre.x, -centre.y, 0));
    ref = MatrixMultiply(ref, MatrixRotationZ(angle));
    // Moving back from the centre and the final translation are merged into one step.
    ref = MatrixMultiply(ref, MatrixTranslation(centre.x + translation.x, centre.y + translation.y, 0));
    ExpectMatrixNear(m, ref);

    // (2, 2) scales to (4, 6), the centre itself: it only moves by the translation.
    const Vector2 c = Vec2TransformCoord(Vector2{2, 2}, m);
    EXPECT_NEAR(c.x, 104.0f, kEps);
    EXPECT_NEAR(c.y, 56.0f, kEps);
    // (0, 0) -> (-4, -6) from the centre, turned a quarter (x -> y) to (6, -4), back + translation.
    const Vector2 o = Vec2TransformCoord(Vector2{0, 0}, m);
    EXPECT_NEAR(o.x, 4.0f + 6.0f + 100.0f, kEps);
    EXPECT_NEAR(o.y, 6.0f - 4.0f + 50.0f, kEps);
    // No rotation: plain scale and translation, the centre has no effect.
    const Matrix flat = MatrixTransformation2D(scaling, centre, 0.0f, translation);
    const Vector2 p = Vec2TransformCoord(Vector2{1, 1}, flat);
    // 1 * 2 + 100 = 102 and 1 * 3 + 50 = 53; the moves to and from the centre cancel.
    EXPECT_FLOAT_EQ(p.x, 102.0f);
    EXPECT_FLOAT_EQ(p.y, 53.0f);
}
