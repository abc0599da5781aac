/*
 * Builds emitters and affectors from numeric type ids. Constructing a factory makes it the one
 * Instance returns, so both factories must exist before RegisterParticleCreators runs if the
 * creators are to reach them; without them only the caller's maps are filled. Later, Create looks
 * up the id and has the matching creator build an object for the given group.
 */
#include "engine/effects/ParticleFactories.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "engine/effects/AffectorKinds.h"
#include "engine/effects/EmitterKinds.h"

namespace quillon {

namespace {
std::atomic<ParticleEmitterFactory*> g_emitters{nullptr};
std::atomic<ParticleAffectorFactory*> g_affectors{nullptr};

template <class T>
class EmitterCreatorOf : public EmitterCreator {
public:
    // Yields null when memory runs out, the same answer Create gives for an unknown id, so callers
    // need a single null test.
    ParticleEmitter* Create(ParticleGroup* group) const override { return new (std::nothrow) T(group); }
};

template <class T>
class AffectorCreatorOf : public AffectorCreator {
public:
    ParticleAffector* Create(ParticleGroup* group) const override { return new (std::nothrow) T(group); }
};

template <class T>
void AddEmitter(int32_t id, std::map<int32_t, EmitterCreator*>& into) {
    auto* c = new (std::nothrow) EmitterCreatorOf<T>();
    // The factory and the map receive the same pointer, so code that frees creators must not do so
    // through both.
    if (c && ParticleEmitterFactory::Instance()) ParticleEmitterFactory::Instance()->Register(id, c);
    // An id already in the caller's map keeps its creator.
    if (!into.count(id)) into[id] = c;
}

template <class T>
void AddAffector(int32_t id, std::map<int32_t, AffectorCreator*>& into) {
    auto* c = new (std::nothrow) AffectorCreatorOf<T>();
    if (c && ParticleAffectorFactory::Instance()) ParticleAffectorFactory::Instance()->Register(id, c);
    if (!into.count(id)) into[id] = c;
}
}  // namespace

ParticleEmitterFactory::ParticleEmitterFactory() {
    std::fputs("ParticleEmitterFactory:构造函数!\n", stdout);
    g_emitters = this;
}

ParticleEmitterFactory::~ParticleEmitterFactory() {
    ParticleEmitterFactory* self = this;
    // Clears the pointer only if it still names this factory. If a second one was constructed
    // meanwhile, destroying the first leaves the second current. The exchange writes to its first
    // argument on a mismatch, hence the local copy of this.
    g_emitters.compare_exchange_strong(self, nullptr);
}

ParticleEmitterFactory* ParticleEmitterFactory::Instance() { return g_emitters; }

// emplace does not replace: a second registration of an id returns false and the first creator
// stays in use.
bool ParticleEmitterFactory::Register(int32_t id, EmitterCreator* c) { return creators_.emplace(id, c).second; }

ParticleEmitter* ParticleEmitterFactory::Create(int32_t id, ParticleGroup* group) const {
    auto it = creators_.find(id);
    // An id can be registered with a null creator, so finding the entry is not enough.
    return it == creators_.end() || !it->second ? nullptr : it->second->Create(group);
}

ParticleAffectorFactory::ParticleAffectorFactory() { g_affectors = this; }

ParticleAffectorFactory::~ParticleAffectorFactory() {
    ParticleAffectorFactory* self = this;
    // The same rule as for emitters: a newer factory stays current when an older one goes.
    g_affectors.compare_exchange_strong(self, nullptr);
}

ParticleAffectorFactory* ParticleAffectorFactory::Instance() { return g_affectors; }

bool ParticleAffectorFactory::Register(int32_t id, AffectorCreator* c) { return creators_.emplace(id, c).second; }

ParticleAffector* ParticleAffectorFactory::Create(int32_t id, ParticleGroup* group) const {
    auto it = creators_.find(id);
    return it == creators_.end() || !it->second ? nullptr : it->second->Create(group);
}

void RegisterParticleCreators(std::map<int32_t, EmitterCreator*>& e, std::map<int32_t, AffectorCreator*>& a) {
    // Emitter and affector ids are separate number ranges, so 2 is a point emitter in one and a
    // spin affector in the other. Within each range the ids here are distinct, so the order of the
    // calls does not matter; a repeated id would leave the first kind in place. Changing a number
    // changes which kind Create builds for it.
    AddEmitter<PointEmitter>(2, e);
    AddEmitter<ImageBurstEmitter>(3, e);
    AddEmitter<BoxEmitter>(4, e);
    AddEmitter<DiscEmitter>(5, e);
    AddEmitter<RingEmitter>(6, e);
    AddEmitter<DeathBurstEmitter>(7, e);
    AddEmitter<ImageSampleEmitter>(8, e);
    AddEmitter<EllipseEmitter>(9, e);
    AddEmitter<EllipseRingEmitter>(10, e);
    AddEmitter<EllipseSlabEmitter>(11, e);
    AddEmitter<CylinderEmitter>(12, e);
    AddEmitter<RibbonTrailEmitter>(13, e);
    AddEmitter<ScreenBorderEmitter>(14, e);
    AddAffector<SizeColourFadeAffector>(1, a);
    AddAffector<SizeRangeAffector>(12, a);
    AddAffector<PathAffector>(13, a);
    AddAffector<SpinAffector>(2, a);
    AddAffector<CollisionSurfaceAffector>(3, a);
    AddAffector<ForceAffector>(4, a);
    AddAffector<AttractorAffector>(5, a);
    AddAffector<ScaleCurveAffector>(6, a);
    AddAffector<ColourGradientAffector>(7, a);
    AddAffector<AxisRotationAffector>(8, a);
    AddAffector<OrbitAffector>(9, a);
    AddAffector<AnchorModeAffector>(10, a);
    AddAffector<CyclicColourGradientAffector>(11, a);
    AddAffector<GravityAffector>(14, a);
    AddAffector<Spin3DAffector>(15, a);
}

}  // namespace quillon
