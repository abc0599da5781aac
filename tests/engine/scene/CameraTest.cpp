/*
 * Checks the camera's matrices, planes and derived pose against hand-computed values. Most tests
 * set up a perspective camera at the distance where one world unit covers one pixel, then move it
 * and rebuild the view. Setting a position does not refresh the view matrix by itself: the view is
 * marked out of date first and rebuilt by UpdateView. The last test follows the matrices on to the
 * device, where vectors are rows and depth is positive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/Vector4.h"

namespace quillon {
namespace {


// Sets a 60 degree field of view and depths from 3 to 1500, then lets the camera work out its
// distance for a w x h screen. The lens values are set and marked before SetupPixelCamera, whose
// result depends on them.
void SetupPixel(Camera& cam, float w, float h) {
    cam.SetNearDistance(3.0f);
    cam.SetFarDistance(1500.0f);
    cam.SetFieldOfView(60.0f);
    cam.SetAspectRatio(w / h);
    cam.MarkFrustumOutOfDate();
    cam.MarkViewOutOfDate();
    cam.SetupPixelCamera(w, h);
}

TEST(CameraTest, PixelCameraGivesOneWorldUnitPerPixel) {
    struct Case {
        // The distance is half the height over the tangent of half the field of view: 384 /
        // tan(30°) = 665.108. The width plays no part, as the two cases of width 1024 show.
        float w, h, distance;
    } cases[] = {{1024, 768, 665.108f}, {800, 600, 519.615f}, {1024, 728, 630.466f}};
    for (const Case& c : cases) {
        Camera cam("cam", nullptr);
        SetupPixel(cam, c.w, c.h);
        EXPECT_FLOAT_EQ(cam.GetCameraDistance(), c.distance) << c.w << "x" << c.h;
        float vw = 0, vh = 0;
        cam.GetVisibleSize(cam.GetCameraDistance(), vw, vh);
        EXPECT_NEAR(vw, c.w, 0.01f);
        EXPECT_NEAR(vh, c.h, 0.01f);
        EXPECT_NEAR(cam.GetUnitsPerPixelX(), 1.0f, 1e-5f);
        EXPECT_NEAR(cam.GetUnitsPerPixelY(), 1.0f, 1e-5f);
    }
}

TEST(CameraTest, ViewIsRebuiltOnlyWhenMarked) {
    Camera cam("cam", nullptr);
    EXPECT_EQ(cam.GetName(), "cam");
    EXPECT_EQ(cam.GetTypeId(), 1u);
    EXPECT_TRUE(cam.GetBoundingBox().IsNull());
    EXPECT_FLOAT_EQ(cam.GetBoundingRadius(), 100.0f);
    EXPECT_FALSE(cam.IsViewOutOfDate());  // built once by the constructor

    cam.SetPosition(Vector3(100, -50, 0));
    cam.UpdateView();
    // The matrix still holds the pose from construction, although the position has changed.
    EXPECT_FLOAT_EQ(cam.GetViewMatrix()[0][3], 0.0f);  // not marked: unchanged
    cam.MarkViewOutOfDate();
    cam.UpdateView();
    // The view moves the world against the camera, so the translation is the negated position:
    // (100, -50) becomes (-100, 50).
    EXPECT_FLOAT_EQ(cam.GetViewMatrix()[0][3], -100.0f);
    EXPECT_FLOAT_EQ(cam.GetViewMatrix()[1][3], 50.0f);
    // Not attached: the derived pose is the camera's own.
    EXPECT_FLOAT_EQ(cam.GetDerivedPosition().x, 100.0f);
    EXPECT_TRUE(cam.GetDerivedOrientation() == Quaternion::IDENTITY);
}

TEST(CameraTest, AttachedCameraFollowsItsNode) {
    SceneNode node(nullptr, "holder");
    Camera cam("cam", nullptr);
    node.AttachObject(&cam);
    node.SetPosition(5, 6, 7);
    cam.SetPosition(Vector3(1, 0, 0));
    // UpdateDerived returns whether the derived pose changed. The node's position and the camera's
    // own offset add up: 5 + 1 = 6.
    EXPECT_TRUE(cam.UpdateDerived());
    EXPECT_FLOAT_EQ(cam.GetDerivedPosition().x, 6.0f);
    cam.UpdateView();
    EXPECT_FALSE(cam.UpdateDerived());  // nothing moved
    node.SetPosition(5, 6, 8);
    EXPECT_TRUE(cam.UpdateDerived());
    EXPECT_FLOAT_EQ(cam.GetDerivedPosition().z, 8.0f);
}

TEST(CameraTest, FrustumPlanesBoundTheView) {
    Camera cam("cam", nullptr);
    SetupPixel(cam, 1024, 768);
    cam.SetPosition(Vector3(512, -384, 0));
    cam.MarkViewOutOfDate();
    cam.UpdateView();
    // Signed distance of a point from a plane. The normals point into the view, so inside is
    // positive on each of the six planes.
    auto dist = [&](int plane, const Vector3& p) {
        const Camera::Plane& pl = cam.GetPlane(plane);
        return pl.normal.Dot(p) + pl.d;
    };
    // The camera looks down the negative z axis, so the flat layer lies at minus the camera
    // distance. There the view is 1024 x 768 around (512, -384), which puts its edges at x 0 and
    // 1024 and y 0 and -768.
    const float z = -cam.GetCameraDistance();
    // The flat layer's screen corners lie on the side planes; its centre is inside all six.
    Vector3 centre(512, -384, z);
    for (int p = 0; p < 6; ++p) EXPECT_GT(dist(p, centre), 0.0f) << p;
    EXPECT_NEAR(dist(Camera::PLANE_LEFT, Vector3(0, -384, z)), 0.0f, 0.05f);
    EXPECT_NEAR(dist(Camera::PLANE_RIGHT, Vector3(1024, -384, z)), 0.0f, 0.05f);
    EXPECT_NEAR(dist(Camera::PLANE_TOP, Vector3(512, 0, z)), 0.0f, 0.05f);
    EXPECT_NEAR(dist(Camera::PLANE_BOTTOM, Vector3(512, -768, z)), 0.0f, 0.05f);
    EXPECT_LT(dist(Camera::PLANE_LEFT, Vector3(-2, -384, z)), 0.0f);
    // Depth 1 is in front of the near plane at 3, and depth 1600 below is past the far plane at
    // 1500.
    EXPECT_LT(dist(Camera::PLANE_NEAR, Vector3(512, -384, -1)), 0.0f);
    EXPECT_LT(dist(Camera::PLANE_FAR, Vector3(512, -384, -1600)), 0.0f);
}

TEST(CameraTest, OrthographicProjection) {
    Camera cam("cam", nullptr);
    cam.SetProjectionType(Camera::PT_ORTHOGRAPHIC);
    cam.SetNearDistance(2.0f);
    cam.SetFarDistance(12.0f);
    cam.SetFieldOfView(60.0f);
    cam.SetAspectRatio(1.0f);
    cam.MarkFrustumOutOfDate();
    cam.UpdateFrustum();
    const Matrix4& m = cam.GetProjectionMatrix();
    const float a = 30.0f * MathUtil::PI / 180.0f;
    // The half extent is the sine of half the field of view times the near distance: 0.5 * 2 = 1,
    // so both scales are 1.
    EXPECT_NEAR(m[0][0], 1.0f / (std::sin(a) * 2.0f), 1e-5f);
    EXPECT_NEAR(m[1][1], 1.0f / (std::sin(a) * 2.0f), 1e-5f);
    // Depth is scaled by -1 / (far - near) = -1 / (12 - 2).
    EXPECT_NEAR(m[2][2], -0.1f, 1e-6f);
    EXPECT_EQ(m[3][3], 1.0f);
    // With this 0 and the 1 in the corner, w does not depend on depth, so there is no perspective
    // shrinking.
    EXPECT_EQ(m[3][2], 0.0f);
}

// The engine's view matrix reaches the device transposed with the engine's z row - the
// device's third column - negated: a point in front of the camera (engine z < 0) gets a
// positive device depth, and the projection maps near..far to 0..1.
TEST(CameraTest, DeviceViewMatrixNegatesTheEngineZRow) {
    Camera cam("cam", nullptr);
    SetupPixel(cam, 1024, 768);
    cam.SetPosition(Vector3(10, 20, 0));
    cam.MarkViewOutOfDate();
    cam.UpdateView();
    const Matrix4& view = cam.GetViewMatrix();
    Matrix4 d = RenderDevice::ToDeviceViewMatrix(view);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Column 2 of the device matrix is the engine's z row with its sign turned; the other
            // columns are plain transposed rows.
            float expected = c == 2 ? -view[2][r] : view[c][r];
            EXPECT_FLOAT_EQ(d[r][c], expected) << r << "," << c;
        }
    }
    // The point lies straight ahead of the camera at (10, 20, 0), so x and y cancel to 0 and only
    // the depth remains, now positive.
    Vector4 p = Vector4(10, 20, -665.108f, 1) * d;  // row vector, as the device multiplies
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 665.108f, 1e-3f);

    // Transposed for row vectors, but with no sign change: it takes the positive depths that the
    // device view matrix gives. The 0..1 range appears after the division by w.
    Matrix4 proj = cam.GetProjectionMatrix().Transpose();
    Vector4 atNear = Vector4(0, 0, 3.0f, 1) * proj;
    Vector4 atFar = Vector4(0, 0, 1500.0f, 1) * proj;
    EXPECT_NEAR(atNear.z / atNear.w, 0.0f, 1e-5f);
    EXPECT_NEAR(atFar.z / atFar.w, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace quillon
