/*
 * Owns the bones of a figure, links them into a tree and moves them each frame. Bones are created
 * first, with their parent handles set, then BuildHierarchy sorts and links them. Each frame
 * Advance writes the local pose, and UpdateAll or UpdateUnder must follow to carry it down from
 * the roots. The other containers hold raw pointers into owned_, so they are emptied together with
 * it.
 */
#include "engine/scene3d/Skeleton.h"

#include "engine/scene3d/AnimationPlayer.h"

namespace quillon {

Skeleton::~Skeleton() { Clear(); }

TransformNode* Skeleton::CreateBone(const std::string& name, uint32_t handle) {
    if (byName_.count(name) || owned_.size() >= kMaxBones) return nullptr;
    owned_.push_back(std::make_unique<TransformNode>(name, handle, this));
    TransformNode* bone = owned_.back().get();
    byName_[name] = bone;
    bones_.push_back(bone);
    return bone;
}

// Leaves built and loaded as they are, unlike Reset.
void Skeleton::Clear() {
    for (auto& [key, player] : players)
        if (player) player->SetSkeleton(nullptr);
    players.clear();
    bones_.clear();
    byName_.clear();
    roots_.clear();
    owned_.clear();
}

void Skeleton::Reset() {
    players.clear();
    bones_.clear();
    byName_.clear();
    roots_.clear();
    owned_.clear();
    built = false;
    loaded = false;
}

TransformNode* Skeleton::GetBone(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void Skeleton::BuildHierarchy() {
    if (built) return;
    // The map sorts by handle and keeps the first bone of a repeated handle; a later one drops out
    // of the bone list but can still be found by name. Indexes follow the sorted order, so handles
    // 0, 2 and 5 become indexes 0, 1 and 2.
    std::map<uint32_t, TransformNode*> byHandle;
    for (TransformNode* bone : bones_) byHandle.emplace(bone->GetHandle(), bone);
    bones_.clear();
    roots_.clear();
    for (auto& [handle, bone] : byHandle) {
        if (bone->parentHandle == -1) {
            roots_.push_back(bone);
        } else {
            auto it = byHandle.find(static_cast<uint32_t>(bone->parentHandle));
            TransformNode* parent = it == byHandle.end() ? nullptr : it->second;
            // A link that would close a loop is refused: walking up from the parent must not
            // reach the bone.
            for (TransformNode* up = parent; up; up = up->GetParent()) {
                if (up == bone) {
                    parent = nullptr;
                    break;
                }
            }
            if (parent && parent != bone->GetParent()) bone->SetParent(parent);
        }
        bones_.push_back(bone);
    }
    SetBindingPose();
    built = true;
}

void Skeleton::SetBindingPose() {
    UpdateAll();
    for (TransformNode* bone : bones_) {
        bone->SetBindingPose();
        const Vector3& s = bone->inverseBindScale;
        const Vector3& p = bone->inverseBindPosition;
        const Quaternion& q = bone->inverseBindOrientation;
        // The position is scaled first and then rotated, so the order of the two must be kept.
        bone->inverseBindMatrix.MakeTransform(q.Rotate(Vector3(p.x * s.x, p.y * s.y, p.z * s.z)), s, q);
    }
}

void Skeleton::Advance(AnimationClock* clock) {
    // Tracks add to the current transform, so without this reset each frame's pose would pile onto
    // the last.
    for (TransformNode* bone : bones_) bone->Reset();
    if (!clock) return;
    const uint32_t now = AnimationClock::Now();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
    const uint32_t elapsed = now - clock->lastTime;
    // Updated even when there is no playback, so one that starts later does not jump by the idle
    // time.
    clock->lastTime = now;
    AnimationPlayback* playback = clock->GetPlayback();
    if (!playback) return;
    // The fraction is dropped each frame: 15 at speed 0.5 adds 7.
    playback->time += static_cast<uint32_t>(static_cast<float>(elapsed) * playback->speed);
    auto it = players.find(0);
    if (it != players.end() && it->second) it->second->Apply(this, playback->time, 1.0f);
}

void Skeleton::UpdateAll() {
    for (TransformNode* root : roots_) {
        root->UpdateDerived();
        for (TransformNode* child : root->GetChildren()) child->Update(false);
    }
}

void Skeleton::UpdateUnder(TransformNode* node) {
    for (TransformNode* root : roots_) root->SetParentPointer(node);
    for (TransformNode* root : roots_) {
        // Roots that do not inherit keep their derived transform, and their children are not
        // updated here either.
        if (!root->GetInherit()) continue;
        root->UpdateDerived();
        for (TransformNode* child : root->GetChildren()) child->Update(true);
    }
    // The roots are unhooked again so that no pointer to the node outlives the call.
    for (TransformNode* root : roots_) root->SetParentPointer(nullptr);
}

void Skeleton::SetInheritAll(bool flag) {
    for (TransformNode* bone : bones_) bone->SetInherit(flag);
}

void Skeleton::DetachPlayer(AnimationPlayer* player) {
    if (player) players.erase(player->key);
}

}  // namespace quillon
