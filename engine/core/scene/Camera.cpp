/*
 * Derives a camera's view matrix, projection and six clipping planes from its own transform and
 * that of its parent node. UpdateView runs the chain: world transform first, then the view matrix,
 * the projection with its side-plane coefficients, and finally the planes. Out-of-date flags and
 * the remembered parent transform let unchanged steps be skipped. The pixel setup uses the
 * projection to relate scene units to screen pixels.
 */
#include "engine/core/scene/Camera.h"

#include <cmath>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/core/scene/SceneNode.h"

namespace quillon {

namespace {
float ToRadians(float degrees) { return degrees * MathUtil::PI / 180.0f; }
}  // namespace

Camera::Camera(const std::string& name, SceneManager* creator) : cameraName_(name), creator_(creator) {
    UpdateView();
}

bool Camera::UpdateDerived() {
    if (!parent_) {
        derivedOrientation_ = orientation_;
        derivedPosition_ = position_;
        return viewOutOfDate_ != 0;
    }
    const Quaternion po = parent_->GetDerivedOrientation();
    const Vector3 pp = parent_->GetDerivedPosition();
    // The parent is polled rather than notifying the camera, so its last transform is compared to
    // detect movement.
    if (!viewOutOfDate_ && po == lastParentOrientation_ && pp == lastParentPosition_) return false;
    lastParentOrientation_ = po;
    lastParentPosition_ = pp;
    derivedOrientation_ = po * orientation_;
    derivedPosition_ = po.Rotate(position_) + pp;
    return true;
}

void Camera::UpdateView() {
    if (!UpdateDerived()) return;
    Matrix3 r = derivedOrientation_.ToRotationMatrix();
    Matrix3 rt = r.Transpose();
    // The view matrix is the inverse of the camera's transform. For a pure rotation the inverse is
    // the transpose, so the translation becomes the negated, back-rotated position.
    Vector3 t = -(rt * derivedPosition_);
    viewMatrix_ = Matrix4::IDENTITY;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) viewMatrix_[i][j] = rt[i][j];
        viewMatrix_[i][3] = t[i];
    }
    // Must come before the side planes, which use the coefficients set there.
    UpdateFrustum();

    // The columns of the rotation matrix are the camera's own axes in world space.
    Vector3 xAxis(r[0][0], r[1][0], r[2][0]);
    Vector3 yAxis(r[0][1], r[1][1], r[2][1]);
    Vector3 dir = derivedOrientation_.Rotate(Vector3::NEGATIVE_UNIT_Z);
    float e = dir.Dot(derivedPosition_);
    // For a camera at the origin looking along -z with near distance 1, the normal is (0, 0, -1)
    // and d is -1, so a point at z = -1 gives exactly 0.
    planes_[PLANE_NEAR] = {dir, -(e + nearDist_)};
    planes_[PLANE_FAR] = {-dir, e + farDist_};
    // The side normals lean along the viewing direction (-z), so that all six planes face
    // into the visible volume.
    auto side = [&](const float c[2], const Vector3& axis) {
        Plane p;
        p.normal = axis * c[0] + dir * c[1];
        p.d = -p.normal.Dot(derivedPosition_);
        return p;
    };
    planes_[PLANE_LEFT] = side(coeffLeft_, xAxis);
    planes_[PLANE_RIGHT] = side(coeffRight_, xAxis);
    planes_[PLANE_TOP] = side(coeffTop_, yAxis);
    planes_[PLANE_BOTTOM] = side(coeffBottom_, yAxis);
    viewOutOfDate_ = 0;
}

void Camera::UpdateFrustum() {
    if (!frustumOutOfDate_) return;
    float half = ToRadians(fovDegrees_) * 0.5f;
    float tx, ty;
    if (projectionType_ == PT_PERSPECTIVE) {
        projMatrix_ = RenderDevice::MakeProjection(ToRadians(fovDegrees_), aspect_, nearDist_, farDist_);
        ty = std::tan(half);
        tx = ty * aspect_;
    } else {
        ty = std::sin(half);
        tx = std::sin(half * aspect_);
        projMatrix_ = Matrix4::ZERO;
        projMatrix_[0][0] = 1.0f / (tx * nearDist_);
        projMatrix_[1][1] = 1.0f / (ty * nearDist_);
        projMatrix_[2][2] = -1.0f / (farDist_ - nearDist_);
        projMatrix_[3][3] = 1.0f;
    }
    // Half height and half width of the near rectangle. Dividing by lr and tb gives the side
    // normals unit length: near 1 and right 1 give coefficients of about 0.707.
    float top = ty * nearDist_;
    float right = tx * nearDist_;
    float lr = std::sqrt(nearDist_ * nearDist_ + right * right);
    float tb = std::sqrt(nearDist_ * nearDist_ + top * top);
    coeffLeft_[0] = nearDist_ / lr;
    coeffLeft_[1] = right / lr;
    coeffRight_[0] = -nearDist_ / lr;
    coeffRight_[1] = right / lr;
    coeffBottom_[0] = nearDist_ / tb;
    coeffBottom_[1] = top / tb;
    coeffTop_[0] = -nearDist_ / tb;
    coeffTop_[1] = top / tb;
    frustumOutOfDate_ = 0;
}

void Camera::GetVisibleSize(float distance, float& width, float& height) {
    // The projection may be out of date here, and both sizes are read from its diagonal.
    UpdateFrustum();
    width = 2.0f * distance / projMatrix_[0][0];
    height = 2.0f * distance / projMatrix_[1][1];
}

// height * sqrt(3) / 2 is the distance at which a 60-degree vertical perspective view spans
// exactly height units, so one pixel is then about one unit. Width and height must not be 0, as
// they divide the visible size.
void Camera::SetupPixelCamera(float width, float height) {
    // Kept to three decimals; the rounding is done in double precision so that the decimal
    // the distance is rounded to does not depend on float rounding of distance * 1000
    // (1024 x 768 gives 665.108, not 665.107).
    const double distance = std::sqrt(3.0) * static_cast<double>(height) / 2.0;
    const double scaled = distance * 1000.0;
    const double lo = std::floor(scaled), hi = std::ceil(scaled);
    // Picks the nearer whole thousandth, the lower on a tie: 665107.51 lies closer to 665108.
    const float d = static_cast<float>(((scaled - lo) <= (hi - scaled) ? lo : hi) / 1000.0);
    float vw = 0.0f, vh = 0.0f;
    GetVisibleSize(d, vw, vh);
    cameraDistance_ = d;
    unitsPerPixelX_ = vw / width;
    unitsPerPixelY_ = vh / height;
}

}  // namespace quillon
