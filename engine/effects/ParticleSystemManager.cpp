/*
 * Carries particle systems from request to release, and draws and pools what they need. A request
 * waits under its request number until the loader's result turns it into a live system under its
 * instance id; setters and ReleaseSystem accept an id in either state. Groups of live systems are
 * filed by kind, layer, template and group index, and Render walks those buckets. Buckets hold
 * plain pointers into the systems, so groups must be unfiled, or the buckets cleared, before
 * anything draws after a system is destroyed. Particles are lent from two free lists, whose memory
 * stays in blocks until the manager goes.
 */
#include "engine/effects/ParticleSystemManager.h"

#include <new>

#include "engine/core/EngineServices.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/MeshParticle.h"
#include "engine/effects/ParticleAffector.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleDrawing.h"
#include "engine/core/device/RenderDevice.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/gfx/Device.h"
#include "engine/effects/ParticleEmitter.h"
#include "engine/effects/ParticleFactories.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleTemplate.h"
#include "engine/effects/ParticleTemplateBuilder.h"

namespace quillon {

std::atomic<int32_t> ParticleQualityLevel{1};

namespace {
std::atomic<ParticleSystemManager*> g_particles{nullptr};
}  // namespace

ParticleSystemManager::ParticleSystemManager() {
    g_particles = this;
    emitterFactory_ = std::make_unique<ParticleEmitterFactory>();
    affectorFactory_ = std::make_unique<ParticleAffectorFactory>();
    RegisterParticleCreators(emitterCreators_, affectorCreators_);
    // Indexing alone inserts the empty layer maps 0 to 3 for both kinds, so Render and
    // BucketGroupCount find them before any group is filed.
    for (uint32_t kind : {1u, 2u})
        for (int32_t layer = 0; layer < 4; ++layer) renderBuckets_[kind][layer];
    nextQualityCheck_ = ParticleClock::Now();
    Grow(0, kInitialBillboards);
    Grow(1, kInitialMeshes);
}

ParticleSystemManager::~ParticleSystemManager() {
    // This must come first: releasing particles goes through Instance() and the free lists, so
    // both have to be in place still.
    DestroyAllSystems();  // whatever the stop sequence left live
    billboardFree_.clear();
    meshFree_.clear();
    billboardBlocks_.clear();
    meshBlocks_.clear();
    for (auto& [id, c] : emitterCreators_) delete c;
    for (auto& [id, c] : affectorCreators_) delete c;
    emitterCreators_.clear();
    affectorCreators_.clear();
    affectorFactory_.reset();
    emitterFactory_.reset();
    ParticleSystemManager* self = this;
    // The global is cleared if it still points here; a manager constructed later has replaced it
    // and stays registered.
    g_particles.compare_exchange_strong(self, nullptr);
}

ParticleSystemManager* ParticleSystemManager::Instance() { return g_particles; }

uint32_t ParticleSystemManager::RequestSystem(uint32_t templateId, uint32_t kind) {
    uint32_t instance = nextInstanceId_++;
    DataFileLoader* loader = DataFileLoader::Instance();
    uint32_t number = loader ? loader->PostLoadRequest(templateId, instance, kind) : 0;
    ParticleRequest r;
    r.requestNumber = number;
    r.instanceId = instance;
    r.templateId = templateId;
    r.kind = kind;
    // Filing after the post is soon enough, because results are handed over on the frame thread
    // during result collection, not from inside the post.
    pendingRequests_[number] = r;
    return instance;
}

void ParticleSystemManager::SetSystemPosition(uint32_t instanceId, const Vector3& p) {
    auto ls = liveSystems_.find(instanceId);
    if (ls != liveSystems_.end()) {
        ParticleSystem* s = ls->second.system;
        // The caller's z is ignored; depth comes from the system, which refreshes it from the
        // camera in Update.
        s->origin = Vector3(p.x, p.y, s->depth);
        if (!s->startPositionGiven) {
            s->startPosition = s->origin;
            s->startPositionGiven = 1;
        }
        return;
    }
    // Pending requests are keyed by request number, so an instance id has to be searched for.
    for (auto& [n, r] : pendingRequests_) {
        if (r.instanceId != instanceId) continue;
        // The first position given is kept as the start position; later ones move just the current
        // position.
        if (!r.startPositionGiven) {
            r.startPosition = p;
            r.startPositionGiven = 1;
        }
        r.position = p;
        return;
    }
}

void ParticleSystemManager::SetSystemPriority(uint32_t instanceId, uint8_t priority) {
    auto ls = liveSystems_.find(instanceId);
    if (ls != liveSystems_.end()) {
        ls->second.system->priority = priority;
        return;
    }
    for (auto& [n, r] : pendingRequests_) {
        if (r.instanceId == instanceId) {
            r.priority = priority;
            return;
        }
    }
}

void ParticleSystemManager::FileGroups(ParticleSystem* s) {
    uint8_t index = 0;
    for (auto& [id, g] : s->groups) {
        // The index counts groups in id order, so the same group of two instances gets the same
        // key. Two live systems of a three-group template fill three buckets with two groups each,
        // and each bucket can share one texture binding.
        RenderBucketKey key{s->templateId, g->textureId, index++};
        renderBuckets_[s->kind][g->layer][key].push_back(g.get());
    }
}

void ParticleSystemManager::UnfileGroups(ParticleSystem* s) {
    auto kind = renderBuckets_.find(s->kind);
    if (kind == renderBuckets_.end()) return;
    for (auto& [layer, buckets] : kind->second) {
        // All layers of the kind are searched instead of trusting the group's present layer.
        // Erasing yields the next iterator, so the walk survives the removal of emptied buckets.
        for (auto b = buckets.begin(); b != buckets.end();) {
            for (auto& [id, g] : s->groups) b->second.remove(g.get());
            b = b->second.empty() ? buckets.erase(b) : std::next(b);
        }
    }
}

void ParticleSystemManager::ReleaseSystem(uint32_t instanceId) {
    DataFileLoader* loader = DataFileLoader::Instance();
    auto lr = liveRequests_.find(instanceId);
    if (lr != liveRequests_.end()) {
        ParticleSystem* system = lr->second.system;
        auto ls = liveSystems_.find(instanceId);
        if (ls != liveSystems_.end()) {
            // The loader destroys the system later, when it handles the release; groups left in
            // the buckets until then would be drawn from freed memory.
            UnfileGroups(ls->second.system);
            liveSystems_.erase(ls);
        }
        if (system) {
            // Particles go back here because the groups holding their lists disappear with the
            // system.
            system->ReleaseParticles();
            // Only stopped here: the loader destroys it when it handles the release.
            system->stopped = true;
        }
        if (loader) loader->PostReleaseRequest(lr->second.requestNumber);
        liveRequests_.erase(lr);
        return;
    }
    for (auto it = pendingRequests_.begin(); it != pendingRequests_.end(); ++it) {
        if (it->second.instanceId == instanceId) {
            // The build may already be under way. With the request erased, a result arriving later
            // finds no entry in OnSystemLoaded and is not made live.
            if (loader) loader->PostReleaseRequest(it->first);
            pendingRequests_.erase(it);
            return;
        }
    }
}

void ParticleSystemManager::OnSystemLoaded(uint32_t requestNumber, ParticleSystem* system, uint32_t) {
    auto it = pendingRequests_.find(requestNumber);
    if (it == pendingRequests_.end()) return;
    if (!system) {
        pendingRequests_.erase(it);
        return;
    }
    FileGroups(system);
    liveSystems_[it->second.instanceId] = LiveSystemEntry{it->second.instanceId, system, system->kind};
    // A copy is filed among the live requests, since the pending entry is erased at the end while
    // its position and priority are still needed.
    ParticleRequest r = it->second;
    r.live = 1;
    r.system = system;
    liveRequests_[r.instanceId] = r;
    uint32_t now = ParticleClock::Now();
    for (auto& [id, g] : system->groups) {
        // Start delays count from the moment the system goes live, not from the request, so
        // loading time does not eat into them. Groups without a delay start at once, with their
        // emitters and affectors enabled.
        g->startReferenceTime = now;
        if (g->startDelay == 0) {
            g->started = 1;
            for (auto& e : g->emitters) e->SetEnabled(true);
            for (auto& a : g->affectors) a->SetEnabled(true);
        }
    }
    system->startPosition = Vector3(r.startPosition.x, r.startPosition.y, system->depth);
    system->origin = Vector3(r.position.x, r.position.y, system->depth);
    // Set even if the request carried no position, so a later SetSystemPosition moves the origin
    // and leaves the start position alone.
    system->startPositionGiven = 1;
    system->priority = r.priority;
    pendingRequests_.erase(it);
}

ParticleSystem* ParticleSystemManager::BuildSystemFromTemplate(const ParticleTemplate* tmpl, uint32_t instanceId,
                                                               uint32_t kind) {
    if (!tmpl) return nullptr;
    // A nonzero distortion shader lets the builder pick render mode 1 for groups that ask for
    // distortion; otherwise they get mode 2.
    ParticleSystem* system = ParticleTemplateBuilder::Build(*tmpl, instanceId, kind, distortionShader.load() > 0);
    // The use is taken only for a system that was built, so a refused record leaves its count as it was.
    if (system)
        if (DataFileLoader* loader = DataFileLoader::Instance()) loader->TakeUpCachedObject(tmpl->templateId);
    return system;
}

void ParticleSystemManager::Update() {
    for (auto& [id, e] : liveSystems_)
        if (e.kind != 2) e.system->Update();
    uint32_t fps = 0;
    if (EngineServices* engine = EngineServices::Current()) fps = static_cast<uint32_t>(engine->FramesPerSecond());
    UpdateQuality(ParticleClock::Now(), fps);
}

void ParticleSystemManager::UpdateQuality(uint32_t now, uint32_t fps) {
    // Despite its name the field holds the time the last check was due, and the unsigned
    // difference stays right when the clock wraps. It advances by 10000 rather than to now, so
    // missed checks are made up on later calls: 25000 ms behind gives two checks on successive
    // calls, then a wait.
    if (now - nextQualityCheck_ < 10000) return;
    if (fpsHistory_.size() >= 9) fpsHistory_.pop_front();
    fpsHistory_.push_back(fps);
    double sum = 0;
    for (uint32_t v : fpsHistory_) sum += v;
    float average = static_cast<float>(sum / static_cast<double>(fpsHistory_.size()));
    // The level follows the mean of at most nine samples, which damps short dips: 60, 20 and 10
    // average 30 and keep level 1, while 20, 20 and 14 average 18 and give level 2.
    int32_t level = average >= 25.0f ? 1 : average >= 18.0f ? 2 : average >= 8.0f ? 3 : 4;
    ParticleQualityLevel = level;
    nextQualityCheck_ += 10000;
}

uint32_t ParticleSystemManager::ScaleDrawCount(uint32_t count) {
    // Small counts pass unchanged and larger ones drop at the threshold, so the result is not
    // monotonic: at level 2, 49 stays 49 but 50 becomes 25; at level 3, 19 stays 19 but 20 becomes
    // 10. Level 4 is a plain cap of 5.
    switch (ParticleQualityLevel.load()) {
        case 2:
            return count < 50 ? count : count / 2;
        case 3:
            return count < 20 ? count : 10;
        case 4:
            return count < 5 ? count : 5;
        default:
            return count;
    }
}

void ParticleSystemManager::Render(int32_t layer) {
    namespace gfx = platform::gfx;
    RenderDevice* device = RenderDevice::Instance();
    gfx::IDevice* d = device ? device->GetDevice() : nullptr;
    if (d) {
        float w = 0, h = 0;
        device->GetDeviceSize(w, h);
        // An orthographic projection of the device's size makes one world unit one pixel, with
        // depths from 3 to 3000 visible.
        const gfx::Matrix projection = gfx::MatrixOrthoLH(w, h, 3.0f, 3000.0f);
        d->SetTransform(gfx::TransformState::Projection, &projection);
    }
    // Kind 1 alone is drawn by layer; other systems are drawn through RenderSystemById.
    auto& layers = renderBuckets_[1];
    auto it = layers.find(layer);
    if (it == layers.end()) return;
    const gfx::Matrix identity = gfx::Matrix::Identity();
    for (auto& [key, list] : it->second) {
        bool bound = false;
        for (ParticleGroup* g : list) {
            // Set again for each group, so a world transform left by one group's drawing does not
            // reach the next.
            if (d) d->SetTransform(gfx::TransformState::World, &identity);
            ParticleDrawing::DrawGroup(*g, false, bound);
            // The first group binds the texture and the rest of the bucket reuses it, which relies
            // on the bucket key grouping by template and group index.
            bound = true;
        }
    }
}

void ParticleSystemManager::RenderSystemById(uint32_t instanceId) {
    namespace gfx = platform::gfx;
    auto it = liveSystems_.find(instanceId);
    if (it == liveSystems_.end()) return;
    RenderDevice* device = RenderDevice::Instance();
    // Unlike Render, this leaves the projection as the caller set it, and the system's own Render
    // has every group bind its texture.
    if (gfx::IDevice* d = device ? device->GetDevice() : nullptr) {
        d->SetVertexShader(0x142);
        d->SetRenderState(gfx::RenderState::ZWriteEnable, 0);
        d->SetRenderState(gfx::RenderState::Lighting, 0);
        d->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
        d->SetTextureStageState(0, gfx::TextureStageState::AddressU, 4);
        d->SetTextureStageState(0, gfx::TextureStageState::AddressV, 4);
        d->SetTextureStageState(0, gfx::TextureStageState::AddressW, 4);
        const gfx::Matrix identity = gfx::Matrix::Identity();
        d->SetTransform(gfx::TransformState::World, &identity);
    }
    it->second.system->Render();
}

void ParticleSystemManager::DestroyAllSystems() {
    for (auto& [id, e] : liveSystems_) {
        // The order matters: particles are returned through the groups' lists, Destroy then frees
        // the groups and gives up the template, and the object goes last. Pending requests are
        // left waiting.
        e.system->ReleaseParticles();
        ParticleSystem::Destroy(e.system);
        delete e.system;
    }
    liveSystems_.clear();
    for (auto& [kind, layers] : renderBuckets_)
        for (auto& [layer, buckets] : layers) buckets.clear();
    // The live requests pointed at the systems just destroyed.
    liveRequests_.clear();
}

namespace {
// Particles are made in blocks of this many (neighbours in memory, and an allocation of a size
// the allocator reuses); a growth that cannot get a block stops there.
constexpr uint32_t kBlock = 200;

// Fills the free list block by block: a count of 500 makes blocks of 200, 200 and 100. The answer
// may be below the count if an allocation fails, and blocks made before that are kept. Moving a
// block into the vector does not move its particles, so the pointers already queued stay valid.
template <class T>
uint32_t MakeBlocks(uint32_t count, std::vector<std::unique_ptr<T[]>>& blocks, std::deque<Particle*>& free) {
    uint32_t made = 0;
    while (made < count) {
        uint32_t n = count - made < kBlock ? count - made : kBlock;
        std::unique_ptr<T[]> block(new (std::nothrow) T[n]);
        if (!block) break;
        for (uint32_t i = 0; i < n; ++i) free.push_back(&block[i]);
        blocks.push_back(std::move(block));
        made += n;
    }
    return made;
}
}  // namespace

uint32_t ParticleSystemManager::Grow(int32_t kind, uint32_t count) {
    uint32_t made;
    if (kind == 1) {
        made = MakeBlocks(count, meshBlocks_, meshFree_);
        meshCount_ += made;
    } else {
        made = MakeBlocks(count, billboardBlocks_, billboardFree_);
        billboardCount_ += made;
    }
    return made;
}

uint32_t ParticleSystemManager::TakeParticles(uint32_t count, int32_t kind, std::vector<Particle*>& into) {
    if (kind != 0 && kind != 1) return 0;
    auto& free = kind == 1 ? meshFree_ : billboardFree_;
    // The pool grows once, by at most kPoolGrowth, and the caller gets what there is. With 100
    // free, a request for 6000 yields 5100, so callers must use the answered count.
    if (free.size() < count) Grow(kind, kPoolGrowth);
    uint32_t n = static_cast<uint32_t>(free.size() < count ? free.size() : count);
    for (uint32_t i = 0; i < n; ++i) {
        into.push_back(free.front());
        free.pop_front();
    }
    return n;
}

void ParticleSystemManager::ReturnParticles(int32_t kind, std::vector<Particle*>& list) {
    if (kind == 0 || kind == 1) {
        auto& free = kind == 1 ? meshFree_ : billboardFree_;
        // The kind must match the one the particles were taken with, because the lists hold base
        // pointers and mesh particles are later cast back to their own type. Returned particles
        // join the back and are reused last.
        free.insert(free.end(), list.begin(), list.end());
    }
    list.clear();
}

ParticleSystem* ParticleSystemManager::FindLiveSystem(uint32_t instanceId) const {
    auto it = liveSystems_.find(instanceId);
    return it == liveSystems_.end() ? nullptr : it->second.system;
}

bool ParticleSystemManager::IsPending(uint32_t instanceId) const { return FindPendingRequest(instanceId) != nullptr; }

const ParticleRequest* ParticleSystemManager::FindPendingRequest(uint32_t instanceId) const {
    for (const auto& [n, r] : pendingRequests_)
        if (r.instanceId == instanceId) return &r;
    return nullptr;
}

size_t ParticleSystemManager::BucketGroupCount(uint32_t kind, int32_t layer) const {
    auto k = renderBuckets_.find(kind);
    if (k == renderBuckets_.end()) return 0;
    auto l = k->second.find(layer);
    if (l == k->second.end()) return 0;
    size_t n = 0;
    for (const auto& [key, list] : l->second) n += list.size();
    return n;
}

}  // namespace quillon
