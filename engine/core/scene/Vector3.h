// Three-component single-precision vector of the engine's geometry.
#pragma once

namespace quillon {

class Quaternion;

class Vector3 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    static const Vector3 ZERO;
    static const Vector3 UNIT_SCALE;
    static const Vector3 UNIT_X, UNIT_Y, UNIT_Z;
    static const Vector3 NEGATIVE_UNIT_X, NEGATIVE_UNIT_Y, NEGATIVE_UNIT_Z;

    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    // Tolerant comparison: every component within 1.1920929e-7.
    bool operator==(const Vector3& o) const;
    // Exact comparison: true when any component differs.
    bool NotEqual(const Vector3& o) const { return x != o.x || y != o.y || z != o.z; }

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }

    float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    float Length() const;
    float SquaredLength() const { return x * x + y * y + z * z; }
    // Normalises in place when the length exceeds 1e-8; returns the length before.
    float Normalise();
    Vector3 NormalisedCopy() const;
    Vector3 CrossProduct(const Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float AngleBetween(const Vector3& o) const;
    bool IsZeroLength() const { return SquaredLength() < 1e-12f; }
    void MakeFloor(const Vector3& o);
    void MakeCeil(const Vector3& o);
    // Shortest-arc rotation turning this direction onto `dest`.
    Quaternion RotationTo(const Vector3& dest, const Vector3& fallbackAxis = ZERO) const;
};

}  // namespace quillon
