/*
 * Runs one group of a particle system: it owns the emitters and affectors and moves particles
 * between a free, a new and a live list. Each stepped Update ages the live particles, lets the
 * emitters make new ones and then applies the affectors to both lists. Newborns join the live list
 * at the start of the next step, and dead particles return to the free list, which is refilled
 * from the manager up to a quota. A death can also start emitters and a pooled death burst in
 * child groups of the same system.
 */
#include "engine/effects/ParticleGroup.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/EngineServices.h"
#include "engine/core/scene/Camera.h"
#include "engine/effects/AffectorKinds.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/EmitterKinds.h"
#include "engine/effects/MeshController.h"
#include "engine/effects/MeshParticle.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleFactories.h"
#include "engine/effects/ParticleMesh.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/effects/RibbonTrail.h"

namespace quillon {

ParticleGroup::ParticleGroup(ParticleSystem* s, uint32_t groupId) : system(s), id(groupId) {
    // StepFrame measures the spin delay of mesh particles from this moment.
    creationTime = ParticleClock::Now();
    currentTime = creationTime;
}

// The active, free and returning lists hold plain pointers to objects owned by the other members.
// The ribbon trail goes before the trail nodes, so it never outlives nodes it was given.
ParticleGroup::~ParticleGroup() {
    emitters.clear();
    activeEmitters.clear();
    affectors.clear();
    activeAffectors.clear();
    deathBurstActive.clear();
    deathBurstFree.clear();
    deathBurstReturning.clear();
    deathBurstAll.clear();
    deathBurstTemplate.reset();
    ribbonTrail.reset();
    trailNodesAll.clear();
}

float ParticleGroup::Scale() const { return system ? system->timeScale : 1.0f; }

// The group owns the emitter and the caller only borrows the pointer. Type 7 is kept apart as the
// pattern for CreateDeathBurstPool and stays out of `emitters`; adding a second one destroys the
// first.
ParticleEmitter* ParticleGroup::AddEmitter(int32_t typeId) {
    ParticleEmitterFactory* f = ParticleEmitterFactory::Instance();
    ParticleEmitter* e = f ? f->Create(typeId, this) : nullptr;
    if (!e) return nullptr;
    if (typeId == 7) {
        deathBurstTemplate.reset(static_cast<DeathBurstEmitter*>(e));
    } else {
        emitters.emplace_back(e);
    }
    return e;
}

ParticleAffector* ParticleGroup::AddAffector(int32_t typeId) {
    ParticleAffectorFactory* f = ParticleAffectorFactory::Instance();
    ParticleAffector* a = f ? f->Create(typeId, this) : nullptr;
    if (a) affectors.emplace_back(a);
    return a;
}

// An emitter may be listed only once, or it would emit twice in each step.
void ParticleGroup::ActivateEmitter(ParticleEmitter* e) {
    if (std::find(activeEmitters.begin(), activeEmitters.end(), e) == activeEmitters.end()) activeEmitters.push_back(e);
}

// The order of activation is the order in which Update applies the affectors.
void ParticleGroup::ActivateAffector(ParticleAffector* a) {
    if (std::find(activeAffectors.begin(), activeAffectors.end(), a) == activeAffectors.end())
        activeAffectors.push_back(a);
}

bool ParticleGroup::ListsAffector(const ParticleAffector* a) const {
    for (const auto& x : affectors)
        if (x.get() == a) return true;
    return false;
}

// Ignores emitters that are not in `emitters`. Once the pool exists it ignores all of them, and
// OnParticleDeath lists a child's emitters itself.
void ParticleGroup::OnEmitterEnabled(ParticleEmitter* e) {
    if (deathBurstPoolExists) return;
    for (const auto& x : emitters) {
        if (x.get() == e) {
            ActivateEmitter(e);
            return;
        }
    }
}

// With a start delay pending, switching on only marks the reference time, and Update does the real
// start later. Switching off takes effect at once.
void ParticleGroup::SetActive(bool on) {
    startReferenceTime = ParticleClock::Now();
    if (on && startDelay != 0) return;
    started = on ? 1 : 0;
    for (auto& e : emitters) e->SetEnabled(on);
    for (auto& a : affectors) a->SetEnabled(on);
}

// `step` false refreshes the time and the camera but moves no particle. A group that is neither
// started nor waiting on a delay returns before the camera is read.
void ParticleGroup::Update(uint32_t now, bool step) {
    currentTime = now;
    float scale = Scale();
    if (!started) {
        if (startDelay == 0) return;
        if (ParticleClock::Scaled(startReferenceTime, now, scale) < startDelay) return;
        // Must be cleared before the call, because SetActive(true) returns early while a delay is
        // set.
        startDelay = 0;
        SetActive(true);
    }
    // Without an engine or a main camera the last known camera values stay in use.
    if (EngineServices* engine = EngineServices::Current()) {
        if (Camera* cam = engine->GetMainCamera()) {
            cameraPosition = cam->GetDerivedPosition();
            cameraOrientation = cam->GetDerivedOrientation();
            viewDirection = cameraOrientation.Rotate(Vector3(0, 0, -1));
        }
    }
    if (!step) return;
    // Ageing comes first so that particles dying now can be reused by the emitters in the same
    // step.
    AgeParticles(now, scale);
    RunEmitters(now);
    for (ParticleAffector* a : activeAffectors) a->Apply(liveParticles);
    // Particles born in this step feel the affectors at once, though they are not aged until the
    // next step.
    for (ParticleAffector* a : activeAffectors) a->Apply(newParticles);
    lastUpdate = now;
}

// Expects a particle that is leaving the live list; AgeParticles puts it on the free list
// afterwards.
void ParticleGroup::OnParticleDeath(Particle* p) {
    for (int8_t childId : childGroups) {
        // The id is sign-extended, so -1 is looked up as 0xFFFFFFFF and not as 255.
        ParticleGroup* child = system ? system->FindGroup(static_cast<uint32_t>(static_cast<int32_t>(childId))) : nullptr;
        if (!child) continue;
        // Each death takes one burst from the child's pool. When the pool is empty the burst is
        // left out, but the child's own emitters still start.
        if (DeathBurstEmitter* burst = child->TakeDeathBurst()) {
            burst->SetEnabled(true);
            burst->SetPosition(p->position);
        }
        for (auto& e : child->emitters) {
            // Listed directly because OnEmitterEnabled does nothing in a group that has a pool.
            child->ActivateEmitter(e.get());
            e->SetEnabled(true);
        }
    }
    if (p->trailNode) {
        // The trail has to let go of the node before it returns to the free list, where another
        // particle can pick it up.
        if (ribbonTrail) ribbonTrail->ReleaseNode(p->trailNode);
        ReturnTrailNode(p->trailNode);
        p->trailNode = nullptr;
    }
    p->OnDeath();
}

// Compacts the live list in place: survivors move down to `keep`, which never passes `i`, so no
// unread entry is overwritten. With A, B, C and B dead, C moves to slot 1 and the list shrinks to
// 2.
void ParticleGroup::AgeParticles(uint32_t now, float scale) {
    liveParticles.insert(liveParticles.end(), newParticles.begin(), newParticles.end());
    newParticles.clear();
    size_t keep = 0;
    for (size_t i = 0; i < liveParticles.size(); ++i) {
        Particle* p = liveParticles[i];
        p->age = ParticleClock::Scaled(p->birthTime, now, scale);
        // A particle whose age equals its life still lives through this step.
        if (!p->Endless() && p->age > p->life) {
            OnParticleDeath(p);
            freeParticles.push_back(p);
            continue;
        }
        StepFrame(p, now, scale);
        p->Update(orientation, now, facingMode, scale);
        if (p->trailNode) UpdateParticleTrail(p);
        liveParticles[keep++] = p;
    }
    liveParticles.resize(keep);
    // Runs after the resize, so only survivors are turned. The check on render kind 0 is what
    // allows the cast to BillboardParticle.
    if (system && system->kind == 1 && renderKind == 0 && facingMode == 2) ReorientToScreen();
}

void ParticleGroup::UpdateParticleTrail(Particle* p) {
    RibbonTrailNode* node = p->trailNode;
    node->colour = PackParticleColour(p->colour);
    if (!ribbonTrail) return;
    ribbonTrail->SetChainColour(node, node->colour);
    Vector3 offset;
    // A world-space trail is shifted by the group's origin, any other by the node's translation,
    // the fourth column of its matrix.
    if (ribbonTrail->worldSpace) {
        offset = origin;
    } else if (system && system->attachedNode) {
        const Matrix4& m = *system->attachedNode;
        offset = Vector3(m[0][3], m[1][3], m[2][3]);
    }
    ribbonTrail->NodeUpdated(node, offset);
}

void ParticleGroup::ReorientToScreen() {
    // A world system has no scene node: the group's world matrix is the identity, and so is the
    // correction M = inverse(G) x P x L; only the turn of each quad to (0, 0, 1) is left.
    const Vector3 screen(0, 0, 1);
    for (Particle* base : liveParticles) {
        auto* p = static_cast<BillboardParticle*>(base);
        const Vector3 n = p->GetNormal();
        // A zero normal gives no direction to turn from, and a quad already facing the screen
        // needs no turn.
        if (n == screen || n.IsZeroLength()) continue;
        Vector3 axis = n.CrossProduct(screen);
        // For a normal of (0, 0, -1) the cross product vanishes, so the half turn goes about the y
        // axis instead.
        if (axis.IsZeroLength()) axis = Vector3(0, 1, 0);
        axis.Normalise();
        const Quaternion r = Quaternion::FromAngleAxis(n.AngleBetween(screen), axis);
        for (int i = 0; i < 4; ++i) {
            Vector3 v = r.Rotate(Vector3(p->vertices[i].x, p->vertices[i].y, p->vertices[i].z));
            p->vertices[i].x = v.x;
            p->vertices[i].y = v.y;
            p->vertices[i].z = v.z;
        }
    }
}

// For billboards `p->frame` is the next frame to show: it is shown first and advanced afterwards.
// Mesh modes 6 to 9 scroll the texture instead of stepping frames.
void ParticleGroup::StepFrame(Particle* p, uint32_t now, float scale) {
    if (renderKind == 0 && (frameMode == 1 || frameMode == 3 || frameMode == 5)) {
        uint32_t elapsed = ParticleClock::Scaled(p->frameTime, now, scale);
        int32_t d = p->frameDuration;
        if (d > 0 && elapsed >= static_cast<uint32_t>(d)) {
            if (frameMode == 3) {
                // Mode 3 stops at the last frame. The advance below may run past the end, and this
                // pulls it back before the next showing: with 4 frames, 5 becomes 3.
                if (frameCount > 0 && p->frame >= frameCount) p->frame = static_cast<uint16_t>(frameCount - 1);
                ShowFrame(p);
                p->frame = static_cast<uint16_t>(p->frame + elapsed / static_cast<uint32_t>(d));
            } else {
                ShowFrame(p);
                // Modes 1 and 5 wrap around. With 4 frames, a duration of 100 and 250 elapsed,
                // frame 3 is shown and (3 + 2) % 4 = 1 comes next; the spare 50 is dropped as
                // frameTime restarts at `now`.
                uint32_t f = p->frame + elapsed / static_cast<uint32_t>(d);
                p->frame = static_cast<uint16_t>(frameCount ? f % frameCount : 0);
            }
            p->frameTime = now;
        }
    } else if (renderKind == 1 && frameMode >= 6 && frameMode <= 9) {
        auto* m = static_cast<MeshParticle*>(p);
        if (ParticleClock::Scaled(creationTime, currentTime, scale) < spinDelay) {
            // Moving the start along during the delay makes the scroll begin from zero when the
            // delay ends.
            p->frameTime = currentTime;
            return;
        }
        uint32_t elapsed = ParticleClock::Scaled(p->frameTime, currentTime, scale);
        int32_t d = p->frameDuration;
        if (d == 0) return;
        // Whole steps since frameTime, which is not reset here, so the offset is recomputed in
        // full each time and does not add up. A duration of 100 and 250 elapsed give 2 steps, an
        // offset of 0.02. A negative duration scrolls the other way.
        float n = static_cast<float>(elapsed / static_cast<uint32_t>(std::abs(d)));
        float sign = d < 0 ? -1.0f : 1.0f;
        if (frameMode == 6) m->textureOffset[0] = n * sign * 0.01f;
        if (frameMode == 7) m->textureOffset[1] = n * sign * 0.01f;
        if (frameMode == 8) m->textureOffset[2] = n * sign * 0.01f;
        if (frameMode == 9)
            for (int i = 0; i < 3; ++i) m->textureOffset[i] = n * sign * spinRates[i] * 0.01f;
    }
}

void ParticleGroup::RunEmitters(uint32_t now) {
    // Walking by index stays valid if Emit makes the list grow.
    for (size_t i = 0; i < activeEmitters.size(); ++i) {
        ParticleEmitter* e = activeEmitters[i];
        // Lifetime 0 means no limit. An expired emitter stays listed and is just skipped.
        if (e->lifetime > 0 && now >= e->startTime + e->lifetime) continue;
        e->UpdateTimers(now);
        e->Emit(this);
    }
    if (deathBurstPoolExists) {
        for (size_t i = 0; i < deathBurstActive.size(); ++i) {
            DeathBurstEmitter* e = deathBurstActive[i];
            if (e->lifetime > 0 && now >= e->startTime + e->lifetime) continue;
            e->UpdateTimers(now);
            e->Emit(this);
        }
        // Bursts queued for return leave the active list only after the walk, since erasing during
        // it would shift the entries. They are restarted before they become available again.
        for (DeathBurstEmitter* e : deathBurstReturning) {
            auto it = std::find(deathBurstActive.begin(), deathBurstActive.end(), e);
            if (it != deathBurstActive.end()) deathBurstActive.erase(it);
            e->Restart();
            deathBurstFree.push_back(e);
        }
        deathBurstReturning.clear();
    }
}

// Borrows at most 10 at a time, so a quota of 25 fills in steps of 10, 10 and 5 if the manager can
// supply them. Render kind 1 asks for kind 1 particles, which the casts to MeshParticle rely on.
void ParticleGroup::BorrowParticles() {
    if (borrowedCount >= quota) return;
    ParticleSystemManager* m = ParticleSystemManager::Instance();
    if (!m) return;
    uint32_t want = std::min<uint32_t>(10, quota - borrowedCount);
    std::vector<Particle*> got;
    uint32_t n = m->TakeParticles(want, renderKind == 1 ? 1 : 0, got);
    for (Particle* p : got) {
        allParticles.push_back(p);
        freeParticles.push_back(p);
    }
    // Counts what was really handed over, so a short delivery can be made up by a later call.
    borrowedCount += n;
}

// Returns null when nothing is free and nothing can be borrowed, so callers must check. The
// particle is already in `newParticles` on return.
Particle* ParticleGroup::NewParticle() {
    if (freeParticles.empty()) BorrowParticles();
    if (freeParticles.empty()) return nullptr;
    // Taken from the front while the dead are added at the back, so the particle free for longest
    // is reused first.
    Particle* p = freeParticles.front();
    freeParticles.pop_front();
    newParticles.push_back(p);
    // Reset comes before the group's defaults are written, so that it cannot undo them.
    p->Reset();
    if (renderKind == 0) {
        p->height = defaultHeight;
        p->width = defaultWidth;
        p->rotateTexture = rotateTexture;
        int32_t d;
        if (frameDurationMin == 0 && frameDurationMax == 0) {
            d = std::abs(defaultFrameDuration);
        } else {
            float lo = static_cast<float>(std::abs(frameDurationMin)), hi = static_cast<float>(std::abs(frameDurationMax));
            // Picks a point between the two bounds: 100 and 300 with a random 0.5 give 200.
            d = static_cast<int32_t>(lo + ParticleClock::Unit() * (hi - lo));
        }
        p->frameDuration = static_cast<int16_t>(d);
        if (frameMode == 5)
            p->frame = static_cast<uint16_t>(ParticleClock::Unit() * static_cast<float>(frameColumns * frameRows - 1));
    } else if (renderKind == 1 && system && meshId >= 0) {
        const ParticleMesh* mesh = system->FindMesh(static_cast<uint16_t>(meshId));
        if (mesh && mesh->modelOffset != 0) {
            AttachControllers(*mesh, *static_cast<MeshParticle*>(p));
        } else if (frameMode >= 6 && frameMode <= 9) {
            int32_t d;
            if (frameDurationMin == 0 && frameDurationMax == 0) {
                d = defaultFrameDuration;
            } else {
                float lo = static_cast<float>(std::abs(frameDurationMin)), hi = static_cast<float>(std::abs(frameDurationMax));
                d = static_cast<int32_t>(lo + ParticleClock::Unit() * (hi - lo));
                // The sign is the scroll direction in StepFrame, and a random duration is negative
                // only if both bounds are. The default duration keeps its own sign.
                if (frameDurationMin < 0 && frameDurationMax < 0) d = -d;
            }
            p->frameDuration = static_cast<int16_t>(d);
        }
        auto* m = static_cast<MeshParticle*>(p);
        m->meshScale = meshScale;
        m->meshOrientation = meshOrientation;
    }
    if (spinDelay > 0) p->frameTime = currentTime;
    uint32_t now = ParticleClock::Now();
    p->SetBirthTime(now);
    // StepFrame shows nothing until a full duration has passed, so the first frame is set here.
    if (renderKind == 0 && (frameMode == 1 || frameMode == 3)) ShowFrame(p);
    return p;
}

// Needs the template from AddEmitter(7) and makes no burst without it. The flag is set either way,
// which also changes how OnEmitterEnabled behaves.
void ParticleGroup::CreateDeathBurstPool(uint32_t count) {
    ParticleEmitterFactory* f = ParticleEmitterFactory::Instance();
    for (uint32_t i = 0; i < count && f && deathBurstTemplate; ++i) {
        ParticleEmitter* e = f->Create(7, this);
        if (!e) break;
        auto* d = static_cast<DeathBurstEmitter*>(e);
        d->CopyFrom(*deathBurstTemplate);
        deathBurstAll.emplace_back(d);
        deathBurstFree.push_back(d);
    }
    deathBurstPoolExists = 1;
}

// Moves a burst from the free to the active list, where RunEmitters drives it until its return is
// queued. Null means that all are in use or none were made.
DeathBurstEmitter* ParticleGroup::TakeDeathBurst() {
    if (deathBurstFree.empty()) return nullptr;
    DeathBurstEmitter* e = deathBurstFree.front();
    deathBurstFree.pop_front();
    deathBurstActive.push_back(e);
    return e;
}

void ParticleGroup::QueueDeathBurstReturn(DeathBurstEmitter* e) { deathBurstReturning.push_back(e); }

void ParticleGroup::BuildFrameTable() {
    frameTable.clear();
    frameCount = static_cast<uint16_t>(frameColumns * frameRows);
    if (frameMode == 6 || frameMode == 7) return;
    // Without columns or rows there are no frames, and the divisions below would be by zero.
    if (frameCount == 0) {
        frameMode = 0;
        return;
    }
    // Frames are numbered row by row. With 4 columns and 2 rows, frame 5 is row 1, column 1 and
    // spans u 0.25 to 0.5 and v 0.5 to 1.
    const float du = 1.0f / frameColumns, dv = 1.0f / frameRows;
    for (uint32_t r = 0; r < frameRows; ++r)
        for (uint32_t c = 0; c < frameColumns; ++c)
            frameTable[static_cast<uint16_t>(r * frameColumns + c)] =
                FrameRect{c * du, r * dv, (c + 1) * du, (r + 1) * dv};
}

void ParticleGroup::ChooseFrame(Particle* p) {
    if (frameMode == 2) {
        int32_t k = static_cast<int32_t>(ParticleClock::Unit() * static_cast<float>(frameCount));
        // Avoids showing the same frame twice running: it takes the next one, or the one before at
        // the end. With 4 frames, a repeated 1 becomes 2 and a repeated 3 becomes 2.
        if (frameCount > 1 && k == nextSequentialFrame) k = k + 1 < frameCount ? k + 1 : k - 1;
        // In mode 2 this field holds the last frame chosen; in modes 4 and 5 it holds the next one
        // to use.
        nextSequentialFrame = k;
        p->frame = static_cast<uint16_t>(k);
        ShowFrame(p);
    } else if (frameMode == 4 || frameMode == 5) {
        // Wraps before use, so 4 frames run 0, 1, 2, 3, 0.
        if (nextSequentialFrame >= static_cast<int32_t>(frameCount)) nextSequentialFrame = 0;
        p->frame = static_cast<uint16_t>(nextSequentialFrame);
        ShowFrame(p);
        ++nextSequentialFrame;
    }
}

void ParticleGroup::ShowFrame(Particle* p) const {
    auto it = frameTable.find(p->frame);
    // A frame outside the table leaves the old texture corners as they are.
    if (it == frameTable.end()) return;
    const FrameRect& r = it->second;
    p->cornerUV[0][0] = r.u0;
    p->cornerUV[0][1] = r.v0;
    p->cornerUV[1][0] = r.u1;
    p->cornerUV[1][1] = r.v0;
    p->cornerUV[2][0] = r.u1;
    p->cornerUV[2][1] = r.v1;
    p->cornerUV[3][0] = r.u0;
    p->cornerUV[3][1] = r.v1;
    // Called once all four corners are set, so the particle never sees a half-changed frame.
    p->OnFrameChanged();
}

// Grows by one node when none is free. The nodes are held by unique_ptr, so pointers to them stay
// valid when the vector reallocates.
RibbonTrailNode* ParticleGroup::TakeTrailNode() {
    if (trailNodesFree.empty()) {
        trailNodesAll.push_back(std::make_unique<RibbonTrailNode>());
        trailNodesFree.push_back(trailNodesAll.back().get());
    }
    RibbonTrailNode* n = trailNodesFree.back();
    trailNodesFree.pop_back();
    return n;
}

// Call it once for each node taken: a node listed twice would be handed to two particles.
void ParticleGroup::ReturnTrailNode(RibbonTrailNode* node) {
    node->active = false;
    node->changed = false;
    trailNodesFree.push_back(node);
}

}  // namespace quillon
