// The perspective (or orthographic) camera that maps the flat world to device pixels: placed
// by SetupPixelCamera so that one world unit on the layer z = -distance is one pixel. The view
// and projection are rebuilt lazily: owners write a field and set the matching out-of-date flag.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/scene/MovableObject.h"
#include "engine/core/scene/Quaternion.h"

namespace quillon {

class SceneManager;

class Camera : public MovableObject {
public:
    enum ProjectionType : int32_t { PT_ORTHOGRAPHIC = 0, PT_PERSPECTIVE = 1 };
    enum PlaneIndex { PLANE_NEAR = 0, PLANE_FAR, PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM };
    struct Plane {
        Vector3 normal;
        float d = 0.0f;
    };

    Camera(const std::string& name, SceneManager* creator);
    ~Camera() override = default;

    const std::string& GetName() const override { return cameraName_; }
    uint32_t GetTypeId() const override { return 1; }
    const BoundingBox& GetBoundingBox() const override { return nullBox_; }
    float GetBoundingRadius() const override { return nearDist_; }

    // True when the view must be rebuilt.
    bool UpdateDerived();
    void UpdateView();
    void UpdateFrustum();
    void GetVisibleSize(float distance, float& width, float& height);
    void SetupPixelCamera(float width, float height);

    // Plain field writes: the caller marks the view or the frustum out of date.
    void SetPosition(const Vector3& p) { position_ = p; }
    void SetOrientation(const Quaternion& q) { orientation_ = q; }
    void SetFieldOfView(float degrees) { fovDegrees_ = degrees; }
    void SetNearDistance(float d) { nearDist_ = d; }
    void SetFarDistance(float d) { farDist_ = d; }
    void SetAspectRatio(float a) { aspect_ = a; }
    void SetProjectionType(int32_t t) { projectionType_ = t; }
    void MarkViewOutOfDate() { viewOutOfDate_ = 1; }
    void MarkFrustumOutOfDate() { frustumOutOfDate_ = 1; }

    const Vector3& GetPosition() const { return position_; }
    const Quaternion& GetOrientation() const { return orientation_; }
    const Vector3& GetDerivedPosition() const { return derivedPosition_; }
    const Quaternion& GetDerivedOrientation() const { return derivedOrientation_; }
    float GetFieldOfView() const { return fovDegrees_; }
    float GetNearDistance() const { return nearDist_; }
    float GetFarDistance() const { return farDist_; }
    float GetAspectRatio() const { return aspect_; }
    const Matrix4& GetViewMatrix() const { return viewMatrix_; }
    const Matrix4& GetProjectionMatrix() const { return projMatrix_; }
    const Plane& GetPlane(int index) const { return planes_[index]; }
    bool IsViewOutOfDate() const { return viewOutOfDate_ != 0; }
    bool IsFrustumOutOfDate() const { return frustumOutOfDate_ != 0; }
    float GetUnitsPerPixelX() const { return unitsPerPixelX_; }
    float GetUnitsPerPixelY() const { return unitsPerPixelY_; }
    float GetCameraDistance() const { return cameraDistance_; }

private:
    std::string cameraName_;
    SceneManager* creator_ = nullptr;
    Quaternion orientation_;
    Vector3 position_;
    Quaternion lastParentOrientation_;
    Vector3 lastParentPosition_;
    Quaternion derivedOrientation_;
    Vector3 derivedPosition_;
    float fovDegrees_ = 45.0f;
    float farDist_ = 100000.0f;
    float nearDist_ = 100.0f;
    float aspect_ = 1.3333334f;
    int32_t projectionType_ = PT_PERSPECTIVE;
    Plane planes_[6];
    Matrix4 projMatrix_ = Matrix4::IDENTITY;
    Matrix4 viewMatrix_ = Matrix4::IDENTITY;
    uint8_t frustumOutOfDate_ = 1;
    uint8_t viewOutOfDate_ = 1;
    float coeffLeft_[2] = {}, coeffRight_[2] = {}, coeffBottom_[2] = {}, coeffTop_[2] = {};
    float unitsPerPixelX_ = 1.0f;
    float unitsPerPixelY_ = 1.0f;
    float cameraDistance_ = 0.0f;
    BoundingBox nullBox_;
};

}  // namespace quillon
