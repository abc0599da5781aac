/*
 * Creates, steps and retires running effects. AddEffect gives each new instance a local id and
 * stores it in effects_, the owning map; serverIds_ and singleInstance_ only refer to it, so
 * DeleteEffect clears their entries before the instance goes. Update runs the instances first and
 * deletes the ended ones afterwards. Floating texts wait by server id until AddEffect hands them
 * to a new instance, DeleteEffect passes them to the player manager, or Clear drops them.
 */
#include "engine/effects/EffectManager.h"

#include "engine/effects/DataFileLoader.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/DirectionMath.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/world/PlayerManager.h"

namespace quillon {

namespace {
EffectManager* g_effects = nullptr;
// One below the largest int32_t, so an id cast to the signed return type stays positive and cannot
// be mistaken for the results 0 or -1.
constexpr uint32_t kLastLocalId = 0x7FFFFFFEu;
}  // namespace

EffectManager* EffectManager::Instance() { return g_effects; }

EffectManager::EffectManager() {
    // The first manager built stays the shared one; a later one leaves the pointer alone, and the
    // destructor resets it only for its own object.
    if (!g_effects) g_effects = this;
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance()) groups->CreateGroup("effect", 600, 0, 0, 0);
    if (SceneManager* scene = SceneManager::Instance())
        if (SceneNode* root = scene->GetRootSceneNode()) node_ = root->CreateChildSceneNode("effect");
}

EffectManager::~EffectManager() {
    // The instances were set up under node_, so they are destroyed before that node is.
    Clear();
    if (node_)
        if (SceneManager* scene = SceneManager::Instance()) scene->DestroySceneNode("effect");
    node_ = nullptr;
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance()) groups->DestroyGroup("effect");
    if (g_effects == this) g_effects = nullptr;
}

bool EffectManager::FindConfig(uint32_t templateId, const uint8_t** data, uint32_t* length) {
    // Cleared on each call, so a lookup that leaves the words unwritten cannot pass on the options
    // of the template asked for before.
    optionWords_[0] = optionWords_[1] = 0;
    if (lookup_) return lookup_(templateId, data, length, optionWords_);
    DataFileLoader* loader = DataFileLoader::Instance();
    return loader && loader->FindEffectConfig(templateId, data, length, optionWords_);
}

EffectInstance* EffectManager::Find(uint32_t localId) const {
    auto it = effects_.find(localId);
    return it == effects_.end() ? nullptr : it->second.get();
}

int32_t EffectManager::AddEffect(uint32_t templateId, const EffectAnchor& source, const EffectAnchor& target,
                                 uint16_t lifetime, uint32_t serverId, float speed, uint8_t queueControlled) {
    // Server id 0 means none here. For a known id the running effect is rearmed and its local id
    // returned; the template, anchors, lifetime and speed of this call are ignored.
    if (serverId > 0) {
        auto it = serverIds_.find(serverId);
        if (it != serverIds_.end())
            if (EffectInstance* e = Find(it->second)) {
                e->rearmed = 1;
                return static_cast<int32_t>(e->localId);
            }
    }
    const bool sourceValid = EffectInstance::AnchorValid(source), targetValid = EffectInstance::AnchorValid(target);
    // Template 0 makes no effect. It has the source player perform action 9 facing the target, and
    // the caller gets 0 whether or not the action ran.
    if (templateId == 0) {
        PlayerManager* pm = PlayerManager::Instance();
        if (sourceValid && targetValid && source.kind == 1 && pm) {
            // A temporary instance that is never initialised; it only carries the two anchors for
            // AnchorAngle.
            EffectInstance probe;
            probe.source = source;
            probe.target = target;
            const float angle = probe.AnchorAngle(0);
            // An angle of exactly 800 is not converted and gives direction 0.
            const int32_t direction = angle == 800.0f ? 0 : DirectionMath::AngleToDirection8(angle);
            pm->DoPlayerAction(source.value, direction, 9, pm->GetPlayerValue(source.value, 9));
        }
        return 0;
    }
    if (!sourceValid || !targetValid) return 0;
    const uint8_t* blob = nullptr;
    uint32_t length = 0;
    if (!FindConfig(templateId, &blob, &length)) return 0;
    // Only the low byte of the first word counts: 0x0101 marks a single-instance template, 0x0100
    // does not.
    const bool single = (optionWords_[0] & 0xFF) != 0;
    if (single) {
        auto it = singleInstance_.find(templateId);
        if (it != singleInstance_.end()) {
            // The running instance starts over instead of a second one being made. The caller gets
            // 0 here, not the id of that instance.
            it->second->Rearm();
            return 0;
        }
    }
    // nextLocalId_ is the last id handed out. After 0x7FFFFFFE the sum is 0x7FFFFFFF, above the
    // limit, so numbering restarts at 1 and 0 stays free to mean no effect. The id is used up even
    // when Init fails.
    uint32_t id = nextLocalId_ + 1;
    if (id > kLastLocalId) id = 1;
    nextLocalId_ = id;
    auto e = std::make_unique<EffectInstance>();
    e->queueControlled = queueControlled;
    if (!e->Init(node_, source, templateId, id, blob, length, lifetime, target, speed)) return 0;
    e->serverId = serverId;
    EffectInstance* raw = e.get();
    effects_[id] = std::move(e);
    // Texts that arrived before the effect move into it, and the entry goes so that DeleteEffect
    // does not release them a second time.
    auto pending = pendingFlyChars_.find(serverId);
    if (pending != pendingFlyChars_.end()) {
        raw->flyChars = std::move(pending->second);
        pendingFlyChars_.erase(pending);
    }
    serverIds_.emplace(serverId, id);
    if (single) singleInstance_[templateId] = raw;
    return static_cast<int32_t>(id);
}

void EffectManager::DeleteEffect(uint32_t localId) {
    auto it = effects_.find(localId);
    if (it == effects_.end()) return;
    EffectInstance* e = it->second.get();
    // Texts queued after the effect started are still parked here. They are shown now rather than
    // lost, unless there is no player manager.
    auto pending = pendingFlyChars_.find(e->serverId);
    if (pending != pendingFlyChars_.end()) {
        if (PlayerManager* pm = PlayerManager::Instance())
            for (const PendingFlyChar& f : pending->second)
                pm->AddFlyCharacter(f.playerId, f.style, f.font, f.text, f.kind, f.maxScale, f.shrinkBack);
        pendingFlyChars_.erase(pending);
    }
    serverIds_.erase(e->serverId);
    singleInstance_.erase(e->templateId);
    // This destroys the instance, so it comes last: the lines above still read its serverId and
    // templateId.
    effects_.erase(it);
}

void EffectManager::SkipEffect(uint32_t localId, int32_t stage, int32_t type, int32_t value) {
    if (EffectInstance* e = Find(localId)) e->Skip(stage, type, value);
}

void EffectManager::SkipEffectBySvrId(uint32_t serverId, int32_t stage, int32_t type, int32_t value) {
    auto it = serverIds_.find(serverId);
    if (it != serverIds_.end()) SkipEffect(it->second, stage, type, value);
}

void EffectManager::Update() {
    if (!effects_.empty()) {
        float box[6];
        const float* boxPtr = nullptr;
        SceneManager* scene = SceneManager::Instance();
        // The box reaches 768 to each side of the camera in x and y. A camera at (1000, 500) gives
        // x from 232 to 1768 and y from -268 to 1268. Without a camera boxPtr stays null and the
        // effects get no box.
        if (Camera* c = scene ? scene->GetCamera() : nullptr) {
            const Vector3& p = c->GetPosition();
            box[0] = p.x - 768;
            box[1] = p.y - 768;
            box[2] = -1000;
            box[3] = p.x + 768;
            box[4] = p.y + 768;
            box[5] = 0;
            boxPtr = box;
        }
        // Ids are only collected here, because erasing from effects_ inside the loop would
        // invalidate its iterator. An instance with alive at 0 is collected without another step.
        for (auto& [id, e] : effects_)
            if (!e->alive || !e->Update(boxPtr)) deleteList_.push_back(id);
    }
    std::vector<uint32_t> list;
    // The swap leaves deleteList_ empty for the next frame before the first deletion runs.
    list.swap(deleteList_);
    for (uint32_t id : list) DeleteEffect(id);
}

void EffectManager::Clear() {
    effects_.clear();
    serverIds_.clear();
    singleInstance_.clear();
    // Parked texts are dropped unseen here, unlike in DeleteEffect. nextLocalId_ is kept, so
    // numbering goes on after a clear.
    pendingFlyChars_.clear();
    deleteList_.clear();
}

void EffectManager::ClearMapEffects() {
    PlayerManager* pm = PlayerManager::Instance();
    const int32_t a = pm ? pm->GetOwnId() : 0, b = pm ? pm->GetAliasId() : 0;
    auto own = [&](const EffectAnchor& x, int32_t id) { return x.kind == 1 && x.value == id; };
    std::vector<uint32_t> doomed;
    for (auto& [id, e] : effects_) {
        // Both ends must be the same one of the two ids. With ids 7 and 9, an effect from 7 to 7
        // stays, while one from 7 to 9 goes.
        const bool keep = (own(e->source, a) && own(e->target, a)) || (own(e->source, b) && own(e->target, b));
        if (!keep) doomed.push_back(id);
    }
    for (uint32_t id : doomed) DeleteEffect(id);
}

void EffectManager::ClearOnMapChange() {
    std::vector<uint32_t> doomed;
    for (auto& [id, e] : effects_) {
        bool keep = false;
        // A stage index outside parts leaves keep false, so such an effect is deleted. Otherwise
        // the end named by the current stage, 1 for source or 2 for target, must have an anchor of
        // kind 1.
        if (e->stage >= 0 && e->stage < static_cast<int32_t>(e->parts.size())) {
            const EffectPart& p = e->parts[e->stage];
            keep = (p.anchor == 1 && e->source.kind == 1) || (p.anchor == 2 && e->target.kind == 1);
        }
        if (!keep) doomed.push_back(id);
    }
    for (uint32_t id : doomed) DeleteEffect(id);
}

void EffectManager::DeleteEffectExceptInQueue(int32_t count, const int32_t* ids) {
    if (count <= 0 || !ids || effects_.empty()) return;
    // Marks the queue-controlled effects as ended, then revives the listed ones. Nothing is
    // deleted until the next Update, so a listed effect runs on undisturbed. An empty list returns
    // above and changes nothing.
    for (auto& [id, e] : effects_)
        if (e->queueControlled) e->alive = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto it = serverIds_.find(static_cast<uint32_t>(ids[i]));
        if (it == serverIds_.end()) continue;
        if (EffectInstance* e = Find(it->second)) e->alive = 1;
    }
}

void EffectManager::PreloadEffectParticles(uint32_t templateId) {
    const uint8_t* blob = nullptr;
    uint32_t length = 0;
    if (!FindConfig(templateId, &blob, &length)) return;
    ParticleSystemManager* m = ParticleSystemManager::Instance();
    if (!m) return;
    for (const EffectPart& p : EffectPart::ParseBlob(blob, length))
        if (p.kind == 10) m->RequestSystem(p.id, 1);
}

void EffectManager::AddFlyCharacter(uint32_t serverId, const PendingFlyChar& request) {
    pendingFlyChars_[serverId].push_back(request);
}

int32_t EffectManager::FindLocalIdBySvrId(uint32_t serverId) const {
    auto it = serverIds_.find(serverId);
    return it == serverIds_.end() ? -1 : static_cast<int32_t>(it->second);
}

int32_t EffectManager::FindSvrIdByLocalId(uint32_t localId) const {
    const EffectInstance* e = Find(localId);
    return e ? static_cast<int32_t>(e->serverId) : -1;
}

}  // namespace quillon
