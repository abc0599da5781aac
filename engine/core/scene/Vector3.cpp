/*
 * Computes lengths, angles, component-wise bounds and the shortest turn between two directions;
 * RotationTo relies on Normalise, which leaves a vector of length 1e-8 or less unchanged.
 */
#include "engine/core/scene/Vector3.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene/MathUtil.h"
#include "engine/core/scene/Quaternion.h"

namespace quillon {

const Vector3 Vector3::ZERO{0, 0, 0};
const Vector3 Vector3::UNIT_SCALE{1, 1, 1};
const Vector3 Vector3::UNIT_X{1, 0, 0};
const Vector3 Vector3::UNIT_Y{0, 1, 0};
const Vector3 Vector3::UNIT_Z{0, 0, 1};
const Vector3 Vector3::NEGATIVE_UNIT_X{-1, 0, 0};
const Vector3 Vector3::NEGATIVE_UNIT_Y{0, -1, 0};
const Vector3 Vector3::NEGATIVE_UNIT_Z{0, 0, -1};

bool Vector3::operator==(const Vector3& o) const {
    const float tol = 1.1920929e-7f;
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
}

float Vector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

float Vector3::Normalise() {
    float len = Length();
    if (len > 1e-8f) {
        float inv = 1.0f / len;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    return len;
}

Vector3 Vector3::NormalisedCopy() const {
    Vector3 v = *this;
    v.Normalise();
    return v;
}

// The floor of 1e-6 keeps the division finite, so a zero vector yields acos(0), a quarter turn.
// The clamp stops rounding from pushing the cosine past 1, where acos gives NaN.
float Vector3::AngleBetween(const Vector3& o) const {
    float lenProduct = std::max(Length() * o.Length(), 1e-6f);
    float f = MathUtil::Clamp(Dot(o) / lenProduct, -1.0f, 1.0f);
    return std::acos(f);
}

void Vector3::MakeFloor(const Vector3& o) {
    x = std::min(x, o.x);
    y = std::min(y, o.y);
    z = std::min(z, o.z);
}

void Vector3::MakeCeil(const Vector3& o) {
    x = std::max(x, o.x);
    y = std::max(y, o.y);
    z = std::max(z, o.z);
}

Quaternion Vector3::RotationTo(const Vector3& dest, const Vector3& fallbackAxis) const {
    Vector3 v0 = NormalisedCopy();
    Vector3 v1 = dest.NormalisedCopy();
    float d = v0.Dot(v1);
    if (d >= 1.0f) return Quaternion::IDENTITY;
    // Nearly opposite directions bring s close to 0 and leave no usable cross product, so a half
    // turn is made about the fallback axis or a perpendicular; UNIT_Y steps in when this vector
    // lies along X.
    if (d < 1e-6f - 1.0f) {
        if (fallbackAxis.NotEqual(Vector3::ZERO)) return Quaternion::FromAngleAxis(MathUtil::PI, fallbackAxis);
        Vector3 axis = Vector3::UNIT_X.CrossProduct(*this);
        if (axis.IsZeroLength()) axis = Vector3::UNIT_Y.CrossProduct(*this);
        axis.Normalise();
        return Quaternion::FromAngleAxis(MathUtil::PI, axis);
    }
    // s is twice the cosine of half the angle: at 90 degrees d is 0, s is 1.414, and both w and
    // the vector part's length become 0.707.
    float s = std::sqrt((1 + d) * 2);
    float invs = 1 / s;
    Vector3 c = v0.CrossProduct(v1);
    Quaternion q(s * 0.5f, c.x * invs, c.y * invs, c.z * invs);
    q.Normalise();
    return q;
}

}  // namespace quillon
