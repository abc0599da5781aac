/*
 * Checks the scene math: vectors, quaternions, matrices, bounding boxes, direction codes, random
 * numbers and splines. Most tests compare a result with a value worked out by hand or undo an
 * operation and expect the start value back. The two ExpectNear helpers compare component by
 * component within a tolerance, while exact checks are kept for codes, flags and clamped values.
 * The random number test sets shared generator state first, so its draws must stay in order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/DirectionMath.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/core/scene/Matrix4.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/RotationSpline.h"
#include "engine/core/scene/Spline.h"

using namespace quillon;

namespace {
const float kPi = MathUtil::PI;

// The tolerance is absolute and applies to each component, so larger coordinates may need a wider
// one.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
// q and -q describe the same rotation but fail this comparison, so a caller has to settle the sign
// first.
void ExpectNear(const Quaternion& a, const Quaternion& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.w, b.w, tol);
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Vector3Test, TolerantAndExactComparisonDiffer) {
    Vector3 a(1.0f, 2.0f, 3.0f), b(1.0f, 2.0f + 1e-7f, 3.0f);
    EXPECT_TRUE(a == b);
    // 3.0000002f is stored as the next float above 3, so NotEqual reacts to the smallest possible
    // difference.
    EXPECT_TRUE(a.NotEqual(Vector3(1.0f, 2.0f, 3.0000002f)));
    EXPECT_FALSE(a.NotEqual(a));
}

// Normalise works in place and returns the length from before: (3, 0, 4) has length 5 and becomes
// (0.6, 0, 0.8). A zero vector must come back unchanged instead of being divided by its length.
TEST(Vector3Test, NormaliseOfZeroLeavesItAndReturnsZero) {
    Vector3 z;
    EXPECT_EQ(z.Normalise(), 0.0f);
    EXPECT_FALSE(z.NotEqual(Vector3::ZERO));
    Vector3 v(3, 0, 4);
    EXPECT_FLOAT_EQ(v.Normalise(), 5.0f);
    ExpectNear(v, {0.6f, 0, 0.8f});
}

TEST(Vector3Test, RotationToTurnsOntoDestination) {
    // The inputs need not have unit length, as (1, 1, 0) and (0, 2, 0) show. For opposite vectors
    // many axes are valid, so the loop checks where the vector ends up and not the quaternion
    // itself.
    struct Case {
        Vector3 from, to;
    } cases[] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 0}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 2, 0}, {0, 2, 0}}};
    for (const Case& c : cases) {
        Quaternion q = c.from.RotationTo(c.to);
        ExpectNear(q.Rotate(c.from.NormalisedCopy()), c.to.NormalisedCopy());
    }
    // Opposite vectors with a fallback axis rotate pi about it.
    Quaternion q = Vector3(1, 0, 0).RotationTo({-1, 0, 0}, Vector3::UNIT_Z);
    ExpectNear(q, Quaternion::FromAngleAxis(kPi, Vector3::UNIT_Z));
}

TEST(QuaternionTest, InverseOfZeroIsZeroAndOtherwiseUndoes) {
    ExpectNear(Quaternion::ZERO.Inverse(), Quaternion::ZERO);
    // Doubling makes the quaternion non-unit, so a plain conjugate would not pass: the inverse has
    // to divide by the squared length, here 4.
    Quaternion q = Quaternion::FromAngleAxis(0.7f, Vector3(0, 0.6f, 0.8f)) * 2.0f;
    ExpectNear(q * q.Inverse(), Quaternion::IDENTITY);
}

TEST(QuaternionTest, MatrixRoundTripAndRotation) {
    // The trace of the matrix is 1 + 2 cos(angle): positive for 0.3 and 1.9, but about -0.98 for
    // 3.0, where w is close to zero and cannot serve as a divisor without losing precision.
    for (float angle : {0.3f, 1.9f, 3.0f}) {
        for (Vector3 axis : {Vector3::UNIT_X, Vector3::UNIT_Y, Vector3(0.6f, 0, 0.8f)}) {
            Quaternion q = Quaternion::FromAngleAxis(angle, axis);
            Quaternion back = Quaternion::FromRotationMatrix(q.ToRotationMatrix());
            // The matrix is the same for q and -q, so the sign that comes back is arbitrary and is
            // aligned before comparing.
            if (back.Dot(q) < 0) back = -back;
            ExpectNear(back, q);
            Vector3 v(1, 2, 3);
            ExpectNear(q.ToRotationMatrix() * v, q.Rotate(v), 1e-4f);
        }
    }
}

TEST(QuaternionTest, SlerpEndsAndMidpoint) {
    Quaternion p = Quaternion::IDENTITY, q = Quaternion::FromAngleAxis(kPi / 2, Vector3::UNIT_Z);
    ExpectNear(Quaternion::Slerp(0, p, q), p);
    ExpectNear(Quaternion::Slerp(1, p, q), q);
    ExpectNear(Quaternion::Slerp(0.5f, p, q), Quaternion::FromAngleAxis(kPi / 4, Vector3::UNIT_Z));
    // Nlerp matches Slerp at the midpoint by symmetry; at other fractions the two generally
    // differ.
    ExpectNear(Quaternion::Nlerp(0.5f, p, q), Quaternion::FromAngleAxis(kPi / 4, Vector3::UNIT_Z));
    // Shortest path flips a quaternion on the far side.
    ExpectNear(Quaternion::Slerp(1, p, -q, true), q);
}

TEST(QuaternionTest, ExpUndoesLog) {
    Quaternion q = Quaternion::FromAngleAxis(1.2f, Vector3(0, 0.6f, 0.8f));
    // The logarithm of a unit quaternion is its axis times half the angle, here 0.6, and Exp turns
    // that back into the rotation.
    ExpectNear(q.Log().Exp(), q);
}

TEST(Matrix4Test, InverseTransformAndD3DLayout) {
    Matrix4 m;
    // Unequal scales combined with a rotation make sure that Inverse handles more than a rigid
    // transform.
    m.MakeTransform({10, -5, 2}, {2, 3, 4}, Quaternion::FromAngleAxis(0.5f, Vector3::UNIT_Y));
    Matrix4 id = m * m.Inverse();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(id[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    // Multiplying the zero vector leaves only the translation, which the matrix keeps in its last
    // column. ToD3DMatrix transposes, hence [3][0] below.
    ExpectNear(m * Vector3::ZERO, {10, -5, 2});
    EXPECT_FLOAT_EQ(m.ToD3DMatrix()[3][0], 10.0f);  // translation in the last row for the device
    // A row vector on the left picks out row 0, whose last element is the x translation.
    Vector4 row = Vector4(1, 0, 0, 0) * m;
    EXPECT_FLOAT_EQ(row.x, m[0][0]);
    EXPECT_FLOAT_EQ(row.w, m[0][3]);
}

// A null box adds nothing, a null target takes over the other box, and an infinite box stays
// infinite. Two finite boxes give the minimum and maximum per axis, so x runs from min(0, -1) = -1
// to max(1, 0.5) = 1.
TEST(BoundingBoxTest, MergeRules) {
    BoundingBox finite({0, 0, 0}, {1, 1, 1});
    BoundingBox null;
    BoundingBox inf;
    inf.SetInfinite();

    BoundingBox a = finite;
    a.Merge(null);
    ExpectNear(a.GetMaximum(), {1, 1, 1});
    BoundingBox b;
    b.Merge(finite);
    EXPECT_TRUE(b.IsFinite());
    ExpectNear(b.GetMinimum(), {0, 0, 0});
    BoundingBox c = inf;
    c.Merge(finite);
    EXPECT_TRUE(c.IsInfinite());
    BoundingBox d = finite;
    d.Merge(BoundingBox({-1, 0.5f, 0}, {0.5f, 2, 3}));
    ExpectNear(d.GetMinimum(), {-1, 0, 0});
    ExpectNear(d.GetMaximum(), {1, 2, 3});
}

// Edges belong to the box, so a shared corner counts as an intersection. A null box is contained
// in another yet intersects nothing, and ContainsXY ignores z, which is why z = 50 passes.
TEST(BoundingBoxTest, ContainmentAndIntersection) {
    BoundingBox box({0, 0, 0}, {2, 2, 2});
    BoundingBox null, inf;
    inf.SetInfinite();
    EXPECT_TRUE(box.Contains({2, 2, 2}));  // closed
    EXPECT_FALSE(box.Contains({2.1f, 1, 1}));
    EXPECT_TRUE(box.ContainsXY({1, 1, 50}));
    EXPECT_FALSE(null.Contains({0, 0, 0}));
    EXPECT_TRUE(inf.Contains({1e9f, 0, 0}));
    EXPECT_TRUE(box.ContainsBox(null));
    EXPECT_FALSE(box.ContainsBox(inf));
    EXPECT_TRUE(box.Intersects(BoundingBox({2, 2, 2}, {3, 3, 3})));  // touching
    EXPECT_FALSE(box.Intersects(BoundingBox({2.5f, 0, 0}, {3, 1, 1})));
    EXPECT_FALSE(box.Intersects(null));
    EXPECT_TRUE(null.GetHalfSize() == Vector3::ZERO);
    EXPECT_TRUE(std::isinf(inf.GetHalfSize().x));
}

TEST(BoundingBoxTest, TransformMovesFiniteOnly) {
    Matrix4 m;
    // A quarter turn about z maps (x, y) to (-y, x). The box x 0..2, y 0..1 becomes x -1..0, y
    // 0..2, and adding 5 to x gives 4..5.
    m.MakeTransform({5, 0, 0}, {1, 1, 1}, Quaternion::FromAngleAxis(kPi / 2, Vector3::UNIT_Z));
    BoundingBox box({0, 0, 0}, {2, 1, 1});
    box.Transform(m);
    ExpectNear(box.GetMinimum(), {4, 0, 0});
    ExpectNear(box.GetMaximum(), {5, 2, 1});
    BoundingBox null, inf;
    inf.SetInfinite();
    null.Transform(m);
    inf.Transform(m);
    EXPECT_TRUE(null.IsNull());
    EXPECT_TRUE(inf.IsInfinite());
    // Copying a non-finite box copies its extent only.
    BoundingBox copy({7, 7, 7}, {8, 8, 8});
    copy = null;
    EXPECT_TRUE(copy.IsNull());
    // The old corners survive the assignment, so they mean nothing unless the box is finite.
    ExpectNear(copy.GetMinimum(), {7, 7, 7});
}

TEST(DirectionMathTest, AngleFromTo) {
    // Codes run clockwise from 1 at pi/2: 2 is pi/4, 3 is 0, 5 is 3 pi/2 and 7 is pi, with even
    // codes on the diagonals. Angles are reported from 0 up to 2 pi, and two equal points give 3
    // pi/2, thus code 5.
    struct {
        float x1, y1, x2, y2, angle;
        int dir;
    } cases[] = {{0, 0, 0, 0, 3 * kPi / 2, 5}, {0, 0, 1, 0, 0, 3},  {0, 0, 0, 1, kPi / 2, 1},
                 {0, 0, -1, 0, kPi, 7},        {0, 0, 1, 1, kPi / 4, 2}, {0, 0, -1, -1, 5 * kPi / 4, 6},
                 {0, 0, 1, -1, 7 * kPi / 4, 4}};
    for (const auto& c : cases) {
        float a = DirectionMath::AngleFromTo(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(a, c.angle, 1e-5f) << c.x2 << "," << c.y2;
        EXPECT_EQ(DirectionMath::AngleToDirection8(a), c.dir) << c.x2 << "," << c.y2;
    }
}

TEST(DirectionMathTest, AngleToDirection8Table) {
    // Negative angles and those a little over a full turn are wrapped, but 800 is too far out and
    // gives 0. The border pi/8 still belongs to code 3, while 0.3926992, just above it, is already
    // 2.
    struct {
        float angle;
        int dir;
    } cases[] = {{800.0f, 0},          {-0.000001f, 3},        {kPi / 8, 3},        {2 * kPi + kPi / 2, 1},
                 {kPi / 4, 2},         {kPi, 7},               {3 * kPi / 2, 5},    {-kPi / 2, 5},
                 {7 * kPi / 4, 4},     {3 * kPi / 4, 8},       {5 * kPi / 4, 6},    {0.3926992f, 2}};
    for (const auto& c : cases) EXPECT_EQ(DirectionMath::AngleToDirection8(c.angle), c.dir) << c.angle;
}

TEST(DirectionMathTest, AngleToDirection16AndBack) {
    struct {
        float angle;
        // half is 1 for the sector between two codes: 3 pi/8 lies midway between code 1 (pi/2) and
        // code 2 (pi/4) and is reported as 1 with half 1.
        int dir, half;
    } cases[] = {{kPi / 2, 1, 0}, {3 * kPi / 8, 1, 1}, {kPi / 4, 2, 0}, {0, 3, 0}, {kPi, 7, 0}};
    for (const auto& c : cases) {
        // Starting from -1, which is no valid result, exposes an output that was not written.
        int d = -1, h = -1;
        DirectionMath::AngleToDirection16(c.angle, d, h);
        EXPECT_EQ(d, c.dir) << c.angle;
        EXPECT_EQ(h, c.half) << c.angle;
    }
    // Indexed by code. 0 and 9 lie outside 1 to 8 and give pi/2, the same as code 1.
    const float expected[] = {kPi / 2, kPi / 2, kPi / 4, 0, 7 * kPi / 4, 3 * kPi / 2, 5 * kPi / 4, kPi, 3 * kPi / 4, kPi / 2};
    for (int d = 0; d <= 9; ++d) EXPECT_NEAR(DirectionMath::DirectionToAngle(d), expected[d], 1e-6f) << d;
    for (int d = 1; d <= 8; ++d) EXPECT_EQ(DirectionMath::AngleToDirection8(DirectionMath::DirectionToAngle(d)), d);
}

TEST(MathUtilTest, SmallHelpers) {
    // Ties go down, towards minus infinity: 2.5 gives 2 and -2.5 gives -3, unlike std::round,
    // which gives 3 and -3.
    EXPECT_EQ(MathUtil::RoundNearest(2.5f), 2.0f);
    EXPECT_EQ(MathUtil::RoundNearest(2.6f), 3.0f);
    EXPECT_EQ(MathUtil::RoundNearest(-2.5f), -3.0f);
    EXPECT_EQ(MathUtil::SafeAcos(-2), kPi);
    EXPECT_EQ(MathUtil::SafeAcos(1.5f), 0.0f);
    EXPECT_EQ(MathUtil::Clamp(5, 0, 3), 3.0f);
    // A plain cast would cut -0.5 to 0.
    EXPECT_EQ(MathUtil::FloorToInt(-0.5f), -1);
    EXPECT_TRUE(MathUtil::RealEqual(1.0f, 1.05f, 0.1f));
}

TEST(MathUtilTest, RandomSequenceFromKnownState) {
    // The generator's state is shared, so the two draws below depend on this call and on no other
    // draw coming between.
    MathUtil::SetRandomStateForTest(1000, 0);
    float a = MathUtil::UnitRandom();  // state (1000, 65536000)
    // The second state word forms the upper 32 bits, so the result is about 65536000 / 2^32 =
    // 0.0153. The divisor is 2^64 - 1, so 1.0 itself is possible, and RangeRandom's upper bound is
    // inclusive.
    EXPECT_FLOAT_EQ(a, static_cast<float>((uint64_t(65536000) << 32) | 1000) / 18446744073709551615.0f);
    float b = MathUtil::UnitRandom();  // state (65537000, 131072000)
    EXPECT_FLOAT_EQ(b, static_cast<float>((uint64_t(131072000) << 32) | 65537000) / 18446744073709551615.0f);
    for (int i = 0; i < 1000; ++i) {
        float r = MathUtil::RangeRandom(-2.0f, 3.0f);
        EXPECT_GE(r, -2.0f);
        EXPECT_LE(r, 3.0f);
    }
}

TEST(SplineTest, ClosedSplineHasMatchingEndTangentsAndHitsPoints) {
    Spline s;
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(3, 1, 0), Vector3(0, 0, 0)}) s.AddPoint(p);
    // The first and last points are equal, which makes the spline closed, so both ends must share
    // exactly the same tangent.
    EXPECT_FALSE(s.GetTangent(0).NotEqual(s.GetTangent(3)));
    ExpectNear(s.Interpolate(0), {0, 0, 0});
    // Four points make three segments, so a third of the way is exactly the second point.
    ExpectNear(s.Interpolate(1.0f / 3), {1, 2, 0});
    ExpectNear(s.Interpolate(1), {0, 0, 0});
    Spline open;
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 0, 0)}) open.AddPoint(p);
    // At an open end the tangent is half the step to the neighbour: (1, 1, 0) - (0, 0, 0) halved.
    ExpectNear(open.GetTangent(0), {0.5f, 0.5f, 0});
    ExpectNear(open.GetTangent(2), {0.5f, -0.5f, 0});
    // Hermite midpoint: (p0 + p1)/2 + (t0 - t1)/8.
    Vector3 mid = open.InterpolateSegment(0, 0.5f);
    ExpectNear(mid, Vector3(0.5f, 0.5f, 0) + (open.GetTangent(0) - open.GetTangent(1)) * 0.125f);
}

TEST(SplineTest, InterpolateAtXAsCurve) {
    Spline s;
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(10, 5, 0), Vector3(20, 0, 0)}) s.AddPoint(p);
    // An x outside the points is held at the nearer end and not extrapolated.
    ExpectNear(s.InterpolateAtX(-5), {0, 0, 0});
    ExpectNear(s.InterpolateAtX(25), {20, 0, 0});
    ExpectNear(s.InterpolateAtX(10), {10, 5, 0});
    Spline empty;
    // Without points both lookups return zero.
    ExpectNear(empty.Interpolate(0.5f), Vector3::ZERO);
    ExpectNear(empty.InterpolateAtX(1), Vector3::ZERO);
}

TEST(RotationSplineTest, PassesThroughKeysAndStaysUnit) {
    RotationSpline s;
    s.AddPoint(Quaternion::IDENTITY);
    s.AddPoint(Quaternion::FromAngleAxis(1.0f, Vector3::UNIT_Z));
    s.AddPoint(Quaternion::FromAngleAxis(2.0f, Vector3::UNIT_Z));
    s.AddPoint(Quaternion::FromAngleAxis(3.0f, Vector3::UNIT_Z));
    ExpectNear(s.Interpolate(0, 0), s.GetPoint(0));
    ExpectNear(s.Interpolate(0, 1), s.GetPoint(1));
    // Index 3 is the last key and has no segment after it, so the fraction is ignored.
    ExpectNear(s.Interpolate(3, 0.5f), s.GetPoint(3));
    EXPECT_NEAR(s.Interpolate(0, 0.5f).Norm(), 1.0f, 1e-3f);
    // Evenly spaced keys about one axis: an inner segment's midpoint is the half angle.
    ExpectNear(s.Interpolate(1, 0.5f), Quaternion::FromAngleAxis(1.5f, Vector3::UNIT_Z), 1e-4f);
}
