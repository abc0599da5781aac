// A particle drawn as an instance of one of its template's meshes: it keeps a model scale,
// position and orientation, and the texture scroll offsets that the group's frame stepping sets.
#pragma once

#include <vector>

#include "engine/effects/Particle.h"

namespace quillon {

class MeshController;

class MeshParticle : public Particle {
public:
    MeshParticle() { Reset(); }
    int Kind() const override { return 1; }

    void Reset() override;
    void OnDeath() override;
    void SetBirthTime(uint32_t t) override;
    void ApplySize(const Vector3& scale) override { modelScale = scale; }
    void Place(const Vector3& offset) override { modelPosition = offset; }
    void Update(const Quaternion& groupOrientation, uint32_t now, int32_t facingMode, float scale) override;
    void ApplyOrientation(const Quaternion& q) override { modelOrientation = q; }
    Vector3 GetNormal() const override { return Vector3::ZERO; }

    Matrix4 GetWorldMatrix();
    // Runs the particle's controller sets on the particle clock, the time passed scaled by `factor`.
    void UpdateControllers(float factor);
    // Its controller sets leave their mesh and are freed (at its death, or when its system lets
    // its particles go); the list is emptied.
    void ReleaseControllers();

    Vector3 modelScale{1, 1, 1};
    Vector3 modelPosition;
    Quaternion modelOrientation;
    uint32_t birthTimeCopy = 0;
    Vector3 meshScale{1, 1, 1};
    Quaternion meshOrientation;
    float textureOffset[3] = {0, 0, 0};
    std::vector<MeshController*> controllers;  // kept by their mesh
};

}  // namespace quillon
