// The fifteen affector kinds (factory ids 1 to 15), each with its parameter block reader and
// its per-step effect on a list of particles.
#pragma once

#include "engine/core/scene/Vector3.h"
#include "engine/effects/Particle.h"
#include "engine/effects/ParticleAffector.h"

namespace quillon {

// The number after each class name is the id its constructor passes to ParticleAffector, so the
// two must stay in step.
class SizeColourFadeAffector : public ParticleAffector {  // 1
public:
    explicit SizeColourFadeAffector(ParticleGroup* g) : ParticleAffector(g, 1) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    uint8_t sizeMode = 0;
    // Both ends start at 1, so interpolating between them changes nothing until one is set.
    float size0 = 1.0f, size1 = 1.0f;
    // Two separate switches, both off by default; the colours and fade times below have values of
    // their own regardless.
    uint8_t colourOn = 0, fadeOn = 0;
    ParticleColour colour0{0, 0, 0, 1}, colour1{1, 1, 1, 1};
    uint32_t fadeIn = 0, fadeOut = 0;
};

class SpinAffector : public ParticleAffector {  // 2
public:
    explicit SpinAffector(ParticleGroup* g) : ParticleAffector(g, 2) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    // Both bounds start at 0, which leaves an empty range. A value of 3.14159 is about half a turn
    // per second.
    float rateMin = 0, rateMax = 0;  // radians per second
};

class CollisionSurfaceAffector : public ParticleAffector {  // 3
public:
    explicit CollisionSurfaceAffector(ParticleGroup* g) : ParticleAffector(g, 3) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    // The default 0 selects stop.
    uint8_t response = 0;  // 0 stop, 1 kill, 2 bounce, 3 halt
    Vector3 normal;
    float distance = 0;
};

class ForceAffector : public ParticleAffector {  // 4
public:
    explicit ForceAffector(ParticleGroup* g) : ParticleAffector(g, 4) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    // Starts at 1, whereas the mode fields of SizeRangeAffector and PathAffector start at 0, so a
    // zeroed object would not equal a default one.
    uint8_t mode = 1;
    Vector3 force;
    // A borrowed pointer: this class declares no destructor to free it, so the curve's owner must
    // keep it alive as long as the affector may use it. The same holds for the other curve
    // pointers in these classes.
    const ParameterCurve* curve = nullptr;
};

class AttractorAffector : public ParticleAffector {  // 5
public:
    explicit AttractorAffector(ParticleGroup* g) : ParticleAffector(g, 5) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    Vector3 target;
    const ParameterCurve* curve = nullptr;
};

class ScaleCurveAffector : public ParticleAffector {  // 6
public:
    explicit ScaleCurveAffector(ParticleGroup* g) : ParticleAffector(g, 6) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    // Three separate slots that all start null, so setting one says nothing about the others.
    const ParameterCurve* curves[3] = {nullptr, nullptr, nullptr};
    bool progressOn = true;
};

class ColourGradientAffector : public ParticleAffector {  // 7
public:
    explicit ColourGradientAffector(ParticleGroup* g) : ParticleAffector(g, 7) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    const ParameterCurve* curve = nullptr;
};

class AxisRotationAffector : public ParticleAffector {  // 8
public:
    // The type argument exists for derived kinds: OrbitAffector passes 9. A subclass that leaves
    // it out is registered with the base as 8.
    explicit AxisRotationAffector(ParticleGroup* g, int32_t type = 8) : ParticleAffector(g, type) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    // The default is the y axis at unit length.
    Vector3 axis{0, 1, 0};
    const ParameterCurve* curve = nullptr;
    bool progressOn = true;

protected:
    // Takes the offset and the turn flag as arguments because this class has no such fields;
    // OrbitAffector adds them.
    void Rotate(std::vector<Particle*>& ps, const Vector3& offset, bool turn);
};

// Inherits the axis, the curve and progressOn. It overrides both Apply and Read, so the base
// versions run for an orbit only where the overrides call them.
class OrbitAffector : public AxisRotationAffector {  // 9
public:
    explicit OrbitAffector(ParticleGroup* g) : AxisRotationAffector(g, 9) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    Vector3 offset;
    uint8_t alsoTurn = 0;
};

class AnchorModeAffector : public ParticleAffector {  // 10
public:
    explicit AnchorModeAffector(ParticleGroup* g) : ParticleAffector(g, 10) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    // For a particle's field of the same name, BillboardParticle::LayoutCorners handles 1 to 8 and
    // centres the quad for other values, such as the default here.
    int32_t anchorMode = 0;
};

class CyclicColourGradientAffector : public ParticleAffector {  // 11
public:
    explicit CyclicColourGradientAffector(ParticleGroup* g) : ParticleAffector(g, 11) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    const ParameterCurve* curve = nullptr;
    // Starts at 0. An integer division or remainder by 0 is undefined, so it needs a nonzero value
    // before being used as a divisor.
    uint32_t period = 0;
};

class SizeRangeAffector : public ParticleAffector {  // 12
public:
    explicit SizeRangeAffector(ParticleGroup* g) : ParticleAffector(g, 12) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    uint8_t mode = 0;
    // Equal ends of 1 on all three axes describe a range with no change in size.
    Vector3 from{1, 1, 1}, to{1, 1, 1};
};

// The one kind here that overrides OnReset and whose constructor is defined out of line. A new
// field that changes while the effect runs needs a look at both.
class PathAffector : public ParticleAffector {  // 13
public:
    explicit PathAffector(ParticleGroup* g);
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    void OnReset() override;
    uint8_t mode = 0;
    const ParameterCurve* curve = nullptr;
    uint32_t referenceTime = 0;
};

class GravityAffector : public ParticleAffector {  // 14
public:
    explicit GravityAffector(ParticleGroup* g) : ParticleAffector(g, 14) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    // A single number with no direction vector, unlike ForceAffector, so the direction is not a
    // parameter.
    float gravity = 9.8f;
};

class Spin3DAffector : public ParticleAffector {  // 15
public:
    explicit Spin3DAffector(ParticleGroup* g) : ParticleAffector(g, 15) {}
    void Apply(std::vector<Particle*>& ps) override;
    bool Read(const ByteReader& r) override;
    // The same index in both arrays forms one minimum and maximum pair, three pairs in all, where
    // SpinAffector has just one.
    float minRate[3] = {0, 0, 0}, maxRate[3] = {0, 0, 0};
};

}  // namespace quillon
