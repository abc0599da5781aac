/*
 * Keeps the model transform of a mesh particle and drives the controller sets it borrows from its
 * mesh. Update moves the particle, picks an orientation by facing mode and copies the new position
 * into the model transform. GetWorldMatrix then joins that transform with the mesh's own scale and
 * orientation.
 */
#include "engine/effects/MeshParticle.h"

#include <cmath>

#include "engine/effects/MeshController.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleMesh.h"

namespace quillon {

void MeshParticle::Reset() {
    Particle::Reset();
    modelScale = Vector3(1, 1, 1);
    modelPosition = Vector3::ZERO;
    modelOrientation = Quaternion::IDENTITY;
    textureOffset[0] = textureOffset[1] = textureOffset[2] = 0.0f;
    controllers.clear();  // a reset only forgets the sets; their mesh still keeps them
}

void MeshParticle::OnDeath() { ReleaseControllers(); }

void MeshParticle::UpdateControllers(float factor) {
    if (controllers.empty()) return;
    const uint32_t now = ParticleClock::Now();
    for (MeshController* c : controllers) c->Update(now, factor);
}

// The owner is read from each set before that set is freed, and the list is cleared afterwards so
// that no pointer to a freed set remains.
void MeshParticle::ReleaseControllers() {
    for (MeshController* c : controllers)
        if (const ParticleMesh* mesh = c->GetMesh()) mesh->FreeControllerSet(c);
    controllers.clear();
}

void MeshParticle::SetBirthTime(uint32_t t) {
    birthTime = t;
    lastUpdate = t;
    birthTimeCopy = t;
}

void MeshParticle::Update(const Quaternion& q, uint32_t now, int32_t facingMode, float scale) {
    ClampFarAway();
    Move(now, scale);
    Quaternion spin = Quaternion::FromAngleAxis(rotation, Vector3::UNIT_Y);
    if (facingMode == 0) {
        // left as it is
    } else if (facingMode == 2) {
        modelOrientation = orientation;
    } else if (facingMode == 3) {
        modelOrientation = q * Quaternion::FromAngleAxis(1.57f, Vector3::UNIT_X) * spin * orientation;
    } else {
        // Turns the model's Y axis onto the direction of travel. For velocity (2,0,0), the axis is
        // Y x X = (0,0,-1) and the angle 90 degrees. Straight up or down the cross product is zero
        // and gives no axis, so those cases are set by hand.
        Vector3 v = velocity.NormalisedCopy();
        Quaternion d;
        if (v.x == 0.0f && v.y == 1.0f && v.z == 0.0f) {
            d = Quaternion::IDENTITY;
        } else if (v.x == 0.0f && v.y == -1.0f && v.z == 0.0f) {
            d = Quaternion::FromAngleAxis(3.14159265f, Vector3::UNIT_Z);
        } else {
            Vector3 axis = Vector3::UNIT_Y.CrossProduct(v);
            axis.Normalise();
            d = Quaternion::FromAngleAxis(Vector3::UNIT_Y.AngleBetween(v), axis);
        }
        modelOrientation = d * spin * orientation;
    }
    Place(position);
    lastUpdate = now;
}

Matrix4 MeshParticle::GetWorldMatrix() {
    // The current size must reach modelScale before the matrix is built from it.
    ApplySize(size);
    Matrix4 t;
    t.MakeTransform(modelPosition,
                    Vector3(meshScale.x * modelScale.x, meshScale.y * modelScale.y, meshScale.z * modelScale.z),
                    modelOrientation * meshOrientation);
    return worldMatrix * t;
}

}  // namespace quillon
