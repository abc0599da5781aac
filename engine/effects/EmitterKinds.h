// The thirteen emitter kinds (factory ids 2 to 14). Each gives its emission shape and reads its
// tail of the parameter block; the shared timing and initial state are ParticleEmitter's.
#pragma once

#include "engine/effects/ParticleEmitter.h"

namespace quillon {

class PointEmitter : public ParticleEmitter {  // 2
public:
    // The second base argument is the factory id of the kind.
    explicit PointEmitter(ParticleGroup* g) : ParticleEmitter(g, 2) {}
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    Vector3 point;
};

// 3 and 8: points from the pixels of one of the template's pictures.
class ImageBurstEmitter : public ParticleEmitter {  // 3
public:
    explicit ImageBurstEmitter(ParticleGroup* g);
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    // Set by ReadTail once the picture is found. Without one points stays empty, so Emit makes no
    // particles.
    bool hasPicture = false;
    float pixelScale = 1.0f;
    // ReadTail raises values below 1 to 1, so each counted pixel yields at least one point; 3
    // copies of 100 counted pixels give 300 points.
    int32_t copiesPerPixel = 1;
    // Compared with the time since lastBurst after scaling, not with raw clock time.
    uint32_t burstInterval = 10000;
    // Starts at 1 so that the first burst need not wait for burstInterval. Emit adds one when the
    // interval has passed and takes one away after a burst.
    int32_t pendingBursts = 1;
    uint32_t lastBurst = 0;
    Vector3 jitter, offset;
    Quaternion orientation;
    // Built in ReadTail with jitter and offset already applied, so each burst repeats the same
    // positions.
    std::vector<Vector3> points;
};

class BoxEmitter : public ParticleEmitter {  // 4
public:
    explicit BoxEmitter(ParticleGroup* g) : ParticleEmitter(g, 4) {}
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    Vector3 centre;
    float width = 0, height = 0, depth = 0, halfWidth = 0, halfHeight = 0, halfDepth = 0;
    Quaternion orientation;
};

class DiscEmitter : public ParticleEmitter {  // 5
public:
    explicit DiscEmitter(ParticleGroup* g) : ParticleEmitter(g, 5) {}
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    Vector3 centre;
    float radius = 0;
    Quaternion orientation;
};

class RingEmitter : public ParticleEmitter {  // 6
public:
    // The type is a parameter so that CylinderEmitter can build on this class under its own
    // factory id.
    explicit RingEmitter(ParticleGroup* g, int32_t type = 6) : ParticleEmitter(g, type) {}
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    Vector3 centre, jitter;
    float radius = 0;
    Quaternion orientation;

protected:
    // The hook for a derived kind's local z: CylinderEmitter overrides it and keeps the inherited
    // Emit.
    virtual float LocalZ() const;
};

class DeathBurstEmitter : public ParticleEmitter {  // 7
public:
    explicit DeathBurstEmitter(ParticleGroup* g) : ParticleEmitter(g, 7) {}
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    void CopyFrom(const ParticleEmitter& other) override;
    // Sets both fields together; code that writes position directly leaves firePosition behind.
    void SetPosition(const Vector3& p) override { firePosition = p; position = p; }
    uint32_t poolSize = 0;
    uint32_t burstLifetime = 0;
    Vector3 firePosition, halfExtent;
};

class ImageSampleEmitter : public ParticleEmitter {  // 8
public:
    explicit ImageSampleEmitter(ParticleGroup* g);
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    bool hasPicture = false;
    // How many draws from points one burst makes. At 0 a burst is used up without a particle.
    uint32_t samplesPerBurst = 0;
    uint32_t burstInterval = 0;
    float pixelScale = 1.0f;
    // Added to the points in ReadTail, before Emit rotates them, so orientation turns the offset
    // as well.
    Vector3 offset;
    Quaternion orientation;
    int32_t pendingBursts = 1;
    uint32_t lastBurst = 0;
    // Candidate positions, not yet rotated. Emit draws from them with repetition, so one point can
    // serve several particles of a burst.
    std::vector<Vector3> points;
};

class EllipseEmitter : public ParticleEmitter {  // 9
public:
    explicit EllipseEmitter(ParticleGroup* g, int32_t type = 9) : ParticleEmitter(g, type) {}
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    float a = 1.0f, b = 1.0f;
    Vector3 centre;
    Quaternion orientation;

protected:
    // x drawn over +-a and h on the ellipse at x.
    void DrawXH(float& x, float& h) const;
    // The derived ellipse kinds replace this and ReadTail but keep the inherited Emit. It is not
    // const, unlike LocalZ, and an override must match that.
    virtual Vector3 Local();
};

class EllipseRingEmitter : public EllipseEmitter {  // 10
public:
    explicit EllipseRingEmitter(ParticleGroup* g) : EllipseEmitter(g, 10) {}
    // The base version does not run unless this one calls it, so a, b, centre and orientation
    // depend on what this override does.
    bool ReadTail(const ByteReader& r) override;
    Vector3 jitter;

protected:
    Vector3 Local() override;
};

class EllipseSlabEmitter : public EllipseEmitter {  // 11
public:
    explicit EllipseSlabEmitter(ParticleGroup* g) : EllipseEmitter(g, 11) {}
    bool ReadTail(const ByteReader& r) override;
    float halfDepth = 0;

protected:
    Vector3 Local() override;
};

class CylinderEmitter : public RingEmitter {  // 12
public:
    explicit CylinderEmitter(ParticleGroup* g) : RingEmitter(g, 12) {}
    bool ReadTail(const ByteReader& r) override;
    float halfHeight = 0;

protected:
    float LocalZ() const override;
};

class RibbonTrailEmitter : public ParticleEmitter {  // 13
public:
    explicit RibbonTrailEmitter(ParticleGroup* g) : ParticleEmitter(g, 13) {}
    ~RibbonTrailEmitter() override;
    // Deliberately empty: calling Emit on this kind creates no particles.
    void Emit(ParticleGroup*) override {}
    bool ReadTail(const ByteReader& r) override;
    uint32_t chainCount = 1, elementsPerChain = 10;
    float length = 10.0f, initialWidth = 10.0f;
};

class ScreenBorderEmitter : public ParticleEmitter {  // 14
public:
    explicit ScreenBorderEmitter(ParticleGroup* g) : ParticleEmitter(g, 14) {}
    void Emit(ParticleGroup* g) override;
    bool ReadTail(const ByteReader& r) override;
    // The frame between the inner and outer rectangles of a screen of w x h.
    void SetFractions(float fa, float fb, float w, float h);
    float innerHalfWidth = 0, innerHalfHeight = 0, outerHalfWidth = 0, outerHalfHeight = 0;
};

}  // namespace quillon
